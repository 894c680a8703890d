// The hex number box: an edit control that keeps to hexadecimal digits
// after an optional "0x", or decimal digits, coloured by its notation.
#include "ide/debugger/windows/debugwindows.h"

#include <windowsx.h>

namespace zdbgwin {

namespace {
// Command numbers of the context menu; ContextMenu puts them on the items and WM_COMMAND in
// WindowProc matches them. The Convert item uses kHexConvertMessage, which is also the number of
// the window message that does the work.
constexpr int kUndo = 199, kCut = 768, kCopy = 769, kPaste = 770, kClear = 771, kSelectAll = 2816;

// The clipboard's Unicode text; false when there is none. Shows the
// class's message when the clipboard cannot be opened.
bool ClipboardText(HWND owner, std::u16string& out) {
  if (!::OpenClipboard(owner)) {
    zfw::AfxMessageBox(owner, L"Cannot open clipboard!", MB_OK);
    return false;
  }
  bool ok = false;
  if (HANDLE h = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const wchar_t* p = static_cast<const wchar_t*>(::GlobalLock(h))) {
      // The handle belongs to the clipboard, so the text goes into the caller's own string before
      // the unlock and the close.
      out = zfw::U(p);
      ok = true;
      ::GlobalUnlock(h);
    }
  }
  ::CloseClipboard();
  return ok;
}
}  // namespace

// The brushes live as long as the box because OnCtlColor hands them out on each call and the
// system does not free them.
CHexEdit::CHexEdit() {
  hexBrush_ = ::CreateSolidBrush(zdbg::kHexModeBack);
  decBrush_ = ::CreateSolidBrush(zdbg::kDecModeBack);
}

CHexEdit::~CHexEdit() {
  ::DeleteObject(hexBrush_);
  ::DeleteObject(decBrush_);
}

// The control must already exist in the dialog. OnUpdate then sets hex_ from the text the box
// starts with.
void CHexEdit::Attach(HWND dialog, int id) {
  SubclassCtrl(::GetDlgItem(dialog, id));
  OnUpdate();
}

// Takes the text and selection as they stand now for the model's filters. EM_GETSEL fills two
// DWORDs, because its return value holds only 16 bits for each end. Equal ends mean a plain caret.
zdbg::HexNumberEdit CHexEdit::State() const {
  zdbg::HexNumberEdit e;
  e.text = zfw::U(GetText());
  DWORD s = 0, t = 0;
  ::SendMessageW(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&t));
  e.selStart = s;
  e.selEnd = t;
  return e;
}

uint32_t CHexEdit::GetValue() const { return zdbg::HexNumberValue(zfw::U(GetText())); }

void CHexEdit::SetText(const std::wstring& text) {
  ::SetWindowTextW(m_hWnd, text.c_str());
  OnUpdate();
}

// hex_ has to be set before the redraw: RDW_UPDATENOW paints within the call, and the colours are
// chosen from it. Within this class only Attach and SetText call this, so an owner that wants the
// colours to follow typing calls it on changes.
void CHexEdit::OnUpdate() {
  hex_ = zdbg::HexNumberIsHex(zfw::U(GetText()));
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// The background colour covers the cells behind the characters and the brush the rest of the box,
// so the two must be the same colour.
HBRUSH CHexEdit::OnCtlColor(HDC dc) {
  ::SetTextColor(dc, hex_ ? zdbg::kHexModeText : zdbg::kDecModeText);
  ::SetBkColor(dc, hex_ ? zdbg::kHexModeBack : zdbg::kDecModeBack);
  return hex_ ? hexBrush_ : decBrush_;
}

// Replaces the selection with the normalised clipboard text, after the model has judged that text
// against the current state. A refused paste leaves the box as it was. TRUE in EM_REPLACESEL lets
// the paste be undone.
void CHexEdit::PasteNormalized() {
  std::u16string clip;
  if (!ClipboardText(m_hWnd, clip) || !zdbg::HexNumberPasteAcceptable(State(), clip)) return;
  // Another program's clipboard stays as it is: a private copy is normalised.
  std::wstring text = zfw::W(zdbg::HexNumberNormalizePaste(clip));
  ::SendMessageW(m_hWnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

void CHexEdit::ContextMenu(int x, int y) {
  ::SetFocus(m_hWnd);
  zdbg::HexNumberEdit e = State();
  std::u16string clip;
  // Asking for the format first means that a clipboard without text is never opened, so it cannot
  // bring up the message box.
  bool hasClip = ::IsClipboardFormatAvailable(CF_UNICODETEXT) && ClipboardText(m_hWnd, clip);
  bool readOnly = (::GetWindowLongW(m_hWnd, GWL_STYLE) & ES_READONLY) != 0;
  zdbg::HexNumberMenuState s = zdbg::HexNumberMenu(e, ::SendMessageW(m_hWnd, EM_CANUNDO, 0, 0) != 0, readOnly,
                                                   hasClip ? &clip : nullptr);
  HMENU m = ::CreatePopupMenu();
  auto item = [&](int id, const wchar_t* text, bool on) { ::AppendMenuW(m, MF_STRING | (on ? 0 : MF_GRAYED), id, text); };
  item(kUndo, L"&Undo", s.undo);
  ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
  item(kCut, L"Cu&t", s.cut);
  item(kCopy, L"&Copy", s.copy);
  item(kPaste, L"&Paste", s.paste);
  item(kClear, L"&Delete", s.del);
  ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
  item(kSelectAll, L"Select &All", s.selectAll);
  ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
  item(kHexConvertMessage, L"Con&vert", s.convert);
  // Position -1, -1 means the menu was asked for from the keyboard, so it opens just inside the
  // box's top left corner.
  if (x == -1 && y == -1) {
    POINT p = {5, 5};
    ::ClientToScreen(m_hWnd, &p);
    x = p.x;
    y = p.y;
  }
  ::TrackPopupMenu(m, TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, 0, m_hWnd, nullptr);
  ::DestroyMenu(m);
}

LRESULT CHexEdit::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_CHAR: {
      char16_t ch = static_cast<char16_t>(w);
      // Code 8, backspace, goes on to the character filter even with Ctrl held, since it changes
      // the text.
      bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
      // Ctrl+letters arrive as control characters; the key-down filter decided on them.
      if (ctrl && ch < 0x20 && ch != 8) return Default(msg, w, l);
      // The filter gets a pointer and may replace the character, so the value passed on is ch and
      // not the original w.
      if (!zdbg::HexNumberFilterChar(State(), &ch)) return 0;
      return Default(msg, static_cast<WPARAM>(ch), l);
    }
    case WM_KEYDOWN: {
      bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
      zdbg::HexNumberEdit e = State();
      if (ctrl && w == 'X' && !zdbg::HexNumberFilterKey(e, zdbg::HexNumberKey::kCtrlX, nullptr)) return 0;
      if (w == VK_DELETE && !zdbg::HexNumberFilterKey(e, zdbg::HexNumberKey::kDelete, nullptr)) return 0;
      if (ctrl && w == 'V') {
        PasteNormalized();
        return 0;
      }
      break;
    }
    case WM_PASTE: PasteNormalized(); return 0;
    case WM_CONTEXTMENU: ContextMenu(GET_X_LPARAM(l), GET_Y_LPARAM(l)); return 0;
    // The menu was tracked with this window as its owner, so its commands arrive here. Default
    // hands the standard ones straight to the edit control, while paste takes the normalising
    // route.
    case WM_COMMAND:
      switch (LOWORD(w)) {
        case kUndo: return Default(EM_UNDO, 0, 0);
        case kCut: return Default(WM_CUT, 0, 0);
        case kCopy: return Default(WM_COPY, 0, 0);
        case kPaste: PasteNormalized(); return 0;
        case kClear: return Default(WM_CLEAR, 0, 0);
        case kSelectAll: return Default(EM_SETSEL, 0, -1);
        case kHexConvertMessage: return ::SendMessageW(m_hWnd, kHexConvertMessage, 0, 0);
        default: break;
      }
      break;
    // Reached from the menu or from any sender of the message. SetText recolours the box for the
    // new notation; setting the whole text also clears the edit control's undo state.
    case kHexConvertMessage:
      SetText(zfw::W(zdbg::HexNumberConvert(zfw::U(GetText()))));
      return 0;
    default: break;
  }
  return Default(msg, w, l);
}

}  // namespace zdbgwin
