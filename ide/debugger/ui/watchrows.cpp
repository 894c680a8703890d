#include "ide/debugger/ui/watchrows.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <utility>

#include "port/port.h"

namespace zdbg {

const char16_t kWatchUnreadableText[] = u"(无法读取)";

namespace {

constexpr int kKindStruct = 2, kKindUnion = 3, kKindFunction = 5;
constexpr int kInt8 = 0, kEnumeration = 14;

// Bytes of a value: a window into the variable's buffer.
struct Bytes {
  const uint8_t* p = nullptr;
  size_t n = 0;
  Bytes Sub(uint64_t offset) const {
    if (offset >= n) return {};
    return {p + offset, n - static_cast<size_t>(offset)};
  }
};

std::u16string Ascii(const char* s) {
  std::u16string out;
  while (*s) out += static_cast<char16_t>(*s++);
  return out;
}

// Product of the dimensions, saturated (a negative dimension counts 0).
uint64_t ElementCount(const std::vector<int32_t>& dims) {
  uint64_t n = 1;
  for (int32_t d : dims) {
    uint64_t v = d > 0 ? static_cast<uint64_t>(d) : 0;
    if (v != 0 && n > UINT64_MAX / v)
      n = UINT64_MAX;
    else
      n *= v;
  }
  return n;
}

uint64_t Le(const uint8_t* p, int width) {
  uint64_t v = 0;
  for (int i = 0; i < width; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}

// Width in bytes of one element of a type number; 0 for types shown empty.
int ElementWidth(int number) {
  switch (number) {
    case 0: case 1: return 1;
    case 2: case 3: return 2;
    case 4: case 5: case 10: case 13: case 14: return 4;
    case 11: return 8;
    default: return 0;
  }
}

// The shortest text that reads back as the same value of its own width
// (a float32 as a float32): 1e-07, 1.5e-08, 0.1, 2.5, -0.125, inf, nan.
template <typename F>
void ShortestFloatText(F value, char* buf, size_t size) {
  std::to_chars_result r = std::to_chars(buf, buf + size - 1, value);
  *(r.ec == std::errc() ? r.ptr : buf) = 0;
}

// Width the empty-shown types take in the buffer.
int EmptyWidth(int number) {
  switch (number) {
    case 6: case 7: return 8;
    case 8: case 9: return 16;
    case 12: return 10;
    default: return 0;
  }
}

// The text of one element; b holds at least ElementWidth bytes. Integers
// in hexadecimal as the pane shows them, or in decimal (signed types signed,
// unsigned ones unsigned).
void FormatElement(int number, const uint8_t* b, std::string& out, bool decimal = false) {
  char buf[512];
  if (decimal && number != 10 && number != 11) {
    switch (number) {
      case 0: std::snprintf(buf, sizeof buf, "%d", static_cast<int>(static_cast<int8_t>(b[0]))); break;
      case 1: std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(b[0])); break;
      case 2: std::snprintf(buf, sizeof buf, "%d", static_cast<int>(static_cast<int16_t>(Le(b, 2)))); break;
      case 3: std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(Le(b, 2))); break;
      case 4: case 14: std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(static_cast<int32_t>(Le(b, 4)))); break;
      case 5: case 13: std::snprintf(buf, sizeof buf, "%lu", static_cast<unsigned long>(Le(b, 4))); break;
      case 6: std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(Le(b, 8))); break;
      case 7: std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(Le(b, 8))); break;
      default: buf[0] = 0; break;
    }
    out += buf;
    return;
  }
  switch (number) {
    case 0: std::snprintf(buf, sizeof buf, "0x%02X", static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(b[0])))); break;
    case 1: std::snprintf(buf, sizeof buf, "0x%02X", b[0]); break;
    case 2: std::snprintf(buf, sizeof buf, "0x%04X", static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(Le(b, 2))))); break;
    case 3: std::snprintf(buf, sizeof buf, "0x%04X", static_cast<uint32_t>(Le(b, 2))); break;
    case 4: case 5: case 13: case 14: std::snprintf(buf, sizeof buf, "0x%08X", static_cast<uint32_t>(Le(b, 4))); break;
    case 10: {
      float f;
      uint32_t u = static_cast<uint32_t>(Le(b, 4));
      std::memcpy(&f, &u, 4);
      ShortestFloatText(f, buf, sizeof buf);
      break;
    }
    case 11: {
      double d;
      uint64_t u = Le(b, 8);
      std::memcpy(&d, &u, 8);
      ShortestFloatText(d, buf, sizeof buf);
      break;
    }
    default: buf[0] = 0; break;
  }
  out += buf;
}

std::u16string ValueText(const WatchVariable& v, Bytes b) {
  if (!v.hasType) return {};
  std::string out;
  if (v.dims.empty()) {
    if (v.typeKind == kKindFunction) {
      if (b.n >= 4) FormatElement(4, b.p, out);
    } else {
      int w = ElementWidth(v.typeNumber);
      if (w && b.n >= static_cast<size_t>(w)) FormatElement(v.typeNumber, b.p, out);
    }
    return Ascii(out.c_str());
  }
  uint64_t count = ElementCount(v.dims);
  if (v.typeKind != kKindFunction && v.typeNumber == kInt8) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(count, b.n));
    if (n == 0) return {};
    const void* zero = std::memchr(b.p, 0, n);
    if (zero) n = static_cast<const uint8_t*>(zero) - b.p;
    return port::FromSystemCodePage(std::string_view(reinterpret_cast<const char*>(b.p), n));
  }
  int number = v.typeKind == kKindFunction ? 4 : v.typeNumber;
  int w = ElementWidth(number);
  int step = w ? w : EmptyWidth(number);
  if (step == 0) return {};
  // Only the elements that lie wholly in the buffer are shown.
  count = std::min<uint64_t>(count, b.n / static_cast<size_t>(step));
  if (w == 0) return std::u16string(count ? count - 1 : 0, u',');
  out.reserve(static_cast<size_t>(count) * 11);
  for (uint64_t k = 0; k < count; ++k) {
    if (k) out += ',';
    FormatElement(number, b.p + k * static_cast<uint64_t>(w), out);
  }
  return Ascii(out.c_str());
}

// How many elements of an array of structures have bytes to show.
uint64_t ElementsInBuffer(const WatchVariable& v, const std::vector<int32_t>& dims, Bytes b) {
  uint64_t count = ElementCount(dims);
  uint64_t size = v.typeSize > 0 ? static_cast<uint64_t>(v.typeSize) : 0;
  // Elements beyond the buffer have no bytes to show.
  uint64_t inBuffer = size ? (b.n + size - 1) / size : (b.n ? 1 : 0);
  return std::min(count, inBuffer);
}

// The row of a variable, a member or an element, without its children.
WatchRow MakeRow(const WatchVariable& v, const std::u16string& name, const std::vector<int32_t>& dims, Bytes b) {
  WatchRow row;
  row.name = name;
  if (v.hasType && (v.typeKind == kKindStruct || v.typeKind == kKindUnion)) {
    row.image = 1;
    row.type = v.typeName;
    row.source = &v;
    row.bytes = b.p;
    row.byteCount = b.n;
    if (!dims.empty()) {
      row.dims = WatchIndexText(dims);
      row.elements = &dims;
      row.expandable = ElementsInBuffer(v, dims, b) > 0;
    } else {
      row.expandable = !v.members.empty();
    }
    return row;
  }
  WatchVariable shown;
  shown.hasType = v.hasType;
  shown.typeKind = v.typeKind;
  shown.typeNumber = v.typeNumber;
  shown.dims = dims;
  row.value = ValueText(shown, b);
  row.type = v.hasType && v.typeNumber == kEnumeration ? std::u16string(u"枚举") : v.typeName;
  if (!dims.empty()) row.dims = WatchIndexText(dims);
  return row;
}

// The children of a structure row: the elements of an array of structures
// (named by the counters, last dimension fastest), else the members.
void BuildChildren(WatchRow& row) {
  row.built = true;
  if (!row.expandable) return;
  const WatchVariable& v = *row.source;
  Bytes b{row.bytes, row.byteCount};
  static const std::vector<int32_t> kNoDims;
  if (row.elements) {
    const std::vector<int32_t>& dims = *row.elements;
    uint64_t count = ElementsInBuffer(v, dims, b);
    uint64_t size = v.typeSize > 0 ? static_cast<uint64_t>(v.typeSize) : 0;
    row.children.reserve(static_cast<size_t>(count));
    std::vector<int32_t> counters(dims.size(), 0);
    for (uint64_t k = 0; k < count; ++k) {
      row.children.push_back(MakeRow(v, WatchIndexText(counters), kNoDims, b.Sub(k * size)));
      for (size_t i = counters.size(); i-- > 0;) {
        if (++counters[i] < dims[i]) break;
        counters[i] = 0;
      }
    }
    return;
  }
  row.children.reserve(v.members.size());
  for (const WatchVariable& m : v.members) row.children.push_back(MakeRow(m, m.name, m.dims, b.Sub(m.address)));
}

void BuildAll(WatchRow& row) {
  if (!row.built) BuildChildren(row);
  for (WatchRow& c : row.children) BuildAll(c);
}

void Dump(const std::vector<WatchRow>& rows, int depth, std::string& out) {
  for (const WatchRow& r : rows) {
    out.append(2 * static_cast<size_t>(depth), ' ');
    out += port::ToUtf8(r.name) + " | " + port::ToUtf8(r.value) + " | " + port::ToUtf8(r.type) + " | " +
           port::ToUtf8(r.dims) + " | " + std::to_string(r.image) + "\n";
    Dump(r.children, depth + 1, out);
  }
}

// The row of a variable of the list. One whose bytes could not be read (a
// local on a stack page the program has not touched yet) says so in its
// value and has nothing to open.
WatchRow RootRow(const WatchVariable& v) {
  WatchRow row = MakeRow(v, v.name, v.dims, Bytes{v.value.data(), v.value.size()});
  if (!v.hasValue) {
    row.value = kWatchUnreadableText;
    row.expandable = false;
  }
  return row;
}

}  // namespace

std::string WatchElementText(int typeNumber, const uint8_t* bytes, size_t size, bool decimal) {
  int w = ElementWidth(typeNumber);
  if (decimal && (typeNumber == 6 || typeNumber == 7)) w = 8;
  std::string out;
  if (w && bytes && size >= static_cast<size_t>(w)) FormatElement(typeNumber, bytes, out, decimal);
  return out;
}

std::u16string WatchIndexText(const std::vector<int32_t>& values) {
  std::u16string out;
  char b[24];
  for (int32_t v : values) {
    std::snprintf(b, sizeof b, "[%d]", v);
    out += Ascii(b);
  }
  return out;
}

WatchTree::WatchTree(std::vector<WatchVariable> list) : list_(std::move(list)) {
  roots_.reserve(list_.size());
  for (const WatchVariable& v : list_) roots_.push_back(RootRow(v));
  rowCount_ = roots_.size();
}

bool WatchTree::Expand(const WatchRow& row) {
  if (!row.expandable) return false;
  if (!row.built) {
    // The tree owns its rows: only the caller's view of them is const.
    BuildChildren(const_cast<WatchRow&>(row));
    rowCount_ += row.children.size();
  }
  return true;
}

void WatchTree::ExpandAll(const WatchRow& row, std::vector<const WatchRow*>& opened, size_t budget) {
  size_t limit = rowCount_ + budget;
  std::vector<const WatchRow*> todo = {&row};
  while (!todo.empty()) {
    const WatchRow* r = todo.back();
    todo.pop_back();
    // Rows past the budget stay closed; the user can still open them.
    if (!r->expandable || (!r->built && rowCount_ >= limit)) continue;
    Expand(*r);
    opened.push_back(r);
    for (size_t i = r->children.size(); i-- > 0;) todo.push_back(&r->children[i]);
  }
}

std::vector<WatchRow> BuildWatchRows(const std::vector<WatchVariable>& list) {
  // Built whole while the list is there: no row is built later.
  std::vector<WatchRow> rows;
  rows.reserve(list.size());
  for (const WatchVariable& v : list) {
    rows.push_back(RootRow(v));
    BuildAll(rows.back());
  }
  return rows;
}

std::string DumpWatchRows(const std::vector<WatchRow>& rows) {
  std::string out;
  Dump(rows, 0, out);
  return out;
}

WatchCell MoveWatchCell(WatchCell cell, WatchArrow arrow, int rowCount) {
  if (rowCount <= 0) return WatchCell{};
  bool noRow = cell.row < 0;
  cell.row = std::min(std::max(cell.row, 0), rowCount - 1);
  cell.column = std::min(std::max(cell.column, 0), kWatchColumns - 1);
  // Without a row yet, Up or Down lands on the first.
  if (noRow && (arrow == WatchArrow::Up || arrow == WatchArrow::Down)) return cell;
  switch (arrow) {
    case WatchArrow::Left: cell.column = std::max(cell.column - 1, 0); break;
    case WatchArrow::Right: cell.column = std::min(cell.column + 1, kWatchColumns - 1); break;
    case WatchArrow::Up: cell.row = std::max(cell.row - 1, 0); break;
    case WatchArrow::Down: cell.row = std::min(cell.row + 1, rowCount - 1); break;
  }
  return cell;
}

}  // namespace zdbg
