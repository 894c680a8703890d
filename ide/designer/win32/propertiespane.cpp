/*
 * Shows the selected form window or control in two grids, properties and events, and carries edits
 * made there back to it. A portable pane model (pane_) owns the rows; Mirror rebuilds the grid
 * items from them, each item keeping a bare pointer to its row. An edited item parses its text and
 * queues the value, and a posted message later has RunQueued store it, let the model handle it,
 * pass the effect to the live window or control through CarryOut and rebuild the items. Rows and
 * items do not outlive a rebuild, so the queue is emptied when the page changes to another object,
 * and queued rows are looked up again before they are used.
 */
#include "ide/designer/win32/propertiespane.h"

#include <commctrl.h>

#include <algorithm>
#include <functional>

#include "ide/designer/properties/page_dump.h"
#include "ide/designer/properties/row_text.h"
#include "ide/designer/win32/designer_res.h"

namespace zdesigner {

using formprops::PropItem;
using formprops::PropValue;
using formprops::ValueType;

namespace {

// WM_COMMAND recognises the combo box by this id but the toolbar by its window handle. The ids
// share the pane with the two grids, so they must differ from the grid ids.
constexpr UINT kComboId = 1;
constexpr UINT kToolBarId = 4;
// Posted to the pane: apply the queued edits once the grid's own handling
// of the edit is over (the grid items are rebuilt by the apply).
constexpr UINT kMsgApplyQueued = WM_APP + 0x131;

// Handed to the pane model as its way to resolve a system colour index, so that the model itself
// needs no Windows call.
uint32_t SystemColour(int32_t index) { return ::GetSysColor(index); }

// What every row item of the grid windows knows: the pane, the grid and
// the portable row it shows.
struct RowLink {
  // Target of the queued edits. It is a bare pointer that the link does not own.
  CPropertiesWnd* pane = nullptr;
  int gridId = 0;
  // Owned by the model, and valid only until the model rebuilds its page. Null for the heading of
  // a nested group, which makes that item uneditable.
  PropItem* row = nullptr;

  // A row without a definition has nothing that could mark it read-only, so its enabled flag alone
  // decides.
  bool Editable() const { return row && row->enabled && !(row->def && row->def->readOnly); }
  // True means that the edit was queued, not that the model accepted it: a refusal comes later, in
  // CarryOut. False leaves the calling item with its old text.
  bool Submit(const std::u16string& text) {
    PropValue v;
    if (!Editable()) return false;
    if (!formprops::ParseRowText(*row, text, v)) {
      // A number row's text that is no 32-bit number goes to the pane as
      // typed: it refuses it with the reason, and the row shows its stored
      // value again, instead of going back without a word.
      if (row->value.type != formprops::ValueType::kInt) return false;
      v = PropValue::Text(text);
    }
    // The edit is queued because this runs inside a grid item's own SetValueText: applying it here
    // would rebuild the items and destroy the one still executing.
    pane->QueueEdit(gridId, row, v);
    return true;
  }
};

// Item for typed rows: plain text and number properties, event handlers, and the headings of
// nested groups, whose link has no row.
class CRowText : public zfw::CTextProperty {
 public:
  CRowText(RowLink link, std::u16string name, std::u16string value, std::u16string description)
      : CTextProperty(std::move(name), std::move(value), std::move(description)), link_(link) {}
  zfw::PropEditor Editor() const override { return link_.Editable() ? zfw::PropEditor::Text : zfw::PropEditor::None; }
  // Text equal to the current value succeeds without queueing, so it causes no change to the form.
  // Otherwise the new text is shown ahead of the apply, and the rebuild after RunQueued replaces
  // it with what the model holds.
  bool SetValueText(const std::u16string& v) override {
    if (v == m_value) return true;
    if (!link_.Submit(v)) return false;
    m_value = v;
    return true;
  }

 private:
  RowLink link_;
};

// Item for rows with a fixed set of values, including the yes/no rows. Since Mirror makes new
// items, "modified" here means different from the value at the last rebuild, not from the value in
// the form file.
class CRowChoice : public zfw::CMFCPropertyGridProperty {
 public:
  CRowChoice(RowLink link, std::u16string name, std::u16string value, std::vector<std::u16string> options,
             std::u16string description)
      : CMFCPropertyGridProperty(std::move(name), std::move(description)), link_(link), value_(std::move(value)),
        original_(value_), options_(std::move(options)) {}
  zfw::PropKind Kind() const override { return zfw::PropKind::List; }
  zfw::PropEditor Editor() const override {
    return link_.Editable() ? zfw::PropEditor::Choice : zfw::PropEditor::None;
  }
  std::u16string GetValueText() const override { return value_; }
  std::vector<std::u16string> Options() const override { return options_; }
  bool IsModified() const override { return value_ != original_; }
  // Only an exact match with one of the options is accepted; any other text fails before anything
  // is queued.
  bool SetValueText(const std::u16string& v) override {
    if (v == value_) return true;
    bool known = false;
    for (const auto& o : options_) known = known || o == v;
    if (!known || !link_.Submit(v)) return false;
    value_ = v;
    return true;
  }

 private:
  RowLink link_;
  // value_ has to stay declared before original_: members are initialised in declaration order,
  // and the constructor copies original_ from the value already moved into value_.
  std::u16string value_, original_;
  std::vector<std::u16string> options_;
};

class CRowFile : public zfw::CMFCPropertyGridFileProperty {
 public:
  CRowFile(RowLink link, std::u16string name, std::u16string value, std::u16string ext, std::u16string filter,
           std::u16string description)
      : CMFCPropertyGridFileProperty(std::move(name), std::move(value), std::move(ext), std::move(filter),
                                     std::move(description)),
        link_(link) {}
  zfw::PropEditor Editor() const override {
    return link_.Editable() ? zfw::PropEditor::Button : zfw::PropEditor::None;
  }
  bool SetValueText(const std::u16string& v) override {
    if (v == m_value) return true;
    if (!link_.Submit(v)) return false;
    m_value = v;
    return true;
  }

 private:
  RowLink link_;
};

// Item for colour rows. A colour arrives either as text through SetValueText or straight from a
// colour dialog, and both ways end in Check, the one place that queues it.
class CRowColour : public zfw::CMFCPropertyGridColorProperty {
 public:
  CRowColour(RowLink link, std::u16string name, uint32_t colour, std::u16string description)
      : CMFCPropertyGridColorProperty(std::move(name), colour, std::move(description)), link_(link), shown_(colour) {}
  zfw::PropEditor Editor() const override {
    return link_.Editable() ? zfw::PropEditor::Button : zfw::PropEditor::None;
  }
  // The Editable test comes first because it also guarantees a non-null row for the parser.
  bool SetValueText(const std::u16string& v) override {
    PropValue value;
    if (!link_.Editable() || !formprops::ParseRowText(*link_.row, v, value)) return false;
    SetColor(static_cast<uint32_t>(value.number));
    return Check();
  }
  // The colour dialogs set the colour directly: a changed colour is
  // submitted when the grid window has handled the click.
  bool Check() {
    // Comparing with the colour last seen lets the grid window call this on all colour rows after
    // a click or key: rows that did not change queue nothing, and a colour already submitted by
    // SetValueText is not queued twice.
    if (GetColor() == shown_) return true;
    shown_ = GetColor();
    if (link_.Editable()) link_.pane->QueueEdit(link_.gridId, link_.row, PropValue::Colour(shown_));
    return true;
  }

 private:
  RowLink link_;
  // The colour the item was built with or that Check last saw.
  uint32_t shown_;
};

// Declared ahead because AddRow and AddRows call each other to descend into nested groups.
void AddRows(CPropertiesWnd* pane, int gridId, PropItem& group, zfw::CMFCPropertyGridProperty& target,
             const std::u16string& indent);

// Picks the item class for one row. The order of the tests matters: a yes/no value wins over
// everything, then a list of choices, so a colour row that has choices becomes a list and not a
// colour button.
void AddRow(CPropertiesWnd* pane, int gridId, PropItem* r, zfw::CMFCPropertyGridProperty& target,
            const std::u16string& indent) {
    RowLink link{pane, gridId, r};
    if (r->isGroup) {
      // The grid window shows two levels: a nested group (a menu item) is a
      // heading row followed by its rows, indented.
      link.row = nullptr;
      // The heading takes a place of its own among the sub-items, directly before its rows. ItemOf
      // counts positions in this same order, so the two must change together.
      auto heading = std::make_unique<CRowText>(link, indent + u"▸ " + r->name, u"", r->description);
      target.AddSubItem(std::move(heading));
      AddRows(pane, gridId, *r, target, indent + u"    ");
      return;
    }
    std::u16string name = indent + r->name;
    std::unique_ptr<zfw::CMFCPropertyGridProperty> item;
    // Rows without a definition are treated as text.
    formprops::RowKind kind = r->def ? r->def->kind : formprops::RowKind::kText;
    if (r->value.type == ValueType::kBool) {
      item = std::make_unique<CRowChoice>(link, name, formprops::ValueText(*r),
                                          std::vector<std::u16string>{formprops::kYesText, formprops::kNoText},
                                          r->description);
    } else if (!r->choices.empty() && gridId != formprops::PropertiesPane::kEventGridId) {
      // Event rows are kept out of the list although they may have choices: those are only
      // suggestions, and a list would refuse a handler name that is not among them.
      item = std::make_unique<CRowChoice>(link, name, formprops::ValueText(*r), r->choices, r->description);
    } else if (r->value.type == ValueType::kColour) {
      auto c = std::make_unique<CRowColour>(link, name, static_cast<uint32_t>(r->value.number), r->description);
      c->EnableOtherButton(u"其他...");
      c->EnableAutomaticButton(u"默认", r->defaultColour);
      item = std::move(c);
    } else if (kind == formprops::RowKind::kFile) {
      const auto* d = r->def;
      item = std::make_unique<CRowFile>(link, name, formprops::ValueText(*r), d && d->ext ? d->ext : u"",
                                        d && d->filter ? d->filter : u"", r->description);
    } else {
      // Event rows are typed: the handler name the page suggests is given
      // in the description area.
      std::u16string help = r->description;
      // With the description "D" and the first choice "f", the help reads "D (f)".
      if (gridId == formprops::PropertiesPane::kEventGridId && !r->choices.empty()) help += u" (" + r->choices[0] + u")";
      item = std::make_unique<CRowText>(link, name, formprops::ValueText(*r), help);
    }
    target.AddSubItem(std::move(item));
}

void AddRows(CPropertiesWnd* pane, int gridId, PropItem& group, zfw::CMFCPropertyGridProperty& target,
             const std::u16string& indent) {
  for (auto& child : group.children) AddRow(pane, gridId, child.get(), target, indent);
}

}  // namespace

// The grid window of the pane: after a click or key the colour rows are
// checked, since their dialogs set the colour without telling the item.
class CFormGridWnd : public zfw::CPropertyGridWnd {
 protected:
  // The base class goes first, so that a colour picked while it handles the click is already set
  // in the item when the rows are checked.
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    LRESULT r = CPropertyGridWnd::WindowProc(msg, w, l);
    if ((msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_KEYDOWN) && Model()) {
      for (size_t g = 0; g < Model()->GetPropertyCount(); ++g) {
        zfw::CMFCPropertyGridProperty* group = Model()->GetProperty(g);
        // Looking at the direct sub-items of each group is enough, because AddRow flattens nested
        // groups into the same level.
        for (size_t i = 0; group && i < group->GetSubItemsCount(); ++i)
          if (auto* c = dynamic_cast<CRowColour*>(group->GetSubItem(i))) c->Check();
      }
    }
    return r;
  }
};

CPropertiesWnd::CPropertiesWnd() : pane_(SystemColour) {}

// The designed windows reach the pane through the installed sink. Removing it here as well as on
// WM_DESTROY keeps them from calling a pane object that no longer exists.
CPropertiesWnd::~CPropertiesWnd() {
  SetFormPropertiesSink(nullptr);
}

// Any id other than 3 means the property grid. The result is null until CreatePane has made the
// grid.
HWND CPropertiesWnd::GridWindow(int gridId) const {
  const CFormGridWnd* g = gridId == 3 ? eventWnd_.get() : propertyWnd_.get();
  return g ? g->m_hWnd : nullptr;
}

zfw::CPropertyGridWnd* CPropertiesWnd::GridWnd(int gridId) const {
  return gridId == 3 ? eventWnd_.get() : propertyWnd_.get();
}

// Makes the child windows with no size and lays them out at the end. Failing to make the combo box
// or a grid ends it with false; a missing toolbar is tolerated, and the methods that use it test
// for it.
bool CPropertiesWnd::CreatePane(HWND frame, UINT titleId, UINT id) {
  if (!Create(zfw::LoadStr(titleId), frame, id)) return false;
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  combo_ = ::CreateWindowExW(0, WC_COMBOBOXW, L"",
                             WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | CBS_DROPDOWNLIST |
                                 CBS_SORT,
                             0, 0, 0, 0, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kComboId)), inst, nullptr);
  if (!combo_) return false;
  // The combo box holds this one entry for good. Whether it is selected tells if an object is
  // shown, which UpdateObjectSelector keeps up to date.
  const std::wstring entry = zfw::W(formprops::PropertiesPane::kObjectSelectorEntry);
  ::SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
  ::SendMessageW(combo_, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  UpdateObjectSelector();

  propertyWnd_ = std::make_unique<CFormGridWnd>();
  eventWnd_ = std::make_unique<CFormGridWnd>();
  // The grid windows display the item models properties_ and events_, which Mirror empties and
  // refills.
  if (!propertyWnd_->Create(m_hWnd, formprops::PropertiesPane::kPropertyGridId, &properties_) ||
      !eventWnd_->Create(m_hWnd, formprops::PropertiesPane::kEventGridId, &events_))
    return false;
  // Both grids: no header, the description area, changed values in bold
  // (the grid windows take the system's message font themselves).
  for (zfw::CMFCPropertyGridCtrl* g : {&properties_, &events_}) {
    g->EnableHeaderCtrl(false);
    g->EnableDescriptionArea(true);
    g->SetVSDotNetLook(true);
    g->MarkModifiedProperties(true);
  }
  ::ShowWindow(eventWnd_->m_hWnd, SW_HIDE);
  // Has to agree with the event grid hidden just above, since the toolbar state and the focus
  // handling go by this flag.
  pane_.m_showEvents = 0;
  SetGridFont();

  // The toolbar: expand all, sort, properties, events (four 16 x 16 images).
  toolBar_ = ::CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                               WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NORESIZE | CCS_NODIVIDER |
                                   CCS_NOPARENTALIGN,
                               0, 0, 0, 0, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kToolBarId)), inst,
                               nullptr);
  if (toolBar_) {
    ::SendMessageW(toolBar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    if (HBITMAP strip = static_cast<HBITMAP>(::LoadImageW(inst, MAKEINTRESOURCEW(IDB_PROPERTIES_TOOLBAR_HC),
                                                          IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION))) {
      // The pane owns this list, as a toolbar does not destroy its image list; WM_DESTROY frees
      // it. Adding the strip copies its pixels, with the light grey turned transparent, so the
      // bitmap can be deleted straight away.
      images_ = ::ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 0);
      if (images_) ::ImageList_AddMasked(images_, strip, RGB(192, 192, 192));
      ::DeleteObject(strip);
      ::SendMessageW(toolBar_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_));
    }
    // The order is that of the images in the strip, because each button takes its loop index as
    // its image number.
    const int commands[] = {formprops::PropertiesPane::kCmdExpandAll, formprops::PropertiesPane::kCmdSort,
                            formprops::PropertiesPane::kCmdShowProperties, formprops::PropertiesPane::kCmdShowEvents};
    TBBUTTON tb[4] = {};
    for (int i = 0; i < 4; ++i) {
      // Without the image list the buttons are still added and work, only without a picture.
      tb[i].iBitmap = images_ ? i : I_IMAGENONE;
      tb[i].idCommand = commands[i];
      tb[i].fsState = TBSTATE_ENABLED;
      tb[i].fsStyle = BTNS_BUTTON;
    }
    ::SendMessageW(toolBar_, TB_ADDBUTTONSW, 4, reinterpret_cast<LPARAM>(tb));
  }
  UpdateToolBar();
  // Installed only now that both grids exist, because from here on a designed window can ask the
  // pane to show it.
  SetFormPropertiesSink(this);
  RECT r;
  ::GetClientRect(m_hWnd, &r);
  AdjustLayout(r.right, r.bottom);
  return true;
}

// Stacks the combo box, the toolbar and the grids from top to bottom. With a combo box 21 high and
// buttons 22 high, the toolbar gets 24 and the grids start at 45; in a pane 300 high they are 255
// high. A resize before the combo box exists is ignored.
void CPropertiesWnd::AdjustLayout(int cx, int cy) {
  if (!m_hWnd || !combo_) return;
  RECT rc;
  ::GetWindowRect(combo_, &rc);
  int cyCombo = rc.bottom - rc.top;
  int cyToolBar = 0;
  if (toolBar_) {
    DWORD size = static_cast<DWORD>(::SendMessageW(toolBar_, TB_GETBUTTONSIZE, 0, 0));
    // The high word of the button size is its height.
    cyToolBar = HIWORD(size) + 2;
  }
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  ::SetWindowPos(combo_, nullptr, 0, 0, cx, 200, flags);
  ::GetWindowRect(combo_, &rc);
  // Measured again after the resize: the 200 passed above includes the drop-down list, while the
  // window rectangle gives the height of the closed box, which is what the toolbar must clear.
  cyCombo = rc.bottom - rc.top;
  if (toolBar_) ::SetWindowPos(toolBar_, nullptr, 0, cyCombo, cx, cyToolBar, flags);
  int top = cyCombo + cyToolBar;
  // Both grids get the same place, since ShowGrids has only one of them visible at a time. The
  // clamp keeps the height from going negative in a very low pane.
  for (HWND g : {GridWindow(2), GridWindow(3)})
    if (g) ::SetWindowPos(g, nullptr, 0, top, cx, std::max(0, cy - top), flags);
}

void CPropertiesWnd::UpdateObjectSelector() {
  if (!combo_) return;
  // Index 0 is the single entry and -1 clears the selection. CB_GETCURSEL also answers -1 when
  // nothing is selected, so the comparison below works for both states.
  WPARAM want = pane_.ObjectSelected() ? 0 : static_cast<WPARAM>(-1);
  if (static_cast<WPARAM>(::SendMessageW(combo_, CB_GETCURSEL, 0, 0)) != want) ::SendMessageW(combo_, CB_SETCURSEL, want, 0);
}

void CPropertiesWnd::ShowGrids() {
  if (propertyWnd_ && propertyWnd_->m_hWnd) ::ShowWindow(propertyWnd_->m_hWnd, pane_.m_showEvents ? SW_HIDE : SW_SHOW);
  if (eventWnd_ && eventWnd_->m_hWnd) ::ShowWindow(eventWnd_->m_hWnd, pane_.m_showEvents ? SW_SHOW : SW_HIDE);
  UpdateToolBar();
}

void CPropertiesWnd::UpdateToolBar() {
  if (!toolBar_) return;
  for (int c : {formprops::PropertiesPane::kCmdExpandAll, formprops::PropertiesPane::kCmdSort,
                formprops::PropertiesPane::kCmdShowProperties, formprops::PropertiesPane::kCmdShowEvents}) {
    ::SendMessageW(toolBar_, TB_ENABLEBUTTON, c, pane_.CommandEnabled(c));
    ::SendMessageW(toolBar_, TB_CHECKBUTTON, c, pane_.CommandChecked(c));
  }
}

// A command that is disabled at the moment does nothing, also when the call does not come from a
// toolbar button. The model changes first, as the rebuild and the choice of the visible grid read
// its new state.
void CPropertiesWnd::OnCommand(int command) {
  if (!pane_.CommandEnabled(command)) return;
  pane_.OnCommand(command);
  MirrorAll();
  ShowGrids();
}

// Rebuilds one grid's items from the model's rows. Every item pointer obtained before, from ItemOf
// for instance, is invalid afterwards.
void CPropertiesWnd::Mirror(int gridId) {
  CFormGridWnd* wnd = gridId == 3 ? eventWnd_.get() : propertyWnd_.get();
  zfw::CMFCPropertyGridCtrl& target = GridModel(gridId);
  formprops::PropGrid& source = gridId == 3 ? pane_.m_eventGrid : pane_.m_propertyGrid;
  // Closes an open in-place editor before its item goes.
  if (wnd && wnd->m_hWnd) wnd->Select(nullptr);
  target.RemoveAll();
  // The selected item was destroyed with the others, so the pointer to it must not stay.
  target.m_selected = nullptr;
  std::vector<PropItem*> groups;
  for (auto& g : source.groups) groups.push_back(g.get());
  if (source.sorted) {
    // The alphabetic mode: one list of every row, sorted by name.
    std::vector<PropItem*> rows;
    // Only the direct children of the groups are collected. A nested group is sorted by its own
    // name and keeps its rows below it in their order.
    for (PropItem* g : groups)
      for (auto& r : g->children) rows.push_back(r.get());
    // Names compare by character code, not by language rules, so "B" comes before "a". Being
    // stable, the sort leaves rows of equal name in the order of their groups.
    std::stable_sort(rows.begin(), rows.end(), [](const PropItem* a, const PropItem* b) { return a->name < b->name; });
    auto all = std::make_unique<zfw::CMFCPropertyGridProperty>(u"");
    for (PropItem* r : rows) AddRow(this, gridId, r, *all, u"");
    target.AddProperty(std::move(all));
  } else {
    for (PropItem* g : groups) {
      auto group = std::make_unique<zfw::CMFCPropertyGridProperty>(g->name, g->description);
      // The model keeps the expanded state, so the group opens or closes as it was before the
      // rebuild.
      group->m_expanded = g->expanded;
      AddRows(this, gridId, *g, *group, u"");
      target.AddProperty(std::move(group));
    }
  }
  if (wnd && wnd->m_hWnd) wnd->Select(nullptr);
  // The events' names are long and alike at their start (事件_窗口…): the
  // events page sizes its name column to the longest one.
  if (gridId == formprops::PropertiesPane::kEventGridId && wnd && wnd->m_hWnd) wnd->FitNameColumn();
}

CDesignWindow* CPropertiesWnd::ShownWindow() const { return shownWindow_; }

// Makes the window the shown object and builds both its pages, whichever grid is visible, so that
// switching between them has the rows ready. A null window leaves the present page as it is.
void CPropertiesWnd::ShowWindowProperties(CDesignWindow* window) {
  if (!window) return;
  formprops::PageObject o;
  o.id = window;
  o.window = window;
  o.document = window->view ? window->view->GetDocument() : nullptr;
  if (CZFLEditorView* view = window->view) {
    // The callbacks hold the bare view pointer, so the view has to outlive the page that uses
    // them.
    o.describeForm = [view] { return view->Describe(); };
    o.formPath = [view] { return view->FormPath(); };
    o.handlerChanged = [view](const void* owner, int32_t code, const std::u16string& before,
                              const std::u16string& after) { view->NoteHandlerChange(owner, code, before, after); };
  }
  shownWindow_ = window;
  shownControl_ = nullptr;
  // Edits still queued point at rows of the page that is about to be replaced.
  pending_.clear();
  pane_.ShowWindowProperties(o);
  pane_.BuildWindowEvents(o);
  MirrorAll();
  ShowGrids();
}

// Acts only when this very window is the shown object; a change to any other window, or while a
// control is shown, leaves the page alone. The event grid is not rebuilt.
void CPropertiesWnd::RefreshWindowProperties(CDesignWindow* window, int mode) {
  if (!window || pane_.m_shownKind != 1 || pane_.m_shownObject != window) return;
  formprops::PageObject o;
  o.id = window;
  o.window = window;
  o.document = window->view ? window->view->GetDocument() : nullptr;
  if (CZFLEditorView* view = window->view) {
    o.describeForm = [view] { return view->Describe(); };
    o.formPath = [view] { return view->FormPath(); };
    o.handlerChanged = [view](const void* owner, int32_t code, const std::u16string& before,
                              const std::u16string& after) { view->NoteHandlerChange(owner, code, before, after); };
  }
  pane_.RefreshWindowProperties(o, mode);
  Mirror(2);
}

namespace {
// Builds the model's description of a control. Without an owner, or with an owner that has no
// view, the document stays null and the form callbacks stay unset.
formprops::PageObject ControlObject(canvas::CZFLControl* control, CDesignWindow* owner) {
  formprops::PageObject o;
  o.id = control;
  // Points at the control's own node and not at a copy, so the control must stay alive while the
  // model holds this.
  o.control = &control->m_node;
  o.typeText = control->Kind().title;
  o.ownerWindow = owner;
  o.document = owner && owner->view ? owner->view->GetDocument() : nullptr;
  if (CZFLEditorView* view = owner ? owner->view : nullptr) {
    o.describeForm = [view] { return view->Describe(); };
    o.formPath = [view] { return view->FormPath(); };
    o.handlerChanged = [view](const void* owner, int32_t code, const std::u16string& before,
                              const std::u16string& after) { view->NoteHandlerChange(owner, code, before, after); };
  }
  return o;
}
}  // namespace

void CPropertiesWnd::ShowControlProperties(canvas::CZFLControl* control) {
  if (!control) return;
  // The owner may come back null. The page is still shown then, but CarryOut has no window to
  // repaint or to mark as modified.
  CDesignWindow* owner = DesignWindowOfRuntime(control->m_parentHandle);
  formprops::PageObject o = ControlObject(control, owner);
  shownWindow_ = owner;
  shownControl_ = control;
  pending_.clear();
  pane_.ShowControlProperties(o);
  pane_.BuildControlEvents(o);
  MirrorAll();
  ShowGrids();
}

void CPropertiesWnd::RefreshControlPosition(canvas::CZFLControl* control) {
  if (!control || pane_.m_shownKind != 2 || pane_.m_shownObject != control) return;
  // The owner stored when the control was shown is reused, so no new lookup is made.
  pane_.RefreshControlPosition(ControlObject(control, shownWindow_));
  Mirror(2);
}

void CPropertiesWnd::Forget(const void* gone) {
  if (!gone) return;
  // Must be worked out before the model forgets the object, as that may clear what is compared
  // here. A window also counts while one of its controls is shown, through shownWindow_. The
  // pointer is only compared and not followed, since its object may be half destroyed.
  bool shown = pane_.m_shownObject == gone || shownWindow_ == gone || shownControl_ == gone ||
               pane_.Shown().document == gone;
  pane_.Forget(gone);
  if (!shown) return;
  shownWindow_ = nullptr;
  shownControl_ = nullptr;
  pending_.clear();
  MirrorAll();
}

void CPropertiesWnd::FollowDocument(const void* activeDocument) {
  // With nothing shown there is nothing to drop, and an object of the active document stays on the
  // page.
  if (pane_.m_shownKind == 0 || pane_.Shown().document == activeDocument) return;
  pane_.FollowDocument(activeDocument);
  shownWindow_ = nullptr;
  shownControl_ = nullptr;
  pending_.clear();
  MirrorAll();
}

const void* CPropertiesWnd::ShownDocument() const { return pane_.m_shownKind ? pane_.Shown().document : nullptr; }

void CPropertiesWnd::QueueEdit(int gridId, PropItem* item, PropValue value) {
  pending_.push_back({gridId, item, std::move(value)});
  // One message serves the whole queue: two edits made before it arrives give two entries but a
  // single post. If posting fails the flag stays false, and the next edit tries again.
  if (!posted_ && m_hWnd) posted_ = ::PostMessageW(m_hWnd, kMsgApplyQueued, 0, 0) != FALSE;
}

// Applies the queued edits in the order they were made. It also works when called directly,
// without waiting for the posted message; that message then finds an empty queue.
void CPropertiesWnd::RunQueued() {
  posted_ = false;
  std::vector<Pending> work;
  // The queue is taken over before any work because CarryOut can open a message box, which lets
  // other messages run. An edit queued meanwhile goes into the fresh list and, with posted_
  // already reset, gets its own message.
  work.swap(pending_);
  bool changed = false;
  for (Pending& p : work) {
    formprops::PropGrid& grid = p.gridId == 3 ? pane_.m_eventGrid : pane_.m_propertyGrid;
    // A row of a page rebuilt meanwhile is gone: its edit is dropped.
    if (!grid.Holds(p.item)) continue;
    p.item->value = p.value;
    CarryOut(pane_.OnPropertyChanged(p.gridId, p.item));
    // Set for a refused edit too, so that the rebuild removes the refused text from the item.
    changed = true;
  }
  // Deferred work runs once, after all edits of the batch and before the rebuild that shows its
  // result. The -1 only records that the form was modified.
  if (pane_.HasDeferred()) {
    if (pane_.RunDeferred() && shownWindow_) ApplyWindowProperty(shownWindow_, -1);
    changed = true;
  }
  // Kept to the end because it replaces the items of both grids.
  if (changed) MirrorAll();
}

// Passes the effect of one stored edit on to the live window or control. A result that is neither
// refused nor handled changes nothing here.
void CPropertiesWnd::CarryOut(const formprops::ApplyResult& result) {
  using formprops::Then;
  if (!result.refused.empty()) {
    // Nothing was stored; the row shows its stored value again (MirrorAll
    // follows) and the user is told why.
    HWND owner = m_hWnd ? ::GetAncestor(m_hWnd, GA_ROOT) : nullptr;
    zfw::AfxMessageBox(owner, zfw::W(result.refused), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!result.handled) return;
  CDesignWindow* w = shownWindow_;
  // The model names what is to follow, and the switch turns it into the index ApplyWindowProperty
  // takes: a new caption becomes 1, a move becomes 9, while kWindowProperty brings its own index.
  if (pane_.m_shownKind == 1 && w) {
    switch (result.then) {
      case Then::kWindowCaption: ApplyWindowProperty(w, 1); break;
      case Then::kWindowBorder: ApplyWindowProperty(w, 2); break;
      case Then::kWindowClientEdge: ApplyWindowProperty(w, 3); break;
      case Then::kWindowIcon: ApplyWindowProperty(w, 4); break;
      case Then::kWindowBackgroundKind: ApplyWindowProperty(w, 5); break;
      case Then::kWindowBackgroundPicture: ApplyWindowProperty(w, 6); break;
      case Then::kWindowBackgroundColour: ApplyWindowProperty(w, 7); break;
      case Then::kWindowMove: ApplyWindowProperty(w, 9); break;
      case Then::kWindowProperty: ApplyWindowProperty(w, result.index); break;
      default: ApplyWindowProperty(w, -1); break;  // stored: the form is modified
    }
    return;
  }
  if (pane_.m_shownKind == 2 && shownControl_) {
    canvas::CZFLControl* c = shownControl_;
    switch (result.then) {
      case Then::kApplyProperty: c->ApplyProperty(result.index); break;
      case Then::kNotify: c->NotifyChanged(); break;
      case Then::kMenuGeometry: c->ApplyProperty(5); break;
      // Nothing live needs an update, but the repaint and the modified mark below still follow.
      default: break;
    }
    if (w) {
      // Every stored value changes the form (a menu has no live control to
      // report it); the canvas shows the control again.
      if (w->canvas && w->canvas->m_hWnd) ::InvalidateRect(w->canvas->m_hWnd, nullptr, TRUE);
      ApplyWindowProperty(w, -1);
    }
  }
}

// The first part names a group and each further part a child of the one before: {g, m, r} finds
// row r in the nested group m of group g. A single part returns the group itself; an empty path or
// an unknown part gives null. Among children of equal name the first is taken.
formprops::PropItem* CPropertiesWnd::FindRow(int gridId, const std::vector<std::u16string>& path) {
  formprops::PropGrid& grid = gridId == 3 ? pane_.m_eventGrid : pane_.m_propertyGrid;
  if (path.empty()) return nullptr;
  PropItem* at = nullptr;
  for (auto& g : grid.groups)
    if (g->name == path[0]) at = g.get();
  for (size_t i = 1; at && i < path.size(); ++i) {
    PropItem* next = nullptr;
    for (auto& c : at->children)
      if (c->name == path[i] && !next) next = c.get();
    at = next;
  }
  return at;
}

// Finds the grid item that shows a row, or null. It relies on the grid having been mirrored since
// the rows last changed.
zfw::CMFCPropertyGridProperty* CPropertiesWnd::ItemOf(int gridId, const PropItem* row) {
  // Rows are mirrored in order; the grid items are matched by walking both.
  zfw::CMFCPropertyGridCtrl& target = GridModel(gridId);
  formprops::PropGrid& grid = gridId == 3 ? pane_.m_eventGrid : pane_.m_propertyGrid;
  // The sorted grid has one group in name order, so positions counted along the model's groups
  // would not fit it.
  if (grid.sorted) return nullptr;
  for (size_t g = 0; g < grid.groups.size() && g < target.GetPropertyCount(); ++g) {
    size_t index = 0;
    zfw::CMFCPropertyGridProperty* found = nullptr;
    // Counts in the order in which AddRows added the items. For the children a, M (a group with x
    // and y) and b, the positions are a 0, M 1, x 2, y 3 and b 4. It is a std::function so that it
    // can call itself.
    std::function<void(const PropItem&)> walk = [&](const PropItem& group) {
      for (auto& c : group.children) {
        if (found) return;
        if (c.get() == row) found = target.GetProperty(g)->GetSubItem(index);
        ++index;
        if (c->isGroup) walk(*c);
      }
    };
    walk(*grid.groups[g]);
    if (found) return found;
  }
  return nullptr;
}

void CPropertiesWnd::SetGridFont() {
  // The regular UI font with the size, weight and slant of the menu font.
  LOGFONTW lf = {};
  ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  // The structure's size has to be filled in before the call, which uses it to tell the layout.
  NONCLIENTMETRICSW m = {sizeof m};
  // If the metrics cannot be read, the grids get the stock font with its own size and weight.
  if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0)) {
    lf.lfHeight = m.lfMenuFont.lfHeight;
    lf.lfWeight = m.lfMenuFont.lfWeight;
    lf.lfItalic = m.lfMenuFont.lfItalic;
  }
  for (zfw::CPropertyGridWnd* g : {static_cast<zfw::CPropertyGridWnd*>(propertyWnd_.get()),
                                   static_cast<zfw::CPropertyGridWnd*>(eventWnd_.get())})
    if (g) g->SetGridFont(lf);
}

LRESULT CPropertiesWnd::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_SETTINGCHANGE:
      // The menu font may have changed with the settings. The message still goes on to the base
      // class.
      SetGridFont();
      break;
    case kMsgApplyQueued:
      RunQueued();
      return 0;
    case WM_COMMAND:
      // Told by handle, since a toolbar's WM_COMMAND carries the command of the button in the low
      // word and not the toolbar's own id.
      if (l && reinterpret_cast<HWND>(l) == toolBar_) {
        OnCommand(LOWORD(w));
        return 0;
      }
      if (LOWORD(w) == kComboId) {
        // Picking the one entry while nothing is shown selects nothing.
        if (HIWORD(w) == CBN_SELCHANGE || HIWORD(w) == CBN_CLOSEUP) UpdateObjectSelector();
        return 0;
      }
      break;
    case WM_SETFOCUS:
      // The pane keeps no focus for itself: the keyboard goes to whichever grid is visible.
      if (HWND g = GridWindow(pane_.m_showEvents ? 3 : 2)) ::SetFocus(g);
      return 0;
    case WM_DESTROY:
      // The sink goes first, so that no designed window calls into the pane while its child
      // windows are being destroyed.
      SetFormPropertiesSink(nullptr);
      if (images_) {
        ::ImageList_Destroy(images_);
        images_ = nullptr;
      }
      break;
    default:
      break;
  }
  return zfw::CDockablePane::WindowProc(msg, w, l);
}

// The caller owns the pane. The sink installed by CreatePane points at it until its window or the
// object itself is destroyed.
std::unique_ptr<zfw::CDockablePane> CreateFormPropertiesPane(HWND frame, UINT titleId, UINT id) {
  auto pane = std::make_unique<CPropertiesWnd>();
  pane->CreatePane(frame, titleId, id);
  return pane;
}

}  // namespace zdesigner
