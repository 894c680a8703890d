#include "dlgsmith/editors/core/edit/toolbaredit.h"

#include "dlgsmith/kinds/stringtable.h"

namespace dlg {

int ToolbarEditor::ItemWidth(size_t index) const {
  return toolbar_.Items()[index] ? toolbar_.ButtonWidth() + 6 : 10;
}

int ToolbarEditor::ItemLeft(size_t index) const {
  int x = 10;
  for (size_t i = 0; i < index && i < toolbar_.Items().size(); ++i) x += ItemWidth(i);
  return x;
}

long ToolbarEditor::HitItem(int x, int y) const {
  if (y < 10 || y > toolbar_.ButtonHeight() + 16 || x < 10) return -1;
  int left = 10;
  for (size_t i = 0; i < toolbar_.Items().size(); ++i) {
    int w = ItemWidth(i);
    if (x < left + w) return static_cast<long>(i);
    left += w;
  }
  return -1;
}

bool ToolbarEditor::Click(int x, int y) {
  long hit = HitItem(x, y);
  if (hit < 0 || !toolbar_.Items()[static_cast<size_t>(hit)] || hit == selection_) return false;
  selection_ = hit;
  return true;
}

void ToolbarEditor::InsertButton(long at, bool after) {
  size_t where = at < 0 ? toolbar_.Items().size() : static_cast<size_t>(at) + (after ? 1 : 0);
  toolbar_.InsertButton(where);
  if (selection_ >= 0 && static_cast<size_t>(selection_) >= where) ++selection_;
}

void ToolbarEditor::InsertSeparator(long at, bool after) {
  size_t where = at < 0 ? toolbar_.Items().size() : static_cast<size_t>(at) + (after ? 1 : 0);
  toolbar_.InsertSeparator(where);
  if (selection_ >= 0 && static_cast<size_t>(selection_) >= where) ++selection_;
}

bool ToolbarEditor::Remove(long at) {
  if (at < 0 || static_cast<size_t>(at) >= toolbar_.Items().size()) return false;
  toolbar_.RemoveItem(static_cast<size_t>(at));
  if (selection_ == at)
    selection_ = -1;
  else if (selection_ > at)
    --selection_;
  return true;
}

std::u16string ToolbarEditor::Prompt() {
  if (selection_ < 0) return {};
  SymbolEntry* id = toolbar_.Items()[static_cast<size_t>(selection_)];
  const std::u16string* text = toolbar_.PromptTable()->TextOf(id);
  return text ? *text : std::u16string();
}

bool ToolbarEditor::SetPrompt(const std::u16string& text) {
  if (selection_ < 0) return false;
  SymbolEntry* id = toolbar_.Items()[static_cast<size_t>(selection_)];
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

bool ToolbarEditor::SetButtonId(const std::u16string& text) {
  if (selection_ < 0) return false;
  int idClass = ClassifyIdText(text);
  if (idClass != 0 && idClass != 1) {
    ReportIdTextError(idClass);
    return false;
  }
  size_t at = static_cast<size_t>(selection_);
  SymbolEntry* old = toolbar_.Items()[at];
  if (old && old->first == text) return false;
  std::u16string prompt = Prompt();
  bool hadPrompt = old && toolbar_.PromptTable()->TextOf(old);
  toolbar_.SetButtonId(at, GetSymbolTable().AddItemSymbolAuto(text, &toolbar_));
  if (hadPrompt) SetPrompt(prompt);
  return true;
}

std::u16string ToolbarEditor::Dump() const {
  std::u16string out = u"size " + toolbar_.ButtonWidthText() + u"x" + toolbar_.ButtonHeightText() + u"\n";
  for (size_t i = 0; i < toolbar_.Items().size(); ++i) {
    SymbolEntry* id = toolbar_.Items()[i];
    out += id ? u"button " + id->first : u"separator";
    if (static_cast<long>(i) == selection_) out += u" <selected>";
    out += u"\n";
  }
  return out;
}

}  // namespace dlg
