#include "dlgsmith/model/ccode.h"

#include "dlgsmith/model/document.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/stagedfiles.h"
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
    ResourceCodePageScope section(*doc.resources[i]);
    if (doc.resources[i]->WriteCCode(s, static_cast<int>(i)) && i + 1 < count) {
      WriteNewLine(s);
      WriteNewLine(s);
    }
  }
}

bool ExportCCode(const std::u16string& path) {
  // A character the file's encoding cannot hold stops the export before
  // anything is written, naming the resource that holds it: C has no
  // escape in these texts for a lone surrogate, and none for a character
  // outside the ANSI code page.
  const int encoding = GetSettings().encoding;
  Document& doc = GetDocument();
  for (size_t i = 0; encoding != 1 && i < doc.resources.size(); ++i) {
    TextBuffer one;
    ResourceCodePageScope section(*doc.resources[i]);
    doc.resources[i]->WriteCCode(one, static_cast<int>(i));
    const std::u16string text = one.ToString();
    bool lossy = false;
    if (encoding == 0) port::ToSystemCodePage(text, &lossy);
    if (!lossy && !HasLoneSurrogate(text)) continue;
    ReportSaveError(u"The resource " + doc.resources[i]->GetName() + u" cannot be written as C in " +
                    EncodingName(encoding) + u": it holds a character that encoding cannot hold. Choose UTF-16 as "
                    u"the encoding.");
    return false;
  }
  // Written beside its target and put in place when whole: an export that
  // fails leaves the old file as it was, and says why where the user looks.
  StagedFiles files;
  std::FILE* file = nullptr;
  for (;;) {
    file = files.Open(path);
    if (file) break;
    if (ShowLastError(path, kMbRetryCancel | kMbIconError) != kIdRetry) {
      LogEntry(kLogError, u"Cannot create " + path);
      return false;
    }
  }
  FileTextStream stream;
  stream.Open(file, GetSettings().encoding);
  WriteCCode(stream);
  const bool ok = stream.Close() && !SaveStepFails(SaveStep::Write, path);
  if (!ok) ReportSaveError(u"An error occurred while writing " + path);
  if (!FinishStagedSave(files, path, ok)) return false;
  LogEntry(kLogMessage, CExportNote(path));
  return true;
}

std::u16string CExportNote(const std::u16string& path) {
  const Document& doc = GetDocument();
  std::u16string note = u"C code written to " + path + u": it holds only the dialogs and menus.";
  if (!doc.path.empty()) note += u" The document is still saved to " + doc.path + u".";
  return note;
}

}  // namespace dlg
