// Fuzzes the readers of the string table and accelerator clipboard blocks,
// which any program can put on the clipboard. The first byte picks the
// format, the rest is the block. What pastes is written back as script and
// binary data, undone and redone; the rest must paste nothing.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "dlgsmith/edit/tableedit.h"
#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/symbols.h"
#include "dlgsmith/model/textstream.h"

namespace {

template <class Table, class Editor>
void PasteInto(const uint8_t* data, size_t size) {
  auto owned = std::make_unique<Table>();
  Table* table = owned.get();
  Editor editor(*table);
  size_t before = table->RowCount();
  size_t pasted = editor.Paste(data, size);
  if (table->RowCount() != before + pasted) __builtin_trap();
  if (pasted == 0) return;
  dlg::TextBuffer text;
  table->WriteScript(text);
  dlg::BinaryBuffer buffer;
  table->Serialise(buffer);
  editor.SelectAll();
  std::vector<uint8_t> again = editor.CopySelection();
  editor.Recorder().History().Undo(editor, 1);
  if (table->RowCount() != before) __builtin_trap();
  editor.Recorder().History().Redo(editor, 1);
  if (editor.Paste(again.data(), again.size()) != table->RowCount() / 2) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  dlg::GetDocument().DeleteAll();
  dlg::GetSymbolTable().Reset();
  if (data[0] & 1)
    PasteInto<dlg::AcceleratorTable, dlg::AcceleratorEditor>(data + 1, size - 1);
  else
    PasteInto<dlg::StringTable, dlg::StringTableEditor>(data + 1, size - 1);
  dlg::GetDocument().DeleteAll();
  dlg::GetSymbolTable().Reset();
  return 0;
}
