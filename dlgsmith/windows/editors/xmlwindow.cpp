/*
 * Shows an XML payload as a Win32 tree control and lets the text nodes be edited from the
 * Properties panel. Reload reads the payload, has the model parse it and inserts one tree item per
 * model row. One row index ties everything together: it is the position in the model's rows and in
 * items_, the item's lParam and the value of selected_. A selection, by code or by the user,
 * updates selected_ and asks the owner to refresh the panel, whose rows AddProperties builds from
 * that index. An edit comes back through ContentChanged into the model, and reaches the storage
 * only when SaveTo writes the model's bytes.
 */
#include "dlgsmith/windows/editors/xmlwindow.h"

#include <tinyxml.h>

#include <vector>

#include "dlgsmith/edit/contentviews.h"
#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/textstream.h"
#include "port/port.h"

namespace dlg {

namespace {

// The cast relies on wchar_t being 16 bits wide, as it is on Windows. The pointer is good only
// while the string lives unchanged.
const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// The row images, 16 × 16: document, element, comment, unknown, text,
// attribute, each a framed square of its own colour with a letter.
HIMAGELIST MakeRowImages() {
  // Images are numbered in the order they are added, and Reload uses a row's image code directly
  // as that number, so the order of the glyphs must match the model's codes.
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 6, 0);
  if (!list) return nullptr;
  struct Glyph {
    COLORREF fill;
    wchar_t letter;
  } glyphs[] = {{RGB(255, 236, 160), L'D'}, {RGB(170, 200, 255), L'E'}, {RGB(190, 230, 190), L'C'},
                {RGB(220, 220, 220), L'?'}, {RGB(255, 255, 255), L'T'}, {RGB(255, 200, 170), L'A'}};
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HFONT font = CreateFontW(-11, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma");
  for (const Glyph& g : glyphs) {
    // Made compatible with the screen, not with dc: a new memory DC holds a monochrome bitmap, and
    // a bitmap compatible with it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 16, 16};
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &all, magenta);
    DeleteObject(magenta);
    // The box leaves a one-pixel magenta ring around it, which the mask colour below turns
    // transparent.
    RECT box{1, 1, 15, 15};
    HBRUSH fill = CreateSolidBrush(g.fill);
    FillRect(dc, &box, fill);
    DeleteObject(fill);
    FrameRect(dc, &box, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawTextW(dc, &g.letter, 1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    // The bitmap has to be out of the DC before the image list reads it. The list keeps its own
    // copy, so the bitmap can be deleted afterwards.
    SelectObject(dc, old);
    ImageList_AddMasked(list, bitmap, RGB(255, 0, 255));
    DeleteObject(bitmap);
  }
  DeleteObject(font);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return list;
}

// Null becomes an empty string; TinyXML returns null for an attribute that the element lacks.
std::u16string U16(const char* text) { return port::FromUtf8(text ? text : ""); }

}  // namespace

XmlTreeView::XmlTreeView(FileResourceWindow& owner) : ContentView(owner) {}

XmlTreeView::~XmlTreeView() {
  if (tree_) DestroyWindow(tree_);
  // The tree control does not destroy an image list set on it, so that is done here, after the
  // window that uses it is gone.
  if (images_) ImageList_Destroy(images_);
}

bool XmlTreeView::CreateView(HWND parent) {
  tree_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"",
                          WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                          0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
  if (!tree_) return false;
  SendMessageW(tree_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  images_ = MakeRowImages();
  // Without the images the view still works, so their failure does not fail the creation.
  if (images_) TreeView_SetImageList(tree_, images_, TVSIL_NORMAL);
  return true;
}

void XmlTreeView::Reload() {
  TreeView_DeleteAllItems(tree_);
  items_.clear();
  // The largest size_t stands for no selection: every "selected_ < size" test then fails. It is
  // set after the deletion, so a selection change reported during that cannot leave an old row
  // selected.
  selected_ = static_cast<size_t>(-1);
  // The payload as the storage holds it, in a file or in memory.
  std::vector<uint8_t> payload;
  DataSource* source = owner_.GetResource().GetDataSource();
  // Cuts the buffer to the source's size and never lengthens it: 4096 bytes read for a size of
  // 1000 become 1000, and a negative size gives an empty payload.
  if (source && source->ReadAll(payload, 0))
    payload.resize(static_cast<size_t>(std::max<int64_t>(0, std::min<int64_t>(source->GetSize(), payload.size()))));
  std::u16string title = owner_.GetResource().GetExternalFile();
  // Keeps the part after the last separator. With no separator, npos + 1 wraps to 0 and the whole
  // name stays.
  title = title.empty() ? owner_.GetResource().GetName() : title.substr(title.find_last_of(u"\\/") + 1);
  const bool loaded = model_.Load(std::string(payload.begin(), payload.end()), title);
  SetModified(false);
  if (!loaded) {
    owner_.ShowProperties();
    return;
  }
  std::vector<HTREEITEM> parents;
  const std::vector<XmlTreeRow>& rows = model_.Rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    const XmlTreeRow& row = rows[i];
    // Cutting the stack to the row's depth leaves its parent last. For depths 0, 1, 2, 1 the
    // fourth row cuts it to one entry and so goes under the first row. This needs each parent to
    // come before its children in the model's rows.
    parents.resize(static_cast<size_t>(row.depth));
    TVINSERTSTRUCTW insert{};
    insert.hParent = parents.empty() ? TVI_ROOT : parents.back();
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = const_cast<wchar_t*>(W(row.text));
    insert.item.iImage = insert.item.iSelectedImage = row.image;
    insert.item.lParam = static_cast<LPARAM>(i);
    HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    items_.push_back(item);
    parents.push_back(item);
  }
  // Done after all insertions, because an item without children cannot be expanded.
  for (HTREEITEM item : items_) TreeView_Expand(tree_, item, TVE_EXPAND);
  if (!items_.empty()) SelectRow(0);
}

bool XmlTreeView::SelectRow(size_t row) {
  if (row >= items_.size()) return false;
  TreeView_SelectItem(tree_, items_[row]);
  // The notification normally follows; the state is set here as well in
  // case the control had the item selected already.
  selected_ = row;
  owner_.ShowProperties();
  return true;
}

LRESULT XmlTreeView::OnNotify(NMHDR* header) {
  if (header->hwndFrom == tree_ && header->code == TVN_SELCHANGEDW) {
    const auto* change = reinterpret_cast<NMTREEVIEWW*>(header);
    const size_t row = static_cast<size_t>(change->itemNew.lParam);
    // An unchanged row needs no refresh, and the range check drops notifications for an item that
    // is not in items_ yet.
    if (row != selected_ && row < items_.size()) {
      selected_ = row;
      owner_.ShowProperties();
    }
  }
  return 0;
}

// The row must be in range; FillRows checks that before it calls. The flag matters for attribute
// rows only, choosing between the attribute's name and its value, which is looked up in the row's
// element.
std::u16string XmlTreeView::RowValue(size_t row, bool value) const {
  const XmlTreeRow& r = model_.Rows()[row];
  if (r.image == kXmlAttribute) {
    const TiXmlElement* element = r.node ? r.node->ToElement() : nullptr;
    if (!value) return U16(r.attribute.c_str());
    return element ? U16(element->Attribute(r.attribute.c_str())) : std::u16string();
  }
  return r.node ? U16(r.node->Value()) : std::u16string();
}

void XmlTreeView::FillRows() {
  // Both items are reset first because AddProperties adds only those with a name, and a previous
  // selection may have used more of them.
  first_.InitDefault();
  second_.InitDefault();
  const std::u16string category = selected_ < model_.Rows().size() ? model_.Category(selected_) : u"Unknown";
  InitCategoryItem(category_, nullptr);
  category_.SetOwnedName(category);
  if (selected_ >= model_.Rows().size()) return;
  const int image = model_.Rows()[selected_].image;
  if (image == kXmlElement) {
    InitStringPropertyItem(first_, u"Name", u"Specifies the element name.");
  } else if (image == kXmlText) {
    InitStringPropertyItem(first_, u"Content", u"Specifies the text content.");
  } else if (image == kXmlComment) {
    InitStringPropertyItem(first_, u"Comment", u"Specifies the comment content.");
  } else if (image == kXmlAttribute) {
    InitStringPropertyItem(first_, u"Name", u"Specifies the attribute name.");
    InitStringPropertyItem(second_, u"Value", u"Specifies the attribute value.");
    second_.SetText(NewPropertyText(RowValue(selected_, true)));
    second_.kind |= kItemReadOnly;
  } else {
    return;
  }
  first_.SetText(NewPropertyText(RowValue(selected_, false)));
  // Only a text node's content is edited here.
  if (image == kXmlText) first_.handler.change = ContentChanged;
  else first_.kind |= kItemReadOnly;
}

void XmlTreeView::AddProperties() {
  kit::PropertyGrid* grid = ResourceWindow::Grid();
  if (!grid) return;
  FillRows();
  grid->AddItem(&category_);
  if (first_.name) grid->AddItem(&first_);
  if (second_.name) grid->AddItem(&second_);
}

// Only the one label is renewed, from the model's row after the change. This relies on the edit
// leaving the number and order of the rows as they were, since items_ is not rebuilt.
bool XmlTreeView::SetContent(const std::u16string& text) {
  if (!model_.SetTextContent(selected_, text)) return false;
  TVITEMW item{};
  item.mask = TVIF_TEXT;
  item.hItem = items_[selected_];
  item.pszText = const_cast<wchar_t*>(W(model_.Rows()[selected_].text));
  SendMessageW(tree_, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  SetModified(true);
  return true;
}

uint32_t XmlTreeView::ContentChanged(PropertyItem* item, char16_t* text, int32_t length, PropertyTarget* target,
                                     int32_t) {
  // The target may be another window, or show another view by now; either cast then gives null and
  // the change is refused.
  auto* window = dynamic_cast<FileResourceWindow*>(target);
  auto* view = window ? dynamic_cast<XmlTreeView*>(window->View()) : nullptr;
  const std::u16string value(text ? text : u"", text ? static_cast<size_t>(length) : 0);
  if (!view || !view->SetContent(value)) {
    // A refused text is freed here, while an accepted one is handed to the item below and must not
    // be freed as well.
    FreePropertyText(text);
    return 0;
  }
  item->SetText(text);
  // The view's edits are kept by a save, not by undo steps.
  return kPropAccepted | kPropNoUndo;
}

bool XmlTreeView::SaveTo(DataSource& source) {
  const std::string bytes = model_.SaveBytes();
  // An empty result counts as a failure, so the stored payload is not overwritten with nothing.
  if (bytes.empty()) return false;
  return WritePayload(source, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::u16string XmlTreeView::Dump() {
  std::u16string out;
  // Walks the control's items depth first.
  std::vector<std::pair<HTREEITEM, int>> stack;
  for (HTREEITEM root = TreeView_GetRoot(tree_); root; root = TreeView_GetNextSibling(tree_, root)) {
    stack.emplace_back(root, 0);
    while (!stack.empty()) {
      auto [item, depth] = stack.back();
      stack.pop_back();
      // Longer labels are cut to 1023 characters in the dump.
      wchar_t buffer[1024] = L"";
      TVITEMW info{};
      info.mask = TVIF_TEXT | TVIF_IMAGE;
      info.hItem = item;
      info.pszText = buffer;
      info.cchTextMax = 1024;
      SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&info));
      out.append(static_cast<size_t>(depth) * 2, u' ');
      out += FormatInt(info.iImage) + u" " + std::u16string(reinterpret_cast<const char16_t*>(buffer)) + u"\n";
      std::vector<HTREEITEM> children;
      for (HTREEITEM c = TreeView_GetChild(tree_, item); c; c = TreeView_GetNextSibling(tree_, c)) children.push_back(c);
      // Pushed in reverse so that the first child is popped first: for children A and B, A and
      // everything under it are written before B.
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(*it, depth + 1);
    }
  }
  out += u"selected " + (selected_ < items_.size() ? FormatInt(static_cast<int32_t>(selected_)) : u"-1") + u"\n";
  out += u"modified " + FormatInt(IsModified() ? 1 : 0) + u"\n";
  return out;
}

}  // namespace dlg
