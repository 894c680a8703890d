// The form designer's windows: the canvas window over each designed
// window's client area, the designed window with its live host window,
// and the form document and view that own them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ide/designer/canvas/zfl_controls.h"
#include "ide/designer/model/form_nodes.h"
#include "ide/designer/model/form_writer.h"
#include "ide/framework/filesave.h"
#include "ide/framework/win32/docview.h"
#include "ide/framework/win32/toolboxdrag.h"
#include "ide/designer/win32/zflbinding.h"

namespace zdesigner {

class CZFLEditorView;

// The canvas window: routes its messages to the portable form canvas and
// does what the canvas asks of its window.
class CZFLCanvasWnd : public zfw::CWnd, public canvas::CDiagramEditorHost {
 public:
  CZFLCanvasWnd();
  ~CZFLCanvasWnd() override;
  bool Create(HWND host, const RECT& rect, uint32_t windowHandle, HWND owner);
  canvas::CZFLEditor& Editor() { return editor_; }
  HWND Owner() const { return owner_; }
  // The drop of a toolbox item, as OLE delivers it.
  bool DropData(IDataObject* data, POINT client) { return drop_ ? drop_->DropData(data, client) : false; }

  void Redraw() override;
  void SetRedraw(bool on) override;
  void SetCapture(bool on) override;
  void SetFocus() override;
  void SetCursor(canvas::Cursor cursor) override;
  bool IsKeyDown(unsigned key) override;
  void StartTimer(unsigned id, int ms) override;
  void StopTimer(unsigned id) override;
  void DrawFocusRect(const canvas::CRect& r) override;
  unsigned TrackMenu(const std::vector<canvas::MenuItem>& items, canvas::CPoint screen) override;
  canvas::CPoint ClientToScreen(canvas::CPoint p) override;
  canvas::CPoint CursorPosition() override;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;

 private:
  void Paint();
  canvas::CZFLEditor editor_;
  HWND owner_ = nullptr;
  std::unique_ptr<zfw::CToolboxDropTarget> drop_;
};

// One window of an open form: its node (first, so that the record is a
// window node), its live host window and the canvas over it.
class CDesignWindow final : public CWndNode {
 public:
  HWND host = nullptr;
  CZFLCanvasWnd* canvas = nullptr;
  WNDPROC previousProc = nullptr;
  CZFLEditorView* view = nullptr;
};

class CZFLEditorDoc : public zfw::CDocument {
 public:
  bool OnOpenDocument(const std::wstring& path) override;
  // A new form: no windows, not modified.
  bool OnNewDocument() override { return GetFormView() != nullptr; }
  bool OnSaveDocument(const std::wstring& path) override;
  void SetModifiedFlag(bool modified = true) override;
  CZFLEditorView* GetFormView() const;
  // Set while a new, empty form is made (nothing is read).
  static bool s_openAsNew;
  // The form file as it was read or last saved: a save asks before it
  // writes over what another program did to it since.
  zfw::FileStamp diskStamp;
};

class CZFLEditorView : public zfw::CView {
 public:
  CZFLEditorView();
  ~CZFLEditorView() override;
  bool Create(HWND parent) override;

  CDesignWindow* CreateDesignWindow(const RECT& rect, int32_t windowType, bool showProperties);
  CDesignWindow* LoadWindowFromNode(const CWndNode* parsed);
  CDesignWindow* FindDesignWindow(HWND host) const;
  void DeleteDesignWindow(CDesignWindow* window);
  CDesignWindow* CurrentWindow() const;
  // Shows the properties of what is selected on the current window: the
  // control selected last, else the window itself.
  void ShowSelectionProperties();
  const std::vector<CDesignWindow*>& Windows() const { return windows_; }

  // Loads the form file; false (with the reason in error) when nothing
  // could be opened.
  bool Load(const std::wstring& path, std::wstring& error);
  bool Save(const std::wstring& path);
  // The form as it stands: its windows with their controls in order.
  FormDescription Describe() const;
  // The form file's path (its document's); empty for a form not saved yet.
  std::u16string FormPath() const;
  // Windows or controls the last load could not show.
  int LeftOut() const { return leftOut_; }
  // An event's handler changed in the events page: the next save carries
  // a renamed handler's code to its new name.
  void NoteHandlerChange(const void* owner, int32_t code, const std::u16string& before, const std::u16string& after) {
    handlerRenames_.Note(owner, code, before, after);
  }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;

 private:
  void AddCommands();
  void SetModified();
  void FreeAll();

  std::vector<CDesignWindow*> windows_;
  int leftOut_ = 0;
  bool askBeforeSave_ = false;
  // The form's companion was on disk when it was opened or last saved.
  bool companionSeen_ = false;
  // The handlers of the form as it was opened or last saved, and the
  // renames made in the events page since.
  std::vector<std::u16string> savedHandlers_;
  FormHandlerRenames handlerRenames_;
};

// What the designed windows tell the properties pane. The frame installs
// its pane while the pane's window exists; without one nothing is told.
class CFormPropertiesSink {
 public:
  virtual ~CFormPropertiesSink() = default;
  virtual void ShowWindowProperties(CDesignWindow* window) = 0;
  // mode 3: the position and size values.
  virtual void RefreshWindowProperties(CDesignWindow* window, int mode) = 0;
  virtual void ShowControlProperties(canvas::CZFLControl* control) = 0;
  virtual void RefreshControlPosition(canvas::CZFLControl* control) = 0;
  // A window, control or document goes away: the pane stops showing it.
  virtual void Forget(const void* gone) = 0;
  // Another document became active: the pane stops showing the objects of
  // any other one.
  virtual void FollowDocument(const void* activeDocument) = 0;
  // The document of the object the pane shows (null: it shows nothing).
  virtual const void* ShownDocument() const = 0;
};
// The frame's active document changed (null: none is open): the properties
// pane follows it, showing what is selected on an active form's current
// window, and nothing for any other document.
void FollowActiveDocument(zfw::CDocument* document);
void SetFormPropertiesSink(CFormPropertiesSink* sink);
// The designed window of a form runtime window handle, null when none.
CDesignWindow* DesignWindowOfRuntime(uint32_t handle);

// Designer windows' operations (the host window's procedure and its kin).
bool InitDesignWindow(int32_t windowType, CDesignWindow* window, CZFLEditorView* view, const RECT& rect,
                      bool showProperties);
void ApplyWindowProperty(CDesignWindow* window, int index);
void ActivateDesignWindow(CDesignWindow* window, bool showProperties);
void DestroyPreview(CDesignWindow* window);
void FreeDesignWindow(CDesignWindow* window);

}  // namespace zdesigner
