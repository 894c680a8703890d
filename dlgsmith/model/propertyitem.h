// Property rows: the records an editor fills the property grid with (one per
// row: a category heading, a text, number, choice or object value, a "..."
// command or a link), the value objects of object rows, the object whose
// properties are shown, and the undo step the grid records for a changed
// text. No window code: the grid's windows live in the shell's kit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dlgsmith/model/undo.h"

namespace dlg {

class PropertyItem;
class PropertyTarget;

// Kind bits of a row.
enum PropertyItemKind : uint32_t {
  kItemCategory = 0x1,     // a group heading
  kItemReadOnly = 0x2,     // grey text, no in-place editor, no double-click action
  kItemExpanded = 0x4,     // on a category: its rows are shown
  kItemText = 0x8,         // free text
  kItemChoice = 0x10,      // index into a ChoiceTable; drop-down list
  kItemButton = 0x20,      // read-only text and a "..." button running the command;
                           // with kItemText an editable text whose "..." runs browse
  kItemNumber = 0x40,      // digits only
  kItemObjectList = 0x80,  // value object chosen from a list the filler makes
  kItemLink = 0x100,       // blue underlined row; a click runs the command. On a
                           // category: kept even when the search leaves it empty
  kItemOwnsValue = 0x200,  // the value text belongs to the item
  kItemObject = 0x400,     // value object without a list
  kItemOwnsName = 0x800,   // the name text belongs to the item
  kItemSigned = 0x1000,    // with kItemNumber: a minus sign before the digits too
};

// Result bits of a change handler.
enum : uint32_t { kPropAccepted = 0x1, kPropNoUndo = 0x2 };

// (item, new text, length in units, target, control serial or 0). The text
// is a buffer from NewPropertyText that passes to the handler, which keeps it
// or frees it with FreePropertyText.
using PropertyChangeHandler = uint32_t (*)(PropertyItem* item, char16_t* text, int32_t length,
                                           PropertyTarget* target, int32_t serial);
// Link rows and "..." rows: (item, target); for "..." rows non-zero when the
// value changed.
using PropertyCommand = intptr_t (*)(PropertyItem* item, PropertyTarget* target);
// Object-list rows: adds the value objects to the list (a window handle in
// the Windows build); the entry count in the low 16 bits and the widest text
// in pixels in the high 16 bits.
using PropertyListFiller = uint32_t (*)(void* list, PropertyItem* item, PropertyTarget* target);

// The choices of a choice row: UI text numbers, or fixed names (constant
// names such as VFT_APP, which no language file translates). Only
// cachedWidth changes (the drop-down measures the list once).
struct ChoiceTable {
  int32_t count = 0;
  const int32_t* texts = nullptr;
  int32_t cachedWidth = -1;
  const char16_t* const* names = nullptr;  // used instead of texts when set
};
// The text of choice index (0 to count - 1).
std::u16string ChoiceText(const ChoiceTable& table, int32_t index);

// The value of object rows.
class PropertyValue {
 public:
  virtual ~PropertyValue() = default;
  virtual const char16_t* GetText() = 0;
};

// A text, or a marker that stands for "No menu".
class ChoiceValue : public PropertyValue {
 public:
  ChoiceValue() = default;
  explicit ChoiceValue(std::u16string text) : text_(std::move(text)), hasText_(true) {}
  explicit ChoiceValue(int32_t marker) : marker_(marker) {}
  const char16_t* GetText() override;
  int32_t Marker() const { return marker_; }

 private:
  std::u16string text_;
  bool hasText_ = false;
  int32_t marker_ = -1;
};

// The shared "no text" value; never freed.
char16_t* EmptyPropertyText();
// A heap copy with a terminating zero, for handlers and owned values.
char16_t* NewPropertyText(std::u16string_view text);
// Frees a text from NewPropertyText; null and the shared empty text are kept.
void FreePropertyText(char16_t* text);

class PropertyItem {
 public:
  PropertyItem() = default;
  PropertyItem(const PropertyItem&) = delete;
  PropertyItem& operator=(const PropertyItem&) = delete;
  virtual ~PropertyItem();
  // The text of the value object (kinds 0x80 and 0x400); null without one.
  virtual const char16_t* GetValueObjectText() const;

  // For static descriptor arrays: back to an empty row.
  void InitDefault();

  bool Is(uint32_t bits) const { return (kind & bits) != 0; }
  bool IsCategory() const { return Is(kItemCategory); }
  bool IsReadOnly() const { return Is(kItemReadOnly); }
  bool IsExpanded() const { return Is(kItemExpanded); }

  // The value word, by kind.
  int32_t Choice() const { return static_cast<int32_t>(value); }
  void SetChoice(int32_t index) { value = index; }
  const char16_t* Text() const { return reinterpret_cast<const char16_t*>(value); }
  // Stores a text; an owned old text is freed. With kItemOwnsValue the item
  // takes the buffer (from NewPropertyText).
  void SetText(char16_t* text);
  PropertyValue* Object() const { return reinterpret_cast<PropertyValue*>(value); }
  void SetObject(PropertyValue* object) { value = reinterpret_cast<intptr_t>(object); }
  // Stores an owned copy of the name.
  void SetOwnedName(std::u16string_view text);

  int32_t reserved = 0;
  union {
    PropertyChangeHandler change;
    PropertyCommand command;
    ChoiceTable* choices;
  } handler{nullptr};
  PropertyListFiller filler = nullptr;
  // The "..." of an editable text row (kItemText | kItemButton), whose
  // handler is the text's change handler.
  PropertyCommand browse = nullptr;
  uint32_t kind = 0;
  const char16_t* name = nullptr;
  const char16_t* help = nullptr;
  // A choice index, a text pointer or an object pointer: one pointer-sized word.
  intptr_t value = 0;
};
static_assert(sizeof(intptr_t) == sizeof(void*), "the value word holds a pointer");

// A heading, expanded.
void InitCategoryItem(PropertyItem& item, const char16_t* name);
// A text row whose value belongs to the item, with the owned-text handler.
void InitStringPropertyItem(PropertyItem& item, const char16_t* name, const char16_t* help);
// The owned-text handler: frees the old text, keeps the new one, accepts.
uint32_t OwnedStringHandler(PropertyItem* item, char16_t* text, int32_t length, PropertyTarget* target, int32_t serial);

// The text a row's value cell shows: the choice's UI text, the object's
// text, or the value text. Empty for categories and rows without a value.
std::u16string PropertyValueText(const PropertyItem& item);

// The object whose properties the grid shows (normally a resource editor).
class PropertyTarget : public UndoTarget {
 public:
  // After a list choice or a double-click step; false refuses it.
  virtual bool OnPropertyChanged(PropertyItem* item) { return true; }
  // Where the grid records its "Property" steps; null records nothing.
  virtual UndoRecorder* PropertyUndo() { return nullptr; }
};

// The grid's undo step for a changed text: redo applies the new text, undo
// the old one, each through the row's change handler with a fresh copy.
class PropertyItemAction : public Action {
 public:
  explicit PropertyItemAction(PropertyItem* item) : item_(item) {}
  PropertyItem* Item() const { return item_; }

 protected:
  PropertyItem* item_;
};

class PropertyAction : public PropertyItemAction {
 public:
  PropertyAction(PropertyItem* item, std::u16string oldText, std::u16string newText)
      : PropertyItemAction(item), oldText_(std::move(oldText)), newText_(std::move(newText)) {}
  std::u16string GetName() const override { return u"Property"; }
  void Redo(UndoTarget& editor) override { Apply(editor, newText_); }
  void Undo(UndoTarget& editor) override { Apply(editor, oldText_); }

 protected:
  // The control serial number handed to the handler (0 here).
  virtual int32_t Serial() const { return 0; }

 private:
  void Apply(UndoTarget& editor, const std::u16string& text);
  std::u16string oldText_, newText_;
};

// What applying an in-place edit did.
struct PropertyEditResult {
  bool applied = false;  // the handler accepted the text
  bool refresh = false;  // the editor shows the new value text
};

// Applies an edited text to a text or number row: nothing when it equals
// the value text or the row has no handler; otherwise the handler gets a
// copy, and an accepted change without kPropNoUndo records a PropertyAction
// in the target's undo recorder.
PropertyEditResult ApplyPropertyEdit(PropertyItem& item, std::u16string_view text, PropertyTarget* target);

}  // namespace dlg
