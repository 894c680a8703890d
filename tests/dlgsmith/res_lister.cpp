/*
 * Reads a .res file record by record and turns the result into text that can be compared. List
 * checks each record's header and fills a vector of entries; RenumberImages rewrites image ids in
 * that vector in place; Normalised prints it as sorted lines. Renumbering has to come before
 * Normalised, because the ids show up in both the names and the group data it prints.
 */
#include "res_lister.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <cstdint>
#include <cstdio>

namespace reslist {

namespace {

// Neither reader checks bounds; callers do so first. The top byte is widened before its shift,
// since a value of 0x80 or more would not fit a signed int.
uint32_t U32(const std::string& b, size_t at) {
  return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

// Reads a name or ordinal at p inside [p, end); advances p.
bool NameOrOrdinal(const std::string& b, size_t& p, size_t end, std::string& out) {
  if (p + 2 > end) return false;
  // 0xFFFF marks an ordinal in the next word: FF FF 05 00 gives "#5".
  if (U16(b, p) == 0xFFFF) {
    if (p + 4 > end) return false;
    out = "#" + std::to_string(U16(b, p + 2));
    p += 4;
    return true;
  }
  out.clear();
  for (;;) {
    if (p + 2 > end) return false;
    uint16_t c = U16(b, p);
    p += 2;
    if (c == 0) return true;
    if (c < 0x80) {
      out += char(c);
    } else {  // enough for the tests' names: UTF-8 of the BMP
      if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
      } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
      }
      out += char(0x80 | (c & 0x3F));
    }
  }
}

}  // namespace

bool List(const std::string& b, std::vector<Entry>& entries, std::string& why) {
  entries.clear();
  size_t p = 0;
  bool first = true;
  while (p + 8 <= b.size()) {
    uint32_t dataSize = U32(b, p), headerSize = U32(b, p + 4);
    // 32 is the least header: two sizes (8), two ordinals (4 each) and 16 fixed bytes. The order
    // matters: the second test keeps the subtraction in the third from wrapping.
    if (headerSize < 32 || p + headerSize > b.size() || dataSize > b.size() - p - headerSize) {
      why = "bad header at " + std::to_string(p);
      return false;
    }
    size_t q = p + 8, end = p + headerSize;
    Entry e;
    if (!NameOrOrdinal(b, q, end, e.type) || !NameOrOrdinal(b, q, end, e.name)) {
      why = "bad names at " + std::to_string(p);
      return false;
    }
    // The names are padded to a DWORD. Type "AB" (6 bytes) and an ordinal name (4) end at p + 18,
    // so the fixed fields start at p + 20 and the header is 36 bytes.
    q = (q + 3) & ~size_t(3);
    if (q + 16 != end) {
      why = "header size mismatch at " + std::to_string(p);
      return false;
    }
    e.memoryFlags = U16(b, q + 4);
    e.language = U16(b, q + 6);
    e.data = b.substr(end, dataSize);
    // The leading empty record is checked but not listed, so a file holding nothing else succeeds
    // with no entries.
    if (first) {
      if (dataSize != 0 || e.type != "#0" || e.name != "#0") {
        why = "no empty first entry";
        return false;
      }
      first = false;
    } else {
      entries.push_back(e);
    }
    p = end + ((dataSize + 3) & ~uint32_t(3));
    // The last entry's data may lack its padding.
    if (p > b.size()) p = b.size();
  }
  if (first) {
    why = "empty file";
    return false;
  }
  return true;
}

std::string Normalised(const std::vector<Entry>& entries, bool withData) {
  std::vector<std::string> lines;
  for (const Entry& e : entries) {
    std::string type = e.type, name = e.name;
    std::transform(type.begin(), type.end(), type.begin(), ::toupper);
    std::transform(name.begin(), name.end(), name.begin(), ::toupper);
    char lang[16];
    std::snprintf(lang, sizeof lang, "%04X", e.language);
    std::string line = type + " " + name + " " + lang + " " + std::to_string(e.data.size());
    if (withData) {
      static const char kHex[] = "0123456789abcdef";
      line += " ";
      for (unsigned char c : e.data) {
        line += kHex[c >> 4];
        line += kHex[c & 15];
      }
    }
    lines.push_back(line);
  }
  // Sorting makes the order of entries in the file irrelevant, while duplicates still count.
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

void RenumberImages(std::vector<Entry>& entries) {
  std::vector<Entry*> groups;
  for (Entry& e : entries)
    if (e.type == "#14" || e.type == "#12") groups.push_back(&e);
  // Sorts pointers, so the entries themselves stay in place.
  std::sort(groups.begin(), groups.end(), [](const Entry* a, const Entry* b) {
    return std::tie(a->type, a->name, a->language) < std::tie(b->type, b->name, b->language);
  });
  std::map<std::string, std::string> renamed[2];  // icons, cursors: old name -> new
  unsigned next[2] = {1, 1};
  for (Entry* g : groups) {
    int kind = g->type == "#12" ? 1 : 0;
    // A 6-byte header, then 14-byte records ending in the image id, low byte first.
    for (size_t at = 6; at + 14 <= g->data.size(); at += 14) {
      unsigned char* p = reinterpret_cast<unsigned char*>(&g->data[at + 12]);
      std::string old = "#" + std::to_string(p[0] | (p[1] << 8));
      auto it = renamed[kind].find(old);
      // An image listed twice keeps one id: 7, 3, 7 become 1, 2, 1.
      if (it == renamed[kind].end()) it = renamed[kind].emplace(old, "#" + std::to_string(next[kind]++)).first;
      unsigned id = static_cast<unsigned>(std::stoul(it->second.substr(1)));
      p[0] = static_cast<unsigned char>(id);
      p[1] = static_cast<unsigned char>(id >> 8);
    }
  }
  for (Entry& e : entries) {
    int kind = e.type == "#3" ? 0 : e.type == "#1" ? 1 : -1;
    if (kind < 0) continue;
    // Each name is looked up once by its old value, so swapped ids do not chain. Images in no
    // group keep their names.
    auto it = renamed[kind].find(e.name);
    if (it != renamed[kind].end()) e.name = it->second;
  }
}

}  // namespace reslist
