// Dialog controls: the template through which every producer describes a
// control, the 24 control types, their property rows and style decoding, and
// their statement, style-name and C-code output. Nothing here needs a window.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dlgsmith/model/symbols.h"

namespace dlg {

class DialogForm;
class TextStream;

// How a producer (template reader, script reader, toolbox, clipboard, undo)
// describes a control to be created.
struct ControlTemplate {
  uint16_t type = 0xFFFF;     // 1..24; 0xFFFF until derived from the class
  uint16_t textOrdinal = 0;   // a text given as a number (picture: image ID)
  bool textIsOrdinal = false; // the text was given as that number (FFFF nnnn), not as a string
  std::u16string text;        // script form
  bool wideText = false;      // the script wrote the text L"..."
  bool hasIdName = false;     // false: a new control, which gets a generated ID
  std::u16string idName;
  int32_t x = 0, y = 0, cx = -1, cy = -1;
  std::u16string className;   // custom controls; at most 31 characters
  uint16_t classAtom = 0;     // custom controls: the template named the class by this atom
  uint32_t style = 0, exStyle = 0;
  int32_t idValue = 0;        // value for a symbol that does not exist yet; 0 = next free
  bool idValueGiven = false;  // idValue is what the script gave (0 too): kept as written
  // Clipboard records: the dialog the control was copied from, and how many
  // of its controls had the ID's value then.
  const void* copiedFrom = nullptr;
  int32_t idSharers = 0;
  int32_t serial = -1;        // -1 = a new serial
  uint32_t helpId = 0;        // DIALOGEX only
  std::vector<uint8_t> creationData;  // the bytes after the text, as the template holds them
};

// A rectangle in dialog units (or pixels where a name says so): left, top,
// right, bottom.
struct DuRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const DuRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const DuRect& o) const { return !(*this == o); }
};

// What the dialog editor keeps per control while it is on the canvas: the
// selection frame and handles (pixels), the rectangles of a move or resize
// track, and the combo box's open-list state.
struct ControlEditState {
  DuRect frame;                  // pixel rectangle grown by 6 on every side
  DuRect handles[8];             // the eight 6 x 6 handle rectangles
  DuRect trackRect;              // dialog units during a move or resize
  DuRect trackPixels;            // pixels during a resize
  bool trackInUse = false;
  bool resized = false;          // a resize track changed the rectangle
  bool listOpen = false;         // combo box: the list height is being edited
  int32_t previewClientHeight = -1;  // the preview's visible height; -1 = from the model
};

struct ControlType {
  std::u16string displayName;
  std::u16string idPrefix;
  std::u16string defaultText;
  int32_t defaultWidth = 0, defaultHeight = 0;
  int32_t code = 0;
  bool forceControlStatement = false;
};

enum ControlCode : int {
  kCtlButton = 1, kCtlCheckBox, kCtlEdit, kCtlComboBox, kCtlListBox, kCtlGroupBox, kCtlRadioButton, kCtlStaticText,
  kCtlPicture, kCtlScrollBar, kCtlSlider, kCtlSpin, kCtlProgressBar, kCtlHotKey, kCtlListView, kCtlTreeView,
  kCtlTab, kCtlAnimation, kCtlRichEdit, kCtlDateTimePicker, kCtlMonthCalendar, kCtlIpAddress, kCtlRebar, kCtlCustom,
};

// The 25 types indexed by code (entry 0 is the toolbox's pointer, "Cursor").
std::array<ControlType, 25>& ControlTypeTable();
ControlType* ControlTypeByName(std::u16string_view displayName);
// Image index of each code in the application's image strip.
int ControlTypeImage(int code);

// The control type of a window class and style (any case for the class);
// 0 when the class names a predefined class whose style has no control type.
int ControlTypeFromClass(std::u16string_view className, uint32_t style);
// The same, except that a control no type covers (a split button, a
// command link) is a custom control of its class: readers keep every control.
int ControlTypeOrCustom(std::u16string_view className, uint32_t style);
// The atom of a predefined window class (0x80 "Button" .. 0x85 "ComboBox",
// any case), 0 for any other class.
uint16_t PredefinedClassAtom(std::u16string_view className);
// The class name of a predefined atom, empty for any other number.
std::u16string PredefinedClassName(uint16_t atom);

// --- Property rows ---------------------------------------------------------------

enum PropertyKind : uint8_t { kPropCategory, kPropBool, kPropChoice, kPropText, kPropNumber, kPropObject };
// How a row reaches the style words.
enum PropertyEffect : uint8_t {
  kEffNone,        // category, text, number rows: handled by the form
  kEffStyle,       // True sets bits
  kEffStyleClear,  // True clears bits
  kEffExStyle,     // True sets extended bits
  kEffChoice,      // choice index -> values[index] within mask
  kEffClassBit,    // True sets the class's bits for this row (ControlRowBits)
  kEffSpecial,     // a handler of its own
};

struct PropertyRow {
  std::u16string name;
  PropertyKind kind = kPropCategory;
  PropertyEffect effect = kEffNone;
  uint32_t bits = 0;
  uint32_t mask = 0;
  std::vector<std::u16string> choices;
  std::vector<uint32_t> values;
  int32_t value = 0;  // the value being shown or applied
};

constexpr int kPropertyCount = 165;
constexpr int32_t kTrue = 0, kFalse = 1;

// Builds the 165 rows and the 24 property maps (once; later calls do nothing).
void InitControlPropertyTable();
std::array<PropertyRow, kPropertyCount>& ControlPropertyTable();
// The rows a type shows, in increasing order.
const std::vector<int>& ControlTypeRows(int code);
// The rows the properties panel shows for a control of a type: the type's
// own rows, then X Position, Y Position, Width and Height (161 to 164),
// which every control has.
std::vector<int> ControlPanelRows(int code);
// Number of choices of a row (2 for True/False rows; 0 for others).
int PropertyChoiceCount(int row);

// --- Controls --------------------------------------------------------------------

class Control : public SymbolicId {
 public:
  Control(DialogForm* form, int code);
  ~Control() override;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // Identity.
  int GetTypeCode() const { return code_; }
  ControlType& GetType() const;
  virtual uint16_t GetClassAtom() const;
  virtual std::u16string GetClassName() const;
  virtual std::u16string GetClassMacro() const;
  virtual bool HasCaption() const;
  virtual bool IsTextUnquoted() const { return false; }
  virtual bool CanFitToContents() const;
  virtual void GetContentSize(int32_t& cx, int32_t& cy) const;  // dialog units

  // Styles.
  virtual uint32_t GetDefaultStyle() const;
  virtual uint32_t GetTypeStyleBits() const;
  uint32_t GetDefaultExStyle() const { return 0x4; }

  // Texts: script form and the decoded copy. GetText is what templates carry.
  const std::u16string& GetScriptText() const { return text_; }
  const std::u16string& GetDisplayText() const { return displayText_; }
  virtual std::u16string GetText() const;
  void SetScriptText(std::u16string text);
  const std::u16string& GetTypeDefaultText() const { return GetType().defaultText; }

  // Properties.
  bool SupportsProperty(int row) const;
  int32_t GetPropertyValue(int row) const;
  void SetPropertyValue(int row, int32_t value);
  // Sets every row value from the two style words (the inverse of the
  // row handlers).
  virtual void SetStyleProperties(uint32_t style, uint32_t exStyle);
  // Runs a row's handler with value v when it differs from the stored one.
  void ApplyControlProperty(int row, int32_t v);
  // Sets and applies without comparing first (linked rows).
  void SetLinkedProperty(int row, int32_t v);
  void SetPropertyValueQuiet(int row, int32_t v);
  bool IsTabStop() const { return SupportsProperty(158) && GetPropertyValue(158) == kTrue; }

  // Class handlers of the shared rows (style bits per class).
  virtual uint32_t RowBits(int row) const;
  virtual void OnAlignTextProperty(int row, int32_t v);
  virtual void OnOrientationProperty(int32_t v);
  virtual void OnFormatProperty(int32_t v);
  virtual void OnTypeProperty(int32_t v);
  virtual void OnImageProperty(int32_t v) {}

  // Geometry.
  void InitFromTemplate(const ControlTemplate& t, int32_t minWidth, int32_t minHeight, bool fit);
  void FillTemplate(ControlTemplate& t) const;
  virtual void FillTemplateExtras(ControlTemplate& t) const {}
  void UpdatePixelRect();
  void SwapWidthHeight();

  // Output.
  virtual void WriteRcStatement(TextStream& s);
  void WriteRcShortControlStatement(TextStream& s, std::u16string_view keyword);
  void WriteRcControlStatement(TextStream& s, std::u16string_view classText);
  // The style expression; returns the characters written (0 = empty).
  int WriteStyleExpression(TextStream& s);
  // DIALOGEX statements end with the help ID when there is one; the
  // creation data follows any statement as a data block.
  bool WritesHelpId() const;
  void WriteRcHelpAndData(TextStream& s);
  virtual void WriteRcStyles(TextStream& s);
  virtual void WriteClassStyleNames(TextStream& s, uint32_t style);
  virtual int WriteWindowStyleNames(TextStream& s);
  virtual int WriteExStyleNamesFor(TextStream& s, uint32_t exStyle);
  void WriteControlCCode(TextStream& s, std::u16string_view parent, std::u16string_view font, int dialog, int index);
  bool InControlForm() const { return controlForm_; }

  // Picture links (image resources come with their kinds).
  virtual bool UsesIcon(int32_t value) const { return false; }
  virtual bool UsesBitmap(int32_t value) const { return false; }

  uint32_t style = 0, exStyle = 0;
  int32_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  int32_t px = 0, py = 0, pcx = 0, pcy = 0;  // pixels of the form
  int32_t minWidth = 0, minHeight = 0;
  int32_t serial = 0;
  uint32_t flags = 0;
  DialogForm* form = nullptr;
  bool ownsSymbolUse = false;  // the control holds a counted use of its ID symbol
  std::u16string classAsRead;  // a rich edit's class as the script or template named it; empty: RichEdit20W
  bool wideText = false;       // the text is written L"..." (as the script wrote it)
  uint32_t helpId = 0;         // DIALOGEX only
  std::vector<uint8_t> creationData;  // written back as read
  // A text given as a number (FFFF nnnn in a template, CONTROL 7 in a
  // script) on a control that shows no image: kept while the text stays
  // empty, so that the control gets that ordinal back.
  bool HasOrdinalText() const { return textIsOrdinal_ && text_.empty(); }
  uint16_t OrdinalText() const { return textOrdinal_; }
  // The editor's geometry (selection frame, tracks): made when an editor
  // first changes it, so that controls loaded only to be converted or
  // written carry none. The const form reads the defaults until then.
  ControlEditState& Edit();
  const ControlEditState& Edit() const;

  bool IsSelected() const { return (flags & 1) != 0; }
  void SetSelectedFlag(bool on) { flags = on ? (flags | 1u) : (flags & ~1u); }

 protected:
  void RegisterId(const ControlTemplate& t);
  void WriteButtonClassNamesAlignmentOnly(TextStream& s);
  void WriteImpliedFlags(TextStream& s, uint32_t flags, const std::vector<std::pair<uint32_t, const char16_t*>>& names);
  void WriteButtonClassNames(TextStream& s, uint32_t style, bool withType);
  std::u16string text_;
  std::u16string displayText_;
  std::unique_ptr<int32_t[]> values_;  // one per row of the type (ControlTypeRows)
  std::unique_ptr<ControlEditState> edit_;
  int code_;
  bool controlForm_ = false;
  bool textIsOrdinal_ = false;
  uint16_t textOrdinal_ = 0;
};

class PictureControl : public Control {
 public:
  explicit PictureControl(DialogForm* f) : Control(f, kCtlPicture) {}
  ~PictureControl() override { ReleaseImageSymbol(); }
  bool IsTextUnquoted() const override;
  void FillTemplateExtras(ControlTemplate& t) const override { t.textOrdinal = imageId; }
  bool UsesIcon(int32_t value) const override;
  bool UsesBitmap(int32_t value) const override;
  void OnTypeProperty(int32_t v) override;
  void OnImageProperty(int32_t v) override;
  bool IsIconOrBitmap() const { int t = style & 0x1F; return t == 0x3 || t == 0xE; }
  // Links the picture to its image resource; without image kinds loaded it
  // keeps the reference (the built-in image would be shown).
  void ResolveImage();
  void ApplyImageSize(int32_t pixelWidth, int32_t pixelHeight);
  // A script macro that names the image (ICON IDI_APP) is kept in the symbol
  // table while the picture uses it, so the header still defines it.
  void UseImageSymbol(const std::u16string& name, uint16_t value);
  void ReleaseImageSymbol();
  // The image resource the picture shows was renamed: the picture names it
  // by its new name (a string name, or an ID with its value).
  void FollowImageName(const std::u16string& name, bool stringName, int32_t value);

  uint16_t imageId = 0;
  std::u16string imageName;
  bool imageChosen = false;  // the "Image" row names a resource
  void* imageResource = nullptr;
  std::u16string imageSymbol;  // the macro name this picture keeps in use
};

class CustomControl : public Control {
 public:
  explicit CustomControl(DialogForm* f) : Control(f, kCtlCustom) {}
  // A class that a template named by its atom (a "Button" with a style no
  // control type covers, or an atom without a name) goes back by that atom
  // while the class is not renamed.
  uint16_t GetClassAtom() const override {
    return className.empty() || PredefinedClassAtom(className) == classAtom ? classAtom : 0;
  }
  std::u16string GetClassName() const override { return className; }
  void FillTemplateExtras(ControlTemplate& t) const override {
    t.className = className;
    t.classAtom = classAtom;
  }
  void SetStyleProperties(uint32_t style, uint32_t exStyle) override;
  std::u16string className;  // at most 31 characters
  uint16_t classAtom = 0;     // the atom the class was read as, else 0
  std::u16string styleText, exStyleText;
};

// Links a picture to the image resource it names (set by the image kinds):
// stores it in imageResource and makes the picture one of its users.
using PictureImageResolver = void (*)(PictureControl& picture);
void SetPictureImageResolver(PictureImageResolver resolver);

// Creates a control of the template's type (the factory of each type);
// null for a code outside 1..24.
std::unique_ptr<Control> CreateControl(DialogForm* form, ControlTemplate& t);

// Names of the extended style bits (control and dialog statements).
int WriteExStyleNames(TextStream& s, uint32_t exStyle);

// Script form of a plain text (escape-table characters become escapes) and back.
std::u16string EscapeForScript(std::u16string_view plain);
// A script-form text as the body of a C string literal: escapes stay, a bare
// quote gets its backslash.
std::u16string EscapeForCString(std::u16string_view scriptText);
// A resource text in script form as a C string that a UNICODE build reads
// as the same characters: a narrow string's numeric escapes above 7Fh,
// bytes of the resource's code page, become the characters they stand for.
std::u16string CStringOfScriptText(std::u16string_view scriptText, bool wide);

}  // namespace dlg
