/*
 * Keeps the ownership rules for a property row's value and name, turns a row into display text,
 * and carries an edited text to the row's change handler. ApplyPropertyEdit gives the handler a
 * fresh copy and, once it is accepted, records a PropertyAction whose undo and redo call the same
 * handler again. The kind bits decide whether the row frees the buffers it holds.
 */
#include "dlgsmith/model/propertyitem.h"

#include <cstring>

#include "dlgsmith/model/textfile.h"

namespace dlg {

namespace {
// Recognised by its address, so an owning row can start out empty without an allocation.
char16_t g_emptyText[1] = {0};
constexpr uint32_t kNoMenuText = 917;
}  // namespace

char16_t* EmptyPropertyText() { return g_emptyText; }

char16_t* NewPropertyText(std::u16string_view text) {
  auto* copy = new char16_t[text.size() + 1];
  if (!text.empty()) std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
  copy[text.size()] = 0;
  return copy;
}

void FreePropertyText(char16_t* text) {
  if (text && text != g_emptyText) delete[] text;
}

// A marker other than -1 wins over the text; a default-constructed value has neither and gives
// null.
const char16_t* ChoiceValue::GetText() {
  if (marker_ != -1) return GetUiString(kNoMenuText).c_str();
  return hasText_ ? text_.c_str() : nullptr;
}

PropertyItem::~PropertyItem() {
  if (kind & kItemOwnsValue) FreePropertyText(reinterpret_cast<char16_t*>(value));
  if (kind & kItemOwnsName) delete[] name;
}

const char16_t* PropertyItem::GetValueObjectText() const {
  PropertyValue* object = Object();
  return object ? object->GetText() : nullptr;
}

// Frees by the old kind bits before clearing them; with kind zeroed first, the owned buffers would
// leak. The item must already be constructed, since its old fields are read.
void PropertyItem::InitDefault() {
  if (kind & kItemOwnsValue) FreePropertyText(reinterpret_cast<char16_t*>(value));
  if (kind & kItemOwnsName) delete[] name;
  reserved = 0;
  handler.change = nullptr;
  filler = nullptr;
  browse = nullptr;
  kind = 0;
  name = nullptr;
  help = nullptr;
  value = 0;
}

// Storing the pointer already held must not free it, hence the comparison.
void PropertyItem::SetText(char16_t* text) {
  char16_t* old = reinterpret_cast<char16_t*>(value);
  if ((kind & kItemOwnsValue) && old != text) FreePropertyText(old);
  value = reinterpret_cast<intptr_t>(text);
}

void PropertyItem::SetOwnedName(std::u16string_view text) {
  if (kind & kItemOwnsName) delete[] name;
  name = NewPropertyText(text);
  kind |= kItemOwnsName;
}

// The name is kept as a bare pointer, so it must outlive the item's use of it.
void InitCategoryItem(PropertyItem& item, const char16_t* name) {
  item.InitDefault();
  item.kind = kItemCategory | kItemExpanded;
  item.name = name;
}

uint32_t OwnedStringHandler(PropertyItem* item, char16_t* text, int32_t, PropertyTarget*, int32_t) {
  item->SetText(text);
  return kPropAccepted;
}

void InitStringPropertyItem(PropertyItem& item, const char16_t* name, const char16_t* help) {
  item.InitDefault();
  item.kind = kItemText | kItemOwnsValue;
  item.name = name;
  item.help = help;
  item.handler.change = OwnedStringHandler;
  // The row counts as owning this shared text, which FreePropertyText passes over.
  item.value = reinterpret_cast<intptr_t>(EmptyPropertyText());
}

std::u16string ChoiceText(const ChoiceTable& table, int32_t index) {
  if (index < 0 || index >= table.count) return {};
  if (table.names) return table.names[index];
  return GetUiString(static_cast<uint32_t>(table.texts[index]));
}

std::u16string PropertyValueText(const PropertyItem& item) {
  if (item.IsCategory() || item.Is(kItemLink)) return {};
  if (item.Is(kItemChoice)) {
    const ChoiceTable* table = item.handler.choices;
    const int32_t index = item.Choice();
    if (!table || index < 0 || index >= table->count) return {};
    return ChoiceText(*table, index);
  }
  if (item.Is(kItemObjectList | kItemObject)) {
    const char16_t* text = item.GetValueObjectText();
    return text ? std::u16string(text) : std::u16string();
  }
  const char16_t* text = item.Text();
  return text ? std::u16string(text) : std::u16string();
}

void PropertyAction::Apply(UndoTarget& editor, const std::u16string& text) {
  if (!item_->handler.change) return;
  // The handler takes over the copy, so the step still has its own text for the next undo or redo.
  // An editor that is no PropertyTarget arrives as null.
  item_->handler.change(item_, NewPropertyText(text), static_cast<int32_t>(text.size()),
                        dynamic_cast<PropertyTarget*>(&editor), Serial());
}

PropertyEditResult ApplyPropertyEdit(PropertyItem& item, std::u16string_view text, PropertyTarget* target) {
  PropertyEditResult result;
  if (!item.Is(kItemText | kItemNumber) || item.IsReadOnly()) return result;
  // Copied before the handler runs, because the handler may free the text the row holds now.
  std::u16string old = PropertyValueText(item);
  if (text == old || !item.handler.change) return result;
  const uint32_t bits = item.handler.change(&item, NewPropertyText(text), static_cast<int32_t>(text.size()), target, 0);
  if (!(bits & kPropAccepted)) return result;
  result.applied = true;
  result.refresh = true;
  // A change made while an undo or redo is running is not recorded as a new step.
  if (!(bits & kPropNoUndo) && target && !UndoInProgress()) {
    if (UndoRecorder* recorder = target->PropertyUndo())
      recorder->AddAction(std::make_unique<PropertyAction>(&item, std::move(old), std::u16string(text)));
  }
  return result;
}

}  // namespace dlg
