// Fuzz target: a saved canvas read back line by line (the paper line and
// object lines). Whatever an object reads, it writes as a line that it
// reads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ide/designer/canvas/diagram_container.h"
#include "port/port.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text = port::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
  canvas::CDiagramEntityContainer doc;
  bool first = true;
  for (const std::u16string& line : canvas::SplitText(text, u'\n')) {
    if (first) {
      first = false;
      if (doc.ParsePaperText(line)) {
        canvas::CDiagramEntityContainer again;
        if (!again.ParsePaperText(doc.GetPaperText()) || again.GetVirtualSize() != doc.GetVirtualSize())
          std::abort();
        continue;
      }
    }
    auto* e = new canvas::CDiagramEntity;
    if (!e->ParseText(line)) {
      delete e;
      continue;
    }
    std::u16string once = e->ToText();
    canvas::CDiagramEntity back;
    if (!back.ParseText(once)) std::abort();
    doc.Add(e);
  }
  doc.SelectAll();
  doc.CopySelected();
  doc.Paste();
  doc.Snapshot();
  doc.Undo();
  return 0;
}
