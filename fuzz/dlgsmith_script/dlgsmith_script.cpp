// Fuzzes Dlgsmith's resource-script reader: comment removal, the
// preprocessor, expressions and every statement. Each input is read as a
// script from a scratch file; it loads or is refused with an error, without
// reading out of bounds, overflowing the stack or looping. What loaded goes
// through the final steps of a load (pictures linked to images, dialogs to
// menus), is written back as a script and, for the resources held in the
// model itself, as .res entries, and the document is closed. The same
// bytes as a string's text: what the editors show of it reads as it does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/kinds/kinds.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/headerfile.h"
#include "dlgsmith/model/resfile.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"
#include "dlgsmith/script/reader.h"
#include "port/fs.h"
#include "port/port.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::FILE* sink = nullptr;
  static std::u16string path = [] {
    dlg::RegisterFileResourceKinds();
    dlg::RegisterKindResources();
    dlg::RegisterDialogKind();
    dlg::SetConversionMode(true);
    sink = std::fopen("/dev/null", "wb");
    // Files an input may include that leave another code page in force
    // after their #include (the including file's rest is read again in it),
    // one switching back before its end.
    port::WriteWholeFile(port::FullPath(u"fuzz_932.rc"),
                         "STRINGTABLE\r\nBEGIN\r\n 9, \"\x83\\\x95\\\"\r\nEND\r\n#pragma code_page(932)\r\n");
    port::WriteWholeFile(port::FullPath(u"fuzz_utf8.h"), "#define FUZZ_UTF8 1\r\n#pragma code_page(65001)\r\n");
    port::WriteWholeFile(port::FullPath(u"fuzz_back.dlg"),
                         "#pragma code_page(1252)\r\nSTRINGTABLE\r\nBEGIN\r\n 8, \"caf\xE9\"\r\nEND\r\n"
                         "#pragma code_page(936)\r\n");
    // Scripts whose resources before their own first LANGUAGE take the
    // including file's, and one a header includes.
    port::WriteWholeFile(port::FullPath(u"fuzz_lang.rc2"),
                         "1 MENU\r\nBEGIN\r\n MENUITEM \"a\", 1\r\nEND\r\nSTRINGTABLE\r\nBEGIN\r\n 2, \"b\"\r\nEND\r\n"
                         "LANGUAGE 7, 1\r\nSTRINGTABLE\r\nBEGIN\r\n 3, \"c\"\r\nEND\r\n");
    port::WriteWholeFile(port::FullPath(u"fuzz_lang.h"), "#define FUZZ_LANG 1\r\n#include \"fuzz_lang.rc2\"\r\n");
    return port::FullPath(u"fuzz_input.rc");
  }();
  port::WriteWholeFile(path, std::string(reinterpret_cast<const char*>(data), size));
  dlg::Document& doc = dlg::GetDocument();
  doc.DeleteAll();
  dlg::GetSymbolTable().Reset();
  if (dlg::ParseRcFile(path)) {
    for (const auto& step : dlg::GetDocumentHooks().finishLoadSteps)
      if (step) step();
    // Written as a save under a code page the input may not have named
    // (narrow numeric escapes are then written wide).
    dlg::TextBuffer script;
    dlg::SetScriptOutput(2, 65001);
    dlg::WriteRcScript(script, true);
    // And as an ANSI script, sections of other code pages under their own
    // pragmas.
    dlg::TextBuffer ansi;
    dlg::SetScriptOutput(0, 1252);
    dlg::WriteRcScript(ansi, true);
    dlg::SetScriptOutput(-1, 0);
    // Payload files named by the input (devices among them) are not read.
    std::vector<dlg::ResourceEntry*> entries;
    std::vector<std::unique_ptr<dlg::ResourceEntry>> transient;
    for (auto& r : doc.resources)
      if (!r->IsFileBacked()) r->CollectEntries(entries, transient);
    doc.resMode = true;
    for (dlg::ResourceEntry* e : entries)
      if (sink) dlg::WriteResEntry(*e, sink, true);
    doc.resMode = false;
  }
  doc.DeleteAll();
  dlg::GetSymbolTable().Reset();
  // The same bytes as a user's header, read as the reader reads one and
  // merged with a changed symbol set: every second definition removed, the
  // others renumbered, one added. The new text's reading must point at its
  // definitions.
  std::u16string header(data, data + size);
  dlg::HeaderReading reading;
  const bool read = dlg::ReadHeaderTextForTest(header, reading);
  std::map<std::u16string, int32_t> loaded;
  std::vector<std::pair<std::u16string, int32_t>> symbols{{u"IDC_FUZZ_NEW", 7}};
  int32_t n = 0;
  for (const std::u16string& name : dlg::HeaderDefinitionNames(reading)) {
    loaded[name] = n;
    if (n % 2) symbols.emplace_back(name, n + 1);
    ++n;
  }
  dlg::MergedHeader merged = dlg::MergeHeader(header, reading, loaded, symbols);
  for (const dlg::HeaderDefinition& d : merged.reading.definitions) {
    if (!(d.lineStart <= d.valueStart && d.valueStart <= d.valueEnd && d.valueEnd <= d.end &&
          d.end <= merged.text.size()))
      __builtin_trap();
    if (merged.text.substr(d.lineStart, d.valueStart - d.lineStart).find(d.name) == std::u16string::npos)
      __builtin_trap();
  }
  // The same bytes as a header in the ANSI code page, merged keeping the
  // removed definitions' comments: the spliced bytes, when they can be
  // written, decode to the merged text.
  {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string text = dlg::DecodeTextAs(bytes, 0);
    dlg::HeaderReading ansi;
    dlg::ReadHeaderTextForTest(text, ansi);
    std::map<std::u16string, int32_t> was;
    std::vector<std::pair<std::u16string, int32_t>> now{{u"IDC_FUZZ_NEW", 7}};
    int32_t k = 0;
    for (const std::u16string& name : dlg::HeaderDefinitionNames(ansi)) {
      was[name] = k;
      if (k % 3 == 1) now.emplace_back(name, k + 1);
      if (k % 3 == 2) now.emplace_back(name, k);
      ++k;
    }
    std::sort(now.begin(), now.end(), [](const auto& a, const auto& b) {
      return a.second < b.second || (a.second == b.second && a.first < b.first);
    });
    const dlg::MergedHeader spliced = dlg::MergeHeader(text, ansi, was, now, dlg::HeaderKeep::Comments);
    std::string out;
    size_t bad = 0;
    if (dlg::SpliceHeaderBytes(bytes, text, 0, false, spliced, out, bad) && dlg::DecodeTextAs(out, 0) != spliced.text)
      __builtin_trap();
  }
  // Without conditional sections or includes the values the merge changed
  // decide nothing: reading the new text finds what the merge says.
  if (read && reading.sections.empty() && header.find(u"#include") == std::u16string::npos &&
      header.find(u"#undef") == std::u16string::npos) {
    dlg::HeaderReading again;
    if (!dlg::ReadHeaderTextForTest(merged.text, again)) __builtin_trap();
    if (again.definitions.size() != merged.reading.definitions.size()) __builtin_trap();
    for (size_t i = 0; i < again.definitions.size(); ++i) {
      const dlg::HeaderDefinition &told = merged.reading.definitions[i], &found = again.definitions[i];
      if (told.name != found.name || told.lineStart != found.lineStart || told.valueStart != found.valueStart ||
          told.valueEnd != found.valueEnd || told.end != found.end || told.depth != found.depth)
        __builtin_trap();
    }
    if (again.commentLines != merged.reading.commentLines) __builtin_trap();
  }
  // The same bytes as a string's text in script form (UTF-8), as the
  // editors show it: the text shown, held as typed (a wide string's
  // characters as escapes), reads as the text held, and shows the same again.
  {
    const std::u16string held = port::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    for (bool wide : {false, true})
      for (uint32_t codePage : {936u, 1252u, 65001u, 932u}) {
        const std::u16string read = dlg::DecodeScriptText(held, wide, codePage);
        const std::u16string shown = dlg::ShowScriptText(held, wide, codePage);
        if (dlg::DecodeScriptText(shown, wide, codePage) != read) __builtin_trap();
        if (dlg::ShowScriptText(shown, wide, codePage) != shown) __builtin_trap();
        if (wide && dlg::DecodeScriptText(dlg::EscapeWideHighCharacters(shown), true, codePage) != read)
          __builtin_trap();
      }
  }
  // A header that includes a script (one of the files above) read its
  // resources into the document: none outlives the input.
  doc.DeleteAll();
  dlg::GetSymbolTable().Reset();
  return 0;
}
