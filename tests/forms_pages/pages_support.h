// Helpers of the page tests: controls and windows as the designer makes
// them, a pane with recognisable system colours, and values as text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ide/designer/properties/page_dump.h"
#include "ide/designer/properties/properties_pane.h"
#include "port/port.h"

namespace pagetest {

using namespace formprops;

// System colour n shows as 0x1000n0-ish values that no stored colour in the
// tests uses, so a test can tell which system colour a row took.
inline uint32_t TestSysColour(int32_t index) { return 0x100000u + static_cast<uint32_t>(index); }

inline std::string U8(const std::u16string& s) { return port::ToUtf8(s); }
inline std::u16string W(const std::string& s) { return port::FromUtf8(s); }

struct NewControl {
  std::unique_ptr<CControlNode> node = std::make_unique<CControlNode>();
  explicit NewControl(int32_t type, const char16_t* name = u"控件1") { InitNewControl(*node, type, name); }
  PageObject Object() const {
    PageObject o;
    o.control = node.get();
    return o;
  }
  int32_t& Field(int f) const { return KindBlockSlots(node.get())[f].value; }
};

struct Pane : PropertiesPane {
  Pane() : PropertiesPane(TestSysColour) {}
  std::string Value(int g, int r) const {
    const PropItem* i = m_propertyGrid.At(g, r);
    return i ? U8(ValueText(*i)) : "<none>";
  }
  bool Enabled(int g, int r) const {
    const PropItem* i = m_propertyGrid.At(g, r);
    return i && i->enabled;
  }
  std::string Name(int g, int r) const {
    const PropItem* i = m_propertyGrid.At(g, r);
    return i ? U8(i->name) : "<none>";
  }
  // The values of a group, joined by "|".
  std::string Values(int g) const {
    std::string out;
    if (g >= static_cast<int>(m_propertyGrid.groups.size())) return "<none>";
    bool first = true;
    for (auto& row : m_propertyGrid.groups[g]->children) {
      if (!first) out += "|";
      first = false;
      out += row->isGroup ? "[" + U8(row->name) + "]" : U8(ValueText(*row));
    }
    return out;
  }
  std::string Names(int g) const {
    std::string out;
    if (g >= static_cast<int>(m_propertyGrid.groups.size())) return "<none>";
    for (auto& row : m_propertyGrid.groups[g]->children) {
      if (!out.empty()) out += " ";
      out += U8(row->name);
    }
    return out;
  }
};

inline std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%06X", v);
  return buf;
}

}  // namespace pagetest
