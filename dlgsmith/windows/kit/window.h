// Dlgsmith's window kit on plain Win32: the "Window" class whose procedure
// hands messages to a C++ object, the splitter bars of the docking layout,
// and the docking panels with their floating frames.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "dlgsmith/shell/kitrules.h"
#include "dlgsmith/shell/theme.h"
#include "dlgsmith/windows/kit/searchbox.h"

namespace dlg::kit {

// Private messages shared by the shell's windows.
enum : UINT {
  UM_ACTIVATE = 0x8004,
  UM_KEYDOWN = 0x8006,
  UM_RESOURCE_COMMAND = 0x8007,
  UM_CHAR = 0x800A,
  UM_IDENTIFY = 0x800C,
  UM_REDRAW_OBJECT = 0x800D,
  UM_MOUSE_LEAVE = 0x8011,
  // The message loop asks the window under the cursor whether it takes the
  // wheel message itself (answer kIdentification); other windows of the
  // kit get UM_ZOOM for Ctrl+wheel (wParam 1: a turn toward the user) or
  // WM_VSCROLL with the code kWheelScroll and the signed line count in
  // lParam, followed by SB_ENDSCROLL.
  UM_QUERY_WHEEL = 0x8012,
  UM_ZOOM = 0x8013,
};
constexpr WORD kWheelScroll = 100;
// The main window's answer to UM_KEYDOWN when the key was an accelerator.
constexpr LRESULT kKeyTaken = 1;
// What every kit window answers to UM_IDENTIFY.
constexpr LRESULT kIdentification = 0x444C4753;  // "DLGS"

extern const wchar_t kWindowClass[];  // "Window"

// Registers the kit's window classes; once per process.
void RegisterKitClasses(HINSTANCE instance);
HINSTANCE KitInstance();

class Window {
 public:
  virtual ~Window();
  bool Create(DWORD exStyle, const wchar_t* text, DWORD style, int x, int y, int width, int height, HWND parent,
              HMENU menuOrId = nullptr);
  HWND Handle() const { return hwnd_; }
  // Answers messages; the default passes them to DefWindowProcW.
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  static Window* FromHandle(HWND hwnd);
  // The class procedure of "Window".
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // The redraw lock: bulk changes lock, and the last unlock redraws once.
  // While it is held Redraw, Invalidate and InvalidateArea do nothing.
  void LockRedraw() { redrawLock_.Lock(); }
  void UnlockRedraw();
  void ReleaseRedrawLock() { redrawLock_.Release(); }
  bool RedrawLocked() const { return redrawLock_.Held(); }
  // The whole window invalidated and erased, then painted at once.
  virtual void Redraw();
  // The whole window invalidated and erased, painted later.
  virtual void Invalidate();
  void InvalidateArea(const RECT* rect, bool erase);
  // A left-button press in this window moved more than 2 pixels with the
  // button held: once per press; x, y are the press relative to the
  // window's outer top-left corner.
  virtual void OnBeginDrag(int x, int y) {}
  // The process's one left-button press (the kit tracks it for every kit window).
  static const PressTracker& Press();

 protected:
  HWND hwnd_ = nullptr;
  RedrawLock redrawLock_;
};

// Scroll bars over a virtual content size, positions snapped to unit steps.
// The wheel reaches it from the message loop as WM_VSCROLL with the code
// kWheelScroll and a signed line count (3 lines a notch): a line is the
// axis's step, or an eighth of the client without one; a page a quarter of
// the client. Without a vertical bar the vertical requests (the wheel too)
// go to the horizontal bar. Derived windows draw from the positions and are
// told of every move through OnHScrolled / OnVScrolled; the windows the
// kit's scroll bars sit on are made with WS_HSCROLL / WS_VSCROLL as needed.
class ScrollWindow : public Window {
 public:
  void SetContentWidth(int width);
  void SetContentHeight(int height);
  void SetHorzStep(int step) { model_.horz.step = step; }
  void SetVertStep(int step) { model_.vert.step = step; }
  void UpdateScrollBars();
  void OnHScroll(int code, LPARAM count) { OnScroll(false, code, count); }
  void OnVScroll(int code, LPARAM count) { OnScroll(true, code, count); }
  int HorzPosition() const { return model_.horz.position; }
  int VertPosition() const { return model_.vert.position; }
  int ContentWidth() const { return model_.horz.content; }
  int ContentHeight() const { return model_.vert.content; }
  const ScrollModel& Model() const { return model_; }
  // Moves a position as the owner asks (a row or point brought into view);
  // the bar follows and OnHScrolled / OnVScrolled are told of a change.
  void ScrollToPosition(bool vertical, int position);
  // Forgets the positions and the content size (the steps stay), for a
  // window that is made again.
  void ResetScroll() { model_.Reset(); }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  // SB_ENDSCROLL of either bar.
  virtual void OnEndScroll() {}
  // A position moved by delta pixels (ScrollModel::kFullUpdate after a full update).
  virtual void OnHScrolled(int delta) {}
  virtual void OnVScrolled(int delta) {}

 private:
  void OnScroll(bool vertical, int code, LPARAM count);
  void SetBar(int bar, const ScrollAxis& axis);
  ScrollModel model_;
};

// A window whose messages a separate listener answers (the content area of
// a docking panel).
class WindowListener {
 public:
  virtual ~WindowListener() = default;
  // Sets *handled when it took the message.
  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam, int* handled) = 0;
  virtual LRESULT OnNotify(NMHDR*) { return 0; }
  // Paints the window, with BeginPaint and EndPaint of its own.
  virtual void OnPaint(HWND window) = 0;
};

class ClientWindow : public Window {
 public:
  void SetListener(WindowListener* listener) { listener_ = listener; }
  WindowListener* Listener() const { return listener_; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  WindowListener* listener_ = nullptr;
};

// Interface colours.
struct ThemeColours {
  COLORREF barText = RGB(0, 0, 0), barBack = RGB(0xF0, 0xF0, 0xF0);
  COLORREF captionActive = RGB(0xBF, 0xD9, 0xF5), captionInactive = RGB(0xE4, 0xE4, 0xE4);
  COLORREF separator = RGB(0xC8, 0xC8, 0xC8);
};
ThemeColours& Colours();

// The interface colours of the visual style in effect (bar, hot and pressed
// pairs, item frame, separator); recomputed at start-up and when the
// system colours change. UxTheme is bound from the system folder.
const InterfaceColours& Interface();
void ComputeInterfaceColours();
// Whether the visual style gave the colours (false: derived from the
// system colours).
bool ThemesAvailable();
// Lines of colour from start to end, top to bottom (vertical) or left to
// right; the last line is exactly end.
void FillGradient(HDC dc, COLORREF start, COLORREF end, bool vertical, const RECT& rect);
// The top 24 pixels of a window's client area, bar top to bar bottom.
void PaintBarGradient(HWND window, HDC dc);
// Answers WM_PAINT without flicker: paint draws the whole client area into
// an off-screen picture, which is then copied to the window.
void PaintBuffered(HWND window, const std::function<void(HDC dc, const RECT& client)>& paint);

// A 3-pixel bar between two neighbours of a split. A drag shows an inverted
// line where the bar would go (each neighbour keeps the room the owner's
// range allows) and tells the owner on release how far the bar moved;
// Escape cancels.
class SplitterBar : public Window {
 public:
  using MoveHandler = void (*)(void* owner, HWND bar, int delta);
  using RangeHandler = bool (*)(void* owner, HWND bar, int* lowest, int* highest);
  SplitterBar(bool vertical, MoveHandler onMove, void* owner, RangeHandler range = nullptr)
      : vertical_(vertical), onMove_(onMove), range_(range), owner_(owner) {}
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool Dragging() const { return dragging_; }

 private:
  void InvertLine(int offset);
  void EndDrag(bool apply);
  bool vertical_;
  MoveHandler onMove_;
  RangeHandler range_;
  void* owner_;
  bool dragging_ = false;
  int start_ = 0;     // the press, along the split, in the bar's coordinates
  int offset_ = 0;    // the line's offset from the bar
  int lowest_ = 0, highest_ = 0;
  HWND focus_ = nullptr;
};

class DockPanel;

// Told about a panel's caption drags, closing and activation.
class PanelHost {
 public:
  virtual ~PanelHost() = default;
  virtual void BeginPanelDrag(DockPanel* panel, int x, int y) = 0;
  virtual void TrackPanelDrag(DockPanel* panel) = 0;
  virtual void DropPanel(DockPanel* panel) = 0;
  virtual void PanelClosed(DockPanel* panel) = 0;
  virtual void ActivatePanel(DockPanel* panel) = 0;
  // A double click or the caption menu floats a docked panel, or docks a
  // floating one back into its place.
  virtual void FloatPanelFromCaption(DockPanel* panel) = 0;
  virtual void DockPanelFromCaption(DockPanel* panel) = 0;
};

// The panels' caption menu, made once: 1 "Floating", 2 "Docking", 3 "Close".
enum CaptionChoice { kCaptionFloat = 1, kCaptionDock = 2, kCaptionClose = 3 };
// Shows it at the cursor with the current state checked; the choice or 0.
int TrackCaptionMenu(bool floating, HWND owner);

// The frame a floating panel lives in.
class FloatingFrame : public Window {
 public:
  explicit FloatingFrame(DockPanel* panel) : panel_(panel) {}
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  DockPanel* panel_;
  bool pressed_ = false, dragging_ = false;  // the title bar is pressed; a move drags
  POINT press_{}, grab_{};                   // the press (screen) and its offset in the frame
};

// A docking panel: a caption strip of 20 pixels with the title, and the
// content window below it, a ClientWindow whose messages the panel answers
// as its listener. The panel's controls are children of the content window
// (ContentHandle), placed from its top-left corner; what they tell their
// parent (commands, notifications, owner drawing, control colours) reaches
// the panel's own handlers.
class DockPanel : public Window, private WindowListener {
 public:
  static constexpr int kCaptionHeight = 20;
  DockPanel(PanelHost* host, int commandId, std::wstring title) : host_(host), commandId_(commandId), title_(std::move(title)) {}
  ~DockPanel() override;
  bool CreatePanel(HWND mainWindow);
  int GetCommandId() const { return commandId_; }
  const std::wstring& Title() const { return title_; }
  bool IsFloating() const { return frame_ != nullptr; }
  FloatingFrame* Frame() { return frame_; }
  // Moves the panel into a floating frame at the rectangle, or back into
  // the main window.
  void SetFloating(bool floating, const RECT* frameRect);
  virtual void SetActive(bool active);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  const SearchBox& Search() const { return search_; }
  PanelHost* Host() const { return host_; }
  // The content window; null before CreatePanel.
  HWND ContentHandle() const { return content_.Handle(); }
  // A child of the content window that always fills it (a panel whose
  // content is one window of an editor's).
  void SetFillingChild(HWND child);

 protected:
  // The content's room changed (the content window has that size).
  virtual void OnContentResize(int width, int height) {}
  // The user changed the filter in the panel's search box.
  virtual void OnSearchChanged(const std::u16string& text) {}
  // The caption search box (its window exists only in panels that create it).
  SearchBox search_;
  // Notifications of the content's controls (the content window's
  // listener hands them here).
  LRESULT OnNotify(NMHDR*) override { return 0; }
  virtual LRESULT OnCommand(WPARAM, LPARAM) { return 0; }

 private:
  // The content window's listener.
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam, int* handled) override;
  void OnPaint(HWND window) override;
  ClientWindow content_;
  HWND filling_ = nullptr;
  PanelHost* host_;
  int commandId_;
  std::wstring title_;
  HWND mainWindow_ = nullptr;
  FloatingFrame* frame_ = nullptr;
  bool dragging_ = false;
  bool pressed_ = false;  // the caption is pressed; a move starts the drag
  POINT press_{};
  bool active_ = false;
};

}  // namespace dlg::kit
