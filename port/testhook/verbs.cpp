/*
 * Turns a script line into a call of a registered handler and holds the text parsing around it.
 * VerbTable::Run cuts the line into verb and argument, finds the verb, and has ParseArgs walk the
 * verb's shape and the argument side by side, so a handler runs only on an argument that fits.
 * Argument words and key chord lists are cut by the same word reader, and numbers in both go
 * through the same integer reader. The menu text, key chord and window tree functions work on
 * their inputs alone and never touch the table.
 */
#include "port/testhook/verbs.h"

#include <cstdlib>

namespace testhook {

namespace {

// Line ends are not blanks here: a "\r" left on a line stays part of its last word.
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string Trim(const std::u16string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Takes the next word of s from *at; empty at the end.
std::u16string NextWord(const std::u16string& s, size_t* at) {
  size_t i = *at;
  while (i < s.size() && IsSpace(s[i])) ++i;
  // At the end of s, start equals s.size(), which substr accepts and answers with an empty string.
  size_t start = i;
  while (i < s.size() && !IsSpace(s[i])) ++i;
  *at = i;
  return s.substr(start, i - start);
}

// The whole word must be a number: a lone sign or a stray character fails, and *out is then left
// as it was.
bool ParseInt(const std::u16string& w, int* out) {
  if (w.empty()) return false;
  size_t i = 0;
  bool neg = false;
  if (w[0] == u'-' || w[0] == u'+') {
    neg = w[0] == u'-';
    i = 1;
  }
  if (i == w.size()) return false;
  long long v = 0;
  for (; i < w.size(); ++i) {
    if (w[i] < u'0' || w[i] > u'9') return false;
    v = v * 10 + (w[i] - u'0');
    // Tested after every digit, so v cannot overflow however long the word is. The sign is applied
    // later, so -2147483648 is refused too.
    if (v > 0x7FFFFFFFLL) return false;
  }
  *out = static_cast<int>(neg ? -v : v);
  return true;
}

bool SameAsciiNoCase(const std::u16string& a, const char* b) {
  size_t n = std::char_traits<char>::length(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char16_t x = a[i], y = static_cast<char16_t>(b[i]);
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// Keeps one cursor in shape and one in arg. For shape "n text" and argument "5  hello", "n" takes
// 5 and "text" skips the blanks and takes "hello". On failure, out keeps the parts read so far.
bool ParseArgs(const std::u16string& shape, const std::u16string& arg, Args& out, std::u16string* error) {
  out = Args{};
  out.raw = arg;
  size_t sat = 0, aat = 0;
  auto fail = [&](const std::u16string& why) {
    if (error) *error = why + u" (expects: " + (shape.empty() ? u"nothing" : shape) + u")";
    return false;
  };
  for (;;) {
    std::u16string part = NextWord(shape, &sat);
    if (part.empty()) break;
    if (part == u"n") {
      std::u16string w = NextWord(arg, &aat);
      int v = 0;
      if (!ParseInt(w, &v)) return fail(w.empty() ? u"a number is missing" : u"not a number: " + w);
      out.ints.push_back(v);
    } else if (part == u"word") {
      std::u16string w = NextWord(arg, &aat);
      if (w.empty()) return fail(u"a word is missing");
      out.words.push_back(w);
    } else if (part == u"text") {
      while (aat < arg.size() && IsSpace(arg[aat])) ++aat;
      out.text = arg.substr(aat);
      aat = arg.size();
    } else if (part == u"path") {
      out.path = SplitMenuPath(arg.substr(aat));
      aat = arg.size();
      if (out.path.empty()) return fail(u"the menu path is empty");
    } else if (part == u"any") {
      // Marks the argument as used up, so that the check for leftovers passes; the handler reads
      // it from raw.
      aat = arg.size();
    } else {
      return fail(u"unknown shape part " + part);
    }
  }
  // Whatever no part has taken must be blank. With an empty shape this refuses every argument but
  // blanks.
  if (!Trim(arg.substr(aat)).empty()) return fail(u"too many arguments: " + Trim(arg.substr(aat)));
  return true;
}

// " > " wins when present, so "File > Save/Load" gives "File" and "Save/Load". Empty pieces are
// dropped: "File//Open" has two parts.
std::vector<std::u16string> SplitMenuPath(const std::u16string& path) {
  std::vector<std::u16string> parts;
  const std::u16string sep = path.find(u" > ") != std::u16string::npos ? u" > " : u"/";
  size_t at = 0;
  for (;;) {
    size_t next = path.find(sep, at);
    std::u16string part = Trim(path.substr(at, next == std::u16string::npos ? std::u16string::npos : next - at));
    if (!part.empty()) parts.push_back(part);
    if (next == std::u16string::npos) break;
    at = next + sep.size();
  }
  return parts;
}

std::u16string PlainMenuText(const std::u16string& itemText) {
  std::u16string s = itemText.substr(0, itemText.find(u'\t'));
  // "(&N)" after the words: the mnemonic in brackets.
  size_t open = s.rfind(u"(&");
  // Removes exactly four characters, and only when the bracket closes right after one letter:
  // "Open(&O)..." becomes "Open...".
  if (open != std::u16string::npos && open + 3 < s.size() && s[open + 3] == u')') s.erase(open, 4);
  std::u16string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'&') {
      // The pair is consumed together, or the second "&" would be taken as a mark of its own.
      if (i + 1 < s.size() && s[i + 1] == u'&') {
        out += u'&';
        ++i;
      }
      continue;
    }
    out += s[i];
  }
  return Trim(out);
}

// Both texts are reduced the same way, so "&Open...\tCtrl+O" matches "Open". Case counts, and an
// item left without text matches nothing, not even an empty wanted text.
bool MenuTextMatches(const std::u16string& itemText, const std::u16string& wanted) {
  auto strip = [](std::u16string s) {
    while (s.size() >= 3 && s.compare(s.size() - 3, 3, u"...") == 0) s = Trim(s.substr(0, s.size() - 3));
    while (!s.empty() && s.back() == u'\u2026') s = Trim(s.substr(0, s.size() - 1));
    return s;
  };
  std::u16string a = strip(PlainMenuText(itemText)), b = strip(PlainMenuText(wanted));
  return !a.empty() && a == b;
}

// Peels modifiers off the front until one key name is left. On failure, out may already hold some
// modifiers.
bool ParseKeyChord(const std::u16string& specIn, KeyChord& out) {
  out = KeyChord{};
  std::u16string spec = Trim(specIn);
  for (;;) {
    size_t plus = spec.find(u'+');
    // A plus at the very end separates nothing: "Ctrl+" stays whole and fails as an unknown key
    // name.
    if (plus == std::u16string::npos || plus + 1 >= spec.size()) break;
    std::u16string mod = spec.substr(0, plus);
    if (SameAsciiNoCase(mod, "Ctrl") || SameAsciiNoCase(mod, "Control")) out.ctrl = true;
    else if (SameAsciiNoCase(mod, "Shift")) out.shift = true;
    else if (SameAsciiNoCase(mod, "Alt")) out.alt = true;
    else return false;
    spec = spec.substr(plus + 1);
  }
  if (spec.empty()) return false;
  if (SameAsciiNoCase(spec, "Alt")) {
    // Alt alone, pressed and let go (it arrives as a system key).
    out.alt = true;
    out.vk = 0x12;
    return true;
  }
  // Virtual-key codes of letters and digits equal their uppercase ASCII codes. "a" and "A" give
  // the same chord; neither sets shift.
  if (spec.size() == 1) {
    char16_t c = spec[0];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
      out.vk = c;
      return true;
    }
  }
  // A lone "F" was already taken as a letter above. F12 gives 0x70 + 12 - 1 = 0x7B.
  if ((spec[0] == u'F' || spec[0] == u'f') && spec.size() <= 3) {
    int n = 0;
    if (ParseInt(spec.substr(1), &n) && n >= 1 && n <= 24) {
      out.vk = 0x70 + n - 1;
      return true;
    }
  }
  static const struct {
    const char* name;
    int vk;
  } kNames[] = {{"Enter", 0x0D},  {"Return", 0x0D}, {"Tab", 0x09},    {"Back", 0x08},   {"Backspace", 0x08},
                {"Esc", 0x1B},    {"Escape", 0x1B}, {"Space", 0x20},  {"PgUp", 0x21},   {"PageUp", 0x21},
                {"PgDn", 0x22},   {"PageDown", 0x22}, {"End", 0x23},  {"Home", 0x24},   {"Left", 0x25},
                {"Up", 0x26},     {"Right", 0x27},  {"Down", 0x28},   {"Insert", 0x2D}, {"Delete", 0x2E},
                {"Del", 0x2E},    {"Apps", 0x5D},   {"Plus", 0xBB},   {"Minus", 0xBD}};
  for (const auto& k : kNames)
    if (SameAsciiNoCase(spec, k.name)) {
      out.vk = k.vk;
      return true;
    }
  return false;
}

// One bad chord fails the whole list, with the chords before it left in out; a blank spec fails as
// well.
bool ParseKeyChords(const std::u16string& spec, std::vector<KeyChord>& out) {
  out.clear();
  size_t at = 0;
  for (;;) {
    std::u16string w = NextWord(spec, &at);
    if (w.empty()) break;
    KeyChord k;
    if (!ParseKeyChord(w, k)) return false;
    out.push_back(k);
  }
  return !out.empty();
}

// A verb of the same name is replaced in place, so names stay unique. Adding a new one may move
// the vector's storage and invalidate pointers that Find returned.
void VerbTable::Add(Verb verb) {
  for (Verb& v : verbs_)
    if (v.name == verb.name) {
      v = std::move(verb);
      return;
    }
  verbs_.push_back(std::move(verb));
}

const Verb* VerbTable::Find(const std::u16string& name) const {
  for (const Verb& v : verbs_)
    if (v.name == name) return &v;
  return nullptr;
}

VerbTable::Result VerbTable::Run(const std::u16string& lineIn, std::u16string* error) const {
  std::u16string line = Trim(lineIn);
  if (line.empty() || line[0] == u'#') return Result::Blank;
  size_t sp = 0;
  while (sp < line.size() && !IsSpace(line[sp])) ++sp;
  std::u16string name = line.substr(0, sp);
  // Drops just the one blank after the verb; further blanks stay in the argument and so in raw.
  std::u16string arg = sp < line.size() ? line.substr(sp + 1) : std::u16string();
  const Verb* verb = Find(name);
  if (!verb) {
    if (error) *error = u"unknown verb: " + name;
    return Result::Unknown;
  }
  Args args;
  std::u16string why;
  if (!ParseArgs(verb->shape, arg, args, &why)) {
    if (error) *error = name + u": " + why;
    return Result::BadArgs;
  }
  verb->run(args);
  return Result::Ran;
}

// Nesting is read from the indentation. For indents 5, 9, 5 the parents are -1, 0, -1: the third
// line pops both earlier entries, since neither is indented less. Lines that do not begin with
// "0x" after their blanks are skipped.
std::vector<XTreeWindow> ParseXTree(const std::string& text) {
  std::vector<XTreeWindow> out;
  std::vector<std::pair<size_t, size_t>> open;  // (indent, entry) of the parents above the line
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    const size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos || line.compare(indent, 2, "0x") != 0) continue;
    XTreeWindow w;
    // With base 16, strtoull accepts the "0x" prefix and stops at the first character that is no
    // hex digit.
    w.id = std::strtoull(line.c_str() + indent, nullptr, 16);
    while (!open.empty() && open.back().first >= indent) open.pop_back();
    w.parent = open.empty() ? -1 : static_cast<int>(open.back().second);
    out.push_back(w);
    open.push_back({indent, out.size() - 1});
  }
  return out;
}

// Position in the list decides, which works because siblings are printed topmost first. A window
// is not above itself, as a < b fails.
bool XAbove(const std::vector<XTreeWindow>& tree, unsigned long long id, unsigned long long below) {
  int a = -1, b = -1;
  for (size_t i = 0; i < tree.size(); ++i) {
    if (tree[i].id == id && a < 0) a = static_cast<int>(i);
    if (tree[i].id == below && b < 0) b = static_cast<int>(i);
  }
  return a >= 0 && b >= 0 && tree[static_cast<size_t>(a)].parent == tree[static_cast<size_t>(b)].parent && a < b;
}

}  // namespace testhook
