// Fuzzes what the content views make of a payload from a document (a .res
// or PE file, or a file named in a script): the XML Tree's parse of a
// manifest with its rows, categories, text edits and saved bytes, and the
// plain text view's reading of the payload (in its own encoding, and its
// saves) with the code view's colouring of that text. The first byte picks
// the view, the rest is the payload.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dlgsmith/edit/codeview.h"
#include "dlgsmith/edit/contentviews.h"
#include "dlgsmith/edit/xmltree.h"

namespace {

void XmlTree(const uint8_t* data, size_t size) {
  dlg::XmlTreeModel model;
  if (!model.Load(std::string(reinterpret_cast<const char*>(data), size), u"fuzz")) {
    if (!model.Rows().empty() || !model.SaveBytes().empty()) __builtin_trap();
    return;
  }
  if (model.Rows().empty()) __builtin_trap();
  model.Dump();
  for (size_t row = 0; row < model.Rows().size(); ++row) {
    model.Category(row);
    const bool text = model.Rows()[row].image == dlg::kXmlText;
    // Only text rows take a new content; the same content again is no change.
    if (model.SetTextContent(row, u"x<&>\"y") && !text) __builtin_trap();
    if (model.SetTextContent(row, u"x<&>\"y")) __builtin_trap();
  }
  // The saved document reads back.
  dlg::XmlTreeModel again;
  const std::string saved = model.SaveBytes();
  if (!saved.empty()) again.Load(saved, u"again");
}

void Text(const uint8_t* data, size_t size) {
  const std::u16string text = dlg::PlainTextOfPayload(std::vector<uint8_t>(data, data + size));
  std::u16string line, column;
  dlg::CaretStatusTexts(text, size / 2, line, column);
  bool complete = true;
  const std::string rtf = dlg::CodeViewRtf(text, &complete);
  if (rtf.compare(0, 6, "{\\rtf1") != 0) __builtin_trap();
  // UTF-16 both ways: the Unicode save starts with its byte-order mark.
  const std::vector<uint8_t> unicode = dlg::PlainTextSaveBytes(text, 1);
  if (unicode.size() != 2 + 2 * text.size() || unicode[0] != 0xFF || unicode[1] != 0xFE) __builtin_trap();

  // The payload in its own encoding: saved untouched it is the same bytes;
  // an edit in the middle reads back as the edited text; the other
  // encodings that hold every character always save.
  const std::vector<uint8_t> payload(data, data + size);
  const dlg::PlainTextPayload read = dlg::ReadPlainText(payload);
  std::vector<uint8_t> out;
  std::u16string error;
  if (!dlg::PlainTextSave(read, read.text, read.encoding, out, error) || out != payload) __builtin_trap();
  std::u16string edited = read.text;
  edited.insert(edited.size() / 2, u"x\u4E2D\n");
  // Whatever is saved opens again as the edited text.
  if (dlg::PlainTextSave(read, edited, read.encoding, out, error)) {
    if (dlg::ReadPlainText(out).text != edited) __builtin_trap();
  }
  bool lone = false;  // half a surrogate pair, which only UTF-16 holds
  for (size_t i = 0; i < edited.size(); ++i) {
    const bool high = edited[i] >= 0xD800 && edited[i] <= 0xDBFF, low = edited[i] >= 0xDC00 && edited[i] <= 0xDFFF;
    if (high && i + 1 < edited.size() && edited[i + 1] >= 0xDC00 && edited[i + 1] <= 0xDFFF) ++i;
    else if (high || low) lone = true;
  }
  for (int encoding : {1, 2}) {
    if (!dlg::PlainTextSave(read, edited, encoding, out, error)) {
      if (encoding == 1 || !lone) __builtin_trap();
    } else if (dlg::ReadPlainText(out).text != edited) {
      __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) XmlTree(data + 1, size - 1);
  else Text(data + 1, size - 1);
  return 0;
}
