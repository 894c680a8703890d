// The properties pane's pages, edits and menu items (see properties_pane.h).
#include "ide/designer/properties/properties_pane.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <cstdio>

#include "ide/designer/model/form_code.h"
#include "ide/designer/model/form_names.h"
#include "ide/designer/model/form_tables.h"
#include "ide/designer/properties/row_text.h"

namespace formprops {

namespace {

// Fills the rows of the shown window or control from the page tables and writes edits back into
// its nodes. The show methods set m_shown, m_shownObject and m_shownKind (1 for a window, 2 for a
// control, 0 for nothing), and the edit methods choose their target by them. m_rowNode and
// m_rowParent tell FillRow which nodes to read, so they have to be set before rows are made. A
// property edit runs from OnPropertyChanged through StoreRow, which checks the value before
// writing it, and comes back as an ApplyResult. Deleting a menu item waits in m_deferred until
// RunDeferred.
std::u16string Str(const CWString& s) { return std::u16string(s.GetText(), static_cast<size_t>(s.GetLength())); }

// Sixteen bytes hold the longest 32-bit value, -2147483648, which takes 11 characters and the
// terminator.
std::u16string Decimal(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", n);
  return std::u16string(buf, buf + std::char_traits<char>::length(buf));
}

// These two classes keep their data in a slot's text; the callers of KindSlot use value for the
// others.
bool IsTextClass(FormValueClass c) { return c == FormValueClass::kText || c == FormValueClass::kPath; }

// Field `field` of a node's kind block, when the block has that field and it
// is of the asked class; null otherwise. A block read from a file may be of
// a kind whose table is shorter than a page expects: nothing beyond it is
// touched.
FormKindSlot* KindSlot(CControlNode* node, int field, bool text) {
  if (!node || field < 0) return nullptr;
  const FormKindInfo* k = FindFormKind(node->controlType);
  FormKindSlot* slots = KindBlockSlots(node);
  if (!k || !slots || field >= k->fieldCount) return nullptr;
  // Without this match a caller would read or write the slot member that the field does not use.
  if (IsTextClass(k->fields[field].valueClass) != text) return nullptr;
  return &slots[field];
}

// The code of the choice that the text names among the first `limit`
// choices of the row; false when none does.
bool ChoiceCode(const PropItem& item, const std::u16string& text, int32_t& code) {
  const RowDef& d = *item.def;
  int limit = static_cast<int>(item.choices.size());
  // With four choices and a searchLimit of 2, the text of the third choice is not found, although
  // the row lists it.
  if (d.searchLimit > 0) limit = std::min(limit, d.searchLimit);
  for (int i = 0; i < limit; ++i) {
    if (item.choices[i] != text) continue;
    // The position in item.choices is not the table index, because MakeRow drops repeated texts
    // and may shorten the list. The code therefore comes from the first table entry with the same
    // text.
    for (int c = 0; c < d.choiceCount; ++c)
      if (item.choices[i] == d.choices[c].text) {
        code = d.choices[c].code;
        return true;
      }
    return false;
  }
  return false;
}

// Reading stops at the first character that is not a digit, so "12ab" gives 12, "-7" gives -7 and
// "abc" gives 0.
int32_t IntOf(const PropValue& v) {
  if (v.type != ValueType::kText) return v.number;
  // A number typed as text: decimal, optional sign; anything else is 0.
  int64_t n = 0;
  size_t i = 0;
  bool negative = false;
  if (i < v.text.size() && (v.text[i] == u'-' || v.text[i] == u'+')) negative = v.text[i++] == u'-';
  for (; i < v.text.size() && v.text[i] >= u'0' && v.text[i] <= u'9'; ++i) {
    n = n * 10 + (v.text[i] - u'0');
    // Capping at one past INT32_MAX keeps a long run of digits from overflowing n and still lets
    // "-2147483648" come out exactly. Without a minus sign the capped value is clamped to
    // 2147483647 below.
    if (n > 0x80000000LL) n = 0x80000000LL;
  }
  if (negative) n = -n;
  return static_cast<int32_t>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
}

// A typed number read whole: decimal digits with an optional sign (the
// grid's rule, and a '+' as well), or the number the grid's spin box holds.
// false for any other text and for a number beyond 32 bits.
bool TypedInt(const PropValue& v, int32_t& out) {
  if (v.type != ValueType::kText) {
    out = v.number;
    return true;
  }
  // The plus sign is dropped only when a digit follows it. Otherwise "+-5" would be handed on as
  // "-5" and be accepted as a number.
  const bool plus = v.text.size() > 1 && v.text[0] == u'+' && v.text[1] >= u'0' && v.text[1] <= u'9';
  return ParseDecimalInt(plus ? v.text.substr(1) : v.text, out);
}

std::u16string Decimal16(int32_t v) {
  std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

std::u16string TextOf(const PropValue& v) {
  if (v.type == ValueType::kText) return v.text;
  return Decimal(v.number);
}

// The name is compared as well as the kind, so an action row with another name does not count as
// the menu's action row.
bool IsAction(const PropItem* item) {
  return item && !item->isGroup && item->def && item->def->kind == RowKind::kAction && item->name == kMenuActionName;
}

// The action row of a group (the node its items work under), null when none.
PropItem* ActionRowOf(PropItem* group) {
  if (!group) return nullptr;
  for (auto& c : group->children)
    if (IsAction(c.get())) return c.get();
  return nullptr;
}

// How the form text carries the field a row stores into (kPosition for a
// row that stores nothing the text checks).
FormValueClass FieldClass(const RowDef& d, CControlNode* node) {
  // Window and control fields are found by comparing member pointers with the key tables. StoreRow
  // passes the resulting class to FormNumberFault to learn whether the number can be saved.
  switch (d.field) {
    case Field::kWindowInt:
      for (int i = 0; i < kWindowKeyCount; ++i)
        if (kWindowKeys[i].number == d.wndInt) return kWindowKeys[i].valueClass;
      break;
    case Field::kControlInt:
      for (int i = 0; i < kControlKeyCount; ++i)
        if (kControlKeys[i].number == d.ctlInt) return kControlKeys[i].valueClass;
      break;
    case Field::kKind:
      // A kind field without a key falls through to kPosition, as does a field number outside the
      // kind's table.
      if (const FormKindInfo* k = node ? FindFormKind(node->controlType) : nullptr)
        if (d.kindField >= 0 && d.kindField < k->fieldCount && k->fields[d.kindField].key)
          return k->fields[d.kindField].valueClass;
      break;
    default:
      break;
  }
  return FormValueClass::kPosition;
}

}  // namespace

// The values are in COLORREF order, with blue in the highest of the three bytes: 0xD77800 is red
// 0x00, green 0x78 and blue 0xD7. An index not listed here gives black.
uint32_t StandardSysColour(int32_t index) {
  switch (index) {
    case kColourWindow: return 0xFFFFFF;
    case kColourMenuText: return 0x000000;
    case kColourWindowText: return 0x000000;
    case kColourHighlight: return 0xD77800;
    case kColourBtnFace: return 0xF0F0F0;
    case kColourBtnShadow: return 0xA0A0A0;
    case kColourBtnText: return 0x000000;
    default: return 0;
  }
}

// Only the first %s is replaced, and a null help text gives an empty string. For the event pages,
// "添加 %s 处理函数" receives the event's name instead of a type text.
std::u16string FormatHelp(const char16_t* help, const std::u16string& typeText) {
  std::u16string out = help ? help : u"";
  size_t at = out.find(u"%s");
  if (at != std::u16string::npos) out.replace(at, 2, typeText);
  return out;
}

// --- Toolbar --------------------------------------------------------------------------

void PropertiesPane::OnCommand(int command) {
  switch (command) {
    case kCmdExpandAll:
      VisibleGrid().ExpandAll();
      break;
    case kCmdSort:
      // Only the flag changes and the items stay in table order. The enabling code addresses rows
      // by fixed group and row numbers, so reordering the data itself would make it reach the
      // wrong rows.
      VisibleGrid().sorted = !VisibleGrid().sorted;
      break;
    case kCmdShowProperties:
      m_showEvents = 0;
      break;
    case kCmdShowEvents:
      m_showEvents = 1;
      break;
    default:
      break;
  }
}

// The button of the grid already on view is disabled, so exactly one of the two switching commands
// is enabled while m_showEvents is 0 or 1. An unknown command is disabled.
bool PropertiesPane::CommandEnabled(int command) const {
  if (command == kCmdShowProperties) return m_showEvents == 1;
  if (command == kCmdShowEvents) return m_showEvents == 0;
  return command == kCmdExpandAll || command == kCmdSort;
}

bool PropertiesPane::CommandChecked(int command) const {
  if (command != kCmdSort) return false;
  // Each grid has its own sorted flag, so the check mark can change when the pane switches between
  // properties and events.
  return (m_showEvents ? m_eventGrid : m_propertyGrid).sorted;
}

// --- Rows ------------------------------------------------------------------------------

uint32_t PropertiesPane::UnsetColour(const RowDef& def) const {
  // def.colour has two meanings: with fixedColour it is the colour itself, otherwise an index that
  // m_sysColour turns into one.
  return def.fixedColour ? def.colour : m_sysColour(static_cast<int32_t>(def.colour));
}

// The text supplied with the shown object comes first, and the page table's text is used only when
// that is empty.
std::u16string PropertiesPane::ShownTypeText() const {
  if (!m_shown.typeText.empty()) return m_shown.typeText;
  if (m_shown.control)
    if (const PageDef* p = FindControlPage(m_shown.control->controlType)) return p->typeText;
  return u"";
}

// Reads the row's value from the nodes into the item and writes nothing back. The item's def and
// its final choices must be in place, because a choice is accepted only if its text is in
// item.choices.
void PropertiesPane::FillRow(PropItem& item, bool firstBuild) const {
  const RowDef& d = *item.def;
  // The window is read only while m_rowNode is null. A node left over from a control page would
  // make every window row show its fallback.
  CWndNode* w = m_rowNode ? nullptr : m_shown.window;
  CControlNode* n = m_rowNode;

  // The fallback is returned when the object or the field does not exist, so each row kind passes
  // the value that it treats as not set.
  auto readInt = [&](int32_t fallback) -> int32_t {
    switch (d.field) {
      case Field::kWindowInt:
        return w ? w->*d.wndInt : fallback;
      case Field::kControlInt:
        return n ? n->*d.ctlInt : fallback;
      case Field::kKind:
        if (FormKindSlot* s = KindSlot(n, d.kindField, false)) return s->value;
        return fallback;
      case Field::kParentKind:
        // Only rows of a menu item's group are made with m_rowParent set; for other rows this
        // falls back as if the field were not set.
        if (FormKindSlot* s = KindSlot(m_rowParent, d.kindField, false)) return s->value;
        return fallback;
      default:
        return fallback;
    }
  };
  auto readText = [&]() -> std::u16string {
    switch (d.field) {
      case Field::kTypeText:
        return ShownTypeText();
      case Field::kWindowType:
        return w ? WindowTypeText(w->windowType) : u"";
      case Field::kName:
        return n ? Str(n->name) : w ? Str(w->name) : u"";
      case Field::kCaption:
        return n ? Str(n->caption) : w ? Str(w->caption) : u"";
      case Field::kWindowText:
        return w ? Str(w->*d.wndText) : u"";
      case Field::kKind:
        if (FormKindSlot* s = KindSlot(n, d.kindField, true)) return Str(s->text);
        return u"";
      default:
        return u"";
    }
  };

  switch (d.kind) {
    case RowKind::kText:
    case RowKind::kFile:
      item.value = PropValue::Text(readText());
      break;
    case RowKind::kNumber:
    case RowKind::kNumberNoSpin:
    case RowKind::kNumberSpinNoRange:
      item.value = PropValue::Int(readInt(kFormUnset));
      break;
    case RowKind::kYesNo: {
      int32_t v = readInt(kFormUnset);
      // A negative number means not set, and the table decides how that looks: -1 shows yes when
      // unsetYes is true and no otherwise, while 0 is no in both cases.
      item.value = PropValue::Bool(v > 0 || (v < 0 && d.unsetYes));
      break;
    }
    case RowKind::kChoice: {
      // The initial text stays in place when the row has no field, or when the stored code matches
      // no choice on offer.
      item.value = PropValue::Text(d.initial);
      if (d.field == Field::kNone) break;
      // The stored code is looked up among the row's choices, never used as
      // an index: a value read from a file may be anything.
      int32_t code = readInt(kFormUnset);
      for (int c = 0; c < d.choiceCount; ++c) {
        if (d.choices[c].code != code) continue;
        // A code can be in the table while its text is not offered, as with the client styles cut
        // from the list for windows that are not child windows. The row then keeps its initial
        // text.
        if (std::find(item.choices.begin(), item.choices.end(), d.choices[c].text) != item.choices.end())
          item.value = PropValue::Text(d.choices[c].text);
        break;
      }
      break;
    }
    case RowKind::kColour: {
      int32_t v = readInt(kFormNoColour);
      // kFormNoColour and anything above it count as no colour. What is shown instead depends on
      // firstBuild: a window row shows kWindowPageFirstColour when the page is built and the
      // table's unset colour on a refresh.
      if (v < kFormNoColour)
        item.value = PropValue::Colour(static_cast<uint32_t>(v));
      else if (firstBuild && d.field == Field::kWindowInt)
        item.value = PropValue::Colour(kWindowPageFirstColour);
      else
        item.value = PropValue::Colour(UnsetColour(d));
      break;
    }
    case RowKind::kAction:
      item.value = PropValue::Text(u"");
      break;
  }
}

// The item keeps the address of def, so rows must be made from tables that outlive the grid.
// ApplyKindEdit also compares that address with the table to recognise a row.
std::unique_ptr<PropItem> PropertiesPane::MakeRow(const RowDef& def, const std::u16string& typeText,
                                                  bool firstBuild) const {
  auto item = std::make_unique<PropItem>();
  item->def = &def;
  item->name = def.name;
  item->description = FormatHelp(def.help, typeText);
  item->dataValue = def.dataValue;
  item->enabled = !def.readOnly;
  if (def.kind == RowKind::kChoice || def.kind == RowKind::kAction) {
    item->choices.reserve(def.choiceCount);
    for (int c = 0; c < def.choiceCount; ++c)
      if (std::find(item->choices.begin(), item->choices.end(), def.choices[c].text) == item->choices.end())
        item->choices.emplace_back(def.choices[c].text);
  }
  if (def.kind == RowKind::kColour) item->defaultColour = UnsetColour(def);
  // The window's client styles 稍凹下 and 稍凸起 are offered to child windows only.
  if (def.field == Field::kWindowInt && def.wndInt == &CWndNode::clientStyle && m_shown.window &&
      m_shown.window->windowType != 6)
    item->choices.resize(2);
  // Adding and deleting menu items later find their node through this pointer, and so do the other
  // rows of the same group.
  if (def.kind == RowKind::kAction) item->node = m_rowNode;
  // This has to come last: a choice row's value is checked against the list as it stands after
  // duplicates and unavailable styles are gone.
  FillRow(*item, firstBuild);
  return item;
}

std::unique_ptr<PropItem> PropertiesPane::MakeGroup(const GroupDef& group, const std::u16string& typeText,
                                                    bool firstBuild) const {
  auto g = std::make_unique<PropItem>();
  g->isGroup = true;
  g->name = group.name;
  g->children.reserve(group.count);
  // Rows are added in table order, so a row's index in the group equals its index in group.rows.
  // The fixed positions given to At depend on this.
  for (int i = 0; i < group.count; ++i) g->Add(MakeRow(group.rows[i], typeText, firstBuild));
  return g;
}

// --- Window page ------------------------------------------------------------------------

void PropertiesPane::UpdateWindowEnabling() {
  auto on = [&](int g, int r) {
    PropItem* i = m_propertyGrid.At(g, r);
    return i && i->value.number != 0;
  };
  auto enable = [&](int g, int r, bool e) {
    if (PropItem* i = m_propertyGrid.At(g, r)) i->enabled = e;
  };
  // In group 4, row 2 is the help button and rows 0 and 1 are the minimise and maximise buttons.
  // Help excludes the other two: with help on and both others off, rows 0 and 1 are locked while
  // row 2 stays open, so that help can be switched off again.
  bool help = on(4, 2);
  enable(4, 2, !on(4, 0) && !on(4, 1));
  enable(4, 0, !help);
  enable(4, 1, !help);
  // Row 2 of group 5 can be edited only while row 1 above it holds a nonzero value.
  enable(5, 2, on(5, 1));
  enable(0, 0, false);
}

// Takes one of three paths. The window already shown gets only group 3 refreshed, another window
// reuses the existing rows with new values, and after a control page or an empty pane the whole
// page is built.
void PropertiesPane::ShowWindowProperties(const PageObject& window) {
  if (!window.window) return;
  if (m_shownKind == 1) {
    if (m_shownObject == window.Identity()) {
      RefreshWindowProperties(window, 3);
      return;
    }
    m_shown = window;
    // The new identity must be stored before the refresh below, which returns at once when its
    // window is not the one in m_shownObject.
    m_shownObject = window.Identity();
    m_deferred.clear();
    BuildWindowEvents(window);
    RefreshWindowProperties(window, -1);
    return;
  }
  BuildWindowEvents(window);
  m_shownKind = 1;
  m_shown = window;
  m_shownObject = window.Identity();
  m_deferred.clear();
  // FillRow takes its values from the window only when no row node is set, and a control page
  // leaves one behind.
  m_rowNode = m_rowParent = nullptr;
  m_propertyGrid.RemoveAll();
  const PageDef& page = WindowPage();
  for (int g = 0; g < page.groupCount; ++g) m_propertyGrid.AddGroup(MakeGroup(page.groups[g], u"", true));
  UpdateWindowEnabling();
}

// Refills a row from the shown window, but can keep its old text. If a row shows some choice and
// the stored code becomes one that no offered choice has, FillRow puts the initial text there and
// the text from before is restored.
void PropertiesPane::SetWindowRow(PropItem& item, bool keepInvalidChoice) {
  std::u16string before = item.value.text;
  FillRow(item, false);
  // A list value that names no choice keeps the row's previous text.
  if (keepInvalidChoice && item.def->kind == RowKind::kChoice && item.value.text == item.def->initial) {
    int32_t code = item.def->wndInt && m_shown.window ? m_shown.window->*item.def->wndInt : kFormUnset;
    // The initial text alone proves nothing, since a valid code may name that same choice. Only a
    // code that matches no offered choice brings the old text back.
    bool valid = false;
    for (size_t c = 0; c < item.choices.size(); ++c)
      for (int k = 0; k < item.def->choiceCount; ++k)
        if (item.choices[c] == item.def->choices[k].text && item.def->choices[k].code == code) valid = true;
    if (!valid) item.value.text = before;
  }
}

void PropertiesPane::RefreshWindowProperties(const PageObject& window, int mode) {
  // The page belongs to the shown window: another window's values would be
  // shown under the rows whose edits go to the shown one.
  if (m_shownKind != 1 || !window.window || window.Identity() != m_shownObject) return;
  // Mode -1 refreshes every group and mode 3 only the group with index 3; any other mode changes
  // nothing.
  if (mode != -1 && mode != 3) return;
  m_shown = window;
  // SetWindowRow calls FillRow, which reads the window only while these are null.
  m_rowNode = m_rowParent = nullptr;
  const PageDef& page = WindowPage();
  for (int g = 0; g < page.groupCount && g < static_cast<int>(m_propertyGrid.groups.size()); ++g) {
    if (mode == 3 && g != 3) continue;
    PropItem& group = *m_propertyGrid.groups[g];
    for (auto& row : group.children) {
      if (!row->def) continue;
      if (row->def->wndInt == &CWndNode::clientStyle) {
        bool child = window.window->windowType == 6;
        // The size tells whether the list is in its short or long form, so repeated refreshes of a
        // child window do not append the two styles again. The list must be adjusted before
        // SetWindowRow looks for the stored code in it.
        if (child && row->choices.size() == 2) {
          row->choices.emplace_back(u"稍凹下");
          row->choices.emplace_back(u"稍凸起");
        } else if (!child && row->choices.size() == 4) {
          row->choices.resize(2);
        }
      }
      SetWindowRow(*row, true);
    }
  }
  UpdateWindowEnabling();
}

// --- Event pages ---------------------------------------------------------------------------

void PropertiesPane::BuildEvents(int32_t kind, const CWString& name, CEventNode* events) {
  // This frees the previous event rows, so a pointer to one of them must not be kept across a
  // rebuild.
  m_eventGrid.RemoveAll();
  auto group = std::make_unique<PropItem>();
  group->isGroup = true;
  group->name = u"事件";
  int32_t first = 0, last = 0;
  // A first code that is not positive means there are no events to list; both loops below are
  // skipped and the group stays empty.
  GetEventCodeRange(kind, first, last);
  std::u16string objectName = Str(name);
  // The table lists a kind's events in code order: walk it from the first
  // one instead of searching the whole table for every code.
  int cursor = 0;
  while (first > 0 && cursor < kFormEventCount && kFormEvents[cursor].code != first) ++cursor;
  // The cursor moves on only when its entry has the wanted code. For a range of 10 to 12 with
  // entries 10 and 12, code 10 comes from the cursor, 11 goes to FindEventName while the cursor
  // waits, and 12 comes from the cursor again.
  for (int32_t code = first; first > 0 && code <= last; ++code) {
    const char16_t* eventName = nullptr;
    if (cursor < kFormEventCount && kFormEvents[cursor].code == code)
      eventName = kFormEvents[cursor++].name;
    else
      eventName = FindEventName(code);
    // A code without a name inside the range gets no row, so row numbers cannot be turned into
    // event codes by adding first.
    if (!eventName) continue;
    auto row = std::make_unique<PropItem>();
    row->name = eventName;
    row->description = FormatHelp(u"添加 %s 处理函数", eventName);
    std::u16string handler;
    // The first node with this code supplies the handler, and ApplyEventEdit changes that same
    // node. Without one the row is empty.
    for (CEventNode* e = events; e; e = static_cast<CEventNode*>(e->nextSibling))
      if (e->code == code) {
        handler = Str(e->handler);
        break;
      }
    row->value = PropValue::Text(handler);
    // The one choice offered is the object's name, an underscore and the event's name, such as A_B
    // for object A and event B.
    row->choices.push_back(objectName + u"_" + eventName);
    group->Add(std::move(row));
  }
  m_eventGrid.AddGroup(std::move(group));
}

// Kind 0 selects the window's range of event codes; controls pass their own type.
void PropertiesPane::BuildWindowEvents(const PageObject& window) {
  if (window.window) BuildEvents(0, window.window->name, window.window->events);
}

void PropertiesPane::BuildControlEvents(const PageObject& control) {
  if (control.control) BuildEvents(control.control->controlType, control.control->name, control.control->events);
}

// --- Control pages --------------------------------------------------------------------------

void PropertiesPane::ShowControlProperties(const PageObject& control) {
  if (!control.control) return;
  // The events are rebuilt on every call, even when the same control is shown again and its
  // property rows are kept.
  BuildControlEvents(control);
  const PageDef* page = FindControlPage(control.control->controlType);
  if (!page) return;
  // Returning here keeps the existing rows, and with them the groups that are open and any
  // deletion still waiting in m_deferred.
  if (m_shownObject == control.Identity() && m_shownKind == 2) return;
  m_shown = control;
  m_shownObject = control.Identity();
  m_shownKind = 2;
  // The queue holds raw pointers to rows that the next line frees.
  m_deferred.clear();
  m_propertyGrid.RemoveAll();
  // Must be set before MakeGroup, because FillRow reads control fields through it and action rows
  // copy it as their node.
  m_rowNode = control.control;
  m_rowParent = nullptr;
  // Reads m_shown, so the new control has to be stored there first.
  std::u16string typeText = ShownTypeText();
  for (int g = 0; g < page->groupCount; ++g) m_propertyGrid.AddGroup(MakeGroup(page->groups[g], typeText, true));
  // The menu's action row works under the menu's node; the items the menu
  // already has (read from a file, or added before it was last shown) get
  // their groups again.
  if (page->type == kMenuType)
    if (PropItem* action = ActionRowOf(m_propertyGrid.groups.back().get())) {
      action->node = control.control;
      // Children that are not controls are passed over. AddMenuItemGroup adds the deeper levels
      // itself, so only the direct children are walked here.
      for (CTreeNode* c = control.control->firstChild; c; c = c->nextSibling)
        if (FormNodeKind(c) == kFormNodeControl)
          AddMenuItemGroup(m_propertyGrid.groups.back().get(), control.control, static_cast<CControlNode*>(c));
    }
}

// Updates only the position rows when the control is the one shown; for a different control it
// switches the page, which fills in the position as well.
void PropertiesPane::RefreshControlPosition(const PageObject& control) {
  if (m_shownKind != 2 || !control.control) return;
  if (m_shownObject != control.Identity()) {
    ShowControlProperties(control);
    return;
  }
  const CControlNode& n = *control.control;
  // The order must match rows 0 to 3 of group 2. The check for a kNumber row leaves other kinds of
  // row at those positions untouched.
  const int32_t values[] = {n.x, n.y, n.width, n.height};
  for (int r = 0; r < 4; ++r)
    if (PropItem* i = m_propertyGrid.At(2, r))
      if (i->def && i->def->kind == RowKind::kNumber) i->value = PropValue::Int(values[r]);
  PropItem* anchor = m_propertyGrid.At(2, 4);
  // Here the anchor is used as an index into the choices, hence the range check: 2 shows the third
  // choice, while a negative number or one past the end leaves the row's text as it is.
  if (anchor && anchor->def && anchor->def->ctlInt == &CControlNode::anchor && n.anchor >= 0 &&
      n.anchor < static_cast<int32_t>(anchor->choices.size()))
    anchor->value = PropValue::Text(anchor->choices[n.anchor]);
}

// --- Storing a value ---------------------------------------------------------------------------

namespace {

// Goes through the control and everything nested in it. Each name is stored with its node's
// address so that the caller can leave out the object being renamed.
void CollectNames(const FormControlEntry& c, std::vector<std::pair<const void*, std::u16string>>& objects,
                  std::vector<std::u16string>& handlers) {
  objects.emplace_back(c.node, Str(c.node->name));
  for (const CEventNode* e = c.node->events; e; e = static_cast<const CEventNode*>(e->nextSibling))
    handlers.push_back(Str(e->handler));
  for (const FormControlEntry& child : c.children) CollectNames(child, objects, handlers);
}

}  // namespace

// Returns a message when the name is taken and an empty string when it is free. It is also empty
// when no describeForm was supplied, since there is then no form to search.
std::u16string PropertiesPane::NameInFormFault(const std::u16string& name, const void* self, bool asHandler) const {
  if (!m_shown.describeForm) return u"";
  FormDescription form = m_shown.describeForm();
  std::vector<std::pair<const void*, std::u16string>> objects;
  std::vector<std::u16string> handlers;
  for (const FormWindowEntry& w : form.windows) {
    objects.emplace_back(w.node, Str(w.node->name));
    for (const CEventNode* e = w.node->events; e; e = static_cast<const CEventNode*>(e->nextSibling))
      handlers.push_back(Str(e->handler));
    for (const FormControlEntry& c : w.controls) CollectNames(c, objects, handlers);
  }
  // An object does not clash with its own present name, because self is skipped by address. A null
  // self compares against every object.
  for (const auto& o : objects)
    if (o.first != self && o.second == name)
      return u"界面中已有名为“" + name + u"”的窗口、控件或菜单项";
  // Several events may share one handler, so a handler name is not compared with other handlers.
  // An object's name is, because it must not equal any handler's.
  if (!asHandler)
    for (const std::u16string& h : handlers)
      if (h == name) return u"界面中已有名为“" + name + u"”的事件处理函数";
  return u"";
}

// True for an integer kind field whose initial value is kFormUnset, provided the row's minimum is
// not negative. A row with a negative minimum gets no exception here and relies on its own range.
bool PropertiesPane::KindRowTakesNotSet(const RowDef& d, CControlNode* n) const {
  CControlNode* owner = d.field == Field::kKind ? n : d.field == Field::kParentKind ? m_rowParent : nullptr;
  if (!owner || d.kindField < 0 || d.min < 0) return false;
  const FormKindInfo* k = FindFormKind(owner->controlType);
  if (!k || d.kindField >= k->fieldCount) return false;
  const FormKindField& f = k->fields[d.kindField];
  return f.valueClass == FormValueClass::kInt && f.initial == kFormUnset;
}

// Checks the item's value first and writes to the node only after every check has passed, so a
// refused edit leaves the node unchanged. A null n means the shown window is the target. A true
// result means the value was written; a false one comes with a message in m_refused only when a
// check rejected the value.
bool PropertiesPane::StoreRow(const RowDef& d, PropItem& item, CControlNode* n) {
  CWndNode* w = n ? nullptr : m_shown.window;
  const PropValue& v = item.value;
  int32_t number = 0;
  std::u16string text;
  switch (d.kind) {
    case RowKind::kText:
    case RowKind::kFile: {
      text = TextOf(v);
      std::u16string fault = d.field == Field::kName ? FormNameFault(text) : FormTextFault(text);
      // The search through the form runs only for names that passed the name rule, so the message
      // gives the first fault found.
      if (fault.empty() && d.field == Field::kName)
        fault = NameInFormFault(text, n ? static_cast<const void*>(n) : static_cast<const void*>(w), false);
      if (!fault.empty()) {
        // The stored text is shown again, as it was before the edit.
        std::u16string stored;
        if (d.field == Field::kName) stored = n ? Str(n->name) : w ? Str(w->name) : u"";
        else if (d.field == Field::kCaption) stored = n ? Str(n->caption) : w ? Str(w->caption) : u"";
        else if (d.field == Field::kWindowText && w) stored = Str(w->*d.wndText);
        else if (d.field == Field::kKind)
          if (FormKindSlot* s = KindSlot(n, d.kindField, true)) stored = Str(s->text);
        item.value = PropValue::Text(stored);
        m_refused = u"“" + item.name + u"”的值无法保存: " + fault;
        return false;
      }
      break;
    }
    case RowKind::kNumber:
    case RowKind::kNumberNoSpin:
    case RowKind::kNumberSpinNoRange:
    case RowKind::kColour:
      // A number that does not fit its row is refused where it is typed,
      // never cut down to another value the user did not write. A kind
      // field whose "not set" is -1 (a menu item's 标识号 holds it until one
      // is typed) takes -1 too, and an emptied cell stands for it.
      if (KindRowTakesNotSet(d, n) && v.type == ValueType::kText && v.text.empty()) {
        // For example, clearing the cell of such a field stores -1 instead of failing as text that
        // is not a number.
        number = kFormUnset;
        item.value = PropValue::Int(kFormUnset);  // the cell shows what is stored
      } else if (!TypedInt(v, number)) {
        m_refused = u"“" + item.name + u"”的值无法保存: “" + TextOf(v) + u"”不是 32 位整数";
        FillRow(item, false);
        return false;
      }
      // Only kNumber rows have their range enforced. With a range of 0 to 100, 150 is refused, and
      // -1 passes only if the field can be not set; the two other number kinds and colours accept
      // any 32-bit value at this point.
      if (d.kind == RowKind::kNumber && (number < d.min || number > d.max) &&
          !(number == kFormUnset && KindRowTakesNotSet(d, n))) {
        m_refused = u"“" + item.name + u"”的值无法保存: " + Decimal16(number) + u" 不在 " + Decimal16(d.min) +
                    u" 到 " + Decimal16(d.max) + u" 之间" +
                    (KindRowTakesNotSet(d, n) ? u"（也可以是 -1 或空白: 不设置）" : u"");
        FillRow(item, false);
        return false;
      }
      break;
    case RowKind::kYesNo:
      // Any nonzero value becomes 1, so saving an edited row never stores the negative not set
      // value.
      number = IntOf(v) != 0 ? 1 : 0;
      break;
    case RowKind::kChoice:
      // A text that names no choice within the search limit ends the edit without a message.
      if (!ChoiceCode(item, TextOf(v), number)) return false;
      break;
    case RowKind::kAction:
      return false;
  }
  // Yes/no values and choice codes pass through here too, not only typed numbers. Text rows have
  // already been checked by FormTextFault or FormNameFault.
  if (d.kind != RowKind::kText && d.kind != RowKind::kFile) {
    // A number the form text cannot carry would be gone after the next save.
    if (const char16_t* fault = FormNumberFault(FieldClass(d, n), number)) {
      m_refused = u"“" + item.name + u"”的值无法保存: " + fault;
      FillRow(item, false);
      return false;
    }
  }
  switch (d.field) {
    case Field::kName:
      if (n) n->name = text.c_str();
      else if (w) w->name = text.c_str();
      else return false;
      return true;
    case Field::kCaption:
      if (n) n->caption = text.c_str();
      else if (w) w->caption = text.c_str();
      else return false;
      return true;
    case Field::kWindowText:
      if (!w) return false;
      w->*d.wndText = text.c_str();
      return true;
    case Field::kWindowInt:
      if (!w) return false;
      w->*d.wndInt = number;
      return true;
    case Field::kControlInt:
      if (!n) return false;
      n->*d.ctlInt = number;
      return true;
    case Field::kKind: {
      bool isText = d.kind == RowKind::kText || d.kind == RowKind::kFile;
      // If the row's kind and the field's class disagree about text, KindSlot returns null and
      // nothing is stored.
      FormKindSlot* s = KindSlot(n, d.kindField, isText);
      if (!s) return false;
      if (isText)
        s->text = text.c_str();
      else
        s->value = number;
      return true;
    }
    default:
      return false;  // shown only
  }
}

// --- Edits -------------------------------------------------------------------------------------

ApplyResult PropertiesPane::OnPropertyChanged(int gridId, PropItem* item) {
  // Cleared first so that a message from an earlier edit cannot be reported with this one.
  m_refused.clear();
  if (gridId == kPropertyGridId) return WithRefusal(ApplyPropertyEdit(item));
  if (gridId == kEventGridId) return WithRefusal(ApplyEventEdit(item));
  return {};
}

// Moves the message that StoreRow or ApplyEventEdit left in m_refused into the result, leaving the
// member empty for the next edit.
ApplyResult PropertiesPane::WithRefusal(ApplyResult result) {
  result.refused.swap(m_refused);
  m_refused.clear();
  return result;
}

ApplyResult PropertiesPane::ApplyPropertyEdit(PropItem* item) {
  ApplyResult result;
  if (!item || item->isGroup || !item->def || !m_propertyGrid.Holds(item)) return result;
  // Menus branch off before Position is asked, because the rows of menu items lie in nested
  // groups, where Position returns false.
  if (m_shownKind == 2 && m_shown.control && m_shown.control->controlType == kMenuType) return ApplyMenuEdit(item);
  int g = -1, r = -1;
  if (!m_propertyGrid.Position(item, g, r)) return result;
  const RowDef& d = *item->def;
  if (d.readOnly) return result;
  if (m_shownKind == 1 && m_shown.window) {
    if (!StoreRow(d, *item, nullptr)) return result;
    result.handled = true;
    result.then = d.then;
    result.index = d.index;
    // Rows whose enabled state follows the edited one.
    if (g == 1 && r == 1) {
      // Rows 2 to 4 of group 3 can be edited only while row 1 of group 1 is nonzero.
      for (int k = 2; k <= 4; ++k)
        if (PropItem* i = m_propertyGrid.At(3, k)) i->enabled = item->value.number != 0;
    } else if (g == 4 && r <= 2) {
      // These are read from the window after StoreRow has written the edit, so they include the
      // new value. A negative, unset number counts as off for help but as on for the other two.
      bool help = m_shown.window->helpButton > 0;
      bool minimise = m_shown.window->minimizeButton != 0;
      bool maximise = m_shown.window->maximizeButton != 0;
      if (r == 2) {
        if (PropItem* i = m_propertyGrid.At(4, 0)) i->enabled = !help;
        if (PropItem* i = m_propertyGrid.At(4, 1)) i->enabled = !help;
      } else if (PropItem* i = m_propertyGrid.At(4, 2)) {
        i->enabled = !minimise && !maximise;
      }
    } else if (g == 5 && r == 1) {
      if (PropItem* i = m_propertyGrid.At(5, 2)) i->enabled = item->value.number != 0;
    }
    return result;
  }
  if (m_shownKind == 2 && m_shown.control) {
    // Groups from index 4 on go to ApplyKindEdit, which accepts only group 4; a row in a later
    // group leaves the result unhandled.
    if (g >= 4) {
      ApplyKindEdit(item, result);
      return result;
    }
    if (!StoreRow(d, *item, m_shown.control)) return result;
    result.handled = true;
    result.then = d.then;
    result.index = d.index;
  }
  return result;
}

// Leaves result untouched whenever it returns false, so the caller can return it as it is.
bool PropertiesPane::ApplyKindEdit(PropItem* item, ApplyResult& result) {
  int g = -1, r = -1;
  if (!item || !item->def || !m_shown.control || !m_propertyGrid.Position(item, g, r) || g != 4) return false;
  // The row must be the very table entry at its position on this control type's page. A row made
  // from another table fails the address comparison even when its numbers fit.
  const PageDef* page = FindControlPage(m_shown.control->controlType);
  if (!page || page->groupCount <= 4 || r >= page->groups[4].count || &page->groups[4].rows[r] != item->def)
    return false;
  if (!StoreRow(*item->def, *item, m_shown.control)) return false;
  result.handled = true;
  result.then = item->def->then;
  result.index = item->def->index;
  return true;
}

ApplyResult PropertiesPane::ApplyEventEdit(PropItem* item) {
  ApplyResult result;
  if (!item || item->isGroup || !m_eventGrid.Holds(item)) return result;
  // Event rows have no def, so the code is found again from the name that BuildEvents put in the
  // row.
  int32_t code = FindEventCode(item->name.c_str());
  if (code == 0) return result;
  std::u16string text = TextOf(item->value);
  CEventNode** chain = nullptr;
  if (m_shownKind == 1 && m_shown.window)
    chain = &m_shown.window->events;
  else if (m_shownKind == 2 && m_shown.control)
    chain = &m_shown.control->events;
  if (!chain) return result;
  // A handler name becomes a function of the companion code: one that the
  // form or the code could not hold is refused (an empty one clears).
  if (!text.empty()) {
    // Judged as the save judges it when ZML's vocabulary is at hand (the
    // IDE loads it from ZML's folder): ZML's word rules and what the
    // companion beside the form and its includes declare; else the form's
    // name rule, which is narrower.
    const CFormCodeWords* words = FormCodeWordsOfProgram();
    std::u16string fault;
    if (words && words->Ready()) {
      auto faults = FormHandlerFaults(m_shown.formPath ? m_shown.formPath() : std::u16string(), {text}, words);
      if (!faults.empty()) fault = faults.front().second;
    } else {
      fault = FormNameFault(text);
    }
    // With a null self, the name of the control or window that owns the event is refused as well,
    // since the handler would share it.
    if (fault.empty()) fault = NameInFormFault(text, nullptr, true);
    if (!fault.empty()) {
      std::u16string stored;
      for (CEventNode* e = *chain; e; e = static_cast<CEventNode*>(e->nextSibling))
        if (e->code == code) {
          stored = Str(e->handler);
          break;
        }
      item->value = PropValue::Text(stored);
      m_refused = u"事件处理函数名“" + text + u"”无法使用: " + fault;
      return result;
    }
  }
  const void* owner = m_shownKind == 1 ? static_cast<const void*>(m_shown.window) : m_shown.control;
  CEventNode* last = nullptr;
  // Either finds the event's node and finishes inside the loop, or ends with last at the tail of
  // the chain, ready for appending.
  for (CEventNode* e = *chain; e; e = static_cast<CEventNode*>(e->nextSibling)) {
    if (e->code == code) {
      const std::u16string before = Str(e->handler);
      // Confirming the same name is not an edit, so the form is not marked as modified.
      if (before == text) return result;
      // An empty text clears the handler but leaves the node in the chain; a later name for the
      // same event reuses it.
      e->handler = text.c_str();
      if (m_shown.handlerChanged) m_shown.handlerChanged(owner, code, before, text);
      result.handled = true;
      result.then = Then::kMarkModified;
      return result;
    }
    last = e;
  }
  // Clearing an event that has no node changes nothing and does not create an empty one.
  if (text.empty()) return result;
  auto* e = new CEventNode();
  e->code = code;
  e->handler = text.c_str();
  // An empty chain has no tail, so the new node is stored through chain into the owner's own
  // events pointer.
  if (last)
    last->nextSibling = e;
  else
    *chain = e;
  if (m_shown.handlerChanged) m_shown.handlerChanged(owner, code, u"", text);
  // A handler changes the companion code that the next save writes.
  result.handled = true;
  result.then = Then::kMarkModified;
  return result;
}

// Takes the same path as an edit made in the grid. The value has to be placed in the item first,
// because the apply step reads it from there; a missing or disabled row returns an unhandled
// result.
ApplyResult PropertiesPane::EditProperty(int group, int row, const PropValue& value) {
  PropItem* item = m_propertyGrid.At(group, row);
  if (!item || !item->enabled) return {};
  item->value = value;
  return OnPropertyChanged(kPropertyGridId, item);
}

// Looks the row up by the event's name among the events of the shown object, so an event that its
// kind does not have gives an unhandled result.
ApplyResult PropertiesPane::EditEvent(const std::u16string& eventName, const std::u16string& handler) {
  for (auto& g : m_eventGrid.groups)
    for (auto& row : g->children)
      if (row->name == eventName) {
        row->value = PropValue::Text(handler);
        return OnPropertyChanged(kEventGridId, row.get());
      }
  return {};
}

// --- Menu -------------------------------------------------------------------------------------------

ApplyResult PropertiesPane::ApplyMenuEdit(PropItem* item) {
  ApplyResult result;
  CControlNode* menu = m_shown.control;
  if (!item || !item->def || !menu) return result;
  int g = -1, r = -1;
  bool topLevel = m_propertyGrid.Position(item, g, r);
  // These positions are stored in the menu's own node: row 1 of group 0, rows 0 to 3 of group 1
  // and all of group 2.
  if (topLevel && ((g == 0 && r == 1) || (g == 1 && r <= 3) || g == 2)) {
    if (!StoreRow(*item->def, *item, menu)) return result;
    result.handled = true;
    result.then = item->def->then;
    result.index = item->def->index;
    return result;
  }
  if (IsAction(item)) {
    std::u16string text = TextOf(item->value);
    int chosen = -1;
    for (size_t c = 0; c < item->choices.size() && chosen < 0; ++c)
      if (item->choices[c] == text) chosen = static_cast<int>(c);
    if (chosen < 0 || (chosen == 2 && item->choices.size() <= 2)) return result;
    // The row goes back to empty, so that the same action can be chosen again.
    item->value = PropValue::Text(u"");
    // The position of the chosen text decides the action: 0 adds an item, 1 only opens the group
    // and so does not mark the form as modified, and 2 queues the deletion.
    if (chosen == 0) {
      AddMenuItem(item);
      result.handled = true;
      result.then = Then::kMarkModified;
    } else if (chosen == 1) {
      if (item->parent) item->parent->expanded = true;
      result.handled = true;
    } else {
      // The grid is still reporting this row: the deletion runs afterwards.
      if (std::find(m_deferred.begin(), m_deferred.end(), item) == m_deferred.end()) m_deferred.push_back(item);
      // Choosing deletion twice before RunDeferred still queues the row once.
      result.handled = true;
    }
    return result;
  }
  // A row of an item group: stored in the item's node (its action row's node).
  if (!topLevel && item->parent && item->def->field != Field::kNone && item->def->field != Field::kParentKind) {
    // Item rows do not carry their node; it is taken from the action row beside them, so a group
    // without one cannot store edits.
    PropItem* action = ActionRowOf(item->parent);
    if (!action || !action->node) return result;
    if (!StoreRow(*item->def, *item, action->node)) return result;
    result.handled = true;
    result.then = item->def->then;
    return result;
  }
  return result;
}

void PropertiesPane::AddMenuItemGroup(PropItem* group, CControlNode* parent, CControlNode* node) {
  auto itemGroup = std::make_unique<PropItem>();
  itemGroup->isGroup = true;
  itemGroup->name = Str(node->name);
  // Points FillRow at this item and its parent while the rows are made.
  m_rowNode = node;
  m_rowParent = parent;
  for (int i = 0; i < kMenuItemRowCount; ++i) itemGroup->Add(MakeRow(kMenuItemRows[i], u"", false));
  // Restored before the recursion below, where each nested call sets the pair again for its own
  // item.
  m_rowNode = m_shown.control;
  m_rowParent = nullptr;
  // Taken before the move, which empties itemGroup; the item itself keeps its address.
  PropItem* added = itemGroup.get();
  group->Add(std::move(itemGroup));
  // The item's own items, under its action row.
  for (CTreeNode* c = node->firstChild; c; c = c->nextSibling)
    if (FormNodeKind(c) == kFormNodeControl) AddMenuItemGroup(added, node, static_cast<CControlNode*>(c));
}

void PropertiesPane::AddMenuItem(PropItem* actionRow) {
  CControlNode* parent = actionRow->node;
  PropItem* group = actionRow->parent;
  if (!parent || !group) return;
  // The first number whose name no object of the menu or the form has yet.
  std::vector<std::u16string> taken;
  // Starts at the menu itself rather than at the parent, so names used in its other branches are
  // found too. The explicit stack visits every node below it.
  std::vector<const CTreeNode*> pending{m_shown.control ? m_shown.control : parent};
  while (!pending.empty()) {
    const CTreeNode* n = pending.back();
    pending.pop_back();
    if (FormNodeKind(n) == kFormNodeControl) taken.push_back(Str(static_cast<const CControlNode*>(n)->name));
    for (const CTreeNode* c = n->firstChild; c; c = c->nextSibling) pending.push_back(c);
  }
  std::u16string name;
  // Takes the lowest free number: with 1 and 3 in use the new item gets 2, so a number freed by a
  // deletion is used again.
  for (int number = 1;; ++number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", number);
    name = kMenuItemGroupFormat;
    // kMenuItemGroupFormat has to contain %d, because replace throws std::out_of_range when find
    // returns npos.
    name.replace(name.find(u"%d"), 2, std::u16string(digits, digits + std::char_traits<char>::length(digits)));
    if (std::find(taken.begin(), taken.end(), name) == taken.end() && NameInFormFault(name, nullptr, false).empty())
      break;
  }
  // Field 0 of the parent's kind block becomes 1 as soon as it gains an item. The write is skipped
  // when the block has no such numeric field.
  if (FormKindSlot* s = KindSlot(parent, 0, false)) s->value = 1;
  auto* node = new CControlNode();
  node->controlType = kMenuType;
  // The block has to exist before AddMenuItemGroup makes the rows, since KindSlot finds no field
  // without it.
  CreateKindBlock(kMenuType - 2, node);
  parent->AppendChild(node);
  // The name is set before the group is made, which copies it as its own title.
  node->name = name.c_str();
  node->caption = name.c_str();
  AddMenuItemGroup(group, parent, node);
  group->expanded = true;
}

bool PropertiesPane::RunDeferred() {
  bool deleted = false;
  std::vector<PropItem*> pending;
  // Takes the whole queue at once, so m_deferred is empty again whatever happens to the individual
  // rows.
  pending.swap(m_deferred);
  for (PropItem* row : pending) {
    // The row may be gone meanwhile: the page was rebuilt, or an item above
    // it was deleted first.
    if (!m_propertyGrid.Holds(row) || !row->node) continue;
    PropItem* itemGroup = row->parent;
    // An item's action row sits in the item's group, which sits in the holder. For the menu's own
    // action row the holder is null, so the menu itself cannot be deleted this way.
    PropItem* holder = itemGroup ? itemGroup->parent : nullptr;
    PropItem* holderAction = ActionRowOf(holder);
    if (!holder || !holderAction || !holderAction->node) continue;
    // Both nodes are copied out first, because removing the group frees the action row that holds
    // one of them.
    CControlNode* node = row->node;
    CControlNode* parentNode = holderAction->node;
    // The rows go before the node, so no row is left pointing at a node that has been removed.
    holder->Remove(itemGroup);
    RemoveChildNode(parentNode, node);
    holder->expanded = true;
    deleted = true;
  }
  return deleted;
}

// --- Lifetime -------------------------------------------------------------------------------------------

void PropertiesPane::Forget(const void* gone) {
  // The argument is only compared by address, so it may belong to an object that is already
  // destroyed.
  if (!gone || m_shownKind == 0) return;
  if (gone != m_shownObject && gone != m_shown.ownerWindow && gone != m_shown.document &&
      gone != static_cast<const void*>(m_shown.window) && gone != static_cast<const void*>(m_shown.control))
    return;
  Clear();
}

void PropertiesPane::FollowDocument(const void* active) {
  // Empties the pane when the active document is not the one that owns the shown object; nothing
  // new is shown here.
  if (m_shownKind == 0 || m_shown.document == active) return;
  Clear();
}

// Returns to the state where nothing is shown. The choice between properties and events and each
// grid's sorted flag are kept, so the next page opens in the same mode.
void PropertiesPane::Clear() {
  m_shownKind = 0;
  m_shownObject = nullptr;
  m_shown = PageObject();
  m_rowNode = m_rowParent = nullptr;
  m_deferred.clear();
  m_propertyGrid.RemoveAll();
  m_eventGrid.RemoveAll();
}

}  // namespace formprops
