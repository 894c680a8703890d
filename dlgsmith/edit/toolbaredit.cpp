/*
 * Edits a toolbar's items, button size, IDs and prompts, and keeps every recorded edit undoable as
 * a pair of whole snapshots. An edit takes a snapshot with Capture, changes the toolbar or string
 * table, then hands the snapshot to Record, which takes a second one and adds the step. Undo and
 * redo both go through Restore, which writes one snapshot back. Capture has to run before the
 * first change, since the snapshot is the only memory of the old state. The selection is an item
 * index, so edits that shift items adjust it too.
 */
#include "dlgsmith/edit/toolbaredit.h"

#include <algorithm>
#include <memory>

#include "dlgsmith/kinds/images.h"
#include "dlgsmith/kinds/stringtable.h"

namespace dlg {

namespace {

// One step: the states before and after an edit.
class ToolbarStep : public Action {
 public:
  // The step keeps a reference to the editor, so it must not outlive it; Record puts it in the
  // editor's own recorder.
  ToolbarStep(std::u16string name, ToolbarEditor& editor, ToolbarState before, ToolbarState after)
      : name_(std::move(name)), editor_(editor), before_(std::move(before)), after_(std::move(after)) {}
  std::u16string GetName() const override { return name_; }
  void Undo(UndoTarget&) override { editor_.Restore(before_); }
  void Redo(UndoTarget&) override { editor_.Restore(after_); }

 private:
  std::u16string name_;
  ToolbarEditor& editor_;
  ToolbarState before_, after_;
};

long RowOf(StringTable& table, const std::u16string& name) {
  for (size_t i = 0; i < table.RowCount(); ++i) {
    SymbolEntry* id = table.EntryAt(i)->GetSymbol();
    if (id && id->first == name) return static_cast<long>(i);
  }
  return -1;
}

// The table PromptTable would give, without making one.
StringTable* ExistingPromptTable(ToolbarResource& toolbar) {
  // A table in the toolbar's language wins; failing that, the first string table in the document
  // serves.
  if (StringTable* t = FindStringTable(toolbar.language)) return t;
  for (auto& r : GetDocument().resources)
    if (r->GetKind() == kKindStringTable) return static_cast<StringTable*>(r.get());
  return nullptr;
}

}  // namespace

// Separators are null entries in Items(), so the null test alone tells the two kinds apart.
int ToolbarEditor::ItemWidth(size_t index) const {
  return toolbar_.Items()[index] ? toolbar_.ButtonWidth() + 6 : 10;
}

// Adds up the widths before the index. With 16 wide buttons, the item after a button and a
// separator starts at 10 + 22 + 10 = 42. An index past the end gives the strip's right edge.
int ToolbarEditor::ItemLeft(size_t index) const {
  int x = 10;
  for (size_t i = 0; i < index && i < toolbar_.Items().size(); ++i) x += ItemWidth(i);
  return x;
}

long ToolbarEditor::HitItem(int x, int y) const {
  // Both vertical bounds count as inside: a button height of 15 accepts y from 10 to 31.
  if (y < 10 || y > toolbar_.ButtonHeight() + 16 || x < 10) return -1;
  int left = 10;
  for (size_t i = 0; i < toolbar_.Items().size(); ++i) {
    int w = ItemWidth(i);
    // The right edge is exclusive, so a point on a border belongs to the next item: with a 22 wide
    // first button, x 31 hits item 0 and x 32 hits item 1.
    if (x < left + w) return static_cast<long>(i);
    left += w;
  }
  return -1;
}

bool ToolbarEditor::Click(int x, int y) {
  long hit = HitItem(x, y);
  if (hit < 0 || !toolbar_.Items()[static_cast<size_t>(hit)] || hit == Selection()) return false;
  selection_ = hit;
  return true;
}

void ToolbarEditor::InsertButton(long at, bool after) {
  ToolbarState before = Capture();
  // The position is an index to insert before: at 2 with after set gives 3, without it 2.
  size_t where = at < 0 ? toolbar_.Items().size() : static_cast<size_t>(at) + (after ? 1 : 0);
  toolbar_.InsertButton(where);
  // Items from the insertion point on move up by one, so the selection moves with them to stay on
  // the same button.
  if (selection_ >= 0 && static_cast<size_t>(selection_) >= where) ++selection_;
  Record(u"Insert Button", std::move(before));
}

void ToolbarEditor::InsertSeparator(long at, bool after) {
  ToolbarState before = Capture();
  size_t where = at < 0 ? toolbar_.Items().size() : static_cast<size_t>(at) + (after ? 1 : 0);
  toolbar_.InsertSeparator(where);
  if (selection_ >= 0 && static_cast<size_t>(selection_) >= where) ++selection_;
  Record(u"Insert Separator", std::move(before));
}

bool ToolbarEditor::Remove(long at) {
  if (at < 0 || static_cast<size_t>(at) >= toolbar_.Items().size()) return false;
  ToolbarState before = Capture();
  toolbar_.RemoveItem(static_cast<size_t>(at));
  // Removing the selected item clears the selection; removing one before it shifts the index down,
  // so selection 3 becomes 2 when item 1 goes.
  if (selection_ == at)
    selection_ = -1;
  else if (selection_ > at)
    --selection_;
  Record(u"Remove", std::move(before));
  return true;
}

std::u16string ToolbarEditor::Prompt() {
  if (Selection() < 0) return {};
  SymbolEntry* id = toolbar_.Items()[static_cast<size_t>(Selection())];
  StringTable* table = ExistingPromptTable(toolbar_);
  const std::u16string* text = table && id ? table->TextOf(id) : nullptr;
  return text ? *text : std::u16string();
}

bool ToolbarEditor::PromptInTable(const std::u16string& text) {
  if (Selection() < 0) return false;
  SymbolEntry* id = toolbar_.Items()[static_cast<size_t>(Selection())];
  // PromptTable may create the table, so callers take their snapshot before coming here.
  StringTable* table = toolbar_.PromptTable();
  if (!table || !id) return false;
  if (!table->TextOf(id)) {
    // The string table's row takes the button's ID as its own use.
    std::u16string name = id->first;
    table->AddEntry(GetSymbolTable().AddItemSymbol(&name, table, id->second.value), text);
  } else {
    table->SetTextFor(id, &text);
  }
  SetDocumentModified(true);
  return true;
}

bool ToolbarEditor::SetPrompt(const std::u16string& text) {
  if (Selection() < 0 || !toolbar_.Items()[static_cast<size_t>(Selection())]) return false;
  StringTable* table = ExistingPromptTable(toolbar_);
  // A null result means no string at all, which differs from an empty one: setting an empty prompt
  // on a button without a string still counts as a change.
  const std::u16string* old = table ? table->TextOf(toolbar_.Items()[static_cast<size_t>(Selection())]) : nullptr;
  if (old && *old == text) return false;
  ToolbarState before = Capture();
  if (!PromptInTable(text)) return false;
  Record(u"Prompt", std::move(before));
  return true;
}

bool ToolbarEditor::SetButtonId(const std::u16string& text) {
  if (Selection() < 0) return false;
  int idClass = ClassifyIdText(text);
  if (idClass != 0 && idClass != 1) {
    ReportIdTextError(idClass);
    return false;
  }
  size_t at = static_cast<size_t>(Selection());
  SymbolEntry* old = toolbar_.Items()[at];
  if (old && old->first == text) return false;
  // The prompt is looked up through the current ID, so it has to be read before the ID is
  // replaced.
  std::u16string prompt = Prompt();
  StringTable* table = ExistingPromptTable(toolbar_);
  // Prompt() returns an empty text both for no string and for an empty one; this flag keeps a
  // button without a string from gaining one.
  bool hadPrompt = old && table && table->TextOf(old);
  // The new ID is named as an extra because carrying the prompt over can overwrite a string that
  // ID already has, and undo needs the old text.
  ToolbarState before = Capture({text});
  toolbar_.SetButtonId(at, GetSymbolTable().AddItemSymbolAuto(text, &toolbar_));
  if (hadPrompt) PromptInTable(prompt);
  Record(u"ID", std::move(before));
  return true;
}

bool ToolbarEditor::SetSizeText(bool width, const std::u16string& text) {
  if (text == (width ? toolbar_.ButtonWidthText() : toolbar_.ButtonHeightText())) return false;
  ToolbarState before = Capture();
  if (!(width ? toolbar_.SetButtonWidthText(text) : toolbar_.SetButtonHeightText(text))) return false;
  SetDocumentModified(true);
  Record(width ? u"Width" : u"Height", std::move(before));
  return true;
}

ToolbarState ToolbarEditor::Capture(const std::vector<std::u16string>& extra) {
  selection_ = Selection();  // a selection past the items' end is none
  ToolbarState state;
  std::vector<std::u16string> names = extra;
  for (SymbolEntry* id : toolbar_.Items()) {
    state.items.emplace_back(id ? id->first : std::u16string(), id ? id->second.value : 0);
    // Several buttons can share an ID, so each name is listed once and gets a single prompt entry.
    if (id && std::find(names.begin(), names.end(), id->first) == names.end()) names.push_back(id->first);
  }
  state.width = toolbar_.ButtonWidth();
  state.height = toolbar_.ButtonHeight();
  // Without a bitmap the DIB stays empty, which Restore takes as leaving the pixels alone.
  if (BitmapResource* bitmap = toolbar_.GetBitmap()) state.dib = bitmap->ReadDib();
  StringTable* table = ExistingPromptTable(toolbar_);
  for (const std::u16string& name : names) {
    const std::u16string* text = table ? table->TextOf(GetSymbolTable().Find(name)) : nullptr;
    state.prompts.emplace_back(name, text ? std::optional<std::u16string>(*text) : std::nullopt);
  }
  state.selection = Selection();
  return state;
}

// Must run after the edit, as the second snapshot is taken here. Passing on the names from the
// first one keeps the prompt of an ID that the edit took off the toolbar, such as that of a
// removed button.
void ToolbarEditor::Record(std::u16string name, ToolbarState before) {
  std::vector<std::u16string> names;
  for (const auto& prompt : before.prompts) names.push_back(prompt.first);
  ToolbarState after = Capture(names);
  // An ID that only the state after the edit names had, before it, the
  // prompt it has now unless the edit gave it one: capture it both ways.
  for (const auto& prompt : after.prompts) {
    const bool known = std::any_of(before.prompts.begin(), before.prompts.end(),
                                   [&](const auto& p) { return p.first == prompt.first; });
    if (!known) before.prompts.emplace_back(prompt.first, std::nullopt);
  }
  recorder_.AddAction(std::make_unique<ToolbarStep>(std::move(name), *this, std::move(before), std::move(after)));
}

void ToolbarEditor::Restore(const ToolbarState& state) {
  // The picture first: the items then take the bitmap's size as seen.
  BitmapResource* bitmap = toolbar_.GetBitmap();
  if (bitmap && !state.dib.empty() && bitmap->ReadDib() != state.dib) bitmap->EditDib(state.dib);
  toolbar_.RestoreItems(state.items, state.width, state.height);
  StringTable* table = ExistingPromptTable(toolbar_);
  // A table is created only when there is a prompt to put in it; a snapshot without prompts adds
  // none.
  if (!table && std::any_of(state.prompts.begin(), state.prompts.end(), [](const auto& p) { return p.second.has_value(); }))
    table = toolbar_.PromptTable();
  if (table) {
    for (const auto& [name, text] : state.prompts) {
      SymbolEntry* id = GetSymbolTable().Find(name);
      const std::u16string* now = id ? table->TextOf(id) : nullptr;
      // No text in the snapshot means the string did not exist, so its row is taken out instead of
      // being emptied.
      if (!text) {
        const long row = now ? RowOf(*table, name) : -1;
        if (row >= 0) table->TakeEntry(static_cast<size_t>(row));
      } else if (now) {
        table->SetTextFor(id, &*text);
      } else {
        std::u16string copy = name;
        // A known ID keeps its number for the new row; an unknown name gets its symbol through the
        // automatic path.
        table->AddEntry(id ? GetSymbolTable().AddItemSymbol(&copy, table, id->second.value)
                           : GetSymbolTable().AddItemSymbolAuto(name, table),
                        *text);
      }
    }
  }
  // The index is checked against the restored items, so it cannot point past their end.
  selection_ = state.selection < static_cast<long>(toolbar_.Items().size()) ? state.selection : -1;
  SetDocumentModified(true);
}

std::u16string ToolbarEditor::Dump() const {
  std::u16string out = u"size " + toolbar_.ButtonWidthText() + u"x" + toolbar_.ButtonHeightText() + u"\n";
  for (size_t i = 0; i < toolbar_.Items().size(); ++i) {
    SymbolEntry* id = toolbar_.Items()[i];
    out += id ? u"button " + id->first : u"separator";
    if (static_cast<long>(i) == Selection()) out += u" <selected>";
    out += u"\n";
  }
  return out;
}

}  // namespace dlg
