// Fuzz target: the properties pane over forms read from arbitrary text. The
// first 8 bytes drive the edits, the rest is a form file (GBK). Every window
// and control of a form that parses gets its page and event page, then a
// run of edits at positions and with values the bytes choose (stored values,
// typed texts, menu actions and deferred deletions); the form is written
// afterwards. Nothing may index a table with a value read from the file.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ide/designer/model/form_writer.h"
#include "ide/designer/properties/properties_pane.h"
#include "ide/zfl/zfl_parser.h"
#include "port/port.h"

using namespace formprops;

namespace {

struct Bytes {
  uint64_t state;
  uint32_t Next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state >> 33);
  }
};

const int32_t kValues[] = {INT_MIN, -2, -1, 0, 1, 2, 3, 7, 8, 9, 100, 700, 0xFFFFFF, 0x1000000, INT_MAX};
const char16_t* const kTexts[] = {u"", u"浮起", u"默认", u"400", u"添加子菜单", u"添加分隔条", u"删除此菜单", u"左顶锁定",
                                  u"-5", u"99999999999", u"稍凹下", u"颜色背景", u"居中"};

PropValue RandomValue(Bytes& b, const PropItem& row) {
  uint32_t pick = b.Next();
  if (pick % 4 == 0) return PropValue::Text(kTexts[b.Next() % (sizeof kTexts / sizeof *kTexts)]);
  if (!row.choices.empty() && pick % 4 == 1) return PropValue::Text(row.choices[b.Next() % row.choices.size()]);
  int32_t v = kValues[b.Next() % (sizeof kValues / sizeof *kValues)];
  switch (pick % 3) {
    case 0: return PropValue::Int(v);
    case 1: return PropValue::Bool(v & 1);
    default: return PropValue::Colour(static_cast<uint32_t>(v));
  }
}

void Edit(PropertiesPane& pane, Bytes& b, int count) {
  for (int i = 0; i < count; ++i) {
    PropGrid& grid = pane.m_propertyGrid;
    if (grid.groups.empty()) return;
    PropItem* group = grid.groups[b.Next() % grid.groups.size()].get();
    // Walk down into nested groups (menu items) now and then.
    while (!group->children.empty()) {
      PropItem* child = group->children[b.Next() % group->children.size()].get();
      if (!child->isGroup) {
        child->value = RandomValue(b, *child);
        pane.OnPropertyChanged(b.Next() % 8 ? PropertiesPane::kPropertyGridId : static_cast<int>(b.Next() % 5),
                               child);
        break;
      }
      group = child;
    }
    if (b.Next() % 3 == 0) pane.RunDeferred();
    if (!pane.m_eventGrid.groups.empty() && !pane.m_eventGrid.groups[0]->children.empty() && b.Next() % 4 == 0) {
      auto& rows = pane.m_eventGrid.groups[0]->children;
      pane.EditEvent(rows[b.Next() % rows.size()]->name, b.Next() % 2 ? u"处理" : u"");
    }
  }
  pane.RunDeferred();
}

void Controls(CTreeNode* first, std::vector<CControlNode*>& out) {
  for (CTreeNode* n = first; n; n = n->nextSibling) {
    if (FormNodeKind(n) != kFormNodeControl) continue;
    out.push_back(static_cast<CControlNode*>(n));
    Controls(n->firstChild, out);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  Bytes b{0};
  for (int i = 0; i < 8; ++i) b.state = (b.state << 8) | data[i];
  std::u16string text = port::FromGbk(std::string(reinterpret_cast<const char*>(data + 8), size - 8));
  CZflParser parser;
  if (!parser.Parse(text, u"D:\\forms\\f.zfl", 1, 2)) return 0;
  PropertiesPane pane;
  for (CTreeNode* w = parser.Root()->firstChild; w; w = w->nextSibling) {
    if (FormNodeKind(w) != kFormNodeWindow) continue;
    PageObject window;
    window.window = static_cast<CWndNode*>(w);
    pane.ShowWindowProperties(window);
    pane.RefreshWindowProperties(window, b.Next() % 2 ? -1 : 3);
    Edit(pane, b, 6);
    std::vector<CControlNode*> controls;
    for (CTreeNode* layer = w->firstChild; layer; layer = layer->nextSibling)
      if (FormNodeKind(layer) == kFormNodeLayer) Controls(layer->firstChild, controls);
    for (CControlNode* c : controls) {
      PageObject control;
      control.control = c;
      control.ownerWindow = w;
      pane.ShowControlProperties(control);
      pane.RefreshControlPosition(control);
      Edit(pane, b, 6);
      // A deleted menu item's node may be one of the collected ones: stop
      // here for this window, the way the designer drops a deleted object.
      if (c->controlType == kMenuType) break;
    }
    pane.Forget(w);
  }
  FormTexts out;
  BuildFormText(DescribeFormTree(parser.Root()->firstChild), u"D:\\forms\\f.zfl", out);
  return 0;
}
