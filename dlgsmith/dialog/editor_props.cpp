// The dialog's own property rows, the control rows that go through the
// form, and changes made while several controls are selected.
#include <algorithm>
#include <cstdint>

#include "dlgsmith/dialog/dialogactions.h"
#include "dlgsmith/dialog/editor.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/numbertext.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"

namespace dlg {

namespace {

using Row = DialogPropertyRow;
// The S and X builders differ only in the extended flag, which tells SetStyles and
// OnDialogPropertyChanged which of the two style words holds the bits.
Row Cat(int t) { return {t, kDlgCategory, false, 0, {}}; }
Row S(int t, uint32_t bits) { return {t, kDlgBool, false, bits, {}}; }
Row X(int t, uint32_t bits) { return {t, kDlgBool, true, bits, {}}; }

}  // namespace

// A row's position here is also its index in dialogValues_ and the number the kRow constants refer
// to, so inserting or moving an entry means adjusting those constants as well. The static array is
// built on the first call and shared by reference afterwards.
const std::array<DialogPropertyRow, kDialogPropertyCount>& DialogPropertyTable() {
  static const std::array<DialogPropertyRow, kDialogPropertyCount> table = {
      Cat(371), S(273, 0x4), S(275, 0x1), Row{277, kDlgChoice, false, 0, {714, 715, 716, 717}},
      Row{279, kDlgText, false, 0, {}}, X(281, 0x200), S(283, 0x02000000), S(285, 0x04000000),
      S(287, 0x00100000), X(289, 0x00400000), X(291, 0x4000), S(293, 0x10000), S(295, 0x20000),
      X(297, 0x300), X(299, 0x188), X(301, 0x20000), Row{303, kDlgChoice, false, 0, {718, 719, 720}},
      S(305, 0x80000), S(307, 0x00C00000), X(309, 0x80), X(311, 0x8), X(313, 0x20), S(315, 0x00200000),
      Cat(269), X(317, 0x10), X(319, 0x40000), S(321, 0x08000000), X(323, 0x00100000), X(325, 0x2000),
      S(327, 0x200), S(329, 0x2), S(331, 0x10000000),
      Cat(271), Row{365, kDlgCommand, false, 0, {}}, S(367, 0x48),
      Cat(270), S(333, 0x1000), Row{335, kDlgText, false, 0, {}}, S(337, 0x2000), S(339, 0x400), X(341, 0x10000),
      S(343, 0x20), Row{345, kDlgObject, false, 0, {}}, S(347, 0x10), S(349, 0x100), X(351, 0x4), X(353, 0x1000),
      Cat(272), S(355, 0x800), Row{357, kDlgNumber, false, 0, {}}, Row{359, kDlgNumber, false, 0, {}},
      Row{361, kDlgNumber, false, 0, {}}, Row{363, kDlgNumber, false, 0, {}},
  };
  return table;
}

// Stores both style words and derives the cached row values from them again, so the property rows
// agree with the form. The extended word comes first here, while DialogStyleAction takes the plain
// style first.
void FormEditor::SetStyles(uint32_t exStyle, uint32_t style) {
  form_.style = style;
  form_.exStyle = exStyle;
  const auto& table = DialogPropertyTable();
  for (int row = 0; row < kDialogPropertyCount; ++row) {
    const DialogPropertyRow& r = table[row];
    if (r.kind == kDlgBool) {
      uint32_t word = r.extended ? exStyle : style;
      // A row with several bits counts as true only if all of them are set: with bits 0x00C00000,
      // a style holding just 0x00800000 gives false.
      dialogValues_[row] = (word & r.bits) == r.bits ? kTrue : kFalse;
    }
  }
  // The tests run in order of precedence because the bits can occur together: 0x00C40000 contains
  // both 0x40000 and 0x00800000 and yields 2, not 1.
  dialogValues_[kRowBorder] = (style & 0x80) ? 3 : (style & 0x40000) ? 2 : (style & 0x00800000) ? 1 : 0;
  dialogValues_[kRowStyle] = (style & 0x80000000u) ? 1 : (style & 0x40000000) ? 2 : 0;
  // The loop above fills only the boolean rows, so position and size are copied by hand.
  dialogValues_[kRowX] = form_.x;
  dialogValues_[kRowY] = form_.y;
  dialogValues_[kRowWidth] = form_.cx;
  dialogValues_[kRowHeight] = form_.cy;
  batchStyleChanged_ = true;
  form_.UpdatePixelSize();
}

// Relies on the cached title bar value, which is current only once SetStyles has run for the
// latest style.
bool FormEditor::DialogRowReadOnly(int row) const {
  if (row == kRowCaption || row == kRowMaximizeBox || row == kRowMinimizeBox)
    return dialogValues_[kRowTitleBar] != kTrue;
  return false;
}

// Handles the boolean rows and the border and style choices; other kinds return without a change.
// The new bits are worked out on copies, so the action can hold the old and new words before
// SetStyles stores the result.
void FormEditor::OnDialogPropertyChanged(int row, int32_t value) {
  if (row < 0 || row >= kDialogPropertyCount) return;
  const DialogPropertyRow& r = DialogPropertyTable()[row];
  const uint32_t oldStyle = form_.style, oldEx = form_.exStyle;
  uint32_t style = oldStyle, ex = oldEx;
  if (r.kind == kDlgBool) {
    uint32_t& word = r.extended ? ex : style;
    // This row can't be a plain bit toggle: switching it on also sets the font, and switching it
    // off must keep 0x40. A style part of 0x48 therefore becomes 0x40, not 0.
    if (row == kRowSystemFont) {
      if (value == kTrue) {
        form_.font.face = u"Ms Shell Dlg";
        form_.font.charset = 1;
        style |= 0x48;
      } else {
        // DS_SETFONT stays, DS_FIXEDSYS goes.
        style = (style & ~0x48u) | 0x40;
      }
    } else if (value == kTrue) {
      word |= r.bits;
    } else {
      word &= ~r.bits;
    }
  } else if (row == kRowBorder) {
    // Bits of the previous border are removed first, otherwise going from choice 3 to choice 2
    // would keep 0x80 and SetStyles would still read it as 3.
    style &= ~(0x40000u | 0x80u);
    ex &= ~0x101u;
    switch (value) {
      // Without a border the title bar bits (0x00C00000) and the minimize and maximize boxes
      // (0x20000 and 0x10000) go too.
      case 0: style &= ~0x00C30000u; break;
      case 1: style |= 0x00800000; break;
      case 2: style |= 0x40000, ex |= 0x100; break;
      case 3: style |= 0x80, ex |= 0x101; break;
      default: break;
    }
  } else if (row == kRowStyle) {
    // Popup and child exclude each other, so both are cleared before one is set; value 0 leaves
    // neither.
    style &= ~0xC0000000u;
    if (value == 1) style |= 0x80000000u;
    else if (value == 2) style |= 0x40000000;
  } else {
    return;
  }
  dialogValues_[row] = value;
  RecordAction(std::make_unique<DialogStyleAction>(oldStyle, oldEx, style, ex));
  // Reads every boolean row again, so rows that depend on the same bits follow: border choice 0
  // also turns the title bar row off.
  SetStyles(ex, style);
  // A new font changes the base units, and pixel sizes and handle rectangles are computed from
  // those, so they are refreshed in this order, with the extremes last.
  if (row == kRowSystemFont && value == kTrue) {
    form_.ComputeBaseUnits();
    form_.UpdatePixelSize();
    for (const auto& c : form_.Controls()) UpdateHandleRects(*c);
    UpdateExtremes();
  }
}

std::u16string FormEditor::MenuName() const {
  SymbolicId* menu = form_.GetMenuResource();
  return menu ? menu->GetName() : std::u16string();
}

// The leading empty name is the choice for no menu; SetMenuByName looks up nothing for it.
std::vector<std::u16string> FormEditor::MenuChoices() const {
  std::vector<std::u16string> names{std::u16string()};
  for (const auto& r : GetDocument().resources)
    if (r->GetKind() == kKindMenu) names.push_back(r->GetName());
  return names;
}

std::u16string FormEditor::FontText() const {
  return form_.font.face + u" (" + FormatInt(form_.font.pointSize) + u")";
}

// An empty or unknown name passes null to SetMenuResource. Names are compared before and after the
// call, so picking the current menu again records no action.
void FormEditor::SetMenuByName(const std::u16string& name, int row) {
  if (row != kRowMenu) return;
  SymbolicId* found = nullptr;
  if (!name.empty())
    for (const auto& r : GetDocument().resources)
      if (r->GetKind() == kKindMenu && r->GetName() == name) {
        found = r.get();
        break;
      }
  std::u16string before = MenuName();
  form_.SetMenuResource(found);
  std::u16string after = MenuName();
  if (before != after) RecordAction(std::make_unique<DialogTextPropertyAction>(kRowMenu, before, after));
}

// The flag is needed because the two number spaces differ: control rows are property numbers such
// as 161, dialog rows are indexes into DialogPropertyTable.
bool NumberRowTakesSign(int row, bool control) {
  return control ? row == 161 || row == 162 : row == kRowX || row == kRowY;
}

namespace {

// A number row's range: positions are signed 16-bit fields of the template,
// sizes the same fields without a sign.
NumberRange NumberRowRange(int row, bool control) {
  return NumberRowTakesSign(row, control) ? kTemplatePositionRange : kTemplateSizeRange;
}

}  // namespace

// An empty text counts as 0.
int FormEditor::OnDialogNumberRow(int row, const std::u16string& text) {
  int32_t v = 0;
  // Text that is refused leaves the form untouched, and the result 0 tells the caller so.
  if (!TakeNumberText(text, NumberRowRange(row, false), v, true)) return 0;
  switch (row) {
    case kRowX: SetX(v); break;
    case kRowY: SetY(v); break;
    // The size rows pass the other dimension unchanged, but SetDialogSize may still adjust either
    // one.
    case kRowWidth: SetDialogSize(v, form_.cy); break;
    case kRowHeight: SetDialogSize(form_.cx, v); break;
    default: return 0;
  }
  return kChangeAccepted | kChangeRecorded;
}

// The action takes the old position from the form, so it has to be created before form_.x is
// overwritten.
void FormEditor::SetX(int32_t x) {
  RecordAction(std::make_unique<DialogPositionAction>(form_.x, form_.y, x, form_.y));
  form_.x = x;
  form_.pixelX = form_.ToPixelX(x);
  dialogValues_[kRowX] = x;
  SetDocumentModified(true);
}

// Follows the same order as SetX: record first, then store the new value.
void FormEditor::SetY(int32_t y) {
  RecordAction(std::make_unique<DialogPositionAction>(form_.x, form_.y, form_.x, y));
  form_.y = y;
  form_.pixelY = form_.ToPixelY(y);
  dialogValues_[kRowY] = y;
  SetDocumentModified(true);
}

// Limits the size, grows it to enclose the controls and records the difference. A size that ends
// up unchanged records nothing.
void FormEditor::SetDialogSize(int32_t cx, int32_t cy) {
  // Base units of 0 would divide by zero in the limits below.
  const int32_t w = std::max(form_.baseWidth, 1), h = std::max(form_.baseHeight, 1);
  // The upper limits keep the pixel size within 32767, as a dialog unit is a quarter of the base
  // width and an eighth of the base height. With a base width of 6 the limit is 131068 / 6 = 21844
  // units, or 32766 pixels. Values of 4 or less become 5.
  cx = cx > 4 ? std::min(cx, 0x1FFFC / w) : 5;
  cy = cy > 4 ? std::min(cy, 0x3FFF8 / h) : 5;
  // This runs after the limits, so the controls have the last word: one at x 100 with width 50
  // keeps the dialog at least 150 wide.
  for (const auto& c : form_.Controls()) {
    cx = std::max(cx, c->x + c->cx);
    cy = std::max(cy, c->y + c->cy);
  }
  if (cx == form_.cx && cy == form_.cy) return;
  // The difference is old minus new, so growing from 200 to 250 passes -50 to the action.
  int32_t dcx = form_.cx - cx, dcy = form_.cy - cy;
  form_.cx = cx;
  form_.cy = cy;
  form_.UpdatePixelSize();
  dialogValues_[kRowWidth] = cx;
  dialogValues_[kRowHeight] = cy;
  RecordAction(std::make_unique<ResizeDialogAction>(dcx, dcy));
}

std::u16string FormEditor::CaptionShown() const {
  return EditorTextOf(form_.owner, form_.caption, form_.wideCaption);
}

std::u16string FormEditor::ControlTextShown(const Control& c) const {
  return EditorTextOf(form_.owner, c.GetScriptText(), c.wideText);
}

// Marks the caption as present even for an empty text. No action is created here, and
// kChangeRecorded is accordingly left out of the result.
int FormEditor::OnCaptionChanged(const std::u16string& text) {
  form_.caption = HeldTextOfEdit(form_.owner, text, form_.caption, form_.wideCaption);
  form_.hasCaption = true;
  SetDocumentModified(true);
  return kChangeAccepted;
}

// --- Control rows -----------------------------------------------------------------

void FormEditor::OnControlPropertyChanged(int row, int32_t value) {
  if (!primary_) return;
  auto compound = std::make_unique<CompoundAction>(GetUiString(837));
  for (Control* c : selection_) {
    // In a mixed selection, controls without this property are passed over.
    if (!c->SupportsProperty(row)) continue;
    // ApplyControlProperty can alter both words, so they are saved first for the comparison and
    // the action.
    uint32_t style = c->style, ex = c->exStyle;
    c->ApplyControlProperty(row, value);
    UpdateHandleRects(*c);
    if (c->style != style || c->exStyle != ex)
      compound->Add(std::make_unique<ControlStyleAction>(c->serial, style, ex, c->style, c->exStyle));
  }
  UpdateExtremes();
  RecordAction(std::move(compound));
}

// Returns -1 when there is no primary control, when a selected control lacks the property, or when
// values differ: 1 and 1 give 1, 1 and 0 give -1.
int32_t FormEditor::CommonControlValue(int row) const {
  if (!primary_ || !primary_->SupportsProperty(row)) return -1;
  int32_t v = primary_->GetPropertyValue(row);
  for (const Control* c : selection_)
    if (!c->SupportsProperty(row) || c->GetPropertyValue(row) != v) return -1;
  return v;
}

// Changes the primary control only, even with several selected. Each call passes that control's
// other coordinate or dimension along unchanged.
int FormEditor::OnControlNumberRow(int row, const std::u16string& text) {
  int32_t v = 0;
  if (!TakeNumberText(text, NumberRowRange(row, true), v, true)) return 0;
  Control* c = primary_;
  if (!c) return 0;
  switch (row) {
    case 161: SetControlPosition(v, c->y, c); break;
    case 162: SetControlPosition(c->x, v, c); break;
    case 163: SetControlSize(v, c->cy, c); break;
    case 164: SetControlSize(c->cx, v, c); break;
    default: return 0;
  }
  return kChangeAccepted | kChangeRecorded;
}

int FormEditor::OnCustomClassRow(const std::u16string& text) {
  // The cut to 31 characters comes before the comparison, so a longer text whose first 31
  // characters equal the present class changes nothing.
  std::u16string name = text.substr(0, 31);
  auto compound = std::make_unique<CompoundAction>(u"Custom Control Class");
  for (Control* c : selection_) {
    if (c->GetTypeCode() != kCtlCustom) continue;
    std::u16string old = c->GetClassName();
    if (old == name) continue;
    compound->Add(std::make_unique<CustomClassAction>(c->serial, old, name));
    SetControlClassName(c->serial, name);
  }
  // Selections without a custom control, or with the name already set, leave no empty action
  // behind.
  if (compound->Size() > 0) RecordAction(std::move(compound));
  return kChangeAccepted | kChangeRecorded;
}

namespace {

// Accepts decimal digits or a 0x prefix with hex digits, filling the entire text; signs, blanks
// and a lone "0x" are refused. "0x1F" gives 1 * 16 + 15 = 31. The output is written on success
// only.
bool PlainNumber(std::u16string_view text, uint32_t& value) {
  uint64_t v = 0;
  size_t i = 0;
  int base = 10;
  if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) base = 16, i = 2;
  if (i >= text.size()) return false;
  for (; i < text.size(); ++i) {
    char16_t ch = text[i];
    int d = ch >= u'0' && ch <= u'9' ? ch - u'0'
            : base == 16 && ch >= u'a' && ch <= u'f' ? ch - u'a' + 10
            : base == 16 && ch >= u'A' && ch <= u'F' ? ch - u'A' + 10
                                                     : -1;
    if (d < 0) return false;
    v = v * base + d;
    // Checking after each digit keeps v small enough that the next multiplication can't overflow
    // 64 bits.
    if (v > 0xFFFFFFFFull) return false;
  }
  value = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

// An evaluateStyle callback, if set, replaces PlainNumber altogether. A text that fails shows a
// message and returns before any control is touched.
int FormEditor::OnCustomStyleRow(bool extended, const std::u16string& text) {
  uint32_t value = 0;
  bool ok = evaluateStyle ? evaluateStyle(text, value) : PlainNumber(text, value);
  if (!ok) {
    if (extended) ShowMessage(GetUiString(370), u"Error", kMbIconError);
    else ShowMessage(GetUiString(369), u"Dlgsmith", kMbIconError);
    return 0;
  }
  auto compound = std::make_unique<CompoundAction>(extended ? u"Custom Control Extended Style"
                                                            : u"Custom Control Style");
  for (Control* c : selection_) {
    // Just one word is replaced; the other is kept as each control has it.
    uint32_t style = extended ? c->style : value, ex = extended ? value : c->exStyle;
    if (style == c->style && ex == c->exStyle) continue;
    // The old words are read from the control, so the action is built before SetControlStyles.
    compound->Add(std::make_unique<ControlStyleAction>(c->serial, c->style, c->exStyle, style, ex));
    SetControlStyles(c->serial, style, ex);
  }
  RecordAction(std::move(compound));
  return kChangeAccepted | kChangeRecorded;
}

// A given control receives the text as it is. With null, the held text is worked out per selected
// control, since HeldTextOfEdit also looks at that control's current text.
int FormEditor::OnControlTextRow(const std::u16string& text, Control* c) {
  if (c) {
    SetControlText(c, text);
    return kChangeAccepted | kChangeRecorded;
  }
  auto compound = std::make_unique<CompoundAction>(GetUiString(835));
  for (Control* s : selection_) {
    const std::u16string held = HeldTextOfEdit(form_.owner, text, s->GetScriptText(), s->wideText);
    compound->Add(std::make_unique<ControlPropertyAction>(s->serial, ControlPropertyAction::kText,
                                                          s->GetScriptText(), held));
    SetControlText(s, held);
  }
  RecordAction(std::move(compound));
  FitToContents(autoResizeType);
  return kChangeAccepted | kChangeRecorded;
}

// A null control means the primary one. An unchanged name is accepted early, so no symbol use is
// added or released for it.
int FormEditor::OnControlIdRow(const std::u16string& text, Control* c, bool byUser) {
  if (!c) c = primary_;
  if (!c) return 0;
  const std::u16string old = c->GetName();
  if (text == old) return kChangeAccepted | kChangeRecorded;
  int kind = ClassifyIdText(text);
  if (kind >= 2) {
    ReportIdTextError(kind);
    return 0;
  }
  SymbolTable& table = GetSymbolTable();
  // The new symbol is obtained before the old one is released, so a failure leaves the control
  // with its name and symbol intact.
  SymbolEntry* e = table.AddControlSymbol(text, &form_, 0);
  if (!e) {
    ShowMessage(GetUiString(173), u"Error", kMbIconError);
    return 0;
  }
  if (c->ownsSymbolUse) table.ReleaseControlSymbol(old, &form_);
  c->SetSymbol(e);
  // The shared static symbol isn't owned by a control, so a later change must not release it.
  c->ownsSymbolUse = e != table.GetIdcStatic();
  SetDocumentModified(true);
  if (byUser) RecordAction(std::make_unique<ControlPropertyAction>(c->serial, ControlPropertyAction::kId, old, text));
  return kChangeAccepted | kChangeRecorded;
}

// --- Progress bar sample ---------------------------------------------------------------------

namespace {

// Computes a * b / c in 64 bits, rounding halves away from zero: 13 * 2 / 3 becomes (26 + 1) / 3 =
// 9. A zero divisor gives -1.
int32_t MulDivRound(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  int64_t p = static_cast<int64_t>(a) * b;
  int64_t half = (c < 0 ? -static_cast<int64_t>(c) : c) / 2;
  int64_t r = ((p >= 0) == (c > 0)) ? (p + (p >= 0 ? half : -half)) / c : (p + (p >= 0 ? half : -half)) / c;
  return static_cast<int32_t>(r);
}

}  // namespace

// Divides the bar's length into filled and empty spans, in order from 0 to L. Smooth style has no
// effect when themed, and a negative theme metric falls back to the default: thickness 13 gives
// chunks of 9 with a gap of 2.
std::vector<ProgressSpan> ComputeProgressSpans(uint32_t style, int32_t length, int32_t thickness,
                                               const ProgressSample& s, bool themed, int32_t themeChunk,
                                               int32_t themeGap, int32_t* chunkOut, int32_t* gapOut) {
  const bool smooth = (style & 0x1) && !themed;
  const int32_t L = std::max(length, 0);
  int32_t c = themed && themeChunk >= 0 ? themeChunk : MulDivRound(thickness, 2, 3);
  int32_t g = themed && themeGap >= 0 ? themeGap : 2;
  // A chunk of at least 1 and a gap of at least 0 keep the step u positive for the divisions
  // below.
  if (c < 1) c = 1;
  if (g < 0) g = 0;
  if (chunkOut) *chunkOut = c;
  if (gapOut) *gapOut = g;
  std::vector<ProgressSpan> spans;
  // Clamps both ends and drops empty or reversed spans, so the calls below needn't check their
  // bounds.
  auto add = [&](bool bar, int32_t a, int32_t b) {
    a = std::clamp(a, 0, L);
    b = std::clamp(b, 0, L);
    if (b > a) spans.push_back({bar, a, b});
  };
  const int32_t u = smooth ? 1 : c + g;
  if (style & 0x8) {
    const int32_t n = (L + u - 1) / u;
    const int32_t mp = s.marqueePosition, e = mp + 5;
    // The marquee block is five steps long and wraps at the end. With length 100 and step 11 there
    // are 10 steps; position 8 ends at 13, so 0 to 33 and 88 to 100 are filled.
    if (e > n) {
      int32_t a = std::max((e - n) * u, 0), b = std::min(mp * u, L);
      add(true, 0, a);
      add(false, a, b);
      add(true, b, L);
    } else {
      int32_t a = mp * u, b = std::min(e * u, L);
      add(false, 0, a);
      add(true, a, b);
      add(false, b, L);
    }
    return spans;
  }
  // A range without width shows an empty bar.
  int32_t b = s.maximum != s.minimum ? MulDivRound(s.position - s.minimum, L, s.maximum - s.minimum) : 0;
  // Rounds up to a whole step so no chunk is cut midway: with step 11, 50 becomes 55. The minimum
  // stops the last step from passing the end.
  if (!smooth && b > 0) b = std::min((b + u - 1) / u * u, L);
  add(true, 0, b);
  add(false, b, L);
  return spans;
}

// Alternates chunks and gaps, shortening the last piece to fit: 0 to 25 with chunk 9 and gap 2
// gives chunks 0-9, 11-20 and 22-25. Without a gap the chunks adjoin.
std::vector<ProgressSpan> SplitIntoChunks(const ProgressSpan& span, int32_t chunk, int32_t gap) {
  std::vector<ProgressSpan> out;
  // A chunk of 0 would never advance the loop.
  if (chunk < 1) chunk = 1;
  for (int32_t a = span.from; a < span.to;) {
    int32_t b = std::min(a + chunk, span.to);
    out.push_back({true, a, b});
    a = b;
    if (a >= span.to || gap <= 0) continue;
    b = std::min(a + gap, span.to);
    out.push_back({false, a, b});
    a = b;
  }
  return out;
}

}  // namespace dlg
