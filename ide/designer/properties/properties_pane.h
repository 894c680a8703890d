// What the properties pane shows and does, without its windows: the
// property grid and the event grid as data, the page builders that fill
// them from the page tables, the application of an edited row to the form
// tree, the menu control's item groups and the pane's toolbar state.
//
// The pane's window mirrors the two grids into its grid controls, hands
// every reported change to OnPropertyChanged, and carries out on the live
// window or control what the answer says (ApplyResult).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ide/designer/model/form_nodes.h"
#include "ide/designer/model/form_writer.h"
#include "ide/designer/properties/page_tables.h"
#include "ide/designer/properties/prop_grid.h"

namespace formprops {

// The object a page is built for.
struct PageObject {
  const void* id = nullptr;          // the designer object (designed window or control object); null: the node
  CWndNode* window = nullptr;        // a form window's node
  CControlNode* control = nullptr;   // a control's node
  std::u16string typeText;           // a control's type text; empty: its kind's toolbox caption
  const void* ownerWindow = nullptr; // the designed window a control lies on
  const void* document = nullptr;    // the form document of either
  // The whole form as it is now (its windows, their controls and menu
  // items), for the names that must differ within it; unset: the object
  // alone.
  std::function<FormDescription()> describeForm;
  // The form file's path as it is now (its companion beside it declares
  // names a handler may not take); unset or empty: a form not saved yet.
  std::function<std::u16string()> formPath;
  // Told each handler an event of the object changes to in the events page
  // (owner: the window's or control's node; empty: none), so that the save
  // carries a renamed handler's code; unset: nobody is told.
  std::function<void(const void* owner, int32_t code, const std::u16string& before, const std::u16string& after)>
      handlerChanged;

  const void* Identity() const {
    if (id) return id;
    if (control) return control;
    return window;
  }
};

// What the window layer does after an edit was stored.
struct ApplyResult {
  bool handled = false;   // a value was stored (or a menu action ran)
  Then then = Then::kNothing;
  int32_t index = 0;      // ApplyProperty / ApplyWindowProperty index for those actions
  // Not empty when the typed value was refused (a name or text the form
  // cannot hold): why. Nothing was stored and the row shows the stored
  // value again; the window layer tells the user.
  std::u16string refused;
};

// The system colour of a COLOR_* number (GetSysColor on Windows).
using SysColourFn = uint32_t (*)(int32_t index);
// The default Windows colour scheme, for builds without the system.
uint32_t StandardSysColour(int32_t index);

// The colour a window page shows for an unset colour when it is first built.
constexpr uint32_t kWindowPageFirstColour = 0xFEC0D2;

class PropertiesPane {
 public:
  static constexpr int kPropertyGridId = 2;
  static constexpr int kEventGridId = 3;
  // Toolbar commands.
  static constexpr int kCmdExpandAll = 154;
  static constexpr int kCmdSort = 151;
  static constexpr int kCmdShowProperties = 152;
  static constexpr int kCmdShowEvents = 153;

  explicit PropertiesPane(SysColourFn sysColour = StandardSysColour) : m_sysColour(sysColour) {}

  PropGrid m_propertyGrid;
  PropGrid m_eventGrid;
  int32_t m_showEvents = 0;   // 0: property grid in front, 1: event grid
  int32_t m_shownKind = 0;    // 0 nothing, 1 a window, 2 a control
  const void* m_shownObject = nullptr;

  const PageObject& Shown() const { return m_shown; }

  // The object selector's one entry, and whether it is selected: it reads
  // the entry while the pane shows a form window or control (whichever is
  // selected on the canvas), and nothing while the pane shows nothing (no
  // form document active, or nothing of it selected yet).
  static constexpr const char16_t* kObjectSelectorEntry = u"窗口属性";
  bool ObjectSelected() const { return m_shownKind != 0; }

  // --- Toolbar ----------------------------------------------------------------
  PropGrid& VisibleGrid() { return m_showEvents ? m_eventGrid : m_propertyGrid; }
  void OnCommand(int command);
  // Enabled state and check mark of a toolbar command.
  bool CommandEnabled(int command) const;
  bool CommandChecked(int command) const;

  // --- Pages --------------------------------------------------------------------
  void ShowWindowProperties(const PageObject& window);
  // Mode -1: every row; mode 3: the position group; other modes nothing.
  void RefreshWindowProperties(const PageObject& window, int mode);
  void BuildWindowEvents(const PageObject& window);
  void BuildControlEvents(const PageObject& control);
  void ShowControlProperties(const PageObject& control);
  // The control's rectangle changed on the canvas.
  void RefreshControlPosition(const PageObject& control);

  // --- Edits --------------------------------------------------------------------
  // A change reported by grid `gridId` (2 properties, 3 events); other ids
  // change nothing.
  ApplyResult OnPropertyChanged(int gridId, PropItem* item);
  ApplyResult ApplyPropertyEdit(PropItem* item);
  ApplyResult ApplyEventEdit(PropItem* item);
  // The kind group's rows of a control page; false when the row is not one.
  bool ApplyKindEdit(PropItem* item, ApplyResult& result);
  ApplyResult ApplyMenuEdit(PropItem* item);

  // What a person does in the grid: give row (group, row) a value and have
  // the change reported. Null item or a disabled row: nothing.
  ApplyResult EditProperty(int group, int row, const PropValue& value);
  // Types a handler name into the event row of that name.
  ApplyResult EditEvent(const std::u16string& eventName, const std::u16string& handler);

  // Menu item deletions chosen in an action row wait until the grid's change
  // report is over; the window runs them next (a posted message). true when
  // an item was deleted (the document is then modified).
  bool RunDeferred();
  bool HasDeferred() const { return !m_deferred.empty(); }

  // The object, its designed window or its document goes away: when the pane
  // shows it (or a control of it), the pane shows nothing from now on.
  void Forget(const void* gone);
  // The document `active` became the active one: a page of another
  // document's object is no longer shown (the pane follows the active
  // document; a code document shows nothing).
  void FollowDocument(const void* active);

 private:
  void Clear();
  std::unique_ptr<PropItem> MakeRow(const RowDef& def, const std::u16string& typeText, bool firstBuild) const;
  void FillRow(PropItem& item, bool firstBuild) const;
  std::unique_ptr<PropItem> MakeGroup(const GroupDef& group, const std::u16string& typeText, bool firstBuild) const;
  void BuildEvents(int32_t kind, const CWString& name, CEventNode* events);
  void UpdateWindowEnabling();
  void SetWindowRow(PropItem& item, bool keepInvalidChoice);
  // Stores the row's value in `node` (null: the shown window); false when it is not stored.
  // A typed name or text that the form cannot hold is refused: the reason
  // goes to m_refused and the row gets its stored value back.
  // True when the row is a kind field whose "not set" value is -1 (it
  // takes -1 besides its range, and an emptied cell stands for it).
  bool KindRowTakesNotSet(const RowDef& d, CControlNode* n) const;
  bool StoreRow(const RowDef& def, PropItem& item, CControlNode* node);
  // Why the name cannot be given to `self` (a window, a control or a menu
  // item): another object of the form has it, or a handler of the form is
  // called so. asHandler: the name is a handler's, which may be shared with
  // other events but not be an object's name. Empty when it can.
  std::u16string NameInFormFault(const std::u16string& name, const void* self, bool asHandler) const;
  // Wraps an apply: a refusal noted while it ran goes into the answer.
  ApplyResult WithRefusal(ApplyResult result);
  void AddMenuItem(PropItem* actionRow);
  // The rows of an item (node, under parent) and of its own items, added
  // to group.
  void AddMenuItemGroup(PropItem* group, CControlNode* parent, CControlNode* node);
  std::u16string ShownTypeText() const;
  uint32_t UnsetColour(const RowDef& def) const;

  SysColourFn m_sysColour;
  PageObject m_shown;
  // Node context while a row is read (menu items read their own node).
  mutable CControlNode* m_rowNode = nullptr;
  mutable CControlNode* m_rowParent = nullptr;
  std::vector<PropItem*> m_deferred;
  std::u16string m_refused;
};

// "%s" in a row's help text stands for the type text.
std::u16string FormatHelp(const char16_t* help, const std::u16string& typeText);

}  // namespace formprops
