// The debugger's windows on the class layer: the CPU, memory and variable
// watch panes with their child windows, the hex view and the hex number
// box. Each is a thin shell over its model in ide/debugger/ui/.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ide/debugger/debugrecords.h"
#include "ide/debugger/ui/cpuwatch.h"
#include "ide/debugger/ui/hexnumber.h"
#include "ide/debugger/ui/hexview.h"
#include "ide/debugger/ui/memwatch.h"
#include "ide/debugger/ui/watchrows.h"
#include "ide/framework/win32/panes.h"

#include <commctrl.h>

namespace zdbgwin {

// Sent by a memory window's hex view to its parent when the caret is
// placed: wParam = the view's window, lParam = POINT* (client pixels).
constexpr UINT WM_HEXVIEW_CARET_MOVED = WM_USER + 180;
constexpr UINT WM_HEXVIEW_UPDATE_SCROLLBARS = WM_USER + 0x5000;
constexpr UINT kHexConvertMessage = 2817;

// The frame's hand-over of memory requests to the debugger thread; set by
// the frame. Each answers 1 when bytes were transferred.
extern std::function<int(uint32_t& bytesRead, uint32_t address, uint32_t size, uint8_t* buffer)> g_readDebuggee;
extern std::function<int(uint32_t address, const uint8_t* buffer, uint32_t size)> g_writeDebuggee;
int ReadDebuggeeMemory(uint32_t& bytesRead, uint32_t address, uint32_t size, uint8_t* buffer);
int WriteDebuggeeMemory(uint32_t address, const uint8_t* buffer, uint32_t size);

// The hex view: paints its model, routes input to it.
class CHexEditBase : public zfw::CWnd {
 public:
  CHexEditBase();
  ~CHexEditBase() override;
  // Takes the place of a dialog's placeholder control (same id, rectangle and style bits).
  bool ReplaceControl(HWND dialog, int id);
  void SetData(uint32_t length, const uint8_t* bytes);
  zdbg::HexViewModel& model() { return model_; }
  bool Copy();
  bool Paste();
  bool SelectAll();
  virtual void SetReadOnly(bool readOnly, bool redraw);
  static UINT ClipboardFormat();
  // The class whose windows make their own view: a window created with
  // CreateWindowEx of this class gets a CHexEditBase that deletes itself
  // when the window is destroyed.
  static constexpr const wchar_t* kSelfCreatingClass = L"CHexEditBase_SC";
  bool AutoDelete() const { return autoDelete_; }
  // Views alive in the process (for tests of the self-deleting views).
  static int LiveCount();

 protected:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
  // Called with the context menu after its "Copy" and "Paste" items and
  // before it is shown, so that a derived view can add its own; empty here.
  virtual void OnExtendContextMenu(HMENU menu);
  virtual void OnCaretMoved(int x, int y);
  void PlaceCaret();
  void Changed();  // EN_CHANGE to the parent
  void Paint();
  void UpdateScrollBars();
  void TakeMetrics();
  void PostNcDestroy() override;

  zdbg::HexViewModel model_;
  HFONT font_ = nullptr;
  bool ownsFont_ = false;
  bool caretCreated_ = false;
  int caretW_ = 0, caretH_ = 0;
  int id_ = 0;
  bool autoDelete_ = false;

 private:
  static void RegisterSelfCreatingClass();
  static LRESULT CALLBACK SelfCreatingProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
};

// The memory window's views: tell the parent where the caret went.
class CMemWatchHexEdit : public CHexEditBase {
 protected:
  void OnCaretMoved(int x, int y) override;
};

// The number box: filters keys and pastes, colours itself by notation.
class CHexEdit : public zfw::CWnd {
 public:
  CHexEdit();
  ~CHexEdit() override;
  void Attach(HWND dialog, int id);
  uint32_t GetValue() const;
  void SetText(const std::wstring& text);
  // The parent's WM_CTLCOLOREDIT for this box.
  HBRUSH OnCtlColor(HDC dc);
  void OnUpdate();
  bool hexMode() const { return hex_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;

 private:
  zdbg::HexNumberEdit State() const;
  void PasteNormalized();
  void ContextMenu(int x, int y);
  bool hex_ = false;
  HBRUSH hexBrush_, decBrush_;
};

// A pane that hosts one child window sized to its client area. A pane
// lower than what its child needs at its width shows a vertical scroll bar
// and scrolls the child up and down.
class CWatchPaneBase : public zfw::CDockablePane {
 public:
  HWND child() const { return child_; }
  // The child dialog's size as its template makes it, so that the pane's
  // first showing makes room for all of it.
  int ContentSize(zfw::DockSide side) const override;

 protected:
  void AdjustLayout(int cx, int cy) override;
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
  // The height the child's content needs at a width; 0: the child takes the
  // pane's height and never scrolls.
  virtual int ContentHeightFor(int width) const;
  void ScrollTo(int position);
  // Notes the child's size as created.
  void NoteNaturalSize();
  HWND child_ = nullptr;
  SIZE natural_ = {};
  int scroll_ = 0, contentHeight_ = 0, page_ = 0;
  bool inLayout_ = false;
};

class CCPUWatchPane : public CWatchPaneBase {
 public:
  bool CreatePane(const std::wstring& title, HWND frame, UINT id);
  zdbg::CpuWatchModel& model() { return model_; }
  std::string Dump() const;

 private:
  static INT_PTR CALLBACK DialogProc(HWND h, UINT msg, WPARAM w, LPARAM l);
  void OnInitDialog();
  void Push();
  // Moves the controls to the places of the layout for a client width.
  void Reflow(int cx);
  int ContentHeightFor(int width) const override;
  std::vector<int> textWidths_;          // the bit explanations' texts
  zdbg::CpuWatchModel model_;
  HFONT listFont_ = nullptr;
  std::vector<HWND> controls_;           // in template order
  std::vector<zdbg::CpuPlace> places_;   // their places in the template
  SIZE template_ = {};                   // the dialog's client size as created
  bool narrow_ = false;
};

class CMemWatchPane : public CWatchPaneBase {
 public:
  bool CreatePane(const std::wstring& title, HWND frame, UINT id);
  ~CMemWatchPane() override;
  std::string Dump() const;
  CMemWatchHexEdit& view(zdbg::MemView v) { return views_[v]; }
  // Test hook: sets the data-only mode as the check box does.
  void SetDataOnly(bool on);
  void FetchData() { OnFetchData(); }

 private:
  static INT_PTR CALLBACK DialogProc(HWND h, UINT msg, WPARAM w, LPARAM l);
  void OnInitDialog();
  void OnDebugRegisters(const zdbg::CDebugRegisterSnapshot& s, void* module);
  void OnDebugClear();
  void OnCaret(HWND view, POINT p);
  void OnFetchData();
  void OnSave(zdbg::MemView v);
  void DisassembleCode();
  void LayoutViews();
  void Anchor();
  void OnSize(int cx, int cy);
  bool ReadInto(zdbg::MemView v, uint32_t address, uint32_t size);
  void UpdateButtons();

  CMemWatchHexEdit views_[3];
  CHexEdit address_, length_, codeLength_;
  zdbg::MemButtons buttons_;
  zdbg::MemReadoutTexts readout_;
  bool dataOnly_ = false;
  RECT fullData_ = {};
  void* module_ = nullptr;
  HFONT disFont_ = nullptr;
  // Anchors: control id, rectangle at initialisation, follow right, follow bottom.
  struct AnchorEntry {
    int id;
    RECT rect;
    bool right, bottom;
  };
  std::vector<AnchorEntry> anchors_;
  SIZE initialClient_ = {};
  // The template's client size: the anchored layout never shrinks below it
  // (a pane smaller than the dialog clips it instead).
  SIZE templateClient_ = {};
  // The template's places of the views (code, disassembly, stack, data) and
  // of the controls above each, with the right edge of those controls.
  RECT templateViews_[zdbg::kMemColumnCount] = {};
  struct HeaderEntry {
    int id;
    RECT rect;
    int column;
  };
  std::vector<HeaderEntry> templateHeaders_;
  int headerRight_[zdbg::kMemColumnCount] = {};
  int headerLeft_[zdbg::kMemColumnCount] = {};
  // The width a view's content needs in pixels (its font's characters).
  int ContentNeed(int column) const;
  // The rows above the views: each band's groups, each group's controls
  // with their template places (widened to their measured texts).
  struct FlowControl {
    HWND hwnd;
    RECT rect;
  };
  struct FlowGroup {
    std::vector<FlowControl> controls;
    RECT bounds;
  };
  std::vector<std::vector<FlowGroup>> flowBands_;
  int flowExtra_ = 0;  // how much lower the rows end than in the template
  bool headersFlowed_ = false;  // the controls above the views flow too (narrow pane)
  void CollectFlowGroups();
  zdbg::MemFlow ComputeFlow(int cx) const;
  void FlowTopRows(int cx);
  int ContentHeightFor(int width) const override;
};

class CVarWatchPane : public CWatchPaneBase {
 public:
  bool CreatePane(const std::wstring& title, HWND frame, UINT id);
  ~CVarWatchPane() override;
  void OnDebugVariables(const std::vector<zdbg::WatchVariable>& list);
  void OnDebugClear();
  std::string Dump() const;
  const std::vector<zdbg::WatchRow>& rows() const { return tree_.Roots(); }
  // Expands every row (test hook).
  void ExpandAll();
  HWND list() const { return child_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;

 private:
  struct Shown {
    const zdbg::WatchRow* row;
    int depth;
    bool expanded;
  };
  void Refill();
  void Toggle(int item);
  // The focus cell: moved by the arrow keys, edited in place with Enter.
  void MoveCell(zdbg::WatchArrow arrow);
  void SelectCell(zdbg::WatchCell cell);
  void BeginEdit();
  void EndEdit(bool keep);
  RECT CellRect(zdbg::WatchCell cell) const;
  static LRESULT CALLBACK ListProc(HWND h, UINT msg, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR self);
  static LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR self);
  zdbg::WatchCell cell_;
  HWND editor_ = nullptr;
  zdbg::WatchCell editing_;
  // Texts typed into cells: they stand until the next stop rebuilds the rows.
  struct Edited {
    const zdbg::WatchRow* row;
    int column;
    std::wstring text;
  };
  std::vector<Edited> edits_;
  zdbg::WatchTree tree_;  // rows built as they are opened
  std::vector<Shown> shown_;
  std::vector<const zdbg::WatchRow*> expanded_;
  std::vector<const zdbg::WatchRow*> removed_;
  HIMAGELIST images_ = nullptr;
};

}  // namespace zdbgwin
