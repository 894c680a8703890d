/*
 * Shows a resource's payload as text in a multiline edit control and turns the edited text back
 * into bytes on a save. Reload decodes the payload into read_, and SaveTo hands read_, the
 * control's text and the chosen charset to PlainTextSave, so read_ has to match what the control
 * was last loaded or saved with. EditProc sits in front of the control and carries its modify
 * flag, caret and selection changes to the view, the status area and the Edit menu. CreateView
 * must have succeeded before text is loaded or saved.
 */
#include "dlgsmith/windows/editors/textwindow.h"

#include <commctrl.h>

#include <vector>

#include "dlgsmith/edit/contentviews.h"
#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/textstream.h"

namespace dlg {

namespace {

// The charsets by encoding number: the UI texts "ANSI" and "UNICODE", and UTF-8.
const char16_t* const kCharsetNames[3] = {u"ANSI", u"UNICODE", u"UTF-8"};

}  // namespace

TextView::TextView(FileResourceWindow& owner) : ContentView(owner) {
  charsets_.count = 3;
  charsets_.names = kCharsetNames;
  InitCategoryItem(category_, u"Plain Text");
  charset_.InitDefault();
  charset_.kind = kItemChoice;
  charset_.handler.choices = &charsets_;
  charset_.name = u"Charset";
  charset_.help = u"The encoding the text is saved in.";
  charset_.SetChoice(0);
}

TextView::~TextView() {
  if (edit_) {
    // The subclass holds a raw pointer to this view, so it goes first; otherwise the messages sent
    // during DestroyWindow would still reach EditProc. The id 1 must match the one given in
    // CreateView.
    RemoveWindowSubclass(edit_, &TextView::EditProc, 1);
    DestroyWindow(edit_);
  }
  if (font_) DeleteObject(font_);
}

bool TextView::CreateView(HWND parent) {
  edit_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", L"",
                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                              ES_AUTOHSCROLL | ES_WANTRETURN | ES_NOHIDESEL,
                          0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
  if (!edit_) return false;
  NONCLIENTMETRICSW metrics{sizeof metrics};
  // If the metrics cannot be read, font_ stays null and the stock font is used. The stock font is
  // not stored in font_, so the destructor deletes only a font created here.
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    font_ = CreateFontIndirectW(&metrics.lfMessageFont);
  SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  // No text limit.
  SendMessageW(edit_, EM_SETLIMITTEXT, 0, 0);
  SetWindowSubclass(edit_, &TextView::EditProc, 1, reinterpret_cast<DWORD_PTR>(this));
  return true;
}

void TextView::Reload() {
  std::vector<uint8_t> payload;
  DataSource* source = owner_.GetResource().GetDataSource();
  // A missing source or a failed read is shown as an empty text.
  if (!source || !source->ReadAll(payload, 0)) payload.clear();
  // The payload in its own encoding; what the control cannot show (from
  // the first zero character on) is kept for the save.
  read_ = ReadPlainText(payload);
  SetWindowTextW(edit_, reinterpret_cast<const wchar_t*>(read_.text.c_str()));
  // The encoding number is also the index into kCharsetNames, so it selects the matching choice
  // directly.
  charset_.SetChoice(read_.encoding);
  // The control's flag is cleared along with the view's: EditProc copies it to the view, so a flag
  // left set would mark the view modified at the next key.
  SendMessageW(edit_, EM_SETMODIFY, FALSE, 0);
  SetModified(false);
}

std::u16string TextView::Text() const {
  const int length = GetWindowTextLengthW(edit_);
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  // GetWindowTextW counts the terminating zero in its size: for a length of 5 the buffer holds 6,
  // 5 are returned and the string is cut back to 5. The reported length can exceed the real one,
  // so the returned count decides.
  const int got = GetWindowTextW(edit_, reinterpret_cast<wchar_t*>(&text[0]), length + 1);
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return text;
}

bool TextView::SaveTo(DataSource& source) {
  std::vector<uint8_t> bytes;
  std::u16string error;
  if (!PlainTextSave(read_, Text(), Charset(), bytes, error)) {
    ShowMessage(error, u"Error", kMbIconError);
    return false;
  }
  // A refused conversion or write returns before read_ and the control's flag change, so the edit
  // stays pending and can be saved again.
  if (!WritePayload(source, bytes)) return false;
  // The next save keeps what this one wrote.
  read_ = ReadPlainText(bytes, Charset());
  SendMessageW(edit_, EM_SETMODIFY, FALSE, 0);
  return true;
}

void TextView::AddProperties() {
  if (kit::PropertyGrid* grid = ResourceWindow::Grid()) {
    grid->AddItem(&category_);
    grid->AddItem(&charset_);
  }
}

bool TextView::OnPropertyChanged(PropertyItem* item) {
  if (item == &charset_) {
    // Another charset changes the saved bytes even when the text is untouched, so it counts as an
    // edit.
    SendMessageW(edit_, EM_SETMODIFY, TRUE, 0);
    SetModified(true);
  }
  return true;
}

std::u16string TextView::StatusText() {
  DWORD start = 0, end = 0;
  // The positions are fetched through pointers because the message's return value holds only 16
  // bits for each.
  SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  std::u16string line, column;
  CaretStatusTexts(Text(), end, line, column);
  return line + u"," + column;
}

void TextView::PaintStatus(HDC dc, const RECT& area) {
  if (!edit_) return;
  DWORD start = 0, end = 0;
  SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  std::u16string line, column;
  CaretStatusTexts(Text(), end, line, column);
  const int middle = (area.left + area.right) / 2;
  RECT left{area.left, area.top, middle, area.bottom};
  RECT right{middle, area.top, area.right, area.bottom};
  // The text is drawn over the background already in the status area; the caller's background mode
  // is put back at the end.
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, reinterpret_cast<const wchar_t*>(line.c_str()), static_cast<int>(line.size()), &left,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  DrawTextW(dc, reinterpret_cast<const wchar_t*>(column.c_str()), static_cast<int>(column.size()), &right,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SetBkMode(dc, oldMode);
}

std::u16string TextView::Dump() {
  return u"charset " + FormatInt(Charset()) + u"\nmodified " + FormatInt(IsModified() ? 1 : 0) + u"\ncaret" +
         StatusText() + u"\n" + Text();
}

// Collects the field's present state and leaves the decision to TextFieldAllows. It is computed
// afresh on each call, so nothing here can go stale.
bool TextView::CanRunEditCommand(int command) {
  TextFieldCommand which;
  if (!edit_ || !TextFieldCommandOf(command, which)) return false;
  TextFieldFacts facts;
  DWORD start = 0, end = 0;
  SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  facts.hasSelection = start != end;
  facts.readOnly = (GetWindowLongW(edit_, GWL_STYLE) & ES_READONLY) != 0;
  facts.clipboardHasText = IsClipboardFormatAvailable(CF_UNICODETEXT) || IsClipboardFormatAvailable(CF_TEXT);
  facts.canUndo = SendMessageW(edit_, EM_CANUNDO, 0, 0) != 0;
  return TextFieldAllows(which, facts);
}

bool TextView::RunEditCommand(int command) {
  TextFieldCommand which;
  if (!edit_ || !TextFieldCommandOf(command, which)) return false;
  // What the field does not offer (an Undo with nothing to undo in it) is
  // left to the editor.
  if (!CanRunEditCommand(command)) return false;
  // Indexed by the value of TextFieldCommand, so the order here must follow that enumeration.
  static const UINT kMessages[] = {WM_UNDO, WM_CUT, WM_COPY, WM_PASTE};
  // The message passes through EditProc, where Undo, Cut and Paste also update the modified state
  // and the Edit menu.
  SendMessageW(edit_, kMessages[static_cast<int>(which)], 0, 0);
  SetFocus(edit_);
  return true;
}

LRESULT CALLBACK TextView::EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR data) {
  // The control handles the message first, so the flag, caret and selection read below are those
  // after the key or command.
  const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
  // Keys and mouse buttons are what can change the text: the modified
  // state follows the control's own flag after each.
  if ((message >= WM_KEYFIRST && message <= WM_KEYLAST) || message == WM_LBUTTONUP || message == WM_RBUTTONUP ||
      message == WM_PASTE || message == WM_CUT || message == WM_CLEAR || message == WM_UNDO) {
    auto* view = reinterpret_cast<TextView*>(data);
    // The flag is only carried over when set; a clear flag does not unmark the view, which may be
    // modified for another reason.
    if (SendMessageW(window, EM_GETMODIFY, 0, 0)) view->SetModified(true);
    // The caret may have moved, and the selection and the undo buffer
    // with it: the Edit menu follows.
    RefreshStatusPane();
    view->owner_.UpdateEditCommands();
  } else if (message == WM_SETFOCUS) {
    reinterpret_cast<TextView*>(data)->owner_.UpdateEditCommands();
  }
  return result;
}

}  // namespace dlg
