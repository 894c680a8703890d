#include "dlgsmith/shell/propertyrows.h"

#include <algorithm>
#include <cstdio>

#include "port/port.h"

namespace dlg {

namespace {
bool NameLess(const char16_t* a, const char16_t* b) {
  std::u16string_view x = a ? a : u"", y = b ? b : u"";
  return x < y;  // code-unit order
}
}  // namespace

void PropertyRows::BeginUpdate() {
  // The items may be gone already: nothing of them is read here.
  keptItem_ = current_;
  keptKey_ = current_ ? currentKey_ : RowKey{};
  keptScreen_ = currentScreen_;
  keptPosition_ = position_;
  items_.clear();
  ClearRows();
}

PropertyRows::RowKey PropertyRows::KeyOf(const PropertyItem* item) const {
  RowKey key;
  if (!item) return key;
  key.category = item->IsCategory();
  const std::u16string_view name = item->name ? item->name : u"";
  key.name.assign(name);
  for (const PropertyItem* row : visible_) {
    if (row == item) break;
    if (row->IsCategory() && !key.category) {
      key.categoryName = row->name ? row->name : u"";
      key.occurrence = 0;
    } else if (row->IsCategory() == key.category && name == (row->name ? row->name : u"")) {
      ++key.occurrence;
    }
  }
  return key;
}

void PropertyRows::NoteCurrent() { currentKey_ = KeyOf(current_); }

PropertyItem* PropertyRows::FindKept() const {
  if (!keptItem_) return nullptr;
  // Items made again: the row of the same key. Row addresses may be reused
  // by other rows, so the key decides first.
  for (PropertyItem* row : visible_)
    if (row->IsCategory() == keptKey_.category && std::u16string_view(row->name ? row->name : u"") == keptKey_.name) {
      const RowKey key = KeyOf(row);
      if (key.categoryName == keptKey_.categoryName && key.occurrence == keptKey_.occurrence) return row;
    }
  // The same item, renamed.
  if (std::find(visible_.begin(), visible_.end(), keptItem_) != visible_.end()) return keptItem_;
  return nullptr;
}

void PropertyRows::AppendItem(PropertyItem* item) {
  if (item) items_.push_back(item);
}

void PropertyRows::AddItem(PropertyItem* item) {
  if (!item) return;
  if (item->IsCategory()) {
    items_.push_back(item);
    return;
  }
  size_t start = 0;
  for (size_t i = items_.size(); i-- > 0;) {
    if (items_[i]->IsCategory()) {
      start = i + 1;
      break;
    }
  }
  auto at = std::find_if(items_.begin() + static_cast<std::ptrdiff_t>(start), items_.end(),
                         [&](PropertyItem* row) { return !NameLess(row->name, item->name); });
  items_.insert(at, item);
}

void PropertyRows::EndUpdate() {
  RebuildRows();
  // The row still listed stays current, on the same screen line; one
  // scrolled out of view keeps the scroll position.
  if (PropertyItem* kept = FindKept()) {
    current_ = kept;
    currentScreen_ = keptScreen_;
    position_ = keptPosition_;
  }
  keptItem_ = nullptr;
  keptKey_ = RowKey{};
  keptScreen_ = -1;
  Relayout(true);
}

void PropertyRows::SetSearch(std::u16string text, bool hasSearchBox) {
  search_ = std::move(text);
  hasSearchBox_ = hasSearchBox;
}

void PropertyRows::ClearRows() {
  visible_.clear();
  shown_.clear();
  current_ = nullptr;
  currentKey_ = RowKey{};
  currentScreen_ = -1;
  top_ = 0;
}

void PropertyRows::Clear() {
  items_.clear();
  keptItem_ = nullptr;
  keptKey_ = RowKey{};
  keptScreen_ = -1;
  ClearRows();
}

void PropertyRows::RebuildRows() {
  PropertyItem* keep = current_;
  const int keepScreen = currentScreen_;
  ClearRows();
  PropertyItem* pending = nullptr;
  bool pendingListed = false;
  auto flushLink = [&] {
    // A link category stays even when the filter leaves it no rows.
    if (pending && !pendingListed && pending->Is(kItemLink)) visible_.push_back(pending);
  };
  for (PropertyItem* item : items_) {
    if (item->IsCategory()) {
      flushLink();
      pending = item;
      pendingListed = false;
      continue;
    }
    const bool passes = !hasSearchBox_ || search_.empty() ||
                        std::u16string_view(item->name ? item->name : u"").find(search_) != std::u16string_view::npos;
    if (!passes) continue;
    if (pending && !pendingListed) {
      visible_.push_back(pending);
      pendingListed = true;
    }
    visible_.push_back(item);
  }
  flushLink();
  if (keep && std::find(visible_.begin(), visible_.end(), keep) != visible_.end()) {
    current_ = keep;
    currentScreen_ = keepScreen;
    NoteCurrent();
  }
}

void PropertyRows::SetClientSize(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  ComputeDivider();
}

void PropertyRows::ComputeDivider() {
  divider_ = static_cast<int>((width_ - kNameLeft) * ratio_) + kNameLeft;
}

int PropertyRows::ShownIndexOf(const PropertyItem* item) const {
  if (!item) return -1;
  auto it = std::find(shown_.begin(), shown_.end(), item);
  return it == shown_.end() ? -1 : static_cast<int>(it - shown_.begin());
}

int PropertyRows::CurrentShownIndex() const { return ShownIndexOf(current_); }

void PropertyRows::Relayout(bool keepPosition) {
  if (relayouting_) return;
  relayouting_ = true;
  if (divider_ > width_ - kDividerRightGap) divider_ = width_ - kDividerRightGap;
  shown_.clear();
  bool expanded = true;
  for (PropertyItem* item : visible_) {
    if (item->IsCategory()) {
      expanded = item->IsExpanded();
      shown_.push_back(item);
    } else if (expanded) {
      shown_.push_back(item);
    }
  }
  bool replaced = false;
  if (!current_ || std::find(visible_.begin(), visible_.end(), current_) == visible_.end()) {
    current_ = visible_.empty() ? nullptr : visible_.front();
    currentScreen_ = -1;
    replaced = true;
  }
  const int shownIndex = ShownIndexOf(current_);
  if (keepPosition) {
    // The current row stays on its screen line; one out of view leaves the
    // position as it is; rows without their current one start at the top.
    if (shownIndex >= 0 && currentScreen_ >= 0) position_ = std::max(0, (shownIndex - currentScreen_) * kRowHeight);
    else if (replaced) position_ = 0;
  }
  rowSlots_ = std::min((height_ + kRowHeight - 1) / kRowHeight, ShownCount());
  ScrollTo(position_);
  NoteCurrent();
  relayouting_ = false;
}

void PropertyRows::ScrollTo(int position) {
  // As far as the window's scroll bar goes: its positions are whole rows,
  // the last one rounded up so that the last row shows whole.
  const int over = std::max(0, ContentHeight() - height_);
  const int limit = (over + kRowHeight - 1) / kRowHeight * kRowHeight;
  position_ = std::clamp(position, 0, limit);
  ComputeTop();
}

void PropertyRows::FollowScroll(int position) {
  position_ = std::max(0, position);
  ComputeTop();
}

void PropertyRows::ComputeTop() {
  int skip = (position_ + 1) / kRowHeight;
  if ((position_ + 1) % kRowHeight >= 8) ++skip;
  top_ = std::clamp(skip, 0, std::max(0, ShownCount() - 1));
  const int index = ShownIndexOf(current_);
  currentScreen_ = index >= top_ && index < top_ + rowSlots_ ? index - top_ : -1;
}

void PropertyRows::SetCurrent(PropertyItem* item) {
  if (item && std::find(visible_.begin(), visible_.end(), item) == visible_.end()) return;
  current_ = item;
  NoteCurrent();
  ComputeTop();
}

bool PropertyRows::MoveTo(int index) {
  if (index < 0 || index >= ShownCount() || shown_[index] == current_) return false;
  current_ = shown_[index];
  NoteCurrent();
  // The new row is kept on screen: whole rows that fit below the top.
  const int fullRows = std::max(1, height_ / kRowHeight);
  if (index < top_) {
    ScrollTo(index * kRowHeight);
  } else if (index >= top_ + fullRows) {
    ScrollTo((index - fullRows + 1) * kRowHeight);
  } else {
    ComputeTop();
  }
  return true;
}

// Collapsed categories' rows are not among the shown rows, so moving along
// the shown rows steps from a collapsed category to the next category and
// from below onto the collapsed one.
bool PropertyRows::MoveDown() {
  const int index = CurrentShownIndex();
  if (index < 0) return current_ ? MoveToCategoryOf(current_) : MoveTo(0);
  return MoveTo(index + 1);
}

bool PropertyRows::MoveUp() {
  const int index = CurrentShownIndex();
  if (index < 0) return current_ ? MoveToCategoryOf(current_) : MoveTo(0);
  return MoveTo(index - 1);
}

bool PropertyRows::MoveToCategoryOf(PropertyItem* item) {
  // A current row hidden under a collapsed category: its category.
  auto it = std::find(visible_.begin(), visible_.end(), item);
  while (it != visible_.begin()) {
    --it;
    if ((*it)->IsCategory()) return MoveTo(ShownIndexOf(*it));
  }
  return MoveTo(0);
}

PropertyItem* PropertyRows::RowAt(int y, int* rowTop) const {
  if (y < 1) return nullptr;
  const int slot = (y - 1) / kRowHeight;
  if (slot >= rowSlots_ || top_ + slot >= ShownCount()) return nullptr;
  if (rowTop) *rowTop = RowTop(slot);
  return shown_[static_cast<size_t>(top_ + slot)];
}

void PropertyRows::ToggleExpanded(PropertyItem* category) {
  if (!category || !category->IsCategory()) return;
  category->kind ^= kItemExpanded;
}

bool PropertyRows::StepChoice(PropertyItem& item) {
  if (!item.Is(kItemChoice) || item.IsReadOnly() || !item.handler.choices || item.handler.choices->count <= 0)
    return false;
  const int32_t next = item.Choice() + 1;
  item.SetChoice(next >= item.handler.choices->count || next < 0 ? 0 : next);
  return true;
}

void PropertyRows::DragDivider(int x) {
  divider_ = std::max(kDividerMin, std::min(x, width_ - kDividerRightGap));
}

void PropertyRows::EndDividerDrag() {
  if (width_ > kNameLeft) ratio_ = static_cast<double>(divider_ - kNameLeft) / (width_ - kNameLeft);
}

std::string PropertyRows::Dump() const {
  char head[96];
  std::snprintf(head, sizeof head, "divider %d top %d slots %d shown %d\n", divider_, top_, rowSlots_, ShownCount());
  std::string out = head;
  for (const PropertyItem* item : shown_) {
    out += item == current_ ? "*" : " ";
    const std::string name = port::ToUtf8(item->name ? item->name : u"");
    if (item->IsCategory()) {
      out += std::string(item->IsExpanded() ? "[v] " : "[+] ") + name;
    } else {
      out += "  " + name + " = " + port::ToUtf8(PropertyValueText(*item));
      if (item->IsReadOnly()) out += " (read-only)";
    }
    out += "\n";
  }
  return out;
}

}  // namespace dlg
