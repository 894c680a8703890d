// The form designer's canvas pieces: control objects (a canvas object that
// carries a control's form-tree node and its live control), their store
// with selection numbers, and the form canvas's behaviour. The live
// controls belong to the form library's runtime, reached through
// CFormRuntime, which the Win32 build binds to the library's exports at
// each call; natively tests give a stand-in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ide/designer/canvas/diagram_editor.h"
#include "ide/designer/model/form_nodes.h"
#include "ide/designer/model/form_writer.h"

namespace canvas {

// Designer notifications to a window's host (WM_COMMAND identifiers).
enum DesignerCommand : unsigned {
  kNotifyActivate = 100,
  kNotifyShowControl = 101,
  kNotifyControlMoved = 102,
  kNotifyRedraw = 103,
  kNotifyModified = 104,
  kNotifyDeleteWindow = 105,
  kNotifyRelativePath = 106,
};

// The form library's runtime as the designer uses it. A missing export
// makes its call do nothing (and CreateChildControl answer false).
class CFormRuntime {
 public:
  virtual ~CFormRuntime() = default;
  virtual bool CreateChildControl(uint32_t window, CControlNode* node) = 0;
  virtual void ClearControl(CControlNode* node) = 0;
  virtual void SetCaption(uint32_t handle, const std::u16string& text) = 0;
  virtual void Enable(uint32_t handle, bool enable) = 0;
  // MoveWindow on the handle's window.
  virtual void MoveControl(uint32_t handle, int x, int y, int width, int height) = 0;
  // SendMessage(host window of the runtime window handle, WM_COMMAND, command, value).
  virtual void SendHostCommand(uint32_t window, unsigned command, intptr_t value) = 0;
  virtual void CaptureControlImage(uint32_t handle, CCanvasSurface& dc, const CRect& rect) = 0;
  virtual void CaptureWindowImage(uint32_t window, CCanvasSurface& dc, const CRect& rect) = 0;
};
void SetFormRuntime(CFormRuntime* runtime);

class CZFLControl;
// Called as a control object goes away (whoever shows it must forget it).
using ControlGoneHook = void (*)(const CZFLControl* control);
void SetControlGoneHook(ControlGoneHook hook);
CFormRuntime* FormRuntime();

// One control kind the toolbox offers.
struct ControlKind {
  int toolboxId;          // string resource number: title and name stem
  const char16_t* title;
  int32_t type;           // form-tree control type
  int width, height;      // default size
};
// The kind of a toolbox identifier (502 to 519, 527), null for any other.
const ControlKind* FindControlKind(int toolboxId);
// The toolbox identifier of a parsed control type, 0 when none.
int ToolboxIdOfType(int32_t type);
// The toolbox's items in panel order: identifier and image index in the
// toolbox's icon strip (20 x 20 images, 0 to 24).
struct ToolboxEntry {
  int id;
  int image;
};
extern const ToolboxEntry kToolboxEntries[16];
// The lowest n >= 1 for which stem + n is not among the names.
std::u16string LowestFreeName(const std::u16string& stem, const std::vector<std::u16string>& names);

class CZFLControlContainer;

class CZFLControl : public CDiagramEntity {
 public:
  explicit CZFLControl(const ControlKind& kind);
  ~CZFLControl() override;

  CDiagramEntity* Clone() override;
  void Copy(const CDiagramEntity* source) override;
  void SetRect(double left, double top, double right, double bottom) override;
  void SetBounds(int left, int top, int right, int bottom) override;
  void Offset(double dx, double dy) override;
  void Select(int select) override;
  void Draw(CCanvasSurface& dc, CRect rect) override;
  std::u16string GetName() const override;
  void SetName(const std::u16string& name) override;

  virtual bool CreateLiveControl(int x, int y, uint32_t window);
  // A menu has no live control: placed without the runtime.
  virtual bool AttachToWindow(int x, int y, uint32_t window);
  virtual void ApplyProperty(int index);
  virtual void NotifyChanged();
  void NotifyControlGeometry();
  // The writer's entry of this control.
  FormControlEntry Describe() const;

  const ControlKind& Kind() const { return *m_kind; }
  bool IsMenu() const { return m_kind->type == 20; }

  uint32_t m_parentHandle = 0;
  CControlNode m_node;

 private:
  const ControlKind* m_kind;
};

class CZFLControlContainer : public CDiagramEntityContainer {
 public:
  ~CZFLControlContainer() override;
  void Add(CDiagramEntity* object) override;
  void UnselectAll() override;
  void DeleteObject(CDiagramEntity* object) override;
  // The form canvas keeps no undo history: a snapshot would clone every
  // control for the form's whole life, and its Undo does nothing.
  void Snapshot() override {}
  void Undo() override {}
  int NextSelectionNumber() { return ++m_selectionCounter; }
  // An object of the store has just been selected (after its number).
  void NoteSelected(CZFLControl* object);
  std::vector<std::u16string> Names(const CDiagramEntity* except = nullptr) const;

 private:
  int m_selectionCounter = 0;
  // The stamp right after the last UnselectAll, and the object selected
  // first after it with the stamp right after that.
  uint64_t m_unselectedStamp = 0;
  CZFLControl* m_soleSelected = nullptr;
  uint64_t m_soleSelectedStamp = 0;
};

class CZFLEditor : public CDiagramEditor {
 public:
  CZFLEditor();
  ~CZFLEditor() override;

  // The canvas over the client area of the host window with that runtime
  // handle.
  bool CreateForm(const CRect& rect, uint32_t window);
  CZFLControl* CreateControl(CPoint point, int toolboxId);
  CZFLControl* CreateControlFromNode(CControlNode* node);
  // A toolbox item dropped at a window point.
  void Drop(CPoint point, int toolboxId);
  std::vector<FormControlEntry> DescribeControls() const;

  CDiagramEntity* GetSelectedObject() override;
  void DrawBackground(CCanvasSurface& dc, CRect paper, double zoom) override;
  void DrawGrid(CCanvasSurface& dc, CRect paper, double zoom) override;
  void DrawPaperHandles(CCanvasSurface& dc) override;
  void Cut() override {}
  void Copy() override {}
  void Paste() override {}
  void Undo() override {}
  void OnLButtonDown(unsigned flags, CPoint point) override;
  void OnLButtonDblClk(unsigned flags, CPoint point) override;
  void OnRButtonDown(unsigned flags, CPoint point) override;
  void OnMButtonDown(unsigned flags, CPoint point) override;
  void OnKeyDown(unsigned key) override;

  CZFLControlContainer& Store() { return m_store; }
  uint32_t WindowHandle() const { return m_window; }

 private:
  // A new control object at a window point with its live control, not yet
  // in the store; nullptr when the kind is unknown or the control cannot be
  // made.
  CZFLControl* PlaceControl(CPoint point, int toolboxId);
  // Adds a placed object to the store as the only selected object.
  void AddPlacedControl(CZFLControl* object);
  void Notify(unsigned command, intptr_t value);

  uint32_t m_window = 0;
  CZFLControlContainer m_store;
};

}  // namespace canvas
