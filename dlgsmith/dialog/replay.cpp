/*
 * Runs a text script against a FormEditor, one line at a time. Each line is split into words, and
 * a chain of conditions picks the branch whose verb, word count and numbers all fit; a line that
 * fits none is reported in the output and makes the result false, but the loop goes on. Mouse
 * verbs convert dialog units to pixels and call the editor's mouse handlers, while other verbs
 * call its commands directly. Dumps and error messages share one output string, in script order.
 */
#include "dlgsmith/dialog/replay.h"

#include <cstdint>
#include <vector>

#include "dlgsmith/dialog/editor.h"
#include "dlgsmith/model/textstream.h"

namespace dlg {

namespace {

// Carriage returns count as blanks, so scripts with CR LF line ends split the same way.
std::vector<std::u16string> Words(std::u16string_view line) {
  std::vector<std::u16string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t' || line[i] == u'\r')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != u' ' && line[i] != u'\t' && line[i] != u'\r') ++i;
    // Trailing blanks end the scan with an empty span, which is dropped; the caller relies on this
    // when it reads the first character of the first word.
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

// A signed decimal number of at most nine digits.
bool Number(const std::u16string& w, int32_t& v) {
  size_t i = 0;
  bool negative = false;
  if (!w.empty() && w[0] == u'-') negative = true, i = 1;
  // Rejects an empty word and a lone minus sign. Nine digits reach at most 999999999, so the sum
  // below cannot overflow 32 bits. The output is written only on success.
  if (i >= w.size() || w.size() - i > 9) return false;
  int32_t n = 0;
  for (; i < w.size(); ++i) {
    if (w[i] < u'0' || w[i] > u'9') return false;
    n = n * 10 + (w[i] - u'0');
  }
  v = negative ? -n : n;
  return true;
}

// Words other than ctrl and shift are ignored here, not reported.
uint32_t Keys(const std::vector<std::u16string>& w, size_t from) {
  uint32_t keys = 0;
  for (size_t i = from; i < w.size(); ++i) {
    if (w[i] == u"ctrl") keys |= kMkControl;
    else if (w[i] == u"shift") keys |= kMkShift;
  }
  return keys;
}

// False means an unknown number. A known command that is currently disabled does nothing and still
// counts as understood, so the script does not fail on it.
bool LayoutCommand(FormEditor& e, int32_t id, bool group) {
  switch (id) {
    case 40000: e.CopySelection(); return true;
    case 40001: e.CutSelection(); return true;
    case 40006: e.DeleteSelection(); return true;
    case 40009: e.Paste(false); return true;
    case 42002: e.SelectAll(); return true;
    case 40014: case 40015: case 40016: e.AlignIndividually(id); return true;
    case 40018: case 40019: case 40020: case 40021:
      if (!e.IsCommandEnabled(id)) return true;
      // Here only the group verb selects the group form, however many controls are selected.
      group ? e.AlignAsGroup(id) : e.AlignIndividually(id);
      return true;
    case 40025:
      if (!e.IsCommandEnabled(id)) return true;
      // The condition covers both tests before the question mark: with two or more controls
      // selected, even the plain command verb centres them as a group.
      group || e.Selection().size() > 1 ? e.CenterGroupVertically() : e.AlignIndividually(id);
      return true;
    case 40027:
      if (!e.IsCommandEnabled(id)) return true;
      group || e.Selection().size() > 1 ? e.CenterGroupHorizontally() : e.AlignIndividually(id);
      return true;
    case 40024: e.SpaceVertically(); return true;
    case 40026: e.SpaceHorizontally(); return true;
    case 40117: case 40118: case 40119: case 40120: e.OrderCommand(id); return true;
    case 1: e.FitToContents(0); return true;
    case 2: e.CenterOnControl(40025); return true;
    case 3: e.CenterOnControl(40027); return true;
    default: return false;
  }
}

}  // namespace

bool RunEditorScript(FormEditor& e, std::u16string_view script, std::u16string& out) {
  DialogForm& form = e.Form();
  bool ok = true;
  size_t lineNo = 0;
  size_t pos = 0;
  while (pos <= script.size()) {
    size_t end = script.find(u'\n', pos);
    if (end == std::u16string_view::npos) end = script.size();
    std::u16string_view line = script.substr(pos, end - pos);
    // Moved on before any continue, so skipped lines cannot stall the loop. After the last line it
    // lies past the script's size and ends the loop.
    pos = end + 1;
    // Blank and comment lines are counted too, so the numbers in error messages match the script
    // text.
    ++lineNo;
    std::vector<std::u16string> w = Words(line);
    if (w.empty() || w[0][0] == u'#') continue;
    const std::u16string& verb = w[0];
    int32_t a = 0, b = 0, c = 0, d = 0;
    bool understood = true;
    auto px = [&](int32_t du) { return form.ToPixelX(du); };
    auto py = [&](int32_t du) { return form.ToPixelY(du); };
    if ((verb == u"down" || verb == u"move" || verb == u"up" || verb == u"click") && w.size() >= 3 &&
        Number(w[1], a) && Number(w[2], b)) {
      uint32_t keys = Keys(w, 3);
      if (verb == u"down" || verb == u"click") e.OnLButtonDown(keys, px(a), py(b));
      // The left button is added to the keys, so this verb is a move with the button held even if
      // no down line came before.
      if (verb == u"move") e.OnMouseMove(keys | kMkLButton, px(a), py(b));
      if (verb == u"up" || verb == u"click") e.OnLButtonUp(keys, px(a), py(b));
    } else if (verb == u"dblclick" && w.size() >= 3 && Number(w[1], a) && Number(w[2], b)) {
      e.OnDoubleClick(px(a), py(b));
    } else if (verb == u"zoom" && w.size() == 2 && Number(w[1], a) && (a == 0 || a == 1)) {
      e.OnZoomMessage(static_cast<uintptr_t>(a));
    } else if (verb == u"font" && w.size() >= 3 && Number(w[2], b)) {
      // The face with '_' for blanks, the point size, then bold / italic.
      std::u16string face = w[1];
      for (char16_t& ch : face)
        if (ch == u'_') ch = u' ';
      bool bold = false, italic = false;
      for (size_t i = 3; i < w.size(); ++i) {
        if (w[i] == u"bold") bold = true;
        else if (w[i] == u"italic") italic = true;
        else understood = false;
      }
      // One unknown word after the point size leaves the font untouched. The character set is
      // carried over from the form, since the script cannot name one.
      if (understood) e.SetFont(face, bold ? 700 : 400, italic, form.font.charset, b);
    } else if (verb == u"menu" && w.size() == 2) {
      e.SetMenuByName(w[1] == u"-" ? std::u16string() : w[1], kRowMenu);
    } else if (verb == u"drag" && w.size() >= 5 && Number(w[1], a) && Number(w[2], b) && Number(w[3], c) &&
               Number(w[4], d)) {
      uint32_t keys = Keys(w, 5);
      // Plays a whole gesture: a move without the button to the start, the press, a single jump to
      // the end point and the release. No points in between are sent.
      e.OnMouseMove(keys, px(a), py(b));
      e.OnLButtonDown(keys, px(a), py(b));
      e.OnMouseMove(keys | kMkLButton, px(c), py(d));
      e.OnLButtonUp(keys, px(c), py(d));
    } else if (verb == u"key" && w.size() >= 2) {
      static const std::pair<const char16_t*, int> kKeys[] = {
          {u"left", kVkLeft}, {u"right", kVkRight}, {u"up", kVkUp}, {u"down", kVkDown},
          {u"tab", kVkTab}, {u"escape", kVkEscape}, {u"delete", kVkDelete}};
      // Zero stands for a key name that is not in the table.
      int vk = 0;
      for (const auto& [name, code] : kKeys)
        if (w[1] == name) vk = code;
      uint32_t keys = Keys(w, 2);
      if (vk) e.OnKeyDown(vk, keys & kMkControl, keys & kMkShift);
      else understood = false;
    } else if (verb == u"aids" && w.size() == 3 && (w[2] == u"on" || w[2] == u"off")) {
      bool on = w[2] == u"on";
      if (w[1] == u"grid") e.Aids().SetGridVisible(on);
      else if (w[1] == u"margin") e.Aids().SetMarginVisible(on);
      else if (w[1] == u"snap") e.Aids().SetSnapVisible(on);
      else understood = false;
    } else if (verb == u"toolbox" && w.size() == 2) {
      // Reset before the lookup, so an unknown name leaves the pointer selected as well as
      // reporting an error.
      e.toolboxType = 0;
      if (w[1] != u"pointer") {
        // A type code, or the display name with '_' for blanks.
        std::u16string name = w[1];
        for (char16_t& ch : name)
          if (ch == u'_') ch = u' ';
        const auto& types = ControlTypeTable();
        for (int i = 1; i < 25; ++i)
          if (types[i].displayName == name) e.toolboxType = i;
        // Tried after the names, so a number from 1 to 24 overrides a display name that matches
        // it.
        if (Number(w[1], a) && a >= 1 && a <= 24) e.toolboxType = a;
        understood = e.toolboxType != 0;
      }
    } else if ((verb == u"command" || verb == u"group") && w.size() == 2 && Number(w[1], a)) {
      understood = LayoutCommand(e, a, verb == u"group");
    } else if (verb == u"pastehere" && w.size() == 3 && Number(w[1], a) && Number(w[2], b)) {
      // The point is passed on in the script's own numbers, without the pixel conversion the mouse
      // verbs use.
      e.Paste(true, a, b);
    } else if (verb == u"row" && w.size() >= 2 && Number(w[1], a)) {
      // A missing value becomes an empty string, which text and number rows receive as it is; rows
      // that need a parsed number reject it.
      std::u16string value = w.size() >= 3 ? w[2] : std::u16string();
      int32_t v = 0;
      // The same number can mean different rows: while the dialog is selected low numbers are
      // dialog rows, otherwise they fall through to the control rows below.
      if (a >= 0 && a < kDialogPropertyCount && e.DialogSelected()) {
        const auto kind = DialogPropertyTable()[a].kind;
        if (kind == kDlgNumber) e.OnDialogNumberRow(a, value);
        else if (kind == kDlgText && a == kRowCaption) e.OnCaptionChanged(value);
        else if ((kind == kDlgBool || kind == kDlgChoice) && Number(value, v)) e.OnDialogPropertyChanged(a, v);
        else understood = false;
      } else if (a >= 161 && a <= 164) {
        e.OnControlNumberRow(a, value);
      } else if (a == 156) {
        e.OnControlIdRow(value, nullptr, true);
      } else if (a > 0 && a < kPropertyCount && Number(value, v)) {
        e.OnControlPropertyChanged(a, v);
      } else {
        understood = false;
      }
    } else if (verb == u"select" && w.size() == 2) {
      if (w[1] == u"all") e.SelectAll();
      else if (w[1] == u"dialog") e.SelectDialog();
      else if (Number(w[1], a) && a >= 0 && static_cast<size_t>(a) < form.Controls().size())
        e.SelectOnly(form.Controls()[static_cast<size_t>(a)].get());
      else understood = false;
    } else if ((verb == u"undo" || verb == u"redo") && w.size() <= 2) {
      int32_t n = 1;
      // Zero marks a bad count. Without a count one step is taken; "undo 0" and "undo 1001" are
      // both refused.
      if (w.size() == 2 && (!Number(w[1], n) || n < 1 || n > 1000)) n = 0;
      if (n == 0) understood = false;
      else if (verb == u"undo") e.Recorder().History().Undo(e, n);
      else e.Recorder().History().Redo(e, n);
    } else if (verb == u"dump" && w.size() == 1) {
      out += e.Dump();
    } else {
      understood = false;
    }
    if (!understood) {
      ok = false;
      out += u"line " + FormatInt(static_cast<int32_t>(lineNo)) + u": not understood\n";
    }
    if (end == script.size()) break;
  }
  return ok;
}

}  // namespace dlg
