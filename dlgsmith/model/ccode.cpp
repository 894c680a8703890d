#include "dlgsmith/model/ccode.h"

#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/textstream.h"
#include "port/port.h"

namespace dlg {

void WriteCCode(TextStream& s) {
  Document& doc = GetDocument();
  WriteScriptHeaderComment(s);
  bool anyDialog = false;
  for (auto& r : doc.resources)
    if (r->GetKind() == kKindDialog) anyDialog = true;
  if (anyDialog) {
    WriteText(s,
              u"HINSTANCE hInst = GetModuleHandle(0);\r\nWNDCLASSEX wcex;\r\nZeroMemory(&wcex, sizeof wcex);\r\n"
              u"wcex.cbSize         = sizeof wcex;\r\nwcex.hbrBackground  = (HBRUSH)(COLOR_3DFACE + 1);\r\n"
              u"wcex.lpszMenuName   = 0;\r\n\r\n\r\n");
  }
  size_t count = doc.resources.size();
  for (size_t i = 0; i < count; ++i) {
    if (doc.resources[i]->WriteCCode(s, static_cast<int>(i)) && i + 1 < count) {
      WriteNewLine(s);
      WriteNewLine(s);
    }
  }
}

bool SaveCCodeFile() {
  Document& doc = GetDocument();
  std::FILE* file = nullptr;
  for (;;) {
    file = port::OpenFile(doc.path, "wb");
    if (file) break;
    if (ShowLastError(doc.path, kMbRetryCancel | kMbIconError) != kIdRetry) {
      LogEntry(kLogError, u"Cannot create " + doc.path);
      doc.path.clear();
      doc.headerPath.clear();
      return false;
    }
  }
  FileTextStream stream;
  stream.Open(file, GetSettings().encoding);
  WriteCCode(stream);
  bool ok = stream.Close();
  if (!ok) LogEntry(kLogError, u"An error occurred while writing " + doc.path);
  return ok;
}

}  // namespace dlg
