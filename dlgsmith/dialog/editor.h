// The dialog editor's portable half: the selection of a form, the canvas's
// mouse and keyboard protocol (move, resize, rubber band, insert), the model
// operations its undo actions call, the layout commands, the control
// clipboard and the dialog's property rows. The window layer feeds it
// events in client pixels and paints what it reports; tests feed it the
// same events.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dlgsmith/dialog/controls.h"
#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/dialog/geometry.h"
#include "dlgsmith/dialog/snap.h"
#include "dlgsmith/model/undo.h"

namespace dlg {

// Key flags of mouse events and virtual keys, with their Win32 values.
enum : uint32_t { kMkLButton = 0x1, kMkShift = 0x4, kMkControl = 0x8 };
enum : int { kVkTab = 0x09, kVkEscape = 0x1B, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28,
             kVkDelete = 0x2E };

// Cursor codes: 0..3 sizing cursors (handle modulo 4), 10 move, 11 the
// vertical sizing cursor of the drop-down button, 12 the default (cross
// while a toolbox type is selected, else the arrow).
enum : int { kCursorMove = 10, kCursorDropButton = 11, kCursorDefault = 12 };

// Window frame sizes the dialog's pixel size follows (system metrics).
struct FrameMetrics {
  int32_t cxEdge = 2, cyEdge = 2, cyHScroll = 17, cyCaption = 19;
};

// Property rows of the dialog itself.
constexpr int kDialogPropertyCount = 53;
enum DialogRowKind : uint8_t { kDlgCategory, kDlgBool, kDlgChoice, kDlgText, kDlgCommand, kDlgNumber, kDlgObject };
struct DialogPropertyRow {
  int uiText;            // name; the help text is the next UI text
  DialogRowKind kind;
  bool extended;         // the bits are extended-style bits
  uint32_t bits;
  std::vector<int> choiceTexts;  // choice rows other than True/False
};
const std::array<DialogPropertyRow, kDialogPropertyCount>& DialogPropertyTable();
enum DialogRow : int {
  kRowBorder = 3, kRowCaption = 4, kRowClientEdge = 5, kRowHScroll = 8, kRowMaximizeBox = 11,
  kRowMinimizeBox = 12, kRowOverlapped = 13, kRowStyle = 16, kRowTitleBar = 18, kRowFont = 33,
  kRowSystemFont = 34, kRowClassName = 37, kRowMenu = 42, kRowX = 49, kRowY = 50, kRowWidth = 51, kRowHeight = 52,
};

// Whether a number row of the Properties pane takes a minus sign: the
// dialog's and a control's X and Y Position (rows kRowX and kRowY, or the
// control rows 161 and 162); sizes are never negative.
bool NumberRowTakesSign(int row, bool control);

// Result bits of a change handler.
enum : int { kChangeAccepted = 0x1, kChangeRecorded = 0x2 };

// The drag in progress.
enum class DragMode { kNone, kMove, kResize, kBand };

// Orders of the tab-order wizard's position sort: bit 1 x descending,
// bit 2 y descending, bit 4 y is the main key.
void SortControlsByPosition(std::vector<Control*>& controls, int flags);
void SortControlsById(std::vector<Control*>& controls, bool descending);
// Puts the listed controls in the given order into the places they hold in
// the full order; controls not listed keep their places.
void ReorderSubset(std::vector<Control*>& all, const std::vector<Control*>& listed);

// Order of the properties panel's selector: the dialog first (null), then
// the controls by ID name, equal names by address.
bool CompareSelectorItems(const Control* a, const Control* b);

// The program's control clipboard (shared by every dialog editor).
std::vector<ControlTemplate>& ControlClipboard();
void ClearControlClipboard();

// Progress bar sample drawing: the spans of bar and background along the
// bar's length.
struct ProgressSample {
  int32_t position = 70, minimum = 0, maximum = 100, step = 1;
  int32_t marqueePosition = 0;
};
struct ProgressSpan {
  bool bar;  // bar colour (chunks), else background
  int32_t from, to;
};
// length: the bar's long side in pixels (after the frame), thickness the
// other side; chunk and gap come from the theme when >= 0, else the
// classic values. Chunked bars alternate chunk and gap within a bar span.
std::vector<ProgressSpan> ComputeProgressSpans(uint32_t style, int32_t length, int32_t thickness,
                                               const ProgressSample& s, bool themed, int32_t themeChunk,
                                               int32_t themeGap, int32_t* chunkOut = nullptr,
                                               int32_t* gapOut = nullptr);
// The pieces a chunked bar span is drawn with: c pixels of bar, g of gap.
std::vector<ProgressSpan> SplitIntoChunks(const ProgressSpan& span, int32_t chunk, int32_t gap);

class FormEditor : public UndoTarget {
 public:
  FormEditor(DialogForm& form, UndoRecorder& recorder, LayoutAids& aids);
  ~FormEditor() override;
  FormEditor(const FormEditor&) = delete;
  FormEditor& operator=(const FormEditor&) = delete;

  DialogForm& Form() { return form_; }
  UndoRecorder& Recorder() { return recorder_; }
  LayoutAids& Aids() { return aids_; }
  FrameMetrics metrics;

  // --- Selection ---------------------------------------------------------------
  const std::vector<Control*>& Selection() const { return selection_; }
  Control* Primary() const { return primary_; }
  bool DialogSelected() const { return dialogSelected_; }
  void SelectOnly(Control* c);
  void AddToSelection(Control* c, bool refresh);
  void RemoveFromSelection(Control* c);
  void SelectDialog();
  void SelectAll();
  void UpdateExtremes();
  // Extremes of all controls and of the selection: 0 left, 1 top, 2 right, 3 bottom.
  Control* Extreme(int side) const { return extremes_[side]; }
  Control* SelectionExtreme(int side) const { return selExtremes_[side]; }

  // --- Canvas events (client pixels of the canvas) -------------------------------
  int toolboxType = 0;  // 0: the pointer; else the control type to insert
  int32_t clientWidth = 0, clientHeight = 0;  // 0: the dialog's pixel size
  int OnHover(int32_t x, int32_t y);          // returns the cursor code
  void OnLButtonDown(uint32_t keys, int32_t x, int32_t y);
  void OnMouseMove(uint32_t keys, int32_t x, int32_t y);
  void OnLButtonUp(uint32_t keys, int32_t x, int32_t y);
  void OnKeyDown(int vk, bool ctrl, bool shift);
  void CancelDrag();
  void OnCtrlReleased();
  // A double click on the canvas at a point: on a middle handle of the
  // single selected push button its text goes to that side (one "Set
  // property" step); elsewhere nothing.
  void OnDoubleClick(int32_t x, int32_t y);
  DragMode Mode() const { return mode_; }
  int HandleCode() const { return handle_; }
  const DuRect& Band() const { return band_; }
  bool BandDrawn() const { return band_.right != 0x0FFFFFFF; }
  int Cursor() const { return cursor_; }
  int stickyInsert = -1;
  const SnapGuides& Guides() const { return guides_; }
  const SnapGuideLists& GuideLists() const { return guideLists_; }
  int beeps = 0;  // MessageBeep calls (tests count them)

  // Status texts: "x, y" and "w x h", and the drag tooltip text.
  void UpdateStatus(bool duringDrag);
  std::u16string statusPosition, statusSize, dragText;

  // --- Zoom and font -----------------------------------------------------------
  void SetZoom(bool out);
  // The zoom message: wParam 0 zooms in, 1 out (never below the real font).
  void OnZoomMessage(uintptr_t wParam) { SetZoom(wParam == 1); }
  // The font dialog's choice: face (cut to 31 characters), weight, italic,
  // charset and point size (1 to kMaxFontPoints, so that pixel sizes stay
  // within range). No undo step; the document is marked modified when
  // anything changed.
  static constexpr int32_t kMaxFontPoints = 1638;
  void SetFont(const std::u16string& face, int32_t weight, bool italic, uint8_t charset, int32_t points);
  // Recreates the font at a point size (the zoom offset added) and every
  // pixel rectangle that depends on it.
  void SetPointSize(int32_t points);
  // Puts a FONT line back as it was (undo and redo of a font choice).
  void RestoreFont(const DialogFont& font, bool hasFont);

  // --- Context menu ----------------------------------------------------------------
  // Enabled state of the canvas context menu's entries by position (0 Cut,
  // 1 Copy, 2 Paste here, 3 Delete, 5 Order, 7 Fit to contents, 9 Preview,
  // 11 Properties); separators are false.
  std::array<bool, 12> ContextMenuState() const;

  // --- Model operations (undo actions call these) --------------------------------
  Control* AddControl(ControlTemplate& t);
  void RemoveControl(int32_t serial);
  void MoveControl(int32_t serial, int32_t dx, int32_t dy);
  void SetControlRect(const DuRect& r, int32_t serial);
  void ResizeBy(int32_t dcx, int32_t dcy);
  void SetControlOrder(Control* c, size_t index);
  size_t IndexOfControl(const Control* c) const;
  Control* NextControl(const Control* c) const;
  Control* PreviousControl(const Control* c) const;
  void SetControlStyles(int32_t serial, uint32_t style, uint32_t exStyle);
  void SetControlClassName(int32_t serial, const std::u16string& name);
  void SetControlPosition(int32_t x, int32_t y, Control* c);
  void SetControlSize(int32_t cx, int32_t cy, Control* c);
  void SetControlText(Control* c, const std::u16string& scriptText);
  // Records an action unless undo or redo steps are running.
  void RecordAction(std::unique_ptr<Action> action);

  // Undo batches (selection kept across undo and redo steps).
  void BeginUndoBatch() override;
  void EndUndoBatch() override;

  // --- Layout commands (command identifiers of the dialog editor) ---------------
  void AlignIndividually(int command);
  void AlignAsGroup(int command);
  void CenterGroupVertically();
  void CenterGroupHorizontally();
  void CenterOnControl(int command);
  void SpaceVertically();
  void SpaceHorizontally();
  void FitToContents(int type);
  void OrderCommand(int command);
  // Whether a layout command is enabled for the current selection.
  bool IsCommandEnabled(int command) const;
  // The tab-order wizard's OK: the listed controls in the given order.
  void ApplyTabOrder(const std::vector<Control*>& listed);

  // --- Clipboard -----------------------------------------------------------------
  void CopySelection();
  void CutSelection();
  // here: centred on a point in dialog units.
  void Paste(bool here, int32_t hereX = 0, int32_t hereY = 0);
  void DeleteSelection();

  // --- Properties ------------------------------------------------------------------
  // Decodes the style words into the 53 dialog rows.
  void SetStyles(uint32_t exStyle, uint32_t style);
  int32_t DialogRowValue(int row) const { return dialogValues_[row]; }
  bool DialogRowReadOnly(int row) const;
  // A fixed-choice or object row of the dialog changed (no control selected).
  void OnDialogPropertyChanged(int row, int32_t value);
  void SetMenuByName(const std::u16string& name, int row);
  // Number rows: X, Y, Width, Height; returns the result bits (0 refused).
  int OnDialogNumberRow(int row, const std::u16string& text);
  void SetX(int32_t x);
  void SetY(int32_t y);
  void SetDialogSize(int32_t cx, int32_t cy);
  // The Caption rows: what they show of the dialog's caption and of a
  // control's text (their escapes of characters as the characters), and
  // the text the user left in them.
  std::u16string CaptionShown() const;
  std::u16string ControlTextShown(const Control& c) const;
  int OnCaptionChanged(const std::u16string& text);
  // A choice row changed while controls are selected: one "Set property"
  // step for all of them.
  void OnControlPropertyChanged(int row, int32_t value);
  // Common value of a control row over the selection (-1: they differ).
  int32_t CommonControlValue(int row) const;
  // The position and size rows of a control (rows 161 to 164).
  int OnControlNumberRow(int row, const std::u16string& text);
  int OnCustomClassRow(const std::u16string& text);
  // Custom style and extended style rows: the text is a script expression.
  // The owner installs the script reader's evaluator; without one a plain
  // decimal or 0x number is accepted.
  std::function<bool(std::u16string_view text, uint32_t& value)> evaluateStyle;
  int OnCustomStyleRow(bool extended, const std::u16string& text);
  // After a text change the selected controls are fitted to their contents
  // by this type (0 always, 1 only growing, 2 only shrinking, 3 never).
  int autoResizeType = 0;
  // The text row: every selected control, or the given one (undo).
  // Without a control: the row's text as the user left it, for every
  // selected control; with one: that control's text as held (undo).
  int OnControlTextRow(const std::u16string& text, Control* c);
  // The ID row; byUser records the change.
  int OnControlIdRow(const std::u16string& text, Control* c, bool byUser);
  // Menu names offered by the Menu row (set by the menu kind), and the
  // lookup of a menu by its ID name.
  std::u16string MenuName() const;
  // The Menu row's list: an empty entry (no menu), then the ID names of
  // the document's menus in resource order.
  std::vector<std::u16string> MenuChoices() const;
  // The Font(Size) row's text: the face with the point size in parentheses.
  std::u16string FontText() const;

  // --- Dump --------------------------------------------------------------------------
  // The form as text: dialog, controls (DU and pixel rectangles, styles,
  // selection, handles), guides and undo names.
  std::u16string Dump() const;

 private:
  void BeginMove(Control* c, int32_t x, int32_t y);
  void ControlMouseDown(Control& c, uint32_t keys, int32_t x, int32_t y);
  void MoveStep(uint32_t keys, int32_t dx, int32_t dy);
  void ResizeTrack(Control& c, int handle, int32_t dx, int32_t dy, bool begin);
  void ApplyTrackRect(Control& c);
  void EndMove();
  void SaveStartPositions();
  void RecordMoves();
  void ClearGuides();
  void BandStep(int32_t x, int32_t y);
  void EndBand(uint32_t keys);
  int HitSelection(int32_t x, int32_t y) const;
  void ApplyPosition(Control& c, int32_t x, int32_t y);
  int32_t ClientWidth() const;
  int32_t ClientHeight() const;
  void FinishLayout(std::unique_ptr<CompoundAction> compound);
  void ApplyDialogStyle(uint32_t style, uint32_t exStyle);

  DialogForm& form_;
  UndoRecorder& recorder_;
  LayoutAids& aids_;
  std::vector<Control*> selection_;
  Control* primary_ = nullptr;
  bool dialogSelected_ = true;
  std::array<Control*, 4> extremes_{};
  std::array<Control*, 4> selExtremes_{};
  DragMode mode_ = DragMode::kNone;
  int handle_ = kHandleNone;
  int cursor_ = kCursorDefault;
  int32_t lastX_ = 0, lastY_ = 0;
  bool moved_ = false;
  int32_t bandStartX_ = 0, bandStartY_ = 0;
  DuRect band_{0, 0, 0x0FFFFFFF, 0};
  int32_t dragPixLeft_ = 0, dragPixTop_ = 0;  // the primary's accumulated pixel origin
  std::vector<std::pair<int32_t, DuRect>> startPositions_;  // serial, rectangle
  SnapGuideLists guideLists_;
  SnapGuides guides_;
  std::vector<int32_t> remembered_;
  bool batchStyleChanged_ = false, batchSizeChanged_ = false;
  std::array<int32_t, kDialogPropertyCount> dialogValues_{};
};

}  // namespace dlg
