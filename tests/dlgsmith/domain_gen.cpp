#include "domain_gen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "dlgsmith/model/document.h"
#include "dlgsmith/model/headerfile.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/shell/log.h"
#include "port/fs.h"
#include "port/port.h"
#include "res_lister.h"
#include "tool_util.h"

namespace domaingen {

namespace {

void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutText(std::string& out, const std::u16string& text) {
  for (char16_t c : text) Put16(out, c);
  Put16(out, 0);
}
void Align4(std::string& out) {
  while (out.size() % 4) out += '\0';
}

struct Name {
  bool isString = false;
  std::u16string text;
  uint16_t number = 0;
};

struct Entry {
  Name type, name;
  uint16_t language = 0x409;
  std::string data;
};

std::string ResFile(const std::vector<Entry>& entries) {
  std::string out;
  Put32(out, 0), Put32(out, 32), Put32(out, 0xFFFF), Put32(out, 0xFFFF);
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  for (const Entry& e : entries) {
    std::string h;
    for (const Name* n : {&e.type, &e.name}) {
      if (n->isString) PutText(h, n->text);
      else Put16(h, 0xFFFF), Put16(h, n->number);
    }
    Align4(h);
    Put32(h, 0), Put16(h, 0x1030), Put16(h, e.language), Put32(h, 0), Put32(h, 0);
    Put32(out, static_cast<uint32_t>(e.data.size()));
    Put32(out, static_cast<uint32_t>(h.size() + 8));
    out += h + e.data;
    Align4(out);
  }
  return out;
}

class Draw {
 public:
  Draw(uint32_t seed, const Options& options) : rng_(seed), options_(options) {}

  uint32_t Below(uint32_t n) { return n ? static_cast<uint32_t>(rng_() % n) : 0; }
  bool Chance(uint32_t percent) { return Below(100) < percent; }
  template <typename T, size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(N)];
  }

  // One character of a text, drawn class by class.
  std::u16string TextUnit(bool nul) {
    switch (Below(options_.compilers ? 5 : 8)) {
      case 0:
      case 1: {
        static const char16_t kPlain[] = u"abcXYZ019 _&.";
        return std::u16string(1, kPlain[Below(13)]);
      }
      case 2: {
        static const char16_t kMarks[] = u"\"\\'%#^,;{}()";
        return std::u16string(1, kMarks[Below(12)]);
      }
      case 3: {
        // Control characters, DEL, tab, line ends.
        static const char16_t kControl[] = {1, 7, 8, 9, 10, 13, 0x1B, 0x1F, 0x7F};
        return std::u16string(1, Pick(kControl));
      }
      case 4: {
        // In the ANSI code page (936) as well as outside ASCII.
        static const char16_t kInside[] = {0x4F60, 0x597D, 0x00E9, 0x3001};
        return std::u16string(1, Pick(kInside));
      }
      case 5:
        if (nul) return std::u16string(1, u'\0');
        return u"A";
      case 6: {
        // Outside the ANSI code page: Thai, a pair (U+1F600).
        if (Chance(50)) return std::u16string(1, char16_t{0x0E01});
        return u"\U0001F600";
      }
      default: {
        static const char16_t kLone[] = {0xD800, 0xDBFF, 0xDC00, 0xDFFF};
        return std::u16string(1, Pick(kLone));
      }
    }
  }

  std::u16string Text(size_t most, bool nul) {
    std::u16string out;
    for (size_t n = Below(static_cast<uint32_t>(most) + 1); n > 0; --n) out += TextUnit(nul);
    texts.push_back(out);
    return out;
  }

  std::vector<std::u16string> texts;  // every text drawn

  // A string name: what people rarely type as well as what they do.
  std::u16string StringName() {
    static const char16_t* const kNames[] = {
        u"IDD_ABOUT", u"-1",    u"+2",     u"(1)",   u"123",   u"0X1F", u"A B",   u"M\"Q", u"X\\Y",
        u"$A",        u".A",    u"A.B",    u"A,B",   u"A(1)",  u"#5",   u"~X",    u"!X",   u"STRINGTABLE",
        u"LANGUAGE",  u"\u4F60\u597D", u"MY MENU", u"-T", u"A;B", u"A/B", u"'Q'", u"A=B",
        // Names the headers of a written script define as macros.
        u"IDOK",      u"WS_POPUP", u"FIXED", u"VK_A", u"LANG_GERMAN",
    };
    static const char16_t* const kPlainNames[] = {u"IDD_ABOUT", u"IDR_DATA", u"A.B", u"X_1", u"PAGE"};
    if (options_.compilers) return kPlainNames[Below(5)] + std::u16string(Chance(50) ? u"" : u"_") +
                                   (Chance(50) ? std::u16string() : port::FromUtf8(std::to_string(Below(99))));
    std::u16string name = kNames[Below(sizeof kNames / sizeof kNames[0])];
    if (Chance(30)) name += port::FromUtf8(std::to_string(Below(1000)));
    return name;
  }

  const Options& options() const { return options_; }

 private:
  std::mt19937 rng_;
  Options options_;
};

std::u16string Upper(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return s;
}

// Names of one type are told apart as Windows does: an ordinal by its
// number, a string without case; a string that spells a number ("123") is
// another name than that number.
class NameSet {
 public:
  bool Take(uint32_t typeKey, const Name& n) {
    std::u16string key = n.isString ? u"S" + Upper(n.text) : u"N" + port::FromUtf8(std::to_string(n.number));
    return taken_.insert({typeKey, key}).second;
  }

 private:
  std::set<std::pair<uint32_t, std::u16string>> taken_;
};

const uint16_t kLanguages[] = {0x409, 0x407, 0x804};

std::string Accelerators(Draw& d) {
  std::string data;
  const uint32_t count = 1 + d.Below(12);
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t flags = 0, key;
    if (d.Chance(50)) {
      flags = 0x01;  // VIRTKEY, with any of NOINVERT, SHIFT, CONTROL, ALT
      flags |= static_cast<uint16_t>(d.Below(16) << 1);
      key = static_cast<uint16_t>(d.Chance(80) ? d.Below(0x100) : d.Below(0x10000));
    } else {
      // ASCII: NOINVERT and ALT are the flags a compiler writes for it.
      if (!d.options().compilers) flags |= static_cast<uint16_t>((d.Chance(30) ? 0x10 : 0) | (d.Chance(30) ? 0x02 : 0));
      key = static_cast<uint16_t>(d.Chance(85) ? d.Below(0x80) : d.Below(0x10000));
      // windres makes "^X" a virtual key: the control characters are left
      // to the other readers.
      if (d.options().compilers && key >= 1 && key <= 26) key = static_cast<uint16_t>(key + 0x40);
    }
    if (i + 1 == count) flags |= 0x80;
    Put16(data, flags);
    Put16(data, key);
    Put16(data, d.Below(0x10000));
    Put16(data, 0);
  }
  return data;
}

void MenuItems(Draw& d, std::string& data, int depth) {
  const uint32_t count = 1 + d.Below(depth ? 4 : 3);
  static const uint16_t kOptions[] = {0x0001, 0x0002, 0x0008, 0x0020, 0x0040, 0x4000};
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t last = i + 1 == count ? 0x80 : 0;
    uint16_t options = 0;
    for (uint16_t o : kOptions)
      if (d.Chance(12)) options |= o;
    // An item holds one break kind: both bits read as the menu-bar break.
    if ((options & 0x60) == 0x60) options &= static_cast<uint16_t>(~0x40);
    if (depth < 2 && d.Chance(25)) {
      Put16(data, static_cast<uint16_t>(0x10 | last | options));
      PutText(data, d.Text(6, false));
      MenuItems(d, data, depth + 1);
      continue;
    }
    switch (d.Below(5)) {
      case 0:  // a separator
        Put16(data, last);
        Put16(data, 0);
        PutText(data, u"");
        break;
      case 1:  // an empty item that a program fills in, with its ID
        Put16(data, static_cast<uint16_t>(last | options));
        Put16(data, 1 + d.Below(0xFFFE));
        PutText(data, u"");
        break;
      default: {
        std::u16string text = d.Text(8, false);
        if (text.empty()) text = u"x";
        Put16(data, static_cast<uint16_t>(last | options));
        Put16(data, d.Below(0x10000));
        PutText(data, text);
      }
    }
  }
}

// Standard menus only: MENUEX types such as MFT_RIGHTJUSTIFY and
// MFT_RADIOCHECK and popup help IDs go into an extended menu drawn here
// once the .res reader keeps them.
std::string Menu(Draw& d) {
  std::string data;
  Put16(data, 0);
  Put16(data, 0);
  MenuItems(d, data, 0);
  return data;
}

std::string StringBlock(Draw& d) {
  std::string data;
  // A block holds one string at least: an empty one is no resource.
  const int sure = static_cast<int>(d.Below(16));
  for (int i = 0; i < 16; ++i) {
    std::u16string text = d.Chance(40) || i == sure ? d.Text(10, true) : std::u16string();
    if (i == sure && text.empty()) text = u"s";
    Put16(data, static_cast<uint32_t>(text.size()));
    for (char16_t c : text) Put16(data, c);
  }
  return data;
}

// An extended dialog in the form Dlgsmith keeps byte for byte: a font
// block, statics and buttons given by their class ordinals.
std::string Dialog(Draw& d, const std::vector<Name>& menus) {
  std::string data;
  const uint32_t controls = d.Below(4);
  Put16(data, 1), Put16(data, 0xFFFF), Put32(data, 0), Put32(data, 0);
  Put32(data, 0x80C800C0);  // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT
  Put16(data, controls);
  Put16(data, 0), Put16(data, 0), Put16(data, 100), Put16(data, 50);
  // MENU: none, a number, or a string name.
  const uint32_t menu = d.Below(3);
  if (menu == 1 && !menus.empty() && d.Chance(50)) {
    const Name& m = menus[d.Below(static_cast<uint32_t>(menus.size()))];
    if (m.isString) PutText(data, Upper(m.text));
    else Put16(data, 0xFFFF), Put16(data, m.number);
  } else if (menu == 1) {
    Put16(data, 0xFFFF), Put16(data, 1 + d.Below(0xFFFE));
  } else if (menu == 2) {
    static const char16_t* const kMenuNames[] = {u"MY MENU", u"M\"Q", u"123", u"(1)", u"-1", u"IDR_MAIN", u"IDCANCEL"};
    PutText(data, kMenuNames[d.Below(7)]);
  } else {
    Put16(data, 0);
  }
  // The dialog's class: none. Its ordinal form (FFFF nnnn) and a class
  // name go here once the .res reader keeps them.
  Put16(data, 0);
  PutText(data, d.Text(8, false));
  Put16(data, 8), Put16(data, 400), data += '\0', data += '\1';
  PutText(data, u"MS Shell Dlg");
  for (uint32_t i = 0; i < controls; ++i) {
    Align4(data);
    const bool button = d.Chance(50);
    Put32(data, 0), Put32(data, 0);
    Put32(data, button ? 0x50010000 : 0x50020000);
    Put16(data, 1 + 10 * i), Put16(data, 1), Put16(data, 20), Put16(data, 10);
    Put32(data, 100 + i);
    Put16(data, 0xFFFF), Put16(data, button ? 0x80 : 0x82);
    // The control's text as a string. A text given as an ordinal (FFFF
    // nnnn) and creation data (the count below and its bytes) go here once
    // the .res reader keeps them.
    std::u16string text = d.Text(8, false);
    if (text.empty()) text = u"t";
    PutText(data, text);
    Put16(data, 0);
  }
  return data;
}

// A version node as the compilers lay it out: the header, the key, the
// value and the children, each started on a whole dword.
std::string VersionNode(const std::u16string& key, uint16_t valueLength, uint16_t type, const std::string& value,
                        const std::vector<std::string>& children) {
  std::string node;
  Put16(node, 0), Put16(node, valueLength), Put16(node, type);
  PutText(node, key);
  Align4(node);
  node += value;
  for (const std::string& child : children) {
    Align4(node);
    node += child;
  }
  node[0] = static_cast<char>(node.size() & 0xFF);
  node[1] = static_cast<char>(node.size() >> 8);
  return node;
}

// Version information: the fixed part, one string block of standard
// values drawn over the text domain, and its translation.
std::string Version(Draw& d, std::vector<std::pair<std::u16string, std::u16string>>& values) {
  static const char16_t* const kKeys[] = {u"Comments",    u"CompanyName", u"FileDescription",
                                          u"FileVersion", u"ProductName", u"LegalCopyright"};
  std::vector<std::string> strings;
  for (const char16_t* key : kKeys) {
    if (!d.Chance(50)) continue;
    std::u16string text = d.Text(10, false);
    if (text.empty()) text = u"v";
    values.emplace_back(key, text);
    std::string value;
    for (char16_t c : text) Put16(value, c);
    Put16(value, 0);
    strings.push_back(VersionNode(key, static_cast<uint16_t>(text.size() + 1), 1, value, {}));
  }
  std::string fixed;
  Put32(fixed, 0xFEEF04BD), Put32(fixed, 0x10000);
  for (int i = 0; i < 4; ++i) Put32(fixed, d.Below(0x10000) << 16 | d.Below(0x10000));
  Put32(fixed, 0x3F), Put32(fixed, 0), Put32(fixed, 0x40004), Put32(fixed, 1), Put32(fixed, 0), Put32(fixed, 0),
      Put32(fixed, 0);
  std::string translation;
  Put16(translation, 0x409), Put16(translation, 1200);
  std::vector<std::string> children;
  if (!strings.empty())
    children.push_back(VersionNode(u"StringFileInfo", 0, 1, {}, {VersionNode(u"040904B0", 0, 1, {}, strings)}));
  children.push_back(VersionNode(u"VarFileInfo", 0, 1, {}, {VersionNode(u"Translation", 4, 0, translation, {})}));
  return VersionNode(u"VS_VERSION_INFO", 52, 0, fixed, children);
}

// The name of an entry: a number, or a string of the name domain.
Name DrawName(Draw& d, bool stringAllowed) {
  Name n;
  if (stringAllowed && d.Chance(45)) {
    n.isString = true;
    n.text = d.StringName();
  } else {
    n.number = static_cast<uint16_t>(d.Chance(70) ? 1 + d.Below(300) : 1 + d.Below(0xFFFE));
  }
  return n;
}

std::u16string FormatName(const Name& n) {
  return n.isString ? Upper(n.text) : port::FromUtf8(std::to_string(n.number));
}

std::string Hex(const std::u16string& text) {
  std::string out;
  char buf[8];
  for (char16_t c : text) {
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(c));
    out += buf;
  }
  return out;
}

uint16_t Word(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// The string values of version data ("NAME/KEY HEX"), read node by node.
void VersionValues(const std::string& data, const std::u16string& name, std::set<std::string>& out) {
  std::function<void(size_t, size_t, int)> walk = [&](size_t at, size_t end, int depth) {
    while (at + 6 <= end) {
      const size_t length = Word(data, at), valueLength = Word(data, at + 2);
      if (length < 6 || at + length > end) return;
      std::u16string key;
      size_t p = at + 6;
      while (p + 2 <= at + length && Word(data, p) != 0) key += static_cast<char16_t>(Word(data, p)), p += 2;
      p = (p + 2 + 3) & ~static_cast<size_t>(3);
      if (depth == 3) {
        std::u16string value;
        for (size_t k = 0; k + 1 < valueLength && p + 2 * k + 2 <= at + length; ++k)
          value += static_cast<char16_t>(Word(data, p + 2 * k));
        out.insert(port::ToUtf8(name + u"/" + key) + " " + Hex(value));
      } else if (depth == 0) {
        walk(p + valueLength, at + length, 1);
      } else if (key != u"VarFileInfo") {
        walk(p + (depth == 1 ? 0 : valueLength), at + length, depth + 1);
      }
      at = (at + length + 3) & ~static_cast<size_t>(3);
    }
  };
  walk(0, data.size(), 0);
}

}  // namespace

Generated Generate(uint32_t seed, const Options& options) {
  Draw d(seed, options);
  std::vector<Entry> entries;
  NameSet taken;
  std::vector<Name> menus;
  std::set<std::string> versionValues;
  auto add = [&](uint32_t typeKey, Name type, Name name, uint16_t language, std::string data) {
    Entry e;
    e.type = std::move(type);
    e.name = std::move(name);
    e.language = language;
    e.data = std::move(data);
    entries.push_back(std::move(e));
    (void)typeKey;
  };
  auto number = [](uint16_t n) {
    Name t;
    t.number = n;
    return t;
  };
  // Accelerators and menus, some of them under one name in two languages.
  for (uint16_t type : {uint16_t{9}, uint16_t{4}}) {
    for (uint32_t i = 1 + d.Below(2); i > 0; --i) {
      Name name = DrawName(d, !options.compilers);
      if (!taken.Take(type, name)) continue;
      const uint32_t languages = d.Chance(30) ? 2 : 1;
      for (uint32_t l = 0; l < languages; ++l)
        add(type, number(type), name, kLanguages[l], type == 9 ? Accelerators(d) : Menu(d));
      if (type == 4) menus.push_back(name);
    }
  }
  // String blocks: the same block in several languages.
  for (uint32_t i = 1 + d.Below(2); i > 0; --i) {
    Name block = number(static_cast<uint16_t>(1 + (d.Chance(70) ? d.Below(8) : d.Below(4096))));
    if (!taken.Take(6, block)) continue;
    for (uint32_t l = 0, n = 1 + d.Below(3); l < n; ++l) add(6, number(6), block, kLanguages[l], StringBlock(d));
  }
  // Dialogs, one of them in two languages.
  if (!options.compilers) {
    for (uint32_t i = d.Below(3); i > 0; --i) {
      Name name = DrawName(d, true);
      if (!taken.Take(5, name)) continue;
      for (uint32_t l = 0, n = d.Chance(40) ? 2 : 1; l < n; ++l) add(5, number(5), name, kLanguages[l], Dialog(d, menus));
    }
  }
  // Version information, whose values are compared by key (Dlgsmith
  // orders the values its own way).
  for (uint32_t i = d.Below(2); i > 0; --i) {
    Name name = number(static_cast<uint16_t>(1 + d.Below(3)));
    if (!taken.Take(16, name)) continue;
    std::vector<std::pair<std::u16string, std::u16string>> values;
    const uint16_t language = kLanguages[d.Below(2)];
    add(16, number(16), name, language, Version(d, values));
    for (auto& [key, value] : values)
      versionValues.insert(port::ToUtf8(FormatName(name) + u"/" + key) + " " + Hex(value));
  }
  // Data under every kind of name and type.
  for (uint32_t i = d.Below(4); i > 0; --i) {
    Name type;
    if (!options.compilers && d.Chance(40)) {
      type.isString = true;
      type.text = d.StringName();
    } else {
      type.number = static_cast<uint16_t>(d.Chance(50) ? 10 : 300 + d.Below(500));
    }
    Name name = DrawName(d, !options.compilers);
    const uint32_t typeKey = type.isString ? 0x10000 + static_cast<uint32_t>(std::hash<std::u16string>()(Upper(type.text)) & 0xFFFF)
                                           : type.number;
    if (!taken.Take(typeKey, name)) continue;
    std::string data;
    for (uint32_t n = d.Below(24); n > 0; --n) data += static_cast<char>(d.Below(256));
    add(typeKey, type, name, kLanguages[d.Below(3)], data);
  }
  Generated out;
  out.res = ResFile(entries);
  out.versionValues = versionValues;
  out.texts = d.texts;
  for (const Entry& e : entries) {
    out.names.push_back(e.name.isString ? Upper(e.name.text) : port::FromUtf8(std::to_string(e.name.number)));
    for (const Name* n : {&e.name, &e.type})
      if (n->isString) out.nameTexts.push_back(n->text);
  }
  out.texts.insert(out.texts.end(), out.nameTexts.begin(), out.nameTexts.end());
  return out;
}

namespace {

using dlgtest::RunTool;

std::string U8(const std::u16string& s) { return port::ToUtf8(s); }

std::string ReadBytes(const std::u16string& path) {
  std::string bytes;
  port::ReadWholeFile(path, bytes);
  return bytes;
}

// The entries of a .res in one text, data padded to whole dwords (string
// blocks are padded by some writers and not by others).
std::string Entries(const std::string& bytes, const std::function<bool(const reslist::Entry&)>& keep = nullptr) {
  std::vector<reslist::Entry> entries;
  std::string why;
  if (!reslist::List(bytes, entries, why)) return "(not a .res file: " + why + ")";
  std::vector<reslist::Entry> kept;
  for (reslist::Entry& e : entries) {
    if (keep && !keep(e)) continue;
    while (e.data.size() % 4) e.data.push_back(0);
    kept.push_back(e);
  }
  return reslist::Normalised(kept, true);
}

std::string Difference(const std::string& want, const std::string& got) {
  std::string out;
  size_t a = 0, b = 0;
  std::set<std::string> wantLines, gotLines;
  // (A text whose last line has no line feed ends there.)
  while (a < want.size()) {
    size_t end = std::min(want.find('\n', a), want.size());
    wantLines.insert(want.substr(a, end - a));
    a = end + 1;
  }
  while (b < got.size()) {
    size_t end = std::min(got.find('\n', b), got.size());
    gotLines.insert(got.substr(b, end - b));
    b = end + 1;
  }
  for (const std::string& l : wantLines)
    if (!gotLines.count(l)) out += "  - " + l.substr(0, 160) + "\n";
  for (const std::string& l : gotLines)
    if (!wantLines.count(l)) out += "  + " + l.substr(0, 160) + "\n";
  return out;
}

// The end of a tool's output, where its error is.
std::string Tail(const std::string& said) { return said.size() > 400 ? said.substr(said.size() - 400) : said; }

bool Open(const std::u16string& path) {
  dlg::GetDocument().saved = true;
  dlg::CloseDocument();
  return dlg::OpenDocument(path);
}

// The files under a folder with their bytes.
std::map<std::u16string, std::string> Files(const std::u16string& folder) {
  std::map<std::u16string, std::string> out;
  std::vector<port::FolderEntry> entries;
  if (!port::ListFolder(folder, entries)) return out;
  for (const auto& e : entries)
    if (!e.facts.isFolder) out[e.name] = ReadBytes(folder + u"/" + e.name);
  return out;
}

// The last error of the log since the count given, "" without one.
std::u16string ErrorSince(size_t from) {
  const auto& entries = dlg::GetShellLog().Entries();
  for (size_t i = entries.size(); i > from; --i)
    if (entries[i - 1].level == dlg::kLogError) return entries[i - 1].text;
  return {};
}

// Does the document hold a character the ANSI code page (936) cannot?
bool OutsideCodePage(const Generated& g) {
  for (const std::u16string& text : g.texts) {
    for (size_t i = 0; i < text.size(); ++i) {
      const char16_t c = text[i];
      const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
      // A lone surrogate is written as an escape in any code page.
      if (c < 0x80 || (!pair && c >= 0xD800 && c <= 0xDFFF)) continue;
      bool lossy = false;
      port::ToSystemCodePage(std::u16string_view(&text[i], pair ? 2 : 1), &lossy);
      if (lossy) return true;
      if (pair) ++i;
    }
  }
  return false;
}

// A lone surrogate in a name or a type, which no script but UTF-16 holds.
bool LoneSurrogateInAName(const Generated& g) {
  for (const std::u16string& text : g.nameTexts)
    for (size_t i = 0; i < text.size(); ++i) {
      const char16_t c = text[i];
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        ++i;
        continue;
      }
      if (c >= 0xD800 && c <= 0xDFFF) return true;
    }
  return false;
}

// When a check ends, however it ends: the settings it changed are put back
// and its document is closed.
struct RestoreSettings {
  dlg::Settings& settings;
  const dlg::Settings& saved;
  ~RestoreSettings() {
    settings = saved;
    dlg::GetDocument().saved = true;
    dlg::CloseDocument();
    // A closed document keeps the encoding its script was read in and its
    // remembered resource header; a document a later test builds by hand
    // must not save in that encoding or merge into that header.
    dlg::GetDocument().scriptEncoding = -1;
    dlg::GetHeaderMemory() = dlg::HeaderMemory();
  }
};

}  // namespace

std::string CheckRoads(const Generated& g, const std::u16string& folder, bool oracles) {
  std::string out, ignored;
  RunTool("/bin/rm", {"-rf", port::NativePath(folder)}, ignored);
  port::CreateFolderPath(folder);
  const std::u16string model = folder + u"/model.res";
  port::WriteWholeFile(model, g.res);
  dlg::Settings& settings = dlg::GetSettings();
  const dlg::Settings saved = settings;
  const RestoreSettings restore{settings, saved};

  // The .res road: what every other road is compared with, and itself the
  // model's entries.
  if (!Open(model)) return "the model does not open\n";
  const std::u16string resPath = folder + u"/saved.res";
  if (!dlg::SaveDocumentAs(resPath)) return "the .res save fails: " + U8(ErrorSince(0)) + "\n";
  const std::string resBytes = ReadBytes(resPath), baseline = Entries(resBytes);
  // Version data is laid out Dlgsmith's own way: its values are compared.
  auto notVersion = [](const reslist::Entry& e) { return e.type != "#16"; };
  const std::string wanted = Entries(g.res, notVersion);
  if (Entries(resBytes, notVersion) != wanted)
    out += ".res -> .res differs from the model:\n" + Difference(wanted, Entries(resBytes, notVersion));
  std::set<std::string> versions;
  std::vector<reslist::Entry> entries;
  std::string why;
  if (reslist::List(resBytes, entries, why))
    for (const reslist::Entry& e : entries)
      if (e.type == "#16") VersionValues(e.data, port::FromUtf8(e.name.substr(1)), versions);
  if (versions != g.versionValues) {
    out += ".res -> .res: the version values differ:\n";
    for (const std::string& v : g.versionValues)
      if (!versions.count(v)) out += "  - " + v + "\n";
    for (const std::string& v : versions)
      if (!g.versionValues.count(v)) out += "  + " + v + "\n";
  }

  const bool outside = OutsideCodePage(g), loneName = LoneSurrogateInAName(g);
  for (int encoding : {0, 1, 2}) {
    for (bool dlgFiles : {false, true}) {
      const std::string road = "script, encoding " + std::to_string(encoding) + (dlgFiles ? ", .dlg files" : "");
      const std::u16string sub = folder + u"/e" + port::FromUtf8(std::to_string(encoding)) + (dlgFiles ? u"d" : u"");
      port::CreateFolderPath(sub);
      settings.encoding = encoding;
      settings.Set(dlg::kOptGenerateDlgFiles, dlgFiles);
      if (!Open(model)) return road + ": the model does not open\n";
      const size_t logged = dlg::GetShellLog().Entries().size();
      const bool written = dlg::SaveDocumentAs(sub + u"/w.rc");
      const bool mayRefuse = (encoding == 0 && outside) || (encoding != 1 && loneName);
      if (!written) {
        const std::u16string why = ErrorSince(logged);
        if (!mayRefuse) out += road + ": refused: " + U8(why) + "\n";
        // String tables go by their kind's name: the table, not a block.
        bool named = why.find(u"String Table") != std::u16string::npos;
        for (const std::u16string& n : g.names)
          if (why.find(n) != std::u16string::npos || Upper(why).find(Upper(n)) != std::u16string::npos) named = true;
        if (!named) out += road + ": the refusal names no resource: " + U8(why) + "\n";
        if (!Files(sub).empty()) out += road + ": a refused save left files behind\n";
        continue;
      }
      if (!Open(sub + u"/w.rc")) {
        out += road + ": the written script does not open: " + U8(ErrorSince(logged)) + "\n";
        continue;
      }
      if (!dlg::SaveDocumentAs(sub + u"/back.res")) {
        out += road + ": the script's .res save fails: " + U8(ErrorSince(logged)) + "\n";
        continue;
      }
      const std::string back = Entries(ReadBytes(sub + u"/back.res"));
      if (back != baseline) out += road + ": read back otherwise:\n" + Difference(baseline, back);
      // Opened and saved unchanged: every file keeps its bytes.
      port::RemoveFile(sub + u"/back.res");
      const auto before = Files(sub);
      if (!Open(sub + u"/w.rc") || !dlg::SaveDocument(false)) {
        out += road + ": the script cannot be saved in place: " + U8(ErrorSince(logged)) + "\n";
        continue;
      }
      const auto after = Files(sub);
      for (const auto& [name, bytes] : before) {
        auto it = after.find(name);
        if (it == after.end() || it->second != bytes) {
          out += road + ": saved in place, " + U8(name) + " changed\n";
          if (std::getenv("DLG_DOMAIN_KEEP")) {
            port::WriteWholeFile(sub + u"/" + name + u".before", bytes);
          }
        }
      }
      if (oracles && encoding == 2 && !dlgFiles) {
        // The compilers read the script to the same entries.
        const std::string dir = port::NativePath(sub);
        std::string said;
        if (RunTool("/bin/sh", {"-c", "cd '" + dir + "' && llvm-rc -c 65001 -I /usr/share/mingw-w64/include -fo l.res -- w.rc 2>&1"},
                    said) != 0)
          out += road + ": llvm-rc refuses the script: " + Tail(said) + "\n";
        else if (std::string l = Entries(ReadBytes(sub + u"/l.res")); l != baseline)
          out += road + ": llvm-rc reads otherwise:\n" + Difference(baseline, l);
        if (RunTool("/bin/sh", {"-c", "cd '" + dir + "' && i686-w64-mingw32-windres -c 65001 -I /usr/share/mingw-w64/include "
                                      "-J rc -O res w.rc w.res 2>&1"},
                    said) != 0)
          out += road + ": windres refuses the script: " + Tail(said) + "\n";
        else if (std::string w = Entries(ReadBytes(sub + u"/w.res")); w != baseline)
          out += road + ": windres reads otherwise:\n" + Difference(baseline, w);
      }
    }
  }
  // C in each encoding: written, or refused with a message that names a
  // resource and no file left; UTF-16 holds every text.
  for (int encoding : {0, 1, 2}) {
    settings = saved;
    settings.encoding = encoding;
    if (!Open(model)) return out + "the model does not open for C\n";
    const std::u16string sub = folder + u"/c" + port::FromUtf8(std::to_string(encoding));
    port::CreateFolderPath(sub);
    const size_t logged = dlg::GetShellLog().Entries().size();
    if (dlg::SaveDocumentAs(sub + u"/w.c")) continue;
    const std::u16string why = ErrorSince(logged);
    const std::string road = "C, encoding " + std::to_string(encoding);
    if (encoding == 1) out += road + ": refused: " + U8(why) + "\n";
    bool named = false;
    for (const std::u16string& n : g.names)
      if (why.find(u"resource " + n + u" ") != std::u16string::npos) named = true;
    if (!named) out += road + ": the refusal names no resource: " + U8(why) + "\n";
    if (!Files(sub).empty()) out += road + ": a refused export left files behind\n";
  }
  return out;
}

}  // namespace domaingen

// --- Layouts ----------------------------------------------------------------------------------

namespace domaingen {

namespace {

// A section of a script: its code page, its language and letters of that
// code page outside ASCII; in the code pages that have them, letters whose
// second byte is a backslash (0x5C).
struct Section {
  uint32_t codePage;
  unsigned primary, sub;
  std::u16string letters;
  std::u16string backslashTrail;
};
const Section kSections[] = {
    {1252, 0x07, 1, u"\u00E9\u00DC\u00FC\u00C9\u00DF\u20AC", u""},
    {1251, 0x19, 1, u"\u0416\u0434\u0438\u0414\u042F", u""},
    {936, 0x04, 2, u"\u4E2D\u6587\u5BF9\u8BDD", u""},
    {65001, 0x11, 1, u"\u4E57\u0416\u00E9\u3042", u""},
};
// Every code page a section may name: ソ表能十 in 932, 乗俓僜 in 936,
// 許功蓋 in 950 end in 0x5C; 949 has no such letter.
const Section kEverySection[] = {
    {932, 0x11, 1, u"\u30BD\u8868\u80FD\u3042\u65E5\u672C", u"\u30BD\u8868\u80FD\u5341"},
    {936, 0x04, 2, u"\u4E57\u4FD3\u4E2D\u6587\u5BF9\u8BDD", u"\u4E57\u4FD3\u50DC"},
    {949, 0x12, 1, u"\uD55C\uAD6D\uC5B4\uB300", u""},
    {950, 0x04, 1, u"\u8A31\u529F\u84CB\u4E2D\u6587", u"\u8A31\u529F\u84CB"},
    {1251, 0x19, 1, u"\u0416\u0434\u0438\u0414\u042F", u""},
    {1252, 0x07, 1, u"\u00E9\u00DC\u00FC\u00C9\u00DF\u20AC", u""},
    {65001, 0x09, 1, u"\u8868\u4E57\u0416\u00E9\uD55C", u"\u8868\u4E57\u8A31"},
};

// Text for one section's piece of the script, encoded as it goes.
class ScriptText {
 public:
  void Add(const std::u16string& text, uint32_t codePage) {
    bytes_ += codePage == 65001 ? port::ToUtf8(text) : port::ToCodePage(codePage, text);
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

std::u16string U16(const std::string& s) { return port::FromUtf8(s); }
std::u16string Num(uint32_t n) { return U16(std::to_string(n)); }

// A quoted string's body for a script: quotes doubled, a backslash, TAB
// and line feed as escapes.
std::u16string Quoted(const std::u16string& text) {
  std::u16string out = u"\"";
  for (char16_t c : text) {
    if (c == u'"') out += u"\"\"";
    else if (c == u'\\') out += u"\\\\";
    else if (c == u'\n') out += u"\\n";
    else if (c == u'\t') out += u"\\t";
    else out += c;
  }
  return out + u"\"";
}

// A quoted string as windres reads it in a code page whose letters may end
// in a backslash byte. windres reads such a byte as a backslash: followed
// by a quote, a backslash or a letter of an escape (\n, \x, \a...) it
// starts an escape, and the letter is lost. There the letter is written as
// an escape of a wide string; followed by another letter of the code page
// or a blank it stays as it is (in a narrow string).
std::u16string QuotedInDoubleByteCodePage(const std::u16string& text, const std::u16string& trail) {
  std::vector<bool> escaped(text.size() + 1, false);
  bool wide = false;
  for (size_t i = text.size(); i-- > 0;) {
    const char16_t next = i + 1 < text.size() ? text[i + 1] : u'"';
    const bool safe = !escaped[i + 1] && (next >= 0x80 || next == u' ' || next == u'Z');
    escaped[i] = trail.find(text[i]) != std::u16string::npos && !safe;
    wide = wide || escaped[i];
  }
  std::u16string out = wide ? u"L\"" : u"\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // windres widens the raw bytes of a wide string one by one: there
    // every letter above 7Fh is an escape.
    if (escaped[i] || (wide && c >= 0x80)) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%04X", static_cast<unsigned>(c));
      out += U16(hex);
    } else {
      out += Quoted(std::u16string(1, c)).substr(1, Quoted(std::u16string(1, c)).size() - 2);
    }
  }
  return out + u"\"";
}

}  // namespace

Layout GenerateLayout(uint32_t seed, const LayoutOptions& options) {
  std::mt19937 rng(seed);
  auto below = [&](uint32_t n) { return n ? static_cast<uint32_t>(rng() % n) : 0u; };
  auto chance = [&](uint32_t percent) { return below(100) < percent; };
  const bool every = options.everyCodePage, readerCases = every && options.readerCases, plain = options.plainNames;
  const Section* const table = every ? kEverySection : kSections;
  const uint32_t tableSize = every ? 7 : 4;
  Layout layout;
  ScriptText script;
  std::set<std::u16string> taken;  // "type/NAME" as Windows tells names apart (ASCII case)
  auto take = [&](const std::u16string& type, const std::u16string& name) {
    std::u16string key = type + u"/" + name;
    for (char16_t& c : key)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    return taken.insert(key).second;
  };
  int payloads = 0;
  auto payload = [&]() {
    // A payload file another resource names as well.
    if (options.projectCases && payloads > 0 && chance(25)) return U16("d" + std::to_string(payloads) + ".bin");
    std::string data;
    for (uint32_t n = 1 + below(12); n > 0; --n) data += static_cast<char>(below(256));
    const std::string name = "d" + std::to_string(++payloads) + ".bin";
    layout.files.emplace_back(name, data);
    return U16(name);
  };
  auto letter = [&](const std::u16string& letters) { return letters[below(static_cast<uint32_t>(letters.size()))]; };
  // A text of the section: ASCII, its letters, quotes, escapes; a narrow
  // escape of one of its letters where the code page has one byte for it;
  // letters ending in a backslash byte two in a row, before a quote and
  // at the text's end.
  auto text = [&](const Section& s) {
    std::u16string out;
    const bool trail = every && !s.backslashTrail.empty();
    for (uint32_t n = 1 + below(6); n > 0; --n) {
      switch (below(trail ? 8 : 5)) {
        case 0: out += u"ab Z"[below(4)]; break;
        case 1:
        case 2: out += letter(s.letters); break;
        case 3: out += u"\"\\\t"[below(3)]; break;
        case 5: out += letter(s.backslashTrail), out += letter(s.backslashTrail); break;
        case 6: out += letter(s.backslashTrail), out += u'"'; break;
        case 7: out += letter(s.backslashTrail), out += u'\\'; break;
        default: out += u'x';
      }
    }
    if (trail && chance(40)) out += letter(s.backslashTrail);
    std::u16string q = trail && s.codePage != 65001 ? QuotedInDoubleByteCodePage(out, s.backslashTrail) : Quoted(out);
    if ((s.codePage == 1252 || s.codePage == 1251) && chance(50)) {
      const std::string byte = port::ToCodePage(s.codePage, std::u16string(1, s.letters[0]));
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(byte[0])));
      q.insert(q.size() - 1, U16(hex));
    }
    return q;
  };
  const uint32_t first = below(tableSize);
  // Pragmas that are none, where no live one has come yet.
  const std::u16string decoys = u"// #pragma code_page(1253)\r\n#ifdef NOT_DEFINED_ANYWHERE\r\n#pragma code_page(1253)\r\n#endif\r\n";
  // The section after an #include whose file named a code page and none
  // after it: that file's code page is in force.
  const Section* leftInForce = nullptr;
  const bool header = every && (options.scopeCases || chance(50));
  if (header) {
    // The user's header names a code page of its own and holds text in it
    // (no letter ending in a backslash byte at a line's end: windres
    // would join the next line to the comment).
    const Section& h = table[below(tableSize)];
    ScriptText header;
    header.Add(u"// " + std::u16string(1, letter(h.letters)) + h.letters.back() + u"\r\n#pragma code_page(" +
                   Num(h.codePage) + u")\r\n// " + std::u16string(1, letter(h.letters)) + h.letters.back() +
                   u"\r\n#define IDC_GO 1001\r\n",
               h.codePage);
    if (options.scopeCases && chance(60)) {
      // The code page is named by a header resource.h includes, one or
      // two deep.
      const bool deeper = chance(50);
      layout.files.emplace_back("resource.h", deeper ? "#include \"ids1.h\"\r\n" : "#include \"ids2.h\"\r\n");
      if (deeper) layout.files.emplace_back("ids1.h", "#ifndef IDS1_H\r\n#define IDS1_H\r\n#include \"ids2.h\"\r\n#endif\r\n");
      layout.files.emplace_back("ids2.h", header.Bytes());
    } else {
      layout.files.emplace_back("resource.h", header.Bytes());
    }
    script.Add(u"#include <windows.h>\r\n#include \"resource.h\"\r\n" + decoys, 1252);
    // Drawn either way: the layouts with and without the case are alike.
    if (chance(50) && readerCases) leftInForce = &h;
  } else {
    script.Add(u"#include <windows.h>\r\n#define IDC_GO 1001\r\n", 1252);
    if (every) script.Add(decoys, 1252);
  }
  // A header found through the include folders (none of the script's
  // own) that names a code page of its own: the script's text after it is
  // read in that one until the next pragma.
  bool searched = false;
  if (options.projectCases && every) {
    const Section& x = table[below(tableSize)];
    ScriptText shared;
    shared.Add(u"#pragma code_page(" + Num(x.codePage) + u")\r\n// " + std::u16string(1, letter(x.letters)) +
                   x.letters.back() + u"\r\n#define IDC_SHARED 1002\r\n",
               x.codePage);
    layout.searchFolder = "inc";
    layout.files.emplace_back("inc/shared.h", shared.Bytes());
    script.Add(u"#include <shared.h>\r\n", 1252);
    searched = true;
    leftInForce = readerCases && chance(50) ? &x : nullptr;
  }
  if (options.projectCases) {
    // An included script whose first resources stand before its own
    // LANGUAGE: they take the one in force at its #include.
    layout.files.emplace_back("lang.rc2", "IDM_INC MENU\r\nBEGIN\r\n  MENUITEM \"inc\", 950\r\nEND\r\nSTRINGTABLE\r\n"
                                          "BEGIN\r\n  950, \"before\"\r\nEND\r\nLANGUAGE 0x0C, 1\r\nSTRINGTABLE\r\nBEGIN\r\n"
                                          "  951, \"after\"\r\nEND\r\n");
    script.Add(std::u16string(chance(50) ? u"LANGUAGE 0x16, 1\r\n" : u"") + u"#include \"lang.rc2\"\r\n", 1252);
    // The script template names a code page after its includes.
    if (every) layout.templateCodePage = table[below(tableSize)].codePage;
    layout.chains = true;
  }
  if (every && !header && !searched && chance(40)) {
    // Text before the first pragma, read in the system code page.
    script.Add(u"LANGUAGE 4, 2\r\nSTRINGTABLE\r\nBEGIN\r\n  400, \"\u4E2D\u4E57\u6587\"\r\nEND\r\n", 936);
  }
  bool menuDone = false, staticDone = false, partDone = false;
  // The first statement after an included script that set a LANGUAGE
  // names none of its own: the script's is in force.
  bool languageLeft = false;
  // An included script that names its own code page, with a string of it.
  auto includePart = [&](const Section& p) {
    ScriptText part;
    part.Add(u"#pragma code_page(" + Num(p.codePage) + u")\r\nLANGUAGE 0x0C, 1\r\nSTRINGTABLE\r\nBEGIN\r\n  500, " +
                 text(p) + u"\r\nEND\r\n",
             p.codePage);
    layout.files.emplace_back("part.rc", part.Bytes());
    script.Add(u"#include \"part.rc\"\r\n", 1252);
  };
  const uint32_t sections = 2 + below(every ? 4 : 3);
  for (uint32_t k = 0; k < sections; ++k) {
    const Section& s = leftInForce ? *leftInForce : table[(first + k) % tableSize];
    std::u16string t = leftInForce ? u"" : u"#pragma code_page(" + Num(s.codePage) + u")\r\n";
    leftInForce = nullptr;
    if (k == 0) {
      // Pragmas that are none: in a comment, and in a skipped branch.
      t += u"/* the code page of each section:\r\n#pragma code_page(1253)\r\n*/\r\n";
      t += u"#if 0\r\n#pragma code_page(1253)\r\n#endif\r\n";
    } else if (every && chance(50)) {
      t += u"#ifdef NOT_DEFINED_ANYWHERE\r\n#pragma code_page(1253)\r\n#endif\r\n// #pragma code_page(1253)\r\n";
    }
    // Before each statement: windres joins a quoted name to the string
    // that ends the statement before it, across lines.
    const std::u16string language = u"LANGUAGE " + Num(s.primary) + u", " + Num(s.sub) + u"\r\n";
    if (!languageLeft) t += language;
    languageLeft = false;
    t += u"STRINGTABLE\r\nBEGIN\r\n";
    for (uint32_t n = 1 + below(3), id = 16 * k + 1; n > 0; --n, ++id) t += u"  " + Num(id) + u", " + text(s) + u"\r\n";
    t += u"END\r\n";
    // Data under names and types people rarely type.
    for (uint32_t n = 1 + below(4); n > 0; --n) {
      static const char16_t* const kNames[] = {u"BEGIN", u"DIALOG", u"HELP", u"A\nB", u"X\\Y", u"123", u"IDC_GO2",
                                               u"MENU", u"VALUE"};
      std::u16string name, type = chance(60) ? u"10" : Num(300 + below(3));
      if (plain) {
        // A number, or an identifier nothing defines.
        name = chance(50) ? Num(1 + below(200)) : u"IDR_" + Num(below(100));
        if (take(type, name)) t += language + name + u" " + type + u" \"" + payload() + u"\"\r\n";
        continue;
      }
      bool quotedType = false;
      if (chance(30)) {
        static const char16_t* const kTypes[] = {u"ICON", u"HTML", u"FONT", u"RCDATA", u"BITMAP", u"CURSOR"};
        type = kTypes[below(6)];
        quotedType = true;
      }
      if (quotedType || chance(25)) {
        name = Num(1 + below(200));  // windres joins a quoted name to a quoted type
      } else if (chance(20)) {
        name = std::u16string(1, s.letters[below(static_cast<uint32_t>(s.letters.size()))]) + u"N";
        if (every && !s.backslashTrail.empty() && chance(50))
          name = std::u16string(1, letter(s.backslashTrail)) + s.letters.back() + u"N";
      } else {
        name = kNames[below(9)];
      }
      const bool numeric = name[0] >= u'1' && name[0] <= u'9' && name.find_first_not_of(u"0123456789") == std::u16string::npos;
      if (!take(type, numeric && chance(50) ? u"#" + name : name)) continue;
      const std::u16string nameText = numeric && !quotedType ? (chance(50) ? name : Quoted(name)) : numeric ? name : Quoted(name);
      if (numeric && nameText[0] == u'"') {
        // The string spelt like the number is another name than the number.
        taken.insert(type + u"/\"" + name);
      }
      t += language + nameText + u" " + (quotedType ? Quoted(type) + u" MOVEABLE" : type) + u" \"" + payload() + u"\"\r\n";
    }
    if (!plain && !staticDone && chance(40)) {
      staticDone = true;
      t += language + u"\"IDC_STATIC\" 10 \"" + payload() + u"\"\r\n65535 10 \"" + payload() + u"\"\r\n";
    }
    if (!plain && !menuDone && chance(50)) {
      menuDone = true;
      t += language + u"\"IDC_GO\" MENU\r\nBEGIN\r\n  MENUITEM \"Go\", IDC_GO\r\nEND\r\n";
    }
    if (every && chance(60)) {
      // A menu of the section's texts, under a name in its letters.
      std::u16string name = std::u16string(1, letter(s.letters)) + s.letters.back();
      if (!s.backslashTrail.empty() && chance(60)) name = std::u16string(1, letter(s.backslashTrail)) + s.letters.back();
      if (plain) name = u"IDM_" + Num(k);
      if (take(u"4", name))
        t += language + (plain ? name : Quoted(name)) + u" MENU\r\nBEGIN\r\n  POPUP " + text(s) + u"\r\n  BEGIN\r\n    MENUITEM " + text(s) +
             u", " + Num(200 + k) + u"\r\n  END\r\n  MENUITEM " + text(s) + u", " + Num(300 + k) + u"\r\nEND\r\n";
    }
    // Dialogs whose names fold together beyond ASCII only, device names,
    // and names too long for a file name.
    for (uint32_t n = below(3); n > 0; --n) {
      std::u16string name;
      switch (below(every ? 6 : 5)) {
        case 0: name = s.codePage == 1251 ? (chance(50) ? u"\u0414\u0418\u0410\u041B\u041E\u0413" : u"\u0434\u0438\u0430\u043B\u043E\u0433")
                       : s.codePage == 1252 ? std::u16string(chance(50) ? u"\u00DCber" : u"\u00FCber")
                       : every ? std::u16string(1, s.letters[0]) + s.letters.back()
                                            : std::u16string(1, s.letters[0]) + u"\u5BF9";
          break;
        case 1: name = s.codePage == 1252 ? (chance(50) ? u"\u00C9" : u"\u00E9") : u"Dlg.A"; break;
        case 2: name = chance(50) ? u"CONIN$" : u"CONOUT$"; break;
        case 3: name = std::u16string(chance(50) ? 240 : 300, u'L'); break;
        case 5:
          // A name in letters ending in a backslash byte, two in a row
          // (and one of another letter after them: windres reads a name
          // ending in such a letter as an escaped quote).
          name = s.backslashTrail.empty() ? u"IDD_" + Num(k) + u"B"
                                          : std::u16string(1, letter(s.backslashTrail)) + letter(s.backslashTrail) +
                                                s.letters.back();
          break;
        default: name = u"IDD_" + Num(k);
      }
      if (plain) name = u"IDD_" + Num(k) + u"_" + Num(n);
      if (!take(u"5", name)) continue;
      t += language + (plain ? name : Quoted(name)) + u" DIALOGEX 0, 0, 120, 60\r\nSTYLE DS_SETFONT | WS_POPUP | WS_CAPTION\r\nCAPTION " + text(s) +
           u"\r\nFONT 8, \"MS Shell Dlg\", 400, 0, 1\r\nBEGIN\r\n  PUSHBUTTON \"Go\", IDC_GO, 5, 5, 40, 14\r\n  PUSHBUTTON " +
           text(s) + u", 2, 5, 25, 60, 14\r\n" + (every ? u"  LTEXT " + text(s) + u", -1, 5, 45, 60, 8\r\n" : u"") + u"END\r\n";
    }
    script.Add(t, s.codePage);
    if (every && !partDone && k + 1 < sections && chance(40)) {
      // An included script with its own pragma between two sections: the
      // next names its own again, or (a reader case) leaves it in force.
      partDone = true;
      const Section& p = table[below(tableSize)];
      includePart(p);
      if (chance(50) && readerCases) leftInForce = &p;
      if (options.scopeCases && chance(50)) languageLeft = true;
    }
  }
  if (options.projectCases) {
    // A translated project: a dialog, a menu, strings and data of the same
    // IDs in two languages (and code pages), the data in one file.
    const uint32_t a = below(tableSize);
    uint32_t b = below(tableSize - 1);
    if (b >= a) ++b;
    for (const Section* s : {&table[a], &table[b]}) {
      std::u16string t = u"#pragma code_page(" + Num(s->codePage) + u")\r\nLANGUAGE " + Num(s->primary) + u", " +
                         Num(s->sub) + u"\r\n";
      t += u"IDD_TR DIALOGEX 0, 0, 120, 40\r\nSTYLE DS_SETFONT | WS_POPUP | WS_CAPTION\r\nCAPTION " + text(*s) +
           u"\r\nFONT 8, \"MS Shell Dlg\", 400, 0, 1\r\nBEGIN\r\n  PUSHBUTTON " + text(*s) + u", IDOK, 5, 5, 50, 14\r\nEND\r\n";
      t += u"IDM_TR MENU\r\nBEGIN\r\n  MENUITEM " + text(*s) + u", " + (searched ? u"IDC_SHARED" : u"1002") + u"\r\nEND\r\n";
      t += u"STRINGTABLE\r\nBEGIN\r\n  900, " + text(*s) + u"\r\n  901, " + text(*s) + u"\r\nEND\r\n";
      t += u"IDR_TR 10 \"tr.bin\"\r\n";
      script.Add(t, s->codePage);
    }
    std::string data;
    for (uint32_t n = 1 + below(12); n > 0; --n) data += static_cast<char>(below(256));
    layout.files.emplace_back("tr.bin", data);
    layout.translated = {u"IDD_TR", u"IDM_TR", u"IDR_TR", u"string 900", u"string 901"};
  }
  // An included script with a code page of its own, at the end (windres
  // keeps an included file's pragma in force after the include).
  if (!partDone && chance(50)) includePart(table[below(tableSize)]);
  if (options.setCases) {
    // String tables of two languages around one block: the first holds a
    // text at the block's first ID and an empty string; the second an
    // empty string at that ID (the two are one string without LANGUAGE
    // statements) or at another of the block, and a block of only an
    // empty string.
    const uint32_t a = below(tableSize);
    uint32_t b = below(tableSize - 1);
    if (b >= a) ++b;
    const uint32_t first = 16 * (3000 + below(50));
    const bool clash = chance(50);
    // The first language's empty string is at the block's second ID; the
    // second language's strings at other IDs but the first.
    const uint32_t other = clash ? first : first + 2 + below(14);
    // Sometimes a text of the second language in the block as well: its
    // block in the .res is then no block of only empty strings.
    uint32_t beside = first + 2 + below(14);
    if (beside == other) beside = beside == first + 15 ? first + 2 : beside + 1;
    const bool withText = chance(50);
    const Section& x = table[a];
    const Section& y = table[b];
    script.Add(u"#pragma code_page(" + Num(x.codePage) + u")\r\nLANGUAGE " + Num(x.primary) + u", " + Num(x.sub) +
                   u"\r\nSTRINGTABLE\r\nBEGIN\r\n  " + Num(first) + u", " + text(x) + u"\r\n  " +
                   Num(first + 1) + u", \"\"\r\nEND\r\n",
               x.codePage);
    script.Add(u"#pragma code_page(" + Num(y.codePage) + u")\r\nLANGUAGE " + Num(y.primary) + u", " + Num(y.sub) +
                   u"\r\nSTRINGTABLE\r\nBEGIN\r\n  " + Num(other) + u", \"\"\r\n  " + Num(first + 16 + below(16)) +
                   u" L\"\"\r\n" + (withText ? u"  " + Num(beside) + u", " + text(y) + u"\r\n" : u"") + u"END\r\n",
               y.codePage);
    if (clash) layout.emptyClashes.push_back(u"string " + Num(first));
    // A header of the user's resource.h, in a subfolder.
    for (auto& [name, bytes] : layout.files)
      if (name == "resource.h") {
        bytes += "\r\n#include \"sub/ids3.h\"\r\n";
        layout.files.emplace_back("sub/ids3.h", "#define IDC_DEEP 1003\r\n");
        break;
      }
    layout.occupiedFolders = true;
  }
  std::string main = script.Bytes();
  if (options.scopeCases) {
    // Every line-end kind the compilers read: LF, a lone CR, or a mix of
    // LF, CR and CR LF (CR LF stays where the draw keeps it).
    const uint32_t kind = below(4);
    if (kind != 0) {
      std::string ends;
      for (size_t i = 0; i < main.size(); ++i) {
        if (main[i] == '\r' && i + 1 < main.size() && main[i + 1] == '\n') {
          const uint32_t end = kind == 3 ? below(3) : kind;
          ends += end == 0 ? "\r\n" : end == 1 ? "\n" : "\r";
          ++i;
        } else {
          ends += main[i];
        }
      }
      main.swap(ends);
    }
  }
  layout.files.insert(layout.files.begin(), {"main.rc", main});
  return layout;
}

std::vector<ScriptSetting> EveryScriptSetting() {
  std::vector<ScriptSetting> out;
  for (bool languageStatements : {true, false})
    for (int encoding : {0, 2, 1})
      for (bool bom : {false, true}) {
        if (encoding == 0 && bom) continue;  // an ANSI file has no mark
        for (bool dlgFiles : {false, true}) out.push_back({encoding, bom, dlgFiles, languageStatements});
      }
  return out;
}

namespace {

// The lines of a .res text (Entries), each with where its language
// stands: a line ends in "LANGUAGE SIZE DATA", and names may hold blanks.
template <typename Visit>
void EachEntryLine(const std::string& entries, Visit visit) {
  for (size_t at = 0; at < entries.size();) {
    size_t end = entries.find('\n', at);
    if (end == std::string::npos) end = entries.size();
    std::string line = entries.substr(at, end - at);
    at = end + 1;
    const size_t data = line.rfind(' '), size = data == std::string::npos || data == 0 ? data : line.rfind(' ', data - 1),
                 language = size == std::string::npos || size == 0 ? std::string::npos : line.rfind(' ', size - 1);
    if (language == std::string::npos) visit(line, line.size(), size_t{0});
    else visit(line, language + 1, size - language - 1);
  }
}

// A .res text (Entries) with every resource in the language a script
// without LANGUAGE statements gives it (0409), lines sorted again.
std::string InOneLanguage(const std::string& entries) {
  std::vector<std::string> lines;
  EachEntryLine(entries, [&](std::string& line, size_t at, size_t length) {
    line.replace(at, length, length ? "0409" : "");
    lines.push_back(line);
  });
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// Does a .res text (Entries) hold string blocks of more than one language?
bool StringTablesInSeveralLanguages(const std::string& entries) {
  std::set<std::string> languages;
  EachEntryLine(entries, [&](const std::string& line, size_t at, size_t length) {
    if (line.compare(0, 3, "#6 ") == 0) languages.insert(line.substr(at, length));
  });
  return languages.size() > 1;
}

// Do the scripts of a file set name no code page but 1252 and 65001, the
// two llvm-rc reads? (It refuses the others: no need to ask it.)
bool OnlyCodePagesLlvmRcReads(const std::map<std::u16string, std::string>& files) {
  static const std::string kPragma = "#pragma code_page(";
  for (const auto& [name, bytes] : files)
    for (size_t at = bytes.find(kPragma); at != std::string::npos; at = bytes.find(kPragma, at + 1)) {
      const int codePage = std::atoi(bytes.c_str() + at + kPragma.size());
      if (codePage != 1252 && codePage != 65001) return false;
    }
  return true;
}

// A file the compilers read as text, stored as UTF-16 (a byte-order mark,
// or a zero second byte)?
bool Utf16Text(const std::u16string& name, const std::string& bytes) {
  const size_t dot = name.rfind(u'.');
  const std::u16string ext = dot == std::u16string::npos ? u"" : name.substr(dot);
  if (ext != u".rc" && ext != u".dlg" && ext != u".h") return false;
  return bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || bytes[1] == '\0');
}

// Does a .res text (Entries) hold resources of one type and name, or
// strings of one ID, in several languages (which a script without LANGUAGE
// statements would make one)?
bool LanguageClash(const std::string& entries) {
  std::map<std::string, std::set<std::string>> languages;
  EachEntryLine(entries, [&](const std::string& line, size_t at, size_t length) {
    if (!length) return;
    const std::string language = line.substr(at, length);
    const std::string key = line.substr(0, at - 1);
    if (line.compare(0, 4, "#6 #") != 0) {
      languages[key].insert(language);
      return;
    }
    // A string block: the IDs of the strings it holds.
    const uint32_t block = static_cast<uint32_t>(std::atoi(line.c_str() + 4));
    const size_t space = line.find(' ', at + length + 1);
    const size_t hex = space == std::string::npos ? line.size() : space + 1;
    std::string data;
    for (size_t i = hex; i + 1 < line.size(); i += 2)
      data += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
    size_t p = 0;
    for (uint32_t i = 0; i < 16 && p + 2 <= data.size(); ++i) {
      const size_t units = static_cast<unsigned char>(data[p]) | static_cast<unsigned char>(data[p + 1]) << 8;
      if (units) languages["string " + std::to_string((block - 1) * 16 + i)].insert(language);
      p += 2 + 2 * units;
    }
  });
  for (const auto& [key, set] : languages)
    if (set.size() > 1) return true;
  return false;
}

// A .res text (Entries) with each string block taken apart into its
// strings ("#6 s<ID> LANGUAGE SIZE TEXT-HEX", empty strings left out: a
// block holds every ID of its 16), so that blocks of several languages
// compare string by string once they are made one.
std::string StringsApart(const std::string& entries) {
  std::vector<std::string> lines;
  EachEntryLine(entries, [&](const std::string& line, size_t at, size_t length) {
    if (!length || line.compare(0, 4, "#6 #") != 0) {
      lines.push_back(line);
      return;
    }
    const uint32_t block = static_cast<uint32_t>(std::atoi(line.c_str() + 4));
    const std::string language = line.substr(at, length);
    const size_t space = line.find(' ', at + length + 1);
    const size_t hex = space == std::string::npos ? line.size() : space + 1;
    size_t p = hex;
    for (uint32_t i = 0; i < 16 && p + 4 <= line.size(); ++i) {
      const size_t units = std::stoul(line.substr(p, 2), nullptr, 16) | std::stoul(line.substr(p + 2, 2), nullptr, 16) << 8;
      p += 4;
      const std::string text = line.substr(p, std::min(line.size() - p, 4 * units));
      p += 4 * units;
      if (units)
        lines.push_back("#6 s" + std::to_string((block - 1) * 16 + i) + " " + language + " " +
                        std::to_string(2 * units) + " " + text);
    }
  });
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// Does a language of a .res text (Entries) hold a block of only empty
// strings whose number another language's block has too?
bool EmptyBlockBesideAnother(const std::string& entries) {
  std::map<std::string, std::pair<bool, int>> blocks;  // "#6 #N": one of them empty, how many
  EachEntryLine(entries, [&](const std::string& line, size_t at, size_t length) {
    if (!length || line.compare(0, 4, "#6 #") != 0) return;
    const std::string key = line.substr(0, at - 1);
    const size_t space = line.find(' ', at + length + 1);
    const std::string data = space == std::string::npos ? "" : line.substr(space + 1);
    auto& [empty, count] = blocks[key];
    empty = empty || data.find_first_not_of('0') == std::string::npos;
    ++count;
  });
  for (const auto& [key, block] : blocks)
    if (block.first && block.second > 1) return true;
  return false;
}

// The files under a folder and its subfolders ("sub/name"), with their bytes.
std::map<std::u16string, std::string> AllFiles(const std::u16string& folder, const std::u16string& prefix = u"") {
  std::map<std::u16string, std::string> out;
  std::vector<port::FolderEntry> entries;
  if (!port::ListFolder(folder, entries)) return out;
  for (const auto& e : entries) {
    if (e.facts.isFolder)
      for (auto& [name, bytes] : AllFiles(folder + u"/" + e.name, prefix + e.name + u"/")) out[name] = std::move(bytes);
    else
      out[prefix + e.name] = ReadBytes(folder + u"/" + e.name);
  }
  return out;
}

// The set one save wrote (setFolder) written again by the command line's
// conversion into a folder that already holds a file of one of its names:
// the user's own is refused, naming it, and nothing is written (the
// user's file alone is left); the bytes the save writes are accepted and
// the same set is written.
std::string CheckOccupiedFolders(const std::u16string& script, int encoding, const std::u16string& setFolder,
                                  const std::u16string& root, const std::string& road) {
  std::string out, said;
  const std::map<std::u16string, std::string> set = AllFiles(setFolder);
  dlg::SetConversionRefusesReplacing(true);
  struct Off {
    ~Off() { dlg::SetConversionRefusesReplacing(false); }
  } off;
  for (const auto& [name, bytes] : set) {
    if (name == u"w.rc") continue;  // the file the user names
    for (const bool own : {true, false}) {
      const std::string where = road + ", a folder holding " + (own ? "the user's own " : "the bytes of ") + U8(name);
      RunTool("/bin/rm", {"-rf", port::NativePath(root)}, said);
      const std::u16string path = root + u"/" + name;
      port::CreateFolderPath(path.substr(0, path.rfind(u'/')));
      const std::string there = own ? "/* the user's own file */\r\n#define IDC_GO 7\r\n" : bytes;
      port::WriteWholeFile(path, there);
      const size_t logged = dlg::GetShellLog().Entries().size();
      if (!Open(script)) return where + ": the script does not open\n";
      if (encoding != 0) dlg::GetDocument().scriptEncoding = encoding;
      const bool saved = dlg::SaveDocumentAs(root + u"/w.rc");
      const std::u16string error = ErrorSince(logged);
      const std::map<std::u16string, std::string> now = AllFiles(root);
      if (own) {
        if (saved) out += where + ": saved, the user's file replaced or taken in\n";
        else if (error.find(port::FullPath(path)) == std::u16string::npos)
          out += where + ": the refusal does not name it: " + U8(error) + "\n";
        if (now != std::map<std::u16string, std::string>{{name, there}}) out += where + ": refused, but files changed\n";
        std::vector<port::FolderEntry> left;
        port::ListFolder(root, left);
        if (left.size() != 1) out += where + ": refused, but a folder is left\n";
      } else if (!saved) {
        out += where + ": refused: " + U8(error) + "\n";
      } else if (now != set) {
        out += where + ": another set is written\n";
      }
    }
  }
  RunTool("/bin/rm", {"-rf", port::NativePath(root)}, said);
  return out;
}

}  // namespace

std::string CheckLayout(const Layout& layout, const std::u16string& folder, const std::vector<ScriptSetting>& given) {
  std::string out, said;
  RunTool("/bin/rm", {"-rf", port::NativePath(folder)}, said);
  const std::u16string src = folder + u"/src";
  port::CreateFolderPath(src);
  if (!layout.searchFolder.empty()) port::CreateFolderPath(src + u"/" + U16(layout.searchFolder));
  for (const auto& [name, bytes] : layout.files) {
    const std::u16string path = src + u"/" + port::FromUtf8(name);
    port::CreateFolderPath(path.substr(0, path.rfind(u'/')));
    port::WriteWholeFile(path, bytes);
  }
  dlg::Settings& settings = dlg::GetSettings();
  const dlg::Settings saved = settings;
  const RestoreSettings restore{settings, saved};
  // Headers found through the include folders stay where they are, for
  // Dlgsmith and the compilers alike.
  std::string searchOption;
  if (!layout.searchFolder.empty()) {
    settings.includePaths.push_back(src + u"/" + U16(layout.searchFolder));
    searchOption = " -I '" + port::NativePath(src) + "/" + layout.searchFolder + "'";
  }
  // The script template names a code page after its includes.
  if (layout.templateCodePage != 0) {
    static const std::u16string kHeaderLine = u"%RESOURCE_HEADER%\"\r\n";
    const size_t at = settings.scriptTemplate.find(kHeaderLine);
    if (at != std::u16string::npos)
      settings.scriptTemplate.insert(at + kHeaderLine.size(), u"#pragma code_page(" + Num(layout.templateCodePage) + u")\r\n");
  }
  auto windres = [&](const std::u16string& dir, const std::string& codePage, std::string& entries) {
    const std::string command = "cd '" + port::NativePath(dir) + "' && i686-w64-mingw32-windres " + codePage +
                                " -I /usr/share/mingw-w64/include" + searchOption + " -J rc -O res " + "w.rc wr.res 2>&1";
    if (RunTool("/bin/sh", {"-c", command}, said) != 0) return false;
    entries = Entries(ReadBytes(dir + u"/wr.res"));
    return true;
  };
  // The script as windres reads it, and as Dlgsmith does.
  port::WriteWholeFile(src + u"/w.rc", layout.files[0].second);
  std::string wanted;
  if (!windres(src, given.empty() ? "" : "-c 936", wanted)) return "windres refuses the drawn script: " + Tail(said) + "\n";
  if (!Open(src + u"/main.rc")) return "the drawn script does not open: " + U8(ErrorSince(0)) + "\n";
  if (!dlg::SaveDocumentAs(folder + u"/d0.res")) return "the .res save fails: " + U8(ErrorSince(0)) + "\n";
  const std::string read = Entries(ReadBytes(folder + u"/d0.res"));
  if (read != wanted) out += "Dlgsmith reads the script otherwise than windres:\n" + Difference(wanted, read);
  std::vector<ScriptSetting> roads = given;
  if (roads.empty()) {
    const bool bom = settings.Has(dlg::kOptInsertBom);
    for (int encoding : {0, 2, 1})
      for (bool dlgFiles : {false, true}) roads.push_back({encoding, bom, dlgFiles, true});
  }
  const bool judgeEveryForm = !given.empty();
  bool occupiedChecked = false;
  for (const ScriptSetting& setting : roads) {
    const int encoding = setting.encoding;
    const bool dlgFiles = setting.dlgFiles;
    std::string road = "script, encoding " + std::to_string(encoding) + (setting.bom ? ", BOM" : "") +
                       (dlgFiles ? ", .dlg files" : "");
    std::u16string sub = folder + u"/e" + Num(static_cast<uint32_t>(encoding)) + (setting.bom ? u"b" : u"") +
                         (dlgFiles ? u"d" : u"");
    if (!setting.languageStatements) road += ", LANGUAGE off", sub += u"n";
    port::CreateFolderPath(sub);
    // Headers the user's resource.h includes stay the user's own: the
    // written set finds them beside it, as it does in the drawn folder.
    for (const auto& [name, bytes] : layout.files)
      if (name != "resource.h" && name.find('/') == std::string::npos && name.size() > 2 &&
          name.compare(name.size() - 2, 2, ".h") == 0)
        port::WriteWholeFile(sub + u"/" + U16(name), bytes);
    settings.Set(dlg::kOptGenerateDlgFiles, dlgFiles);
    settings.Set(dlg::kOptInsertBom, setting.bom);
    settings.Set(dlg::kOptGenerateLanguageStatements, setting.languageStatements);
    // Without LANGUAGE statements every resource reads in one language, and
    // the string blocks of several languages become one: compared string
    // by string.
    auto here = [&](const std::string& entries) {
      return setting.languageStatements ? entries : InOneLanguage(StringsApart(entries));
    };
    const std::string wantedHere = here(wanted), readHere = here(read);
    if (layout.occupiedFolders && !dlgFiles && encoding == 2 && !setting.bom) {
      // The .res Dlgsmith wrote, saved as a script: without LANGUAGE
      // statements a block of only empty strings from it is one empty
      // string at the block's first ID, which may stand beside another
      // language's text there: refused, naming a string, or saved with
      // every string kept.
      const std::u16string dir = sub + u"/fromres";
      port::CreateFolderPath(dir);
      const size_t logged = dlg::GetShellLog().Entries().size();
      const std::string resRoad = road + ", from the .res";
      if (!Open(folder + u"/d0.res")) return out + resRoad + ": the .res does not open\n";
      dlg::GetDocument().scriptEncoding = 2;
      const bool saved = dlg::SaveDocumentAs(dir + u"/w.rc");
      const std::u16string refusal = ErrorSince(logged);
      const bool mayRefuse = !setting.languageStatements && (LanguageClash(read) || EmptyBlockBesideAnother(read));
      std::string got;
      if (!saved) {
        if (!mayRefuse) out += resRoad + ": refused: " + U8(refusal) + "\n";
        else if (refusal.find(u"LANGUAGE") == std::u16string::npos) out += resRoad + ": the refusal names no setting\n";
        if (port::FileExists(dir + u"/w.rc")) out += resRoad + ": refused, but the script was written\n";
      } else if (!setting.languageStatements && LanguageClash(read)) {
        out += resRoad + ": resources of one name in several languages saved without LANGUAGE statements\n";
      } else {
        auto strings = [&](const std::string& entries) {
          std::string only;
          EachEntryLine(here(StringsApart(entries)), [&](const std::string& line, size_t, size_t) {
            if (line.compare(0, 3, "#6 ") == 0) only += line + "\n";
          });
          return only;
        };
        const std::string want = strings(read);
        if (!windres(dir, "-c 65001", got)) out += resRoad + ": windres refuses the written script: " + Tail(said) + "\n";
        else if (strings(got) != want)
          out += resRoad + ": windres reads other strings:\n" + Difference(want, strings(got));
        if (!Open(dir + u"/w.rc") || !dlg::SaveDocumentAs(dir + u"/back.res"))
          out += resRoad + ": the written script does not read back: " + U8(ErrorSince(logged)) + "\n";
        else if (const std::string back = strings(Entries(ReadBytes(dir + u"/back.res"))); back != want)
          out += resRoad + ": Dlgsmith reads other strings back:\n" + Difference(want, back);
      }
      RunTool("/bin/rm", {"-rf", port::NativePath(dir)}, said);
    }
    if (!Open(src + u"/main.rc")) return road + ": the script does not open\n";
    // Save As in another encoding.
    if (encoding != 0) dlg::GetDocument().scriptEncoding = encoding;
    const size_t logged = dlg::GetShellLog().Entries().size();
    if (!setting.languageStatements && (LanguageClash(read) || !layout.emptyClashes.empty())) {
      // Resources of one name in several languages would read as one: the
      // save is refused naming them and the setting, and writes nothing.
      const bool saved = dlg::SaveDocumentAs(sub + u"/w.rc");
      const std::u16string said = ErrorSince(logged);
      if (saved) out += road + ": resources of one name in several languages saved without LANGUAGE statements\n";
      else if (said.find(u"LANGUAGE") == std::u16string::npos) out += road + ": the refusal names no setting: " + U8(said) + "\n";
      std::vector<std::u16string> named = layout.translated;
      named.insert(named.end(), layout.emptyClashes.begin(), layout.emptyClashes.end());
      for (const std::u16string& name : named)
        if (!saved && said.find(name) == std::u16string::npos) out += road + ": the refusal does not name " + U8(name) + "\n";
      if (!saved && port::FileExists(sub + u"/w.rc")) out += road + ": refused, but the script was written\n";
      continue;
    }
    if (!dlg::SaveDocumentAs(sub + u"/w.rc")) {
      out += road + ": refused: " + U8(ErrorSince(logged)) + "\n";
      continue;
    }
    if (layout.occupiedFolders && dlgFiles && !occupiedChecked) {
      occupiedChecked = true;
      out += CheckOccupiedFolders(src + u"/main.rc", encoding, sub, folder + u"/occupied", road);
    }
    std::string got;
    if (encoding == 0 && dlgFiles) {
      // Windows opens an included file by its name in the script's code
      // page; here the file system's names are UTF-8: the .dlg files get
      // that name too.
      const std::string bytes = ReadBytes(sub + u"/w.rc");
      const size_t at = bytes.find("#pragma code_page(");
      const uint32_t codePage = at == std::string::npos ? 936 : static_cast<uint32_t>(std::atoi(bytes.c_str() + at + 18));
      for (const auto& [name, data] : Files(sub)) {
        if (name.size() < 4 || name.substr(name.size() - 4) != u".dlg") continue;
        const std::string local = port::ToCodePage(codePage, name);
        std::error_code failed;
        if (local != U8(name))
          std::filesystem::copy_file(port::NativePath(sub + u"/" + name), port::NativePath(sub) + "/" + local, failed);
      }
    }
    // The folder the compilers read: the files written, those in UTF-16
    // (which neither compiler reads) converted to UTF-8 by iconv.
    std::u16string judged = sub;
    if (encoding == 1 && judgeEveryForm) {
      judged = sub + u"/u8";
      port::CreateFolderPath(judged);
      for (const auto& [name, bytes] : AllFiles(sub)) {
        const std::string to = port::NativePath(judged + u"/" + name);
        if (name.rfind(u"u8/", 0) == 0) continue;
        port::CreateFolderPath(judged + u"/" + name.substr(0, name.rfind(u'/') == std::u16string::npos ? 0 : name.rfind(u'/')));
        if (!Utf16Text(name, bytes)) {
          port::WriteWholeFile(judged + u"/" + name, bytes);
          continue;
        }
        const std::string from = port::NativePath(sub + u"/" + name);
        const bool marked = bytes[0] == '\xFF' && bytes[1] == '\xFE';
        const std::string command = std::string(marked ? "tail -c +3" : "cat") + " '" + from +
                                    "' | iconv -f UTF-16LE -t UTF-8 2>&1";
        std::string text;
        if (RunTool("/bin/sh", {"-c", command}, text) != 0) {
          out += road + ": iconv cannot read " + U8(name) + "\n";
          continue;
        }
        // Text that was Unicode stays Unicode for windres: where an
        // included file (the user's header) named another code page, the
        // converted text names UTF-8 again.
        std::string pinned = "#pragma code_page(65001)\r\n";
        for (size_t at = 0; at < text.size();) {
          size_t end = text.find('\n', at);
          end = end == std::string::npos ? text.size() : end + 1;
          pinned.append(text, at, end - at);
          // (A pragma in a UTF-16 file changes nothing: the template's.)
          if (text.compare(at, 8, "#include") == 0 || text.compare(at, 18, "#pragma code_page(") == 0)
            pinned += "#pragma code_page(65001)\r\n";
          at = end;
        }
        port::WriteWholeFile(judged + u"/" + name, pinned);
      }
    }
    if (encoding != 1 || judgeEveryForm) {
      if (!windres(judged, encoding == 0 ? (judgeEveryForm ? "-c 936" : "") : "-c 65001", got))
        out += road + ": windres refuses the written script: " + Tail(said) + "\n";
      else if (here(got) != wantedHere)
        out += road + ": windres reads the written script otherwise:\n" + Difference(wantedHere, here(got));
    }
    if ((encoding == 2 && !dlgFiles) || (judgeEveryForm && OnlyCodePagesLlvmRcReads(Files(judged)))) {
      // llvm-rc, where it reads the script (it refuses quoted names, and
      // code pages other than 1252 and 65001).
      const std::string command = "cd '" + port::NativePath(judged) + "' && llvm-rc " +
                                  (encoding == 0 ? "" : "-c 65001 ") + "-I /usr/share/mingw-w64/include" +
                                  searchOption + " -fo l.res -- w.rc 2>&1";
      if (RunTool("/bin/sh", {"-c", command}, said) == 0) {
        const std::string l = Entries(ReadBytes(judged + u"/l.res"));
        if (here(l) != wantedHere)
          out += road + ": llvm-rc reads the written script otherwise:\n" + Difference(wantedHere, here(l));
      }
      port::RemoveFile(judged + u"/l.res");
    }
    port::RemoveFile(judged + u"/wr.res");
    if (judged != sub) RunTool("/bin/rm", {"-rf", port::NativePath(judged)}, said);
    if (!Open(sub + u"/w.rc") || !dlg::SaveDocumentAs(sub + u"/back.res")) {
      out += road + ": the written script does not read back: " + U8(ErrorSince(logged)) + "\n";
      continue;
    }
    if (const std::string back = Entries(ReadBytes(sub + u"/back.res")); here(back) != readHere)
      out += road + ": Dlgsmith reads the written script otherwise:\n" + Difference(readHere, here(back));
    port::RemoveFile(sub + u"/back.res");
    const auto before = Files(sub);
    if (!Open(sub + u"/w.rc") || !dlg::SaveDocument(false)) {
      out += road + ": the script cannot be saved in place: " + U8(ErrorSince(logged)) + "\n";
      continue;
    }
    const auto after = Files(sub);
    if (!setting.languageStatements && StringTablesInSeveralLanguages(read)) {
      // Known fault of the writer: without LANGUAGE statements the string
      // tables of several languages, written one STRINGTABLE each, read
      // back as one table, which the next save writes as one statement.
      // What it reads is compared here instead of its bytes.
      if (!Open(sub + u"/w.rc") || !dlg::SaveDocumentAs(sub + u"/again.res"))
        out += road + ": saved in place, the script does not read back: " + U8(ErrorSince(logged)) + "\n";
      else if (const std::string again = Entries(ReadBytes(sub + u"/again.res")); here(again) != readHere)
        out += road + ": saved in place, Dlgsmith reads it otherwise:\n" + Difference(readHere, here(again));
      port::RemoveFile(sub + u"/again.res");
      continue;
    }
    for (const auto& [name, bytes] : before) {
      auto it = after.find(name);
      if (it == after.end() || it->second != bytes) {
        out += road + ": saved in place, " + U8(name) + " changed\n";
        if (std::getenv("DLG_DOMAIN_KEEP")) port::WriteWholeFile(sub + u"/" + name + u".before", bytes);
      }
    }
  }
  if (layout.chains) {
    // Saved along a chain of encodings, each save opened again and saved
    // in the next: ANSI, UTF-16, UTF-8, ANSI. Every step reads back as the
    // script did, and windres reads the ANSI and UTF-8 ones so.
    settings.Set(dlg::kOptGenerateDlgFiles, false);
    settings.Set(dlg::kOptInsertBom, false);
    settings.Set(dlg::kOptGenerateLanguageStatements, true);
    std::u16string from = src + u"/main.rc";
    uint32_t step = 0;
    for (int encoding : {1, 2, 0}) {
      const std::string road = "encoding chain, step " + std::to_string(++step) + " (encoding " + std::to_string(encoding) + ")";
      const std::u16string sub = folder + u"/chain" + Num(step);
      port::CreateFolderPath(sub);
      for (const auto& [name, bytes] : layout.files)
        if (name != "resource.h" && name.find('/') == std::string::npos && name.size() > 2 &&
            name.compare(name.size() - 2, 2, ".h") == 0)
          port::WriteWholeFile(sub + u"/" + U16(name), bytes);
      const size_t logged = dlg::GetShellLog().Entries().size();
      if (!Open(from)) {
        out += road + ": the script saved before does not open: " + U8(ErrorSince(logged)) + "\n";
        break;
      }
      dlg::GetDocument().scriptEncoding = encoding;
      if (!dlg::SaveDocumentAs(sub + u"/w.rc")) {
        // Back in ANSI, a name in a letter the system code page lacks
        // (read from a Unicode script, it has no section of its own) is
        // refused, naming the letter, and nothing is written.
        const std::u16string said = ErrorSince(logged);
        const size_t open = said.find(u"cannot hold the character \""), close = said.find(u'"', open + 27);
        const std::u16string letter = open == std::u16string::npos || close == std::u16string::npos
                                          ? u"" : said.substr(open + 27, close - open - 27);
        bool lossy = false;
        if (!letter.empty()) port::ToCodePage(936, letter, &lossy);
        if (encoding != 0 || !lossy || port::FileExists(sub + u"/w.rc"))
          out += road + ": refused: " + U8(said) + "\n";
        break;
      }
      from = sub + u"/w.rc";
      std::string got;
      if (encoding != 1) {
        if (!windres(sub, encoding == 0 ? "-c 936" : "-c 65001", got))
          out += road + ": windres refuses the written script: " + Tail(said) + "\n";
        else if (got != wanted)
          out += road + ": windres reads the written script otherwise:\n" + Difference(wanted, got);
      }
      if (encoding == 2 && OnlyCodePagesLlvmRcReads(Files(sub))) {
        const std::string command = "cd '" + port::NativePath(sub) + "' && llvm-rc -c 65001 -I /usr/share/mingw-w64/include" +
                                    searchOption + " -fo l.res -- w.rc 2>&1";
        if (RunTool("/bin/sh", {"-c", command}, said) == 0) {
          if (const std::string l = Entries(ReadBytes(sub + u"/l.res")); l != wanted)
            out += road + ": llvm-rc reads the written script otherwise:\n" + Difference(wanted, l);
        }
        port::RemoveFile(sub + u"/l.res");
      }
      if (!Open(from) || !dlg::SaveDocumentAs(sub + u"/back.res")) {
        out += road + ": the written script does not read back: " + U8(ErrorSince(logged)) + "\n";
        break;
      }
      if (const std::string back = Entries(ReadBytes(sub + u"/back.res")); back != read)
        out += road + ": Dlgsmith reads the written script otherwise:\n" + Difference(read, back);
    }
  }
  return out;
}

}  // namespace domaingen

namespace domaingen {

namespace {

// The folder of a path written with '/'.
std::u16string FolderOf16(const std::u16string& path) { return path.substr(0, path.rfind(u'/')); }

// A copy of the drawn tree (every folder but the program's) for the
// compilers that run here, where an include spelled with backslashes (as
// Windows reads it) is spelled with slashes; relative names find in the
// copy what they find in the tree.
void CopyForCompilers(const std::u16string& root, const std::u16string& to) {
  std::string said;
  RunTool("/bin/rm", {"-rf", port::NativePath(to)}, said);
  port::CreateFolderPath(to);
  for (const char* top : {"proj", "shared", "out"})
    if (port::FolderExists(root + u"/" + port::FromUtf8(top)))
      RunTool("/bin/cp", {"-r", port::NativePath(root) + "/" + top, port::NativePath(to) + "/" + top}, said);
  RunTool("/bin/sh", {"-c", "cd '" + port::NativePath(to) +
                                "' && find . -type f \\( -name '*.rc' -o -name '*.h' -o -name '*.rc2' -o -name '*.dlg' \\)"
                                " -exec sed -i '/^#include/ s#\\\\#/#g' {} +"},
          said);
}

// The entries windres and llvm-rc build from a script of the drawn tree
// (its path below the tree's root), each run in the script's folder.
struct Built {
  std::string windres, llvmRc;
};
Built BuildWithCompilers(const std::u16string& root, const std::string& script, const std::u16string& scratch) {
  Built b;
  std::string said;
  CopyForCompilers(root, scratch);
  const size_t slash = script.rfind('/');
  const std::string dir = port::NativePath(scratch) + "/" + script.substr(0, slash), name = script.substr(slash + 1);
  if (RunTool("/bin/sh", {"-c", "cd '" + dir + "' && i686-w64-mingw32-windres -c 65001 -I /usr/share/mingw-w64/include "
                                    "-J rc -O res '" + name + "' zz_w.res 2>&1"},
              said) == 0)
    b.windres = Entries(ReadBytes(port::FromUtf8(dir + "/zz_w.res")));
  else
    b.windres = "(windres refuses: " + Tail(said) + ")\n";
  if (RunTool("/bin/sh", {"-c", "cd '" + dir + "' && llvm-rc -c 65001 -I /usr/share/mingw-w64/include -fo zz_l.res -- '" +
                                    name + "' 2>&1"},
              said) == 0)
    b.llvmRc = Entries(ReadBytes(port::FromUtf8(dir + "/zz_l.res")));
  else
    b.llvmRc = "(llvm-rc refuses: " + Tail(said) + ")\n";
  RunTool("/bin/rm", {"-rf", port::NativePath(scratch)}, said);
  return b;
}

// Every file below a folder with its bytes (paths from the folder, '/').
std::map<std::string, std::string> TreeFiles(const std::u16string& folder) {
  std::map<std::string, std::string> found;
  std::string list;
  RunTool("/bin/sh", {"-c", "cd '" + port::NativePath(folder) + "' && find . -type f | sort"}, list);
  size_t at = 0;
  while (at < list.size()) {
    size_t end = list.find('\n', at);
    if (end == std::string::npos) end = list.size();
    const std::string name = list.substr(at + 2, end - at - 2);
    at = end + 1;
    if (!name.empty()) found[name] = ReadBytes(folder + u"/" + port::FromUtf8(name));
  }
  return found;
}

}  // namespace

OwnedSet GenerateOwnedSet(uint32_t seed) {
  std::mt19937 rng(seed * 7919u + 13u);
  auto below = [&](uint32_t n) { return n ? static_cast<uint32_t>(rng() % n) : 0u; };
  OwnedSet set;
  static const char* const kSpellings[] = {"resource.h", "./resource.h", ".\\resource.h", "../proj/resource.h",
                                           "..\\proj\\resource.h", "sub/../resource.h"};
  // Six seeds in a row take every spelling.
  set.headerSpelling = kSpellings[seed % 6];
  set.dlgFiles = below(2) == 1;
  set.depth = below(3);
  const bool shared = below(2) == 1, payloadInclude = below(2) == 1;
  bool sharedUsed = false;
  set.userDlg = set.dlgFiles && below(2) == 1;
  const uint32_t base = 100 + below(50), strings = 1 + below(5), controls = 1 + below(4);
  std::string header = "// the user's header: the C code includes it too\r\n#define IDD_MAIN " + std::to_string(base) +
                       "\r\n#define MY_BUFFER_SIZE " + std::to_string(1024 + below(4096)) + "\r\n";
  for (uint32_t i = 0; i < controls; ++i)
    header += "#define IDC_F" + std::to_string(i) + " " + std::to_string(1000 + i) + "\r\n";
  for (uint32_t i = 0; i < strings; ++i)
    header += "#define IDS_S" + std::to_string(i) + " " + std::to_string(2000 + 3 * i) + "\r\n";
  if (shared) {
    const std::string up = below(2) ? "../shared/ids0.h" : "..\\shared\\ids0.h";
    header += "#include \"" + up + "\"\r\n";
    const std::string define = "#define IDS_SHARED " + std::to_string(3000 + below(100)) + "\r\n";
    // Defined there or one include further down.
    if (below(2)) {
      set.files.emplace_back("shared/ids0.h", define);
    } else {
      set.files.emplace_back("shared/ids0.h", "#include \"ids1.h\"\r\n");
      set.files.emplace_back("shared/ids1.h", define);
    }
    sharedUsed = below(4) != 0;
  }
  set.files.emplace_back("proj/resource.h", header);
  std::string script = "#include <windows.h>\r\n#include \"" + set.headerSpelling + "\"\r\n";
  if (set.userDlg) {
    // A .dlg file of the same name that another script of the folder
    // includes: this script never read it.
    set.files.emplace_back("proj/IDD_MAIN.dlg", "// the dialog of other.rc\r\nIDD_MAIN DIALOGEX 0, 0, 10, 10\r\nBEGIN\r\nEND\r\n");
  }
  script += "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\r\nIDD_MAIN DIALOGEX 0, 0, " + std::to_string(100 + below(100)) +
            ", " + std::to_string(40 + below(60)) + "\r\nSTYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU\r\n"
            "CAPTION \"Seed " + std::to_string(seed) + "\"\r\nFONT 8, \"MS Shell Dlg\"\r\nBEGIN\r\n";
  for (uint32_t i = 0; i < controls; ++i)
    script += "    EDITTEXT IDC_F" + std::to_string(i) + ", 7, " + std::to_string(7 + 16 * i) + ", 80, 14\r\n";
  script += "    DEFPUSHBUTTON \"OK\", IDOK, 5, 5, 50, 14\r\nEND\r\n\r\nSTRINGTABLE\r\nBEGIN\r\n";
  for (uint32_t i = 0; i < strings; ++i) script += "    IDS_S" + std::to_string(i) + " \"text " + std::to_string(below(1000)) + "\"\r\n";
  // A string named by the shared header's symbol, which the resource
  // header has from its include: not a symbol to define there again.
  if (sharedUsed) script += "    IDS_SHARED \"shared text\"\r\n";
  script += "END\r\n";
  if (payloadInclude) {
    // The layout application wizards make: hand-edited resources in
    // res/app.rc2, naming their payloads from the project's folder.
    script += "#include \"res/app.rc2\"\r\n";
    std::string data;
    for (uint32_t n = 4 + below(12); n > 0; --n) data += static_cast<char>('a' + below(26));
    set.files.emplace_back("proj/res/app.rc2", "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\r\n" + std::to_string(300 + below(50)) +
                                                  " RCDATA \"res/data.bin\"\r\n");
    set.files.emplace_back("proj/res/data.bin", data);
    // A file of that name beside the included file too: the compilers do
    // not take it.
    if (below(2)) set.files.emplace_back("proj/res/res/data.bin", "beside the included file");
  }
  set.files.insert(set.files.begin(), {"proj/app.rc", script});
  // A subfolder the header's spelling may pass through.
  set.files.emplace_back("proj/sub/notes.txt", "notes\r\n");
  // Another script of the folder, with a header of its own or none, which
  // never reads resource.h.
  if (below(2))
    set.files.emplace_back("proj/version.rc", "#include <windows.h>\r\n#include \"ver.h\"\r\nLANGUAGE LANG_ENGLISH, "
                                              "SUBLANG_ENGLISH_US\r\nSTRINGTABLE\r\nBEGIN\r\n    IDS_VERSION \"1.0\"\r\nEND\r\n"),
        set.files.emplace_back("proj/ver.h", "#define IDS_VERSION 900\r\n");
  else
    set.files.emplace_back("proj/version.rc", "#include <windows.h>\r\nLANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\r\n"
                                              "STRINGTABLE\r\nBEGIN\r\n    900 \"1.0\"\r\nEND\r\n");
  return set;
}

std::string CheckOwnedSet(const OwnedSet& set, const std::u16string& folder, const std::string& dlgsmith) {
  std::string out, said;
  RunTool("/bin/rm", {"-rf", port::NativePath(folder)}, said);
  for (const auto& [name, bytes] : set.files) {
    const std::u16string path = folder + u"/" + port::FromUtf8(name);
    port::CreateFolderPath(FolderOf16(path));
    port::WriteWholeFile(path, bytes);
  }
  // The program with its settings (.dlg files on or off) and its headers.
  const std::u16string prog = folder + u"/prog";
  port::CreateFolderPath(prog);
  RunTool("/bin/cp", {dlgsmith, port::NativePath(prog) + "/dlgsmith"}, said);
  RunTool("/bin/cp", {"-r", std::string(DLG_SOURCE) + "/include", port::NativePath(prog) + "/include"}, said);
  port::WriteWholeFile(prog + u"/Dlgsmith.xml",
                       std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n  <includes>\n"
                                   "    <include path=\"include\" />\n  </includes>\n  <codeGeneration>\n"
                                   "    <generateDlgFiles value=\"") +
                           (set.dlgFiles ? "true" : "false") +
                           "\" />\n  </codeGeneration>\n  <update address=\"\" publicKey=\"\" />\n</config>\n");
  const std::string exe = port::NativePath(prog) + "/dlgsmith";
  auto convert = [&](const std::u16string& from, const std::u16string& to, std::string& text) {
    return RunTool("/bin/sh", {"-c", "cd '" + port::NativePath(FolderOf16(from)) + "' && '" + exe + "' -convert '" +
                                         port::NativePath(from) + "' '" + port::NativePath(to) + "' 2>&1"},
                   text);
  };
  const std::u16string proj = folder + u"/proj", app = proj + u"/app.rc";
  const Built original = BuildWithCompilers(folder, "proj/app.rc", folder + u"/judge");
  if (original.windres.rfind("(", 0) == 0) return "windres refuses the drawn set: " + original.windres + "\n";
  std::string text;
  if (convert(app, folder + u"/d0.res", text) != 0) return "Dlgsmith refuses the drawn set: " + Tail(text) + "\n";
  const std::string read = Entries(ReadBytes(folder + u"/d0.res"));
  if (read != original.windres) out += "Dlgsmith reads the set otherwise than windres:\n" + Difference(original.windres, read);
  // Another script of the folder saved in place never touches resource.h:
  // refused, naming it, nothing written.
  const auto before = TreeFiles(proj);
  const int other = convert(proj + u"/version.rc", proj + u"/version.rc", text);
  if (other == 0) out += "version.rc saved in place over the resource.h it never read\n";
  else if (text.find("resource.h") == std::string::npos) out += "version.rc refused without naming resource.h: " + Tail(text) + "\n";
  // (Put back as it was, so that the steps after judge their own road.)
  auto putBack = [&]() {
    for (const auto& [name, bytes] : before) port::WriteWholeFile(proj + u"/" + port::FromUtf8(name), bytes);
  };
  if (TreeFiles(proj) != before) out += "version.rc saved in place changed the folder\n", putBack();
  // The script in place, unchanged: a .dlg file of its dialog's name that
  // it never included is refused by name; without it the set is written,
  // the user's header kept byte for byte, and the compilers build what
  // they built.
  if (set.userDlg) {
    if (convert(app, app, text) == 0) out += "saved in place over a .dlg file the script never included\n";
    else if (text.find("IDD_MAIN.dlg") == std::string::npos) out += "the refusal does not name IDD_MAIN.dlg: " + Tail(text) + "\n";
    if (TreeFiles(proj) != before) out += "a refused save in place changed the folder\n", putBack();
    port::RemoveFile(proj + u"/IDD_MAIN.dlg");
  }
  if (convert(app, app, text) != 0) {
    out += "saved in place: refused: " + Tail(text) + "\n";
  } else {
    const auto after = TreeFiles(proj);
    for (const auto& [name, bytes] : before) {
      if (name == "app.rc" || name == "IDD_MAIN.dlg") continue;
      auto it = after.find(name);
      if (it == after.end() || it->second != bytes) out += "saved in place, " + name + " changed\n";
    }
    const Built inPlace = BuildWithCompilers(folder, "proj/app.rc", folder + u"/judge");
    if (inPlace.windres != original.windres) out += "saved in place, windres builds otherwise:\n" + Difference(original.windres, inPlace.windres);
    if (inPlace.llvmRc != original.llvmRc) out += "saved in place, llvm-rc builds otherwise:\n" + Difference(original.llvmRc, inPlace.llvmRc);
  }
  // The set written at another depth builds as the original did.
  std::string outPath = "out";
  for (uint32_t i = 0; i < set.depth; ++i) outPath += "/v" + std::to_string(i + 2);
  const std::u16string at = folder + u"/" + port::FromUtf8(outPath);
  port::CreateFolderPath(at);
  if (convert(app, at + u"/app.rc", text) != 0) {
    out += "written at depth " + std::to_string(set.depth) + ": refused: " + Tail(text) + "\n";
  } else {
    const Built there = BuildWithCompilers(folder, outPath + "/app.rc", folder + u"/judge");
    if (there.windres != original.windres)
      out += "written at depth " + std::to_string(set.depth) + ", windres builds otherwise:\n" + Difference(original.windres, there.windres);
    if (there.llvmRc != original.llvmRc)
      out += "written at depth " + std::to_string(set.depth) + ", llvm-rc builds otherwise:\n" + Difference(original.llvmRc, there.llvmRc);
    if (convert(at + u"/app.rc", folder + u"/d1.res", text) != 0)
      out += "written at depth " + std::to_string(set.depth) + ", Dlgsmith does not read it back: " + Tail(text) + "\n";
    else if (const std::string back = Entries(ReadBytes(folder + u"/d1.res")); back != read)
      out += "written at depth " + std::to_string(set.depth) + ", Dlgsmith reads it otherwise:\n" + Difference(read, back);
  }
  return out;
}

}  // namespace domaingen
