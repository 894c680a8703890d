#include "ide/framework/win32/scintillactrl.h"

#include <commdlg.h>

#include "foundation/savetext.h"
#include "ide/framework/documents.h"
#include "ide/framework/textencoding.h"
#include "ide/framework/win32/app.h"
#include "ide/framework/win32/frame.h"
#include "port/port.h"

namespace zfw {

namespace {
// Scintilla message numbers the kit uses.
enum : unsigned {
  kGetLength = 2006, kGetText = 2182, kSetText = 2181, kSetSavePoint = 2014, kGetModify = 2159,
  kEmptyUndoBuffer = 2175, kSetUndoCollection = 2012, kGotoPos = 2025, kSetReadOnly = 2171, kSetCodePage = 2037,
  kSetEolMode = 2031,
  kGetDirectFunction = 2184, kGetDirectPointer = 2185, kSearchAnchor = 2366, kSearchNext = 2367,
  kGetSelectionEnd = 2145, kSetSel = 2160, kScrollCaret = 2169, kReplaceSel = 2170, kGetSelText = 2161,
  kFormatRange = 2151, kSetTargetStart = 2190, kSetTargetEnd = 2192, kReplaceTarget = 2194,
  kSetSearchFlags = 2198, kSearchInTarget = 2197, kGetSelectionStart = 2143, kGetTargetEnd = 2193,
  kBeginUndoAction = 2078, kEndUndoAction = 2079, kSetModEventMask = 2359, kClearAll = 2004, kAppendText = 2282,
};
enum : int { kModInsertText = 0x1, kModDeleteText = 0x2 };
// Search flags.
enum : int { kFindWholeWord = 2, kFindMatchCase = 4 };
// What the find and replace dialogs send their owner.
const UINT kFindMessage = ::RegisterWindowMessageW(FINDMSGSTRINGW);
HWND g_findDialog = nullptr;
}  // namespace

bool CScintillaCtrl::Create(HWND parent, UINT id) {
  HWND h = ::CreateWindowExW(0, L"Scintilla", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN, 0, 0, 0, 0,
                             parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), ::GetModuleHandleW(nullptr),
                             nullptr);
  if (!h) return false;
  SubclassCtrl(h);
  direct_ = reinterpret_cast<DirectFn>(::SendMessageW(h, kGetDirectFunction, 0, 0));
  directPtr_ = reinterpret_cast<void*>(::SendMessageW(h, kGetDirectPointer, 0, 0));
  Call(kSetCodePage, 65001);
  // Only insertions and deletions are changes of the text: fold levels,
  // markers and the like would otherwise each report a change (one per line
  // of a newly styled file, and an autosave for a document nobody changed).
  Call(kSetModEventMask, kModInsertText | kModDeleteText);
  return true;
}

intptr_t CScintillaCtrl::Call(unsigned msg, uintptr_t w, intptr_t l) const {
  if (direct_ && directPtr_) return direct_(directPtr_, msg, w, l);
  return ::SendMessageW(m_hWnd, msg, w, l);
}

std::string CScintillaCtrl::GetTextUtf8() const {
  intptr_t n = Call(kGetLength);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  Call(kGetText, static_cast<uintptr_t>(n + 1), reinterpret_cast<intptr_t>(s.data()));
  s.resize(static_cast<size_t>(n));
  return s;
}

void CScintillaCtrl::SetTextUtf8(const std::string& text) {
  // Cleared and appended with its length: a NUL byte in a file keeps the text after it.
  Call(kClearAll);
  if (!text.empty()) Call(kAppendText, text.size(), reinterpret_cast<intptr_t>(text.data()));
}

CScintillaView::CScintillaView() : ctrl_(new CScintillaCtrl) {}
CScintillaView::~CScintillaView() { delete ctrl_; }

void CScintillaView::SetCtrl(CScintillaCtrl* ctrl) {
  delete ctrl_;
  ctrl_ = ctrl;
}

bool CScintillaView::Create(HWND parent) {
  if (!CreateEx(0, L"ZfwScintillaView", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, parent,
                reinterpret_cast<HMENU>(0xE900)))
    return false;
  if (!ctrl_->Create(m_hWnd, 1)) return false;
  commands_.On(57643, [this] { ctrl_->Call(2176); });  // undo
  commands_.On(57644, [this] { ctrl_->Call(2011); });  // redo
  commands_.On(57635, [this] { ctrl_->Call(2177); });  // cut
  commands_.On(57634, [this] { ctrl_->Call(2178); });  // copy
  commands_.On(57637, [this] { ctrl_->Call(2179); });  // paste
  commands_.On(57642, [this] { ctrl_->Call(2013); });  // select all
  commands_.On(57636, [this] { OnEditFind(false); });
  commands_.On(57641, [this] { OnEditFind(true); });
  commands_.On(57640, [this] { FindNext(); });
  commands_.On(57607, [this] { Print(); });
  return true;
}

LRESULT CScintillaView::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_SIZE:
      if (ctrl_->m_hWnd) ctrl_->MoveTo(0, 0, LOWORD(l), HIWORD(l));
      return 0;
    case WM_SETFOCUS:
      if (ctrl_->m_hWnd) ::SetFocus(ctrl_->m_hWnd);
      return 0;
    case WM_NOTIFY:
      if (reinterpret_cast<NMHDR*>(l)->hwndFrom == ctrl_->m_hWnd) OnNotify(reinterpret_cast<void*>(l));
      return 0;
    case WM_DESTROY:
      if (findDialog_) {
        if (g_findDialog == findDialog_) g_findDialog = nullptr;
        ::DestroyWindow(findDialog_);
        findDialog_ = nullptr;
      }
      break;
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(l) == ctrl_->m_hWnd) {
        if (HIWORD(w) == 768) OnTextChange();  // SCEN_CHANGE
        return 0;
      }
      break;
    default:
      if (msg == kFindMessage && kFindMessage) {
        OnFindMessage(reinterpret_cast<void*>(l));
        return 0;
      }
      break;
  }
  return Default(msg, w, l);
}

HWND CScintillaView::ActiveFindDialog() { return g_findDialog; }

void CScintillaView::OnEditFind(bool replace) {
  // The selection (one line of it) is the text to look for.
  intptr_t n = ctrl_->Call(kGetSelText, 0, 0);
  if (n > 1) {
    std::string sel(static_cast<size_t>(n), '\0');
    ctrl_->Call(kGetSelText, 0, reinterpret_cast<intptr_t>(sel.data()));
    sel.resize(::strlen(sel.c_str()));
    std::wstring text = W(port::FromUtf8(sel));
    if (text.find_first_of(L"\r\n") == std::wstring::npos) findText_ = text;
  }
  if (findDialog_) ::DestroyWindow(findDialog_);
  findDialog_ = g_findDialog = nullptr;
  ::lstrcpynW(findBuffer_, findText_.c_str(), 256);
  ::lstrcpynW(replaceBuffer_, replaceText_.c_str(), 256);
  find_ = {};
  find_.lStructSize = sizeof find_;
  find_.hwndOwner = m_hWnd;
  find_.Flags = (findDown_ ? FR_DOWN : 0) | ((findFlags_ & kFindMatchCase) ? FR_MATCHCASE : 0) |
                ((findFlags_ & kFindWholeWord) ? FR_WHOLEWORD : 0);
  find_.lpstrFindWhat = findBuffer_;
  find_.wFindWhatLen = 256;
  find_.lpstrReplaceWith = replaceBuffer_;
  find_.wReplaceWithLen = 256;
  findDialog_ = replace ? ::ReplaceTextW(&find_) : ::FindTextW(&find_);
  g_findDialog = findDialog_;
}

void CScintillaView::OnFindMessage(void* request) {
  auto* fr = static_cast<FINDREPLACEW*>(request);
  if (fr->Flags & FR_DIALOGTERM) {
    if (g_findDialog == findDialog_) g_findDialog = nullptr;
    findDialog_ = nullptr;
    return;
  }
  findText_ = fr->lpstrFindWhat;
  replaceText_ = fr->lpstrReplaceWith ? fr->lpstrReplaceWith : L"";
  findDown_ = (fr->Flags & FR_DOWN) != 0 || (fr->Flags & (FR_REPLACE | FR_REPLACEALL));
  findFlags_ = ((fr->Flags & FR_MATCHCASE) ? kFindMatchCase : 0) | ((fr->Flags & FR_WHOLEWORD) ? kFindWholeWord : 0);
  if (fr->Flags & FR_REPLACEALL) {
    ReplaceAll();
    return;
  }
  if (fr->Flags & FR_REPLACE) {
    // The current match is replaced, then the next one is selected.
    std::string needle = port::ToUtf8(U(findText_));
    intptr_t start = ctrl_->Call(kGetSelectionStart), end = ctrl_->Call(kGetSelectionEnd);
    ctrl_->Call(kSetTargetStart, static_cast<uintptr_t>(start));
    ctrl_->Call(kSetTargetEnd, static_cast<uintptr_t>(end));
    ctrl_->Call(kSetSearchFlags, static_cast<uintptr_t>(findFlags_));
    if (end > start && ctrl_->Call(kSearchInTarget, needle.size(), reinterpret_cast<intptr_t>(needle.c_str())) == start &&
        ctrl_->Call(kGetTargetEnd) == end) {
      std::string with = port::ToUtf8(U(replaceText_));
      ctrl_->Call(kReplaceTarget, with.size(), reinterpret_cast<intptr_t>(with.c_str()));
      ctrl_->Call(kSetSel, static_cast<uintptr_t>(start), start + static_cast<intptr_t>(with.size()));
    }
  }
  FindNext();
}

bool CScintillaView::FindNext() {
  if (findText_.empty()) return false;
  std::string needle = port::ToUtf8(U(findText_));
  intptr_t len = ctrl_->Call(kGetLength);
  // Down: from the selection's end to the end, then from the start.
  // Up: from the selection's start back to the start, then from the end.
  intptr_t from = findDown_ ? ctrl_->Call(kGetSelectionEnd) : ctrl_->Call(kGetSelectionStart);
  for (int pass = 0; pass < 2; ++pass) {
    intptr_t start = pass ? (findDown_ ? 0 : len) : from;
    intptr_t end = findDown_ ? len : 0;
    ctrl_->Call(kSetTargetStart, static_cast<uintptr_t>(start));
    ctrl_->Call(kSetTargetEnd, static_cast<uintptr_t>(end));
    ctrl_->Call(kSetSearchFlags, static_cast<uintptr_t>(findFlags_));
    intptr_t at = ctrl_->Call(kSearchInTarget, needle.size(), reinterpret_cast<intptr_t>(needle.c_str()));
    if (at >= 0) {
      ctrl_->Call(kSetSel, static_cast<uintptr_t>(at), ctrl_->Call(kGetTargetEnd));
      ctrl_->Call(kScrollCaret);
      return true;
    }
  }
  ::MessageBeep(MB_OK);
  return false;
}

void CScintillaView::ReplaceAll() {
  if (findText_.empty()) return;
  std::string needle = port::ToUtf8(U(findText_)), with = port::ToUtf8(U(replaceText_));
  ctrl_->Call(kBeginUndoAction);
  intptr_t pos = 0;
  for (;;) {
    ctrl_->Call(kSetTargetStart, static_cast<uintptr_t>(pos));
    ctrl_->Call(kSetTargetEnd, static_cast<uintptr_t>(ctrl_->Call(kGetLength)));
    ctrl_->Call(kSetSearchFlags, static_cast<uintptr_t>(findFlags_));
    intptr_t at = ctrl_->Call(kSearchInTarget, needle.size(), reinterpret_cast<intptr_t>(needle.c_str()));
    if (at < 0) break;
    intptr_t replaced = ctrl_->Call(kReplaceTarget, with.size(), reinterpret_cast<intptr_t>(with.c_str()));
    // Go on right after the replacement: a match is never empty (the text
    // searched for is not), so the search moves on even when the
    // replacement is empty, and a match right after a deleted one is
    // replaced too ("aYYa" without "Y" is "aa").
    pos = at + (replaced > 0 ? replaced : 0);
  }
  ctrl_->Call(kEndUndoAction);
}

intptr_t CScintillaView::PrintPage(HDC dc, const RECT& area, const RECT& page, intptr_t from) {
  // The component's range record: its character range is two longs.
  struct RangeToFormat {
    HDC hdc, hdcTarget;
    RECT rc, rcPage;
    struct {
      long cpMin, cpMax;
    } chrg;
  } fr;
  fr.hdc = fr.hdcTarget = dc;
  fr.rc = area;
  fr.rcPage = page;
  fr.chrg.cpMin = static_cast<long>(from);
  fr.chrg.cpMax = static_cast<long>(ctrl_->Call(kGetLength));
  return ctrl_->Call(kFormatRange, 1, reinterpret_cast<intptr_t>(&fr));
}

void CScintillaView::Print() {
  PRINTDLGW pd = {sizeof pd};
  pd.hwndOwner = m_hWnd;
  pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS;
  CWinAppEx* app = AfxGetApp();
  if (app) {
    pd.hDevMode = app->m_devMode;
    pd.hDevNames = app->m_devNames;
  }
  if (!::PrintDlgW(&pd) || !pd.hDC) return;
  if (app) {
    // The printer chosen here serves the next print too.
    app->m_devMode = pd.hDevMode;
    app->m_devNames = pd.hDevNames;
    pd.hDevMode = pd.hDevNames = nullptr;
  }
  HDC dc = pd.hDC;
  DOCINFOW di = {sizeof di};
  std::wstring title = m_pDocument ? m_pDocument->GetTitle() : L"";
  di.lpszDocName = title.c_str();
  int w = ::GetDeviceCaps(dc, HORZRES), h = ::GetDeviceCaps(dc, VERTRES);
  int dpiX = ::GetDeviceCaps(dc, LOGPIXELSX), dpiY = ::GetDeviceCaps(dc, LOGPIXELSY);
  RECT page = {0, 0, w, h}, area = {dpiX / 2, dpiY / 2, w - dpiX / 2, h - dpiY / 2};
  intptr_t len = ctrl_->Call(kGetLength);
  if (::StartDocW(dc, &di) > 0) {
    intptr_t pos = 0;
    while (pos < len) {
      ::StartPage(dc);
      intptr_t next = PrintPage(dc, area, page, pos);
      ::EndPage(dc);
      if (next <= pos) break;
      pos = next;
    }
    ctrl_->Call(kFormatRange, 0, 0);
    ::EndDoc(dc);
  }
  ::DeleteDC(dc);
  if (pd.hDevMode) ::GlobalFree(pd.hDevMode);
  if (pd.hDevNames) ::GlobalFree(pd.hDevNames);
}

CScintillaCtrl* CScintillaDoc::Ctrl() const {
  auto* view = dynamic_cast<CScintillaView*>(GetView());
  return view ? &view->GetCtrl() : nullptr;
}

bool CScintillaDoc::OnOpenDocument(const std::wstring& path) {
  CScintillaCtrl* ctrl = Ctrl();
  if (!ctrl) return false;
  std::string bytes;
  if (!port::ReadWholeFile(U(path), bytes)) {
    // Why, in the words every reader of a document uses (gone, held open
    // by another program, no right to read it).
    std::wstring text = L"无法打开文件 " + path + L": " + W(CannotReadFileSentence(U(path)));
    AfxMessageBox(BoxOwner(), text, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  m_diskStamp = StampOfFile(U(path));
  DWORD attrs = ::GetFileAttributesW(path.c_str());
  m_readOnly = attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY);
  ctrl->Call(kSetReadOnly, 0);
  ctrl->Call(kSetUndoCollection, 0);
  DecodedText decoded = DecodeText(bytes);
  m_encoding = decoded.encoding;
  m_readExactly = decoded.exact;
  ctrl->SetTextUtf8(decoded.utf8);
  // New lines take the file's line end (its first one); a file without
  // one keeps the component's own (CR LF).
  size_t end = decoded.utf8.find_first_of("\r\n");
  if (end != std::string::npos) {
    bool crlf = decoded.utf8[end] == '\r' && end + 1 < decoded.utf8.size() && decoded.utf8[end + 1] == '\n';
    ctrl->Call(kSetEolMode, crlf ? 0 : decoded.utf8[end] == '\r' ? 1 : 2);
  }
  ctrl->Call(kSetUndoCollection, 1);
  ctrl->Call(kEmptyUndoBuffer);
  ctrl->Call(kSetSavePoint);
  ctrl->Call(kGotoPos, 0);
  if (m_readOnly) ctrl->Call(kSetReadOnly, 1);
  return true;
}

HWND CScintillaDoc::BoxOwner() const {
  // The main frame, so that the box stays above it; the active window
  // only while the document has no frame yet.
  if (m_frame && m_frame->m_frame && m_frame->m_frame->m_hWnd) return m_frame->m_frame->m_hWnd;
  return ::GetActiveWindow();
}

bool CScintillaDoc::OnNewDocument() {
  CScintillaCtrl* ctrl = Ctrl();
  if (!ctrl) return false;
  m_readOnly = false;
  m_encoding = TextEncoding::kCodePage;
  m_readExactly = true;
  m_diskStamp = FileStamp();
  ctrl->Call(kSetReadOnly, 0);
  ctrl->SetTextUtf8("");
  ctrl->Call(kEmptyUndoBuffer);
  ctrl->Call(kSetSavePoint);
  return true;
}

bool CScintillaDoc::OnSaveDocument(const std::wstring& path) {
  CScintillaCtrl* ctrl = Ctrl();
  if (!ctrl) return false;
  // Bytes that did not survive the read would be written back changed.
  if (!m_readExactly && SameFilePath(U(path), U(m_path))) {
    std::wstring text = path + L"\n文件中有按其编码不能读出的字节，保存会改变它们，文件没有保存。\n请另存为其他文件。";
    AfxMessageBox(BoxOwner(), text, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  std::string bytes;
  EncodeFailure why = EncodeFailure::kNone;
  bool readsBackOther = false;
  std::string utf8 = ctrl->GetTextUtf8();
  if (!EncodeText(utf8, m_encoding, bytes, &why, &readsBackOther)) {
    std::wstring text = path + L"\n" + W(CharacterNotInCodePageText(utf8)) + L"，文件没有保存。";
    AfxMessageBox(BoxOwner(), text, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // The file the document read may have been changed, deleted or renamed
  // by another program since: the user decides whether this text takes
  // its place.
  if (!m_path.empty() && SameFilePath(U(path), U(m_path))) {
    DiskChange change = DiskChangeSince(m_diskStamp, U(path));
    if (change != DiskChange::kNone &&
        AfxMessageBox(BoxOwner(), W(DiskChangeQuestion(change, U(path))), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) !=
            IDYES)
      return false;
  }
  // The whole text is encoded first, then written to a new file beside
  // the old one, which takes its place only once it is whole: a save that
  // fails changes no file.
  std::u16string writeFault;
  if (!WriteFileWhole(U(path), bytes, &writeFault)) {
    std::wstring text = L"无法保存文件 " + path + L"\n" + W(writeFault);
    AfxMessageBox(BoxOwner(), text, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  m_diskStamp = StampOfFile(U(path));
  m_readExactly = true;
  ctrl->Call(kSetSavePoint);
  // The code-page bytes are what the compilers read; only the editor will
  // take them for UTF-8 when the file is opened again. The status bar says
  // so at every such save; the first one of the document says it whole, in
  // a box above the frame.
  if (readsBackOther) {
    CMDIFrameWndEx* frame = m_frame ? m_frame->m_frame : nullptr;
    if (frame) frame->SetStatusText(0, L"已按系统代码页保存，再打开时会显示为其他字符: " + path);
    if (!m_toldReadsBackOther) {
      m_toldReadsBackOther = true;
      AfxMessageBox(BoxOwner(),
                    path + L"\n已按系统代码页保存。其中的字节恰好也是 UTF-8，再打开这个文件时，编辑器会把它们显示为其他字符；"
                           L"编译器读到的仍是保存的文字。",
                    MB_OK | MB_ICONINFORMATION);
    }
  }
  return true;
}

bool CScintillaDoc::IsModified() const {
  CScintillaCtrl* ctrl = Ctrl();
  return ctrl && ctrl->m_hWnd ? ctrl->Call(kGetModify) != 0 : modified_;
}

void CScintillaDoc::SetModifiedFlag(bool on) {
  modified_ = on;
  if (!on)
    if (CScintillaCtrl* ctrl = Ctrl())
      if (ctrl->m_hWnd) ctrl->Call(kSetSavePoint);
}

}  // namespace zfw
