/*
 * Holds a dialog as a form with a list of controls and converts it between binary template,
 * resource script and C code. Reading turns the bytes into control templates and passes these to
 * DialogForm::AddControl, which the default dialog uses as well; the writers walk the control list
 * in its order. DialogResource owns the form and ties it to a name in the document. Loading has
 * two stages: CreateDialogResource adds one dialog from its data, and FinishDialogLoad later
 * resolves pictures and menus across the document. RegisterDialogKind hooks up both stages.
 */
#include "dlgsmith/dialog/dialogform.h"

#include <algorithm>

#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/textstream.h"

namespace dlg {

namespace {

// Multiplies in 64 bits and rounds to the nearest integer, halves away from zero, by adding half
// the divisor with the sign of the product before dividing. For example 5 * 7 / 4 is (35 + 2) / 4
// = 9, and -5 * 7 / 4 gives -9. A zero divisor gives -1.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  int64_t p = static_cast<int64_t>(a) * b;
  int64_t half = (c < 0 ? -c : c) / 2;
  int64_t r = (p >= 0) == (c > 0) ? (p + ((p >= 0) ? half : -half)) / c : (p + ((p >= 0) ? half : -half)) / c;
  return static_cast<int32_t>(r);
}

// One generator serves all forms. Its fixed seed makes the serials come in the same sequence on
// each run until SeedDialogSerials sets another seed.
std::mt19937& SerialGenerator() {
  static std::mt19937 generator(0x5EED);
  return generator;
}

}  // namespace

void SeedDialogSerials(uint32_t seed) { SerialGenerator().seed(seed); }

// --- Form ------------------------------------------------------------------------

DialogForm::DialogForm(int32_t pointSize, std::u16string_view face, int32_t weight, uint8_t italic, uint8_t charset,
                       const std::u16string* cap, int32_t x0, int32_t y0, int32_t cx0, int32_t cy0, uint32_t st,
                       uint32_t ex, const std::u16string* cls)
    : extended(GetSettings().Has(kOptDialogEx)), style(st), exStyle(ex), x(x0), y(y0), cx(cx0), cy(cy0) {
  // A null cap means no caption at all, which hasCaption keeps apart from a caption that is empty.
  if (cap) {
    hasCaption = true;
    caption = *cap;
  }
  if (cls) className = *cls;
  font.pointSize = pointSize;
  font.weight = weight;
  font.italic = italic;
  font.charset = charset;
  font.face = std::u16string(face);
  // Negative, because CreateFont takes a negative height as the character height without internal
  // leading. At 96 dots per inch, 8 points are 8 * 96 / 72 = 10.67, stored as -11.
  font.height = -MulDiv(pointSize, GetTextMetrics().LogPixelsY(), 72);
  // Comes last because it measures the font fields set above.
  ComputeBaseUnits();
}

DialogForm::~DialogForm() {
  // Controls release their ID symbols while the form still exists.
  while (!controls_.empty()) controls_.pop_back();
}

// Measures the form's font, or the system font when the form names none. The zoom is added to the
// point size here only, so font.pointSize keeps the value that is written out. Call it again after
// a change of font or zoom, as the unit conversions use its result.
void DialogForm::ComputeBaseUnits() {
  int w = 0, h = 0;
  if (NamesFont())
    GetTextMetrics().DialogBaseUnits(font.face, font.pointSize + zoom, font.weight, font.italic, font.charset, w, h);
  else
    GetTextMetrics().SystemDialogBaseUnits(w, h);
  // At least 1, because ToDialogX and ToDialogY divide by these and MulDiv answers a zero divisor
  // with -1.
  baseWidth = w > 0 ? w : 1;
  baseHeight = h > 0 ? h : 1;
}

// A base width is 4 horizontal dialog units and a base height 8 vertical ones. With a base width
// of 6, 50 units are 75 pixels. With a base height of 13, 14 units are 22.75, so 23 pixels, and 23
// pixels go back to 14 units. Because of the rounding, a pixel value may not survive the trip
// through units.
int32_t DialogForm::ToPixelX(int32_t du) const { return MulDiv(du, baseWidth, 4); }
int32_t DialogForm::ToPixelY(int32_t du) const { return MulDiv(du, baseHeight, 8); }
int32_t DialogForm::ToDialogX(int32_t px) const { return MulDiv(px, 4, baseWidth); }
int32_t DialogForm::ToDialogY(int32_t px) const { return MulDiv(px, 8, baseHeight); }

// cx and cy give the client area; AdjustWindowFrame changes w and h in place to the outer size for
// the current styles. The result goes stale when the size, a style or the base units change.
void DialogForm::UpdatePixelSize() {
  int w = ToPixelX(cx), h = ToPixelY(cy);
  GetTextMetrics().AdjustWindowFrame(style, exStyle, w, h);
  pixelWidth = w;
  pixelHeight = h;
}

// The number is not reserved: serials_ learns of it only when AddControl inserts the finished
// control, so a second call before that may return the same one.
int32_t DialogForm::NewSerial() {
  // Pseudo-random numbers from 0 to 32767; a form may hold more controls
  // than that, so after a run of misses the first free number is taken.
  for (int tries = 0; tries < 64; ++tries) {
    int32_t candidate = static_cast<int32_t>(SerialGenerator()() & 0x7FFF);
    if (!serials_.count(candidate)) return candidate;
  }
  while (serials_.count(scanFrom_)) ++scanFrom_;
  // scanFrom_ only moves forward in this scan, so a smaller number freed later comes back through
  // the random draw, not from here.
  return scanFrom_;
}

// Returns null for an unknown serial. The pointer stays valid while other controls come and go,
// since the list holds each control through its own unique_ptr, but not after this control is
// removed.
Control* DialogForm::FindControl(int32_t serial) const {
  if (!serials_.count(serial)) return nullptr;
  for (const auto& c : controls_)
    if (c->serial == serial) return c.get();
  return nullptr;
}

void DialogForm::RemoveControl(int32_t serial) {
  for (auto it = controls_.begin(); it != controls_.end(); ++it)
    if ((*it)->serial == serial) {
      // The serial becomes free for NewSerial again. The loop must end after the erase, which
      // invalidates the iterator; a serial that is not found changes nothing.
      serials_.erase(serial);
      controls_.erase(it);
      return;
    }
}

// Builds a control from the template and appends it, so it comes last in the order. Returns null
// when the form is full, the type is unknown or the control cannot be created, and then leaves the
// list unchanged. The form keeps ownership of the control it returns.
Control* DialogForm::AddControl(ControlTemplate& t) {
  if (controls_.size() >= kMaxControls) {
    LogEntry(kLogWarning, GetUiString(195));
    return nullptr;
  }
  // Types run from 1 to 24. Another number is refused without a message, unlike the two failures
  // around it.
  if (t.type < 1 || t.type > 24) return nullptr;
  std::unique_ptr<Control> c = CreateControl(this, t);
  if (!c) {
    ShowMessage(GetUiString(175), u"Dlgsmith", kMbIconError);
    return nullptr;
  }
  c->UpdatePixelRect();
  serials_.insert(c->serial);
  SetDocumentModified(true);
  controls_.push_back(std::move(c));
  return controls_.back().get();
}

bool DialogForm::UsesIconResource(int32_t value) const {
  return std::any_of(controls_.begin(), controls_.end(), [value](const auto& c) { return c->UsesIcon(value); });
}

bool DialogForm::UsesBitmapResource(int32_t value) const {
  return std::any_of(controls_.begin(), controls_.end(), [value](const auto& c) { return c->UsesBitmap(value); });
}

std::unique_ptr<DialogForm> CreateDefaultDialogForm() {
  std::u16string caption = u"Dialog";
  // The style is WS_POPUP, WS_VISIBLE, WS_CAPTION and WS_SYSMENU with DS_CENTER, DS_MODALFRAME,
  // DS_FIXEDSYS and DS_3DLOOK. The font bit 0x40 is not part of it, because WriteDialogTemplate
  // sets that bit itself when the form names a font.
  auto form = std::make_unique<DialogForm>(8, u"Ms Shell Dlg", 400, false, 1, &caption, 0, 0, 186, 95, 0x90C8088C,
                                           0, nullptr);
  ControlTemplate ok;
  ok.type = kCtlButton;
  ok.hasIdName = true;
  ok.idName = u"IDOK";
  // The dialog manager's own numbers, which windows.h gives these names:
  // OK and Esc end the dialog through them on every road (.res, .exe).
  ok.idValue = 1;
  ok.text = GetUiString(196);
  // Leaves a margin of 7 units at the right: 129 + 50 = 179 of 186. The button ends at 7 + 14 =
  // 21, so Cancel at 24 follows after a gap of 3.
  ok.x = 129, ok.y = 7, ok.cx = 50, ok.cy = 14;
  // A visible child window with WS_TABSTOP; the lowest bit makes it the default push button, which
  // Cancel below therefore lacks.
  ok.style = 0x50010001;
  form->AddControl(ok);
  ControlTemplate cancel = ok;
  cancel.idName = u"IDCANCEL";
  cancel.idValue = 2;
  cancel.text = GetUiString(197);
  cancel.y = 24;
  cancel.style = 0x50010000;
  form->AddControl(cancel);
  return form;
}

// --- Binary templates ------------------------------------------------------------

std::unique_ptr<DialogForm> ReadDialogTemplate(const uint8_t* data, size_t size) {
  BinaryReader r(data, size);
  uint32_t first = r.ReadDword();
  // An extended template starts with version 1 and the signature 0xFFFF, read here as one number;
  // a plain one starts with its style. The two also differ in order: the extended style comes
  // before the style in the extended form and after it in the plain one.
  bool extended = first == 0xFFFF0001;
  uint32_t style = 0, exStyle = 0;
  uint32_t helpId = 0;
  if (extended) {
    helpId = r.ReadDword();
    exStyle = r.ReadDword();
    style = r.ReadDword();
  } else {
    style = first;
    exStyle = r.ReadDword();
  }
  uint16_t count = r.ReadWord();
  // The fields are signed 16-bit numbers, so 0xFFF6 is -10. Without the cast it would become
  // 65526.
  int16_t x = static_cast<int16_t>(r.ReadWord()), y = static_cast<int16_t>(r.ReadWord());
  int16_t cx = static_cast<int16_t>(r.ReadWord()), cy = static_cast<int16_t>(r.ReadWord());
  std::u16string name;
  uint16_t ordinal = 0;
  int32_t menuNumber = -1;
  std::u16string menuName;
  // A negative result means that an ordinal was read. menuNumber stays -1 for a menu given by name
  // or not at all.
  if (r.ReadNameOrOrdinal(name, ordinal) < 0) menuNumber = ordinal;
  else menuName = name;
  std::u16string className;
  uint16_t classAtom = 0;
  // Cleared because the variable still holds the menu's name, which must not turn into the class
  // name.
  name.clear();
  if (r.ReadNameOrOrdinal(name, ordinal) >= 0) className = name;
  else classAtom = ordinal;
  // Texts are kept in script notation inside the form, so they are escaped on reading;
  // WriteDialogTemplate turns them back into plain text.
  std::u16string caption = EscapeForScript(r.ReadString());
  int32_t points = 8, weight = 0;
  uint8_t italic = 0;
  uint8_t charset = 1;
  std::u16string face = u"Ms Sans Serif";
  // The font fields are present only when the style has 0x40 (DS_SETFONT). Reading them without it
  // would take the first control's bytes for a font. A plain template holds just size and face, so
  // the other values keep their defaults.
  if (style & 0x40) {
    points = r.ReadWord();
    if (extended) {
      weight = r.ReadWord();
      italic = r.ReadByte();
      charset = r.ReadByte();
    }
    face = r.ReadString();
  }
  // Controls are read into templates first, so that data that ends early
  // leaves no control symbols registered.
  std::vector<ControlTemplate> templates;
  // count comes from the data, so the reservation is also bounded by what the data can hold: the
  // fixed fields of a plain control take 18 bytes. With 100 bytes, at most 100 / 18 + 1 = 6 places
  // are reserved, even for a count of 65535.
  templates.reserve(std::min<size_t>(count, size / 18 + 1));
  for (uint16_t i = 0; i < count; ++i) {
    // Each control starts on a DWORD boundary, whatever the length of the strings and data before
    // it.
    r.AlignDword();
    ControlTemplate t;
    if (extended) {
      t.helpId = r.ReadDword();
      t.exStyle = r.ReadDword();
      t.style = r.ReadDword();
    } else {
      t.style = r.ReadDword();
      t.exStyle = r.ReadDword();
    }
    t.x = static_cast<int16_t>(r.ReadWord());
    t.y = static_cast<int16_t>(r.ReadWord());
    t.cx = static_cast<int16_t>(r.ReadWord());
    t.cy = static_cast<int16_t>(r.ReadWord());
    // An extended template holds 32 bits (70000 and -2 are IDs of their
    // own); -1 there is IDC_STATIC, not 65535.
    const uint16_t low = r.ReadWord();
    const uint16_t high = extended ? r.ReadWord() : 0;
    // In an extended template, two words of 0xFFFF join to -1. In a plain one the high word is 0,
    // so 0xFFFF is 65535 there and keeps that number as its name.
    const int32_t id = static_cast<int32_t>(low | static_cast<uint32_t>(high) << 16);
    t.hasIdName = true;
    t.idName = id < 0 ? FormatInt(id) : FormatUnsigned(static_cast<uint32_t>(id));
    t.idValue = id;
    if (id == -1) t.idName = u"IDC_STATIC";
    std::u16string cls;
    if (r.ReadNameOrOrdinal(cls, ordinal) < 0) {
      // An ordinal names one of the predefined classes. Its name is needed to find the control
      // type, and the atom is kept as well.
      cls = PredefinedClassName(ordinal);
      t.classAtom = ordinal;
    }
    t.className = cls;
    // A control that no type covers is kept as a control of its class.
    int type = ControlTypeOrCustom(t.className, t.style);
    t.type = static_cast<uint16_t>(type);
    // For the other types the type alone stands for the class; a custom or rich edit control must
    // keep the name it was read with.
    if (type != kCtlCustom && type != kCtlRichEdit) t.className.clear();
    r.AlignWord();
    r.Take(0);
    // Text: an ordinal or a string.
    std::u16string text;
    if (r.ReadNameOrOrdinal(text, ordinal) < 0) {
      t.textOrdinal = ordinal;
      t.textIsOrdinal = true;
    } else {
      t.text = EscapeForScript(text);
    }
    // The count of creation data bytes is there even when it is 0, and the bytes are kept as they
    // are.
    uint16_t extra = r.ReadWord();
    const uint8_t* bytes = r.Take(extra);
    t.creationData.assign(bytes, bytes + extra);
    templates.push_back(std::move(t));
  }
  auto form = std::make_unique<DialogForm>(points, face, weight, italic, charset, &caption, x, y, cx, cy, style,
                                           exStyle, className.empty() ? nullptr : &className);
  // The constructor takes this flag from the user's settings; the format of the template read here
  // overrides it, so the dialog is written back in the same format.
  form->extended = extended;
  form->hasFont = (style & 0x40) != 0;
  if (!form->hasFont) form->ComputeBaseUnits();  // the system font's
  form->helpId = helpId;
  form->classAtom = classAtom;
  form->menuNumber = menuNumber;
  form->menuName = menuName;
  // The controls go in once the font and base units are final, as AddControl works out their pixel
  // rectangles. One that AddControl refuses is left out and the rest still follow.
  for (ControlTemplate& t : templates) form->AddControl(t);
  return form;
}

namespace {

bool StartsWithDigit(std::u16string_view s) { return !s.empty() && s[0] >= u'0' && s[0] <= u'9'; }

}  // namespace

void WriteDialogTemplate(const DialogForm& form, BinaryBuffer& b) {
  // The bit must agree with the font fields written below, because a reader decides by it whether
  // they follow.
  const uint32_t style = form.NamesFont() ? form.style | 0x40 : form.style & ~0x40u;
  if (form.extended) {
    b.PutDword(0xFFFF0001);
    b.PutDword(form.helpId);
    b.PutDword(form.exStyle);
    b.PutDword(style);
  } else {
    b.PutDword(style);
    b.PutDword(form.exStyle);
  }
  const auto& controls = form.Controls();
  b.PutWord(static_cast<uint16_t>(controls.size()));
  b.PutWord(static_cast<uint16_t>(form.x));
  b.PutWord(static_cast<uint16_t>(form.y));
  b.PutWord(static_cast<uint16_t>(form.cx));
  b.PutWord(static_cast<uint16_t>(form.cy));
  // Menu: a numbered menu (or a name that a symbol gives a number) as an
  // ordinal, a string-named menu as its name.
  if (SymbolicId* menu = form.GetMenuResource()) {
    // The menu's own symbol: a name looked up again could find the other
    // of a number and a string name spelt alike.
    std::u16string name = menu->GetName();
    SymbolEntry* e = menu->GetSymbol();
    // With a symbol, the symbol tells whether the menu has a string name. Without one, a name that
    // starts with a digit counts as a number.
    if (e ? !e->second.stringName : StartsWithDigit(name)) {
      b.PutWord(0xFFFF);
      b.PutWord(static_cast<uint16_t>(menu->GetValue()));
    } else {
      b.PutString(name);
    }
  } else if (form.menuNumber > 0) {
    b.PutWord(0xFFFF);
    b.PutWord(static_cast<uint16_t>(form.menuNumber));
  } else if (!form.menuName.empty()) {
    // A name that starts with a digit is a string ("123" read from a .res
    // or in quotes), not the item symbol that spells the number 123.
    SymbolEntry* e = StartsWithDigit(form.menuName) ? nullptr : GetSymbolTable().Find(form.menuName);
    // Only a symbol with a positive number becomes an ordinal; otherwise the name itself is
    // written.
    if (e && !e->second.stringName && e->second.value > 0) {
      b.PutWord(0xFFFF);
      b.PutWord(static_cast<uint16_t>(e->second.value));
    } else {
      b.PutString(form.menuName);
    }
  } else {
    b.PutWord(0);
  }
  // A class name takes precedence over an atom. With neither, a zero word selects the standard
  // dialog class.
  if (!form.className.empty()) {
    b.PutString(form.className);
  } else if (form.classAtom != 0) {
    b.PutWord(0xFFFF);
    b.PutWord(form.classAtom);
  } else {
    b.PutWord(0);
  }
  // The field has to be there in any case, so a dialog without a caption gets an empty string.
  b.PutString(form.hasCaption ? ResourceTextOf(form.caption, form.wideCaption) : std::u16string());
  if (form.NamesFont()) {
    b.PutWord(static_cast<uint16_t>(form.font.pointSize));
    if (form.extended) {
      b.PutWord(static_cast<uint16_t>(form.font.weight));
      b.PutByte(form.font.italic);
      b.PutByte(form.font.charset);
    }
    b.PutString(form.font.face);
  }
  for (const auto& c : controls) {
    b.AlignDword();
    if (form.extended) {
      b.PutDword(c->helpId);
      b.PutDword(c->exStyle);
      b.PutDword(c->style);
    } else {
      b.PutDword(c->style);
      b.PutDword(c->exStyle);
    }
    b.PutWord(static_cast<uint16_t>(c->x));
    b.PutWord(static_cast<uint16_t>(c->y));
    b.PutWord(static_cast<uint16_t>(c->cx));
    b.PutWord(static_cast<uint16_t>(c->cy));
    // The extended template's ID is 32 bits wide: a negative ID
    // (IDC_STATIC) is sign-extended there, as resource compilers write it.
    const uint32_t id = static_cast<uint32_t>(c->GetValue());
    b.PutWord(static_cast<uint16_t>(id));
    if (form.extended) b.PutWord(static_cast<uint16_t>(id >> 16));
    if (uint16_t atom = c->GetClassAtom()) {
      b.PutWord(0xFFFF);
      b.PutWord(atom);
    } else {
      b.PutString(c->GetClassName());
    }
    if (c->IsTextUnquoted()) {
      // The cast needs IsTextUnquoted() to hold for picture controls only. An imageId of 0 means
      // that no number is known yet, so the text is looked up as a symbol name.
      const auto* p = static_cast<const PictureControl*>(c.get());
      int32_t value = p->imageId ? p->imageId : GetSymbolTable().GetValue(c->GetScriptText());
      b.PutWord(0xFFFF);
      b.PutWord(static_cast<uint16_t>(value));
    } else if (c->HasOrdinalText()) {
      b.PutWord(0xFFFF);
      b.PutWord(c->OrdinalText());
    } else if (c->GetScriptText().empty()) {
      b.PutWord(0);
    } else {
      // Every text a control holds is written, also for types without a
      // caption (a rich edit control's initial text), so that templates
      // and statements carry the same text.
      b.PutString(c->GetDisplayText());
    }
    // Written even when 0, since the reader expects the count after each control's text.
    b.PutWord(static_cast<uint16_t>(c->creationData.size()));
    if (!c->creationData.empty()) b.PutBytes(c->creationData.data(), c->creationData.size());
  }
}

// --- Script and C code -----------------------------------------------------------

namespace {

struct StyleName {
  uint32_t bits;
  const char16_t* name;
};

const StyleName kDialogDsNames[] = {
    {0x4, u"DS_3DLOOK"}, {0x1, u"DS_ABSALIGN"}, {0x800, u"DS_CENTER"}, {0x1000, u"DS_CENTERMOUSE"},
    {0x2000, u"DS_CONTEXTHELP"}, {0x400, u"DS_CONTROL"}, {0x20, u"DS_LOCALEDIT"}, {0x80, u"DS_MODALFRAME"},
    {0x10, u"DS_NOFAILCREATE"}, {0x100, u"DS_NOIDLEMSG"}, {0x200, u"DS_SETFOREGROUND"}, {0x2, u"DS_SYSMODAL"}};
// Some names share bits: WS_CAPTION is WS_BORDER and WS_DLGFRAME together, while WS_TABSTOP equals
// WS_MAXIMIZEBOX and WS_ICONIC equals WS_MINIMIZE. One bit can therefore match two entries, and
// the count returned is no count of bits; the callers here only test it for 0.
const StyleName kDialogWsNames[] = {
    {0x10000000, u"WS_VISIBLE"}, {0x00800000, u"WS_BORDER"}, {0x00C00000, u"WS_CAPTION"},
    {0x40000000, u"WS_CHILDWINDOW"}, {0x02000000, u"WS_CLIPCHILDREN"}, {0x04000000, u"WS_CLIPSIBLINGS"},
    {0x08000000, u"WS_DISABLED"}, {0x00400000, u"WS_DLGFRAME"}, {0x00020000, u"WS_GROUP"},
    {0x00100000, u"WS_HSCROLL"}, {0x20000000, u"WS_ICONIC"}, {0x01000000, u"WS_MAXIMIZE"},
    {0x00010000, u"WS_MAXIMIZEBOX"}, {0x20000000, u"WS_MINIMIZE"}, {0x80000000, u"WS_POPUP"},
    {0x00040000, u"WS_THICKFRAME"}, {0x00080000, u"WS_SYSMENU"}, {0x00010000, u"WS_TABSTOP"},
    {0x00200000, u"WS_VSCROLL"}};

}  // namespace

int WriteDialogWindowStyleNames(TextStream& s, uint32_t style, bool startSeries) {
  // Without startSeries the names continue the series the caller began, so separators and the
  // record of written bits carry on.
  if (startSeries) BeginFlagSeries(u"");
  int count = 0;
  for (const auto& n : kDialogWsNames)
    if ((style & n.bits) == n.bits) {
      WriteFlagName(s, n.bits, n.name);
      ++count;
    }
  return count;
}

// Writes the DS_ names, then the window styles, then what is left as a number, all in one series.
// Returns 0 only when nothing was written, and the caller must then write a 0 itself.
int WriteDialogStyleNames(TextStream& s, uint32_t style) {
  BeginFlagSeries(u"");
  int count = 0;
  for (const auto& n : kDialogDsNames)
    if ((style & n.bits) == n.bits) {
      WriteFlagName(s, n.bits, n.name);
      ++count;
    }
  // DS_SHELLFONT is DS_SETFONT and DS_FIXEDSYS together (0x40 | 0x8), so the joint name is tried
  // before the single ones.
  if ((style & 0x48) == 0x48) {
    WriteFlagName(s, 0x48, u"DS_SHELLFONT");
    ++count;
  } else {
    if (style & 0x40) WriteFlagName(s, 0x40, u"DS_SETFONT"), ++count;
    if (style & 0x8) WriteFlagName(s, 0x8, u"DS_FIXEDSYS"), ++count;
  }
  count += WriteDialogWindowStyleNames(s, style, false);
  // Bits without a name (0x4000, DS_USEPIXELS 0x8000) are kept as a number.
  if (uint32_t left = style & ~GetFlagSeries().written) {
    WriteFlagName(s, left, u"0x" + FormatHex32(left));
    ++count;
  }
  return count;
}

namespace {

// A string name bare where it is an identifier (what MENU reads bare) that
// is no keyword and no macro, else in quotes with its escapes, as resource
// names are.
std::u16string MenuNameText(const std::u16string& name) {
  bool identifier = !name.empty() && !(name[0] >= u'0' && name[0] <= u'9');
  for (char16_t c : name)
    if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_'))
      identifier = false;
  // Keywords are compared in upper case, so a menu named "Dialog" is quoted as well; macro names
  // are looked up as spelt.
  if (identifier && !IsScriptMacroName(name) && !IsScriptKeyword(UpperAscii(name))) return name;
  return QuotedScriptText(name);
}

// Takes the reference in the same order as WriteDialogTemplate: the resolved symbol, then the raw
// number, then the raw name. An empty result means that no MENU statement is written.
std::u16string MenuReferenceText(const DialogForm& form) {
  if (SymbolicId* menu = form.GetMenuResource()) {
    SymbolEntry* e = menu->GetSymbol();
    return e && e->second.stringName ? MenuNameText(menu->GetName()) : menu->GetName();
  }
  if (form.menuNumber > 0) return FormatUnsigned(static_cast<uint32_t>(form.menuNumber));
  if (!form.menuName.empty()) return MenuNameText(form.menuName);
  return {};
}

// The template's signed 16-bit fields, written signed. A negative one is
// put in parentheses: windres takes a minus right after the DIALOG keyword
// for the end of the statement's name.
void WriteHeaderCoordinate(TextStream& s, int32_t value) {
  if (value >= 0) {
    WriteNumber(s, static_cast<uint32_t>(value));
    return;
  }
  WriteText(s, u"(");
  WriteText(s, FormatInt(value));
  WriteText(s, u")");
}

}  // namespace

std::u16string DialogKeyword(const DialogForm& form) { return form.extended ? u"DIALOGEX" : u"DIALOG"; }

int WriteRcDialog(TextStream& s, const DialogForm& form, std::u16string_view idName) {
  WriteText(s, idName);
  WriteText(s, u" " + DialogKeyword(form) + u" ");
  WriteHeaderCoordinate(s, form.x);
  WriteCommaSpace(s);
  WriteHeaderCoordinate(s, form.y);
  WriteCommaSpace(s);
  WriteHeaderCoordinate(s, form.cx);
  WriteCommaSpace(s);
  WriteHeaderCoordinate(s, form.cy);
  // The help ID is a fifth number that only DIALOGEX accepts.
  if (form.extended && form.helpId) {
    WriteCommaSpace(s);
    WriteNumber(s, form.helpId);
  }
  WriteNewLine(s);
  WriteText(s, u"STYLE ");
  // The statement is written even for a style of 0, because a resource compiler supplies a default
  // style when STYLE is missing.
  if (WriteDialogStyleNames(s, form.style) == 0) WriteText(s, u"0");
  // Every extended style bit is written, WS_EX_DLGMODALFRAME too: without
  // DS_MODALFRAME nothing else gives the dialog that frame, and with it the
  // template still holds the bit.
  if (form.exStyle) {
    WriteNewLine(s);
    WriteText(s, u"EXSTYLE ");
    BeginFlagSeries(u"");
    WriteExStyleNames(s, form.exStyle);
  }
  // Both bits of WS_CAPTION are needed; a style with WS_BORDER alone (0x00800000) does not pass.
  if ((form.style & 0x00C00000) == 0x00C00000 && form.hasCaption) {
    WriteNewLine(s);
    WriteText(s, u"CAPTION ");
    WriteScriptString(s, form.caption, form.wideCaption);
  }
  std::u16string menu = MenuReferenceText(form);
  if (!menu.empty()) {
    WriteNewLine(s);
    WriteText(s, u"MENU ");
    WriteText(s, menu);
  }
  if (!form.className.empty()) {
    WriteNewLine(s);
    WriteText(s, u"CLASS ");
    WriteText(s, QuotedScriptText(form.className));
  } else if (form.classAtom != 0) {
    // A class named by an ordinal: the number, which the compilers and the
    // reader take as that ordinal.
    WriteNewLine(s);
    WriteText(s, u"CLASS ");
    WriteNumber(s, form.classAtom);
  }
  if (form.NamesFont()) {
    WriteNewLine(s);
    WriteText(s, u"FONT ");
    WriteNumber(s, static_cast<uint32_t>(form.font.pointSize));
    WriteText(s, u", ");
    WriteText(s, QuotedScriptText(form.font.face));
    // The FONT statement of a plain DIALOG takes only the size and the face.
    if (form.extended) {
      WriteCommaSpace(s);
      WriteNumber(s, static_cast<uint32_t>(form.font.weight));
      WriteCommaSpace(s);
      WriteNumber(s, form.font.italic);
      WriteCommaSpace(s);
      WriteNumber(s, form.font.charset);
    }
  }
  WriteBegin(s);
  for (const auto& c : form.Controls()) {
    WriteNewLine(s);
    c->WriteRcStatement(s);
  }
  WriteEnd(s);
  return 0;
}

int WriteDialogCCode(TextStream& s, DialogForm& form, int index) {
  // Refreshes pixelWidth and pixelHeight, which go into the CreateWindowEx call below.
  form.UpdatePixelSize();
  // The index keeps the names of several dialogs apart: index 2 gives the class WndClass2 and the
  // font variable hfont2. The code written here uses wcex and hInst without declaring them, so the
  // code around it must do so.
  std::u16string n = FormatInt(index);
  std::u16string cls = u"WndClass" + n;
  std::u16string fontVar = u"hfont" + n;
  // Each dialog's code is a block of its own, so that several dialogs can
  // share the window variable's name in one function.
  WriteText(s, u"{\r\n");
  WriteText(s,
            u"wcex.style          = CS_HREDRAW | CS_VREDRAW;\r\nwcex.lpfnWndProc    = DefWindowProc;\r\n"
            u"wcex.hInstance      = hInst;\r\nwcex.hIcon          = LoadIcon(0, (LPCTSTR)IDI_APPLICATION);\r\n"
            u"wcex.hCursor        = LoadCursor(NULL, IDC_ARROW);\r\nwcex.lpszClassName  = ");
  WriteTextLiteral(s, cls);
  WriteText(s, u";\r\nRegisterClassEx(&wcex);\r\n\r\nHFONT " + fontVar + u" = CreateFont(");
  const DialogFont& f = form.font;
  WriteText(s, FormatInt(f.height));
  WriteText(s, u", 0, 0, 0, ");
  WriteText(s, FormatInt(f.weight));
  WriteText(s, f.italic ? u", TRUE" : u", FALSE");
  WriteText(s, u", FALSE, FALSE, ");
  WriteText(s, FormatInt(f.charset));
  WriteText(s, u", 0, 0, 0, 0, ");
  WriteTextLiteral(s, EscapeForCString(f.face));
  WriteText(s, u");\r\nHWND hwnd = CreateWindowEx(");
  BeginFlagSeries(u"");
  // Collected in a buffer first, so that an empty list of names can be replaced by 0 and the
  // argument is never missing.
  TextBuffer ex;
  WriteExStyleNames(ex, form.exStyle);
  std::u16string exText = ex.ToString();
  WriteText(s, exText.empty() ? u"0" : exText);
  WriteCommaSpace(s);
  WriteTextLiteral(s, cls);
  WriteCommaSpace(s);
  if (form.hasCaption && !form.caption.empty()) WriteTextLiteral(s, CStringOfScriptText(form.caption, form.wideCaption));
  else WriteText(s, u"0");
  WriteCommaSpace(s);
  // Only the window styles are written, as DS_ styles mean something to the dialog manager and not
  // to CreateWindowEx. The call begins a new series, separate from the extended styles above.
  if (WriteDialogWindowStyleNames(s, form.style, true) == 0) WriteText(s, u"0");
  WriteText(s, u", " + FormatInt(form.pixelX) + u", " + FormatInt(form.pixelY) + u", " +
                   FormatInt(form.pixelWidth) + u", " + FormatInt(form.pixelHeight) + u", 0, 0, hInst, 0);\r\n");
  int k = 0;
  for (const auto& c : form.Controls()) {
    // The pixel rectangle is worked out anew before the control's code is written, and k numbers
    // the controls from 0 within this dialog.
    c->UpdatePixelRect();
    c->WriteControlCCode(s, u"hwnd", fontVar, index, k++);
  }
  WriteText(s, u"}\r\n");
  return 1;
}

// --- Resource --------------------------------------------------------------------

DialogResource::~DialogResource() {
  // Reset by hand, since members are destroyed only after this body: the controls release their
  // symbols before the dialog's own name goes.
  form_.reset();
  ReleaseName();
}

// An empty name keeps a symbol that is already set, as CreateDialogResource relies on after
// SetBinaryName; only a resource without one gets a default name. A null form is replaced by the
// default dialog, so form_ is never null afterwards.
void DialogResource::Init(std::unique_ptr<DialogForm> form, std::u16string_view name) {
  if (!name.empty()) SetIdName(name, false);
  else if (!GetSymbol()) SetIdName(GetDefaultIdPrefix(), true);
  form_ = form ? std::move(form) : CreateDefaultDialogForm();
  form_->owner = this;
}

std::u16string DialogResource::GetKeyword() const { return form_ ? DialogKeyword(*form_) : u"DIALOG"; }

void DialogResource::WriteScript(TextStream& s) {
  if (form_) WriteRcDialog(s, *form_, GetScriptName());
}

int DialogResource::WriteCCode(TextStream& s, int index) { return form_ ? WriteDialogCCode(s, *form_, index) : 0; }

// Returns -1 without touching the buffer when there is no form, otherwise 0.
int64_t DialogResource::Serialise(BinaryBuffer& buffer) {
  if (!form_) return -1;
  WriteDialogTemplate(*form_, buffer);
  return 0;
}

namespace {

std::vector<DialogResource*>& LoadedDialogs() {
  static std::vector<DialogResource*> list;
  return list;
}

MenuResolver& Resolver() {
  static MenuResolver resolver = nullptr;
  return resolver;
}

}  // namespace

void CreateDialogResource(const uint8_t* data, size_t size, const std::u16string& name, bool nameIsString,
                          uint32_t language) {
  auto resource = std::make_unique<DialogResource>();
  resource->language = language;
  // The form is read first: a template that does not parse throws before
  // the name is registered, and the factory keeps the data as it is.
  std::unique_ptr<DialogForm> form = ReadDialogTemplate(data, size);
  // A name that cannot be registered is logged and the dialog dropped, together with the form
  // already read.
  if (!resource->SetBinaryName(name, nameIsString)) {
    LogEntry(kLogWarning, GetUiString(965) + u" (RT_DIALOG, " + name + u")");
    return;
  }
  resource->Init(std::move(form), {});
  // Taken before the move, after which resource is null. The document owns the dialog; this
  // pointer does not.
  DialogResource* kept = resource.get();
  if (AddResourceToDocument(std::move(resource), false)) LoadedDialogs().push_back(kept);
}

void SetDialogMenuResolver(MenuResolver resolver) { Resolver() = resolver; }

// Goes over all dialogs of the document, not just those read last. A second run does no harm to
// menus, because a resolved one has its number and name cleared and is skipped.
void FinishDialogLoad() {
  Document& doc = GetDocument();
  for (auto& r : doc.resources) {
    if (r->GetKind() != kKindDialog) continue;
    DialogForm* form = static_cast<DialogResource*>(r.get())->GetForm();
    if (!form) continue;
    for (const auto& c : form->Controls())
      if (c->GetTypeCode() == kCtlPicture) static_cast<PictureControl*>(c.get())->ResolveImage();
    // Menus come with their kind: without a resolver the reference is kept
    // as read and written back unchanged.
    if (Resolver() && (form->menuNumber > 0 || !form->menuName.empty())) {
      if (SymbolicId* menu = Resolver()(form->menuNumber, form->menuName)) {
        // From here on the symbol stands for the menu. The raw reference is cleared so that it
        // cannot be resolved again or disagree with the symbol.
        form->SetMenuResource(menu);
        form->menuNumber = -1;
        form->menuName.clear();
      } else {
        // The number or name stays in the form, so the writers still put out the reference as it
        // was read.
        ShowMessage(GetUiString(59), u"Dlgsmith", kMbIconWarning);
      }
    }
  }
  LoadedDialogs().clear();
}

void RegisterDialogKind() {
  InitControlPropertyTable();
  // 5 is the resource type number of RT_DIALOG.
  RegisterResourceCreator(5, CreateDialogResource);
  static bool stepAdded = false;
  // finishLoadSteps is a list that would take the same step twice, so it is added on the first
  // call only.
  if (!stepAdded) {
    stepAdded = true;
    GetDocumentHooks().finishLoadSteps.push_back(FinishDialogLoad);
  }
}

// Changes the defaults of one control type. A null pointer leaves its setting alone, and an
// unknown type name changes nothing.
void ApplyControlTypeDefault(const std::u16string& type, const std::u16string* name, const std::u16string* id,
                             const int* width, const int* height, const bool* force) {
  ControlType* t = ControlTypeByName(type);
  if (!t) return;
  // The default text is cut to 39 characters.
  if (name) t->defaultText = name->substr(0, 39);
  if (id) t->idPrefix = *id;
  if (force) t->forceControlStatement = *force;
  // The size changes only as a pair: a width without a height, or a value of 0 or less, leaves
  // both defaults as they were.
  if (width && height && *width > 0 && *height > 0) {
    t->defaultWidth = *width;
    t->defaultHeight = *height;
  }
}

}  // namespace dlg
