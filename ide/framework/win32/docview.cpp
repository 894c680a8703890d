/*
 * Ties documents, their views and their MDI child windows together, from opening through saving to
 * closing. A template builds the document, child window and view as one set, links them to each
 * other and lists the document once it has loaded. From then on the child window decides their
 * lifetime: closing it asks about changes, and its final release deletes the view, then the
 * document through the template, then itself. Saving runs through DoSave, which picks the target,
 * closes another document holding the same file, writes, and only then takes on the new path and
 * title.
 */
#include "ide/framework/win32/docview.h"

#include <commdlg.h>

#include <algorithm>

#include "ide/framework/documents.h"
#include "ide/framework/filefilter.h"
#include "ide/framework/win32/app.h"
#include "ide/framework/win32/frame.h"

namespace zfw {

namespace {
// Folds only A to Z; other letters stay as they are. Both the extension list and the paths tested
// against it go through here, so they compare alike.
std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return s;
}
}  // namespace

bool CMDIChildWnd::Create(CMDIFrameWndEx* frame, const std::wstring& title) {
  // Set before the window exists, because messages sent during creation already reach WindowProc,
  // which uses it. The view and document are still null then, hence the null tests there.
  m_frame = frame;
  // Created through the layer's class so that messages reach this object.
  // In tab groups a document fills its group's area without a frame of
  // its own; otherwise it starts maximised.
  DWORD style = frame->m_tabGroups ? WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VISIBLE
                                   : WS_CHILD | WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE | WS_MAXIMIZE;
  return CreateEx(WS_EX_MDICHILD, L"ZfwMdiChild", title.c_str(), style, CW_USEDEFAULT,
                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, frame->m_hWndMDIClient, nullptr, nullptr,
                  ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128)));
}

void CMDIChildWnd::Activate() {
  if (m_frame && m_hWnd) ::SendMessageW(m_frame->m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

LRESULT CMDIChildWnd::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_SIZE:
      if (m_view && m_view->m_hWnd) {
        RECT rc;
        ::GetClientRect(m_hWnd, &rc);
        m_view->MoveTo(0, 0, rc.right, rc.bottom);
      }
      break;
    case WM_SETFOCUS:
      // Focus passes on to the view's window, and returning 0 keeps the default handling from
      // running.
      if (m_view) ::SetFocus(m_view->FocusWindow());
      return 0;
    case WM_MDIACTIVATE: {
      // Both the child losing activation and the one gaining it get this message; l names the one
      // gaining it, so the comparison tells them apart.
      bool active = reinterpret_cast<HWND>(l) == m_hWnd;
      if (m_view) m_view->OnActivateView(active);
      if (active && m_frame) m_frame->OnChildActivated(this);
      break;
    }
    case WM_CLOSE:
      // Returning 0 swallows the close when the user cancels or the save fails; otherwise the
      // default handling goes on with it.
      if (m_doc && !m_doc->SaveModified(m_frame ? m_frame->m_hWnd : m_hWnd)) return 0;
      break;
    case WM_DESTROY:
      if (m_frame) m_frame->OnChildDestroyed(this);
      break;
    default:
      break;
  }
  return Default(msg, w, l);
}

// The view goes before the document because it holds a pointer to it. RemoveDocument deletes the
// document; m_doc is already null when opening failed, as OpenDocumentFile still owns the document
// then.
void CMDIChildWnd::OnFinalRelease() {
  CDocument* doc = m_doc;
  m_doc = nullptr;
  if (m_view) {
    delete m_view;
    m_view = nullptr;
  }
  if (doc && doc->m_template) doc->m_template->RemoveDocument(doc);
  delete this;
}

CDocument::CDocument() {
  // Looked up when a command runs, not here: m_frame is set only after construction. Falls back
  // from the main frame to the child window to no owner.
  auto owner = [this] {
    return m_frame && m_frame->m_frame ? m_frame->m_frame->m_hWnd : m_frame ? m_frame->m_hWnd : nullptr;
  };
  // Goes through WM_CLOSE so that the question about changes is asked. The document may be gone
  // when the call returns, so nothing of it may be used afterwards.
  commands_.On(57602, [this] {
    if (m_frame && m_frame->m_hWnd) ::SendMessageW(m_frame->m_hWnd, WM_CLOSE, 0, 0);
  });
  commands_.On(57603, [this, owner] { DoFileSave(owner()); });
  commands_.On(57604, [this, owner] { DoSave(L"", owner()); });
}

// An empty path asks the user for one. On false, m_saveDialogCancelled tells a cancelled save
// (true) from a failed write (false).
bool CDocument::DoSave(const std::wstring& path, HWND owner) {
  std::wstring target = path;
  m_saveDialogCancelled = false;
  if (target.empty()) {
    wchar_t buf[MAX_PATH * 2] = {};
    // The name without its folder: "C:\a\b.txt" gives "b.txt", and a document without a path
    // starts with an empty box.
    std::wstring name = m_path.substr(m_path.find_last_of(L"\\/") == std::wstring::npos ? 0
                                                                                         : m_path.find_last_of(L"\\/") + 1);
    // copy writes no terminator; the zeroed buffer, twice as long as the most that is copied,
    // supplies it.
    name.copy(buf, std::min(name.size(), static_cast<size_t>(MAX_PATH)));
    std::wstring filter = m_template ? m_template->Filter() : std::wstring();
    OPENFILENAMEW ofn = {sizeof ofn};
    ofn.hwndOwner = owner;
    ofn.lpstrFile = buf;
    ofn.nMaxFile = MAX_PATH * 2;
    // The structure only borrows these pointers, so filter and folder must outlive the dialog
    // call.
    ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    // A document with a file starts in that file's folder; a new one where
    // the application says (the selected project's folder).
    std::wstring folder = W(SaveAsStartFolder(U(m_path), AfxGetApp() ? U(AfxGetApp()->DefaultSaveFolder()) : u""));
    if (!folder.empty()) ofn.lpstrInitialDir = folder.c_str();
    if (!::GetSaveFileNameW(&ofn)) {
      m_saveDialogCancelled = true;
      return false;
    }
    target = buf;
    // A name typed without an extension takes the chosen filter's (a code
    // file without one would be skipped by the build). The dialog asked
    // about replacing the name as typed, so a file of the full name is asked
    // about here.
    std::wstring full = W(WithFilterExtension(U(target), U(filter), ofn.nFilterIndex));
    if (full != target) {
      target = full;
      if (::GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES &&
          AfxMessageBox(owner, target + L" 已存在。\n要替换它吗?", MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
        m_saveDialogCancelled = true;
        return false;
      }
    }
  }
  // A file another document holds: that document closes first (asking
  // about its changes; Cancel there cancels this save), so that no two
  // documents stand for one file and a later save of the other one cannot
  // write its old text over this one.
  if (!SameFilePath(U(target), U(m_path)) && !CloseOtherDocumentOf(target, owner)) {
    m_saveDialogCancelled = true;
    return false;
  }
  // The path, title and modified flag change only after the write succeeds, so a failure leaves
  // this document's state as it was. Another document closed above stays closed.
  if (!OnSaveDocument(target)) return false;
  // A save onto the document's own file under another spelling keeps the
  // document's path: the file keeps its name on disk.
  bool renamed = !SameFilePath(U(target), U(m_path));
  if (renamed) m_path = W(NormalFilePath(U(target)));
  m_readOnly = false;
  SetModifiedFlag(false);
  // Must follow the change of m_path, from which GetTitle takes the name.
  if (m_frame && m_frame->m_hWnd) ::SetWindowTextW(m_frame->m_hWnd, GetTitle().c_str());
  if (renamed) OnPathChanged();
  if (m_frame && m_frame->m_frame) m_frame->m_frame->OnDocumentSaved(m_path, renamed);
  return true;
}

// Returns true when the path is free to use, including when there is no main frame to search;
// false when the user cancels or the other document's save fails.
bool CDocument::CloseOtherDocumentOf(const std::wstring& path, HWND owner) {
  CMDIFrameWndEx* frame = m_frame ? m_frame->m_frame : nullptr;
  if (!frame) return true;
  std::vector<CDocument*> docs;
  std::vector<std::u16string> paths;
  for (const auto& t : frame->m_templates)
    for (CDocument* d : t->m_docs) {
      docs.push_back(d);
      paths.push_back(U(d->m_path));
    }
  // docs and paths run in parallel over all templates, so one index serves both. This document's
  // own index is passed along to leave it out, and a result past the end means no other document
  // has the path.
  size_t self = static_cast<size_t>(std::find(docs.begin(), docs.end(), this) - docs.begin());
  size_t other = OtherDocumentWithPath(paths, self, U(path));
  if (other >= docs.size()) return true;
  CDocument* d = docs[other];
  if (!d->SaveModified(owner)) return false;
  // After the answer No the document still counts as modified, so the flag is cleared here.
  // WM_MDIDESTROY destroys the window without a WM_CLOSE, so the question is not asked twice; d
  // must not be used after it.
  d->SetModifiedFlag(false);
  if (d->m_frame && d->m_frame->m_hWnd)
    ::SendMessageW(frame->m_hWndMDIClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(d->m_frame->m_hWnd), 0);
  return true;
}

bool CDocument::DoFileSave(HWND owner) {
  DWORD attrs = m_path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(m_path.c_str());
  // No path or a read-only file leads to the save dialog. A file that has vanished from disk is
  // not read-only by this test and is written again under its own path.
  if (m_path.empty() || (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY)))
    return DoSave(L"", owner);
  return DoSave(m_path, owner);
}

// True means the caller may go on and discard the document, not that it was saved: No also returns
// true and leaves the modified flag set.
bool CDocument::SaveModified(HWND owner) {
  if (!IsModified()) return true;
  std::wstring text = L"保存对 " + GetTitle() + L" 的更改吗?";
  int r = AfxMessageBox(owner, text, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
  if (r == IDCANCEL) return false;
  if (r == IDNO) return true;
  return DoFileSave(owner);
}

std::wstring CDocument::GetTitle() const {
  // The untitled title counts only while there is no path, so the first save switches to the
  // file's name.
  if (m_path.empty() && !m_untitledTitle.empty()) return m_untitledTitle;
  size_t sep = m_path.find_last_of(L"\\/");
  return sep == std::wstring::npos ? m_path : m_path.substr(sep + 1);
}

CDocTemplate::CDocTemplate(UINT id, std::function<CDocument*()> makeDoc, std::function<CView*()> makeView,
                           std::function<CMDIChildWnd*()> makeFrame)
    : m_id(id), makeDoc_(std::move(makeDoc)), makeView_(std::move(makeView)), makeFrame_(std::move(makeFrame)) {
  m_docString = LoadStr(id);
  m_menu = ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
  // Fourth field: the extension list, ".a;.b;" (a missing ';' between two
  // extensions still splits at the dot).
  std::vector<std::wstring> fields;
  size_t start = 0;
  for (;;) {
    size_t nl = m_docString.find(L'\n', start);
    fields.push_back(m_docString.substr(start, nl == std::wstring::npos ? std::wstring::npos : nl - start));
    if (nl == std::wstring::npos) break;
    start = nl + 1;
  }
  // The index counts from zero, so the string needs at least five fields; with fewer the template
  // has no extensions.
  if (fields.size() > 4) {
    std::wstring list = fields[4];
    std::wstring cur;
    for (wchar_t c : list + L";") {
      // A dot ends the current extension and starts the next: ".a.b;" gives ".a" at the second dot
      // and ".b" at the semicolon. The semicolon added to the list flushes the last entry, and a
      // lone "." is dropped by the size test.
      if (c == L';' || (c == L'.' && !cur.empty())) {
        if (cur.size() > 1) m_extensions.push_back(Lower(cur));
        cur.clear();
        if (c == L'.') cur = L".";
      } else {
        cur += c;
      }
    }
  }
}

// Takes the description from field 3, counted from zero. With fewer fields the result is empty and
// DoSave shows the dialog without a filter.
std::wstring CDocTemplate::Filter() const {
  std::wstring desc;
  size_t n = 0, start = 0;
  for (; n < 3; ++n) {
    start = m_docString.find(L'\n', start);
    if (start == std::wstring::npos) return {};
    ++start;
  }
  size_t end = m_docString.find(L'\n', start);
  desc = m_docString.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
  std::wstring pattern;
  for (const auto& e : m_extensions) pattern += (pattern.empty() ? L"*" : L";*") + e;
  // Pairs of description and pattern, each ended by a null, with one more null closing the list.
  // The nulls are added as characters because a string literal would end at them. Extensions .a
  // and .b give the pattern "*.a;*.b".
  std::wstring f = desc + L'\0' + pattern + L'\0' + L"所有文件 (*.*)" + L'\0' + L"*.*" + L'\0' + L'\0';
  return f;
}

bool CDocTemplate::MatchesExtension(const std::wstring& path) const {
  // Searches the whole path, so for "C:\a.b\c" the extension compared is ".b\c", not an empty one.
  size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos) return false;
  std::wstring ext = Lower(path.substr(dot));
  return std::find(m_extensions.begin(), m_extensions.end(), ext) != m_extensions.end();
}

// Counts fields from zero and returns an empty string when there are too few.
std::wstring CDocTemplate::DocStringField(int index) const {
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    start = m_docString.find(L'\n', start);
    if (start == std::wstring::npos) return {};
    ++start;
  }
  size_t end = m_docString.find(L'\n', start);
  return m_docString.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

CDocument* CDocTemplate::OpenDocumentFile(const std::wstring& path, CMDIFrameWndEx* frame) {
  // Owns the document until release below, so each early return frees it.
  std::unique_ptr<CDocument> doc(makeDoc_());
  if (!doc) return nullptr;
  doc->m_template = this;
  // The counter itself goes up only once the document has opened, so a failed attempt does not use
  // up a number.
  if (path.empty()) doc->m_untitledTitle = DocStringField(1) + std::to_wstring(untitledCount_ + 1);
  CMDIChildWnd* child = makeFrame_ ? makeFrame_() : new CMDIChildWnd;
  doc->m_path = path;
  if (!child->Create(frame, doc->GetTitle())) {
    delete child;
    return nullptr;
  }
  CView* view = makeView_();
  view->m_pDocument = doc.get();
  child->m_view = view;
  child->m_doc = doc.get();
  doc->m_frame = child;
  // The view's window is created first, so it exists while the document loads or is set up.
  if (!view->Create(child->m_hWnd) || !(path.empty() ? doc->OnNewDocument() : doc->OnOpenDocument(path))) {
    // Cleared before the window is destroyed: otherwise OnFinalRelease would delete the document
    // through RemoveDocument, and the unique_ptr would delete it a second time. The view, already
    // attached, is left to OnFinalRelease.
    child->m_doc = nullptr;
    ::DestroyWindow(child->m_hWnd);
    return nullptr;
  }
  RECT rc;
  ::GetClientRect(child->m_hWnd, &rc);
  // Sizes sent while the child was being created found no view to move, so the view is fitted
  // here.
  view->MoveTo(0, 0, rc.right, rc.bottom);
  // From here on the document is deleted through the child window's final release.
  CDocument* raw = doc.release();
  m_docs.push_back(raw);
  if (path.empty()) ++untitledCount_;
  view->OnInitialUpdate();
  // An activation during Create came before the view and document were attached, so the frame is
  // told again now that the set is complete.
  frame->OnChildActivated(child);
  ::SetFocus(view->FocusWindow());
  return raw;
}

// Deletes the document whether or not it was in the list, so the pointer is dead for the caller
// afterwards.
void CDocTemplate::RemoveDocument(CDocument* doc) {
  auto it = std::find(m_docs.begin(), m_docs.end(), doc);
  if (it != m_docs.end()) m_docs.erase(it);
  delete doc;
}

}  // namespace zfw
