// Documents, views, MDI children and document templates of the class
// layer. One view per document: the view fills its MDI child.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ide/framework/win32/wnd.h"

namespace zfw {

class CDocument;
class CDocTemplate;
class CMDIFrameWndEx;

class CView : public CWnd {
 public:
  CDocument* m_pDocument = nullptr;
  CDocument* GetDocument() const { return m_pDocument; }
  // Creates the view's window as a child of the MDI child.
  virtual bool Create(HWND parent) = 0;
  virtual void OnInitialUpdate() {}
  virtual void OnActivateView(bool active) {}
  // The window that takes the keyboard focus.
  virtual HWND FocusWindow() const { return m_hWnd; }
};

class CMDIChildWnd : public CWnd {
 public:
  CDocument* m_doc = nullptr;
  CView* m_view = nullptr;
  CMDIFrameWndEx* m_frame = nullptr;
  bool Create(CMDIFrameWndEx* frame, const std::wstring& title);
  void Activate();

 protected:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
  bool IsMdiChild() const override { return true; }
  void OnFinalRelease() override;
};

// The class library's name of the MDI child frame class.
using CMDIChildWndEx = CMDIChildWnd;

class CDocument {
 public:
  // Every document answers Close (57602), Save (57603) and Save As (57604).
  CDocument();
  virtual ~CDocument() = default;
  std::wstring m_path;
  bool m_readOnly = false;
  CDocTemplate* m_template = nullptr;
  CMDIChildWnd* m_frame = nullptr;
  CView* GetView() const { return m_frame ? m_frame->m_view : nullptr; }

  virtual bool OnOpenDocument(const std::wstring& path) = 0;
  // Makes a new, empty document; a kind that cannot be made new says false.
  virtual bool OnNewDocument() { return false; }
  // The title of a document that has no path yet ("<name>1").
  std::wstring m_untitledTitle;
  virtual bool OnSaveDocument(const std::wstring& path) = 0;
  // Called when a save gave the document another path (Save As).
  virtual void OnPathChanged() {}
  virtual bool IsModified() const { return modified_; }
  virtual void SetModifiedFlag(bool on = true) { modified_ = on; }
  // Saves to its own path; a document without one, or a read-only file,
  // asks for a name. False when it was not saved.
  bool DoFileSave(HWND owner);
  bool DoSave(const std::wstring& path, HWND owner);
  // Set when the last DoSave ended because its Save As dialog was cancelled.
  bool m_saveDialogCancelled = false;
  // Closes the other document that holds the file at `path`, asking about
  // its changes first; false when the user cancelled.
  bool CloseOtherDocumentOf(const std::wstring& path, HWND owner);
  // Asks about a modified document: Yes saves, No drops, Cancel answers false.
  bool SaveModified(HWND owner);
  std::wstring GetTitle() const;
  CommandTable& Commands() { return commands_; }

 protected:
  CommandTable commands_;
  bool modified_ = false;
};

// A template pairs a document class with a view class, a menu and the
// extensions of its document string ("\nname\n...\nfilter\n.ext;.ext;\n...").
class CDocTemplate {
 public:
  // makeFrame makes the MDI child frame of each document (a plain
  // CMDIChildWnd when not given).
  CDocTemplate(UINT id, std::function<CDocument*()> makeDoc, std::function<CView*()> makeView,
               std::function<CMDIChildWnd*()> makeFrame = nullptr);
  UINT m_id;
  std::wstring m_docString;
  HMENU m_menu = nullptr;
  HACCEL m_accel = nullptr;
  std::vector<std::wstring> m_extensions;  // lowered, with the dot
  std::vector<CDocument*> m_docs;

  bool MatchesExtension(const std::wstring& path) const;
  // Fields of the document string: 1 the name of new documents, 2 the name
  // offered by the new-document list (empty: never offered).
  std::wstring DocStringField(int index) const;
  std::wstring Filter() const;  // the filter text of the document string
  // Opens a file in a new document, view and MDI child; null on failure.
  // An empty path makes a new, untitled document.
  CDocument* OpenDocumentFile(const std::wstring& path, CMDIFrameWndEx* frame);
  void RemoveDocument(CDocument* doc);

 private:
  std::function<CDocument*()> makeDoc_;
  std::function<CView*()> makeView_;
  std::function<CMDIChildWnd*()> makeFrame_;
  int untitledCount_ = 0;
};

}  // namespace zfw
