// Pages as text (see page_dump.h).
#include "ide/designer/properties/page_dump.h"

#include <cstdio>

#include "port/port.h"

namespace formprops {

namespace {

// Turns a property grid into UTF-8 text, and separately fills in a new control node. The dump goes
// depth first: each item appends its line to one shared string, and a group then passes its
// children a longer place and a deeper indent. A row's line joins its kind, state, value and
// description.
const char* KindName(RowKind k) {
  switch (k) {
    case RowKind::kText: return "text";
    case RowKind::kNumber: return "number";
    case RowKind::kNumberNoSpin: return "number, no spin";
    case RowKind::kNumberSpinNoRange: return "number, spin";
    case RowKind::kYesNo: return "yes/no";
    case RowKind::kChoice: return "choice";
    case RowKind::kColour: return "colour";
    case RowKind::kFile: return "file";
    case RowKind::kAction: return "action";
  }
  return "?";
}

void DumpItem(const PropItem& item, const std::string& place, int depth, std::string& out) {
  std::string indent(2 * depth, ' ');
  if (item.isGroup) {
    out += indent + "group " + place + " " + port::ToUtf8(item.name) + "\n";
    // Child indexes count from 0 and extend the parent's place: child 6 of group 4 is 4.6, and its
    // own child 1 would be 4.6.1.
    for (size_t i = 0; i < item.children.size(); ++i)
      DumpItem(*item.children[i], place + "." + std::to_string(i), depth + 1, out);
    return;
  }
  out += indent + place + " " + port::ToUtf8(item.name) + " | ";
  // A row may have no definition; it is then shown as text, without a range.
  out += item.def ? KindName(item.def->kind) : "text";
  if (item.def && item.def->kind == RowKind::kNumber) {
    out += " " + std::to_string(item.def->min) + ".." + std::to_string(item.def->max);
  }
  if (!item.choices.empty()) {
    out += " ";
    for (size_t c = 0; c < item.choices.size(); ++c) out += (c ? "/" : "") + port::ToUtf8(item.choices[c]);
  }
  if (!item.enabled) out += ", disabled";
  out += " | " + port::ToUtf8(ValueText(item)) + " | " + port::ToUtf8(item.description) + "\n";
}

}  // namespace

std::u16string ValueText(const PropItem& item) {
  char buf[32];
  switch (item.value.type) {
    case ValueType::kNone: return u"";
    case ValueType::kText: return item.value.text;
    case ValueType::kBool: return item.value.number ? kYesText : kNoText;
    case ValueType::kInt: std::snprintf(buf, sizeof buf, "%d", item.value.number); break;
    case ValueType::kColour:
      // Six digits are a minimum: 255 gives 0x0000FF, while a value with its top byte set gives
      // eight.
      std::snprintf(buf, sizeof buf, "0x%06X", static_cast<unsigned>(item.value.number));
      break;
  }
  // Widening char by char is enough here, as the buffer holds only ASCII.
  return std::u16string(buf, buf + std::char_traits<char>::length(buf));
}

std::string DumpGrid(const PropGrid& grid) {
  std::string out;
  for (size_t g = 0; g < grid.groups.size(); ++g) DumpItem(*grid.groups[g], std::to_string(g), 0, out);
  return out;
}

void InitNewControl(CControlNode& node, int32_t type, const char16_t* name) {
  struct Size {
    int32_t type, width, height;
  };
  static const Size kSizes[] = {{3, 60, 30},  {4, 80, 20},  {5, 80, 25},  {7, 80, 20},  {8, 80, 80},  {13, 80, 80},
                                {15, 80, 80}, {20, 40, 20}, {24, 100, 20}, {25, 80, 20}, {27, 80, 20}, {28, 80, 20},
                                {29, 20, 20}, {31, 80, 20}, {34, 80, 80}, {39, 80, 80}};
  node.controlType = type;
  // Kind blocks are numbered from 0 for type 2, so type 39 asks for block 37; types outside 2 to
  // 39 get none.
  if (type >= 2 && type <= 39) CreateKindBlock(type - 2, &node);
  // A type missing from the table keeps the width and height the node came with.
  for (const Size& s : kSizes)
    if (s.type == type) {
      node.width = s.width;
      node.height = s.height;
    }
  if (const PageDef* p = FindControlPage(type)) node.caption = p->typeText;
  node.name = name;
}

}  // namespace formprops
