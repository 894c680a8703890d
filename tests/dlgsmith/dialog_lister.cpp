/*
 * Turns a compiled .res into plain text, so that two files can be compared as strings and a
 * mismatch can be read. ListingWithDialogs takes the entries from reslist::List and writes most
 * types as hex bytes, but hands dialogs (#5) to Describe, which decodes the template field by
 * field. Describe reads through one Cursor, whose position and ok flag carry over from read to
 * read, so its reads must follow the template's exact order. The finished lines are sorted, which
 * keeps the order of resources in the file out of the comparison.
 */
#include "dialog_lister.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace dlglist {

namespace {

// Reads past the end give 0 and clear ok, which is never set again, so a caller can read a whole
// record and test ok once. Offsets are aligned from the start of d, which must therefore begin at
// the template, and d must outlive the cursor because only a reference is held.
struct Cursor {
  const std::string& d;
  size_t p = 0;
  bool ok = true;
  unsigned W() {
    p = (p + 1) & ~size_t(1);
    if (p + 2 > d.size()) { ok = false; p = d.size(); return 0; }
    unsigned v = uint8_t(d[p]) | uint8_t(d[p + 1]) << 8;
    p += 2;
    return v;
  }
  // Aligns to four bytes, then takes the low word before the high one: from offset 6 it reads at
  // 8, and the words 0x0000 and 0x8088 make 0x80880000.
  uint32_t D() {
    p = (p + 3) & ~size_t(3);
    unsigned lo = W(), hi = W();
    return lo | uint32_t(hi) << 16;
  }
  unsigned B() {
    if (p >= d.size()) { ok = false; return 0; }
    return uint8_t(d[p++]);
  }
  std::string Sz() {
    std::string out;
    for (;;) {
      unsigned c = W();
      if (!ok || c == 0) return out;
      if (c < 0x80) out += char(c);
      else { char b[12]; std::snprintf(b, sizeof b, "\\u%04x", c); out += b; }
    }
  }
  // A first word of 0xFFFF announces an ordinal in the next word; otherwise the cursor goes back
  // and reads that word again as text. The quotes keep a string apart from an ordinal that would
  // look the same.
  std::string SzOrOrd() {
    size_t save = p;
    unsigned first = W();
    if (first == 0xFFFF) return "#" + std::to_string(W());
    p = save;
    return "\"" + Sz() + "\"";
  }
};

// Minimum sizes of the control types in dialog units, by class and style.
void MinimumSize(const std::string& cls, uint32_t style, int& w, int& h) {
  std::string c = cls;
  std::transform(c.begin(), c.end(), c.begin(), [](char ch) { return char(std::tolower(ch)); });
  w = 8, h = 8;  // custom controls
  if (c == "#128") {
    unsigned t = style & 0xF;
    if (t == 0 || t == 1 || t == 11) w = 6, h = 6;
    else if (t == 4 || t == 9 || t == 7) w = 8, h = 9;
  } else if (c == "#129" || c == "\"msctls_hotkey32\"" || c == "\"richedit20w\"" || c == "\"richedit20a\"" ||
             c == "\"rebarwindow32\"") {
    w = 6, h = 12;
  } else if (c == "#130") {
    unsigned t = style & 0x1F;
    if (t <= 2 || t == 11 || t == 12) w = 8, h = 1;
    else w = 1, h = 1;
  } else if (c == "#131") {
    w = 8, h = 9;
  } else if (c == "#133") {
    w = 16, h = 12;
  } else if (c == "#132") {
    w = 8, h = 8;
  } else if (c.rfind("\"msctls_", 0) == 0 || c.rfind("\"sys", 0) == 0) {
    w = 6, h = 6;
  }
}

std::string Hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%08x", v);
  return b;
}

}  // namespace

bool Describe(const std::string& data, bool normalise, std::string& text) {
  Cursor c{data};
  uint32_t first = c.D();
  // An extended template opens with the words 1 and 0xFFFF, which read as this DWORD; in a plain
  // one the same four bytes are the style.
  bool ex = first == 0xFFFF0001;
  uint32_t style, exStyle, help = 0;
  if (ex) {
    help = c.D();
    exStyle = c.D();
    style = c.D();
  } else {
    style = first;
    exStyle = c.D();
  }
  unsigned count = c.W();
  // The cast restores the sign, so 0xFFFF is listed as -1. Separate declarators run from left to
  // right, which fixes the order of the reads.
  int x = int16_t(c.W()), y = int16_t(c.W()), cx = int16_t(c.W()), cy = int16_t(c.W());
  std::string menu = c.SzOrOrd(), cls = c.SzOrOrd(), title = "\"" + c.Sz() + "\"";
  std::string font = "none";
  // The font block exists only when DS_SETFONT (0x40) is set; reading it without that bit would
  // consume the first control's bytes.
  if (style & 0x40) {
    unsigned pt = c.W();
    unsigned weight = 0, italic = 0, charset = 1;
    if (ex) {
      weight = c.W();
      italic = c.B();
      charset = c.B();
    }
    font = std::to_string(pt) + "," + std::to_string(weight) + "," + std::to_string(italic) + "," +
           std::to_string(charset) + ",\"" + c.Sz() + "\"";
  }
  if (normalise) {
    // Face names compare without case: the writer keeps the spelling read.
    std::transform(font.begin(), font.end(), font.begin(), [](char ch) { return char(std::tolower(ch)); });
  }
  text = (ex ? "EX " : "STD ") + Hex(style) + " " + Hex(exStyle) + " help " + Hex(help) + " " +
         std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(cx) + "," + std::to_string(cy) +
         " menu " + menu + " class " + cls + " title " + title + " font " + font + " n " + std::to_string(count) + "\n";
  for (unsigned i = 0; i < count && c.ok; ++i) {
    uint32_t s, e, h = 0, id;
    c.D();
    // Reading a DWORD and stepping back leaves the cursor on the boundary where a control's record
    // starts: from 54 the read covers 56 to 60, and the step back gives 56.
    c.p -= 4;
    if (ex) {
      h = c.D();
      e = c.D();
      s = c.D();
    } else {
      s = c.D();
      e = c.D();
    }
    int px = int16_t(c.W()), py = int16_t(c.W()), pcx = int16_t(c.W()), pcy = int16_t(c.W());
    // The id is a DWORD in an extended template and a WORD in a plain one, so an id of -1 is
    // listed as 4294967295 or 65535.
    id = ex ? c.D() : c.W();
    std::string ccls = c.SzOrOrd(), ctext = c.SzOrOrd();
    unsigned extra = c.W();
    std::string data;
    for (unsigned k = 0; k < extra && c.p + k < c.d.size(); ++k) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c.d[c.p + k]));
      data += hex;
    }
    c.p += extra;
    if (normalise) {
      // Predefined classes named by text are written as their atoms; class
      // names compare without case (windres writes them in upper case).
      static const char* const kAtoms[] = {"\"button\"", "\"edit\"", "\"static\"", "\"listbox\"",
                                           "\"scrollbar\"", "\"combobox\""};
      std::string lower = ccls;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](char ch) { return char(std::tolower(ch)); });
      ccls = lower;
      // The position in kAtoms plus 0x80 is the atom, so the order of the names matters: "listbox"
      // at 3 becomes #131.
      for (int a = 0; a < 6; ++a)
        if (lower == kAtoms[a]) ccls = "#" + std::to_string(0x80 + a);
    }
    text += "  " + Hex(s) + " " + Hex(e) + " help " + Hex(h) + " " + std::to_string(px) + "," + std::to_string(py) +
            "," + std::to_string(pcx) + "," + std::to_string(pcy) + " id " + std::to_string(id) + " class " + ccls +
            " text " + ctext + " extra " + std::to_string(extra) + (data.empty() ? "" : " " + data) + "\n";
  }
  return c.ok;
}

std::string ListingWithDialogs(const std::string& resBytes, bool renumberImages) {
  std::vector<reslist::Entry> entries;
  std::string why;
  if (!reslist::List(resBytes, entries, why)) return "unreadable: " + why;
  if (renumberImages) reslist::RenumberImages(entries);
  std::vector<std::string> lines;
  for (const reslist::Entry& e : entries) {
    std::string line = e.type + " " + e.name + " " + Hex(e.language) + " ";
    if (e.type == "#5") {
      std::string text;
      // After a read past the end the text is partly made of zeros, so it is replaced as a whole.
      if (!Describe(e.data, true, text)) text = "bad template";
      line += text;
    } else {
      // Data written from a model is padded to a DWORD; resource compilers
      // leave the last bytes of menus and string blocks unpadded.
      std::string data = e.data;
      while (data.size() % 4) data.push_back('\0');
      static const char* digits = "0123456789abcdef";
      // The unsigned type keeps both indexes within 0 to 15: 0xA7 gives 10 and 7, written as a7.
      for (unsigned char ch : data) {
        line += digits[ch >> 4];
        line += digits[ch & 15];
      }
    }
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

}  // namespace dlglist
