// ParseRcFile on a script that includes n script files, each holding a
// menu and a string before its own LANGUAGE and a string after it: every
// included file's statements wait for the place of its #include among the
// script's. The cost per file should not grow with n.
#include <benchmark/benchmark.h>

#include <string>

#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/kinds/kinds.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/symbols.h"
#include "dlgsmith/script/reader.h"
#include "port/fs.h"
#include "port/port.h"

namespace {

std::u16string Folder(int n) { return port::FullPath(port::FromUtf8("includes_" + std::to_string(n))); }

// The script and its files, written once per size.
std::u16string Script(int n) {
  const std::u16string folder = Folder(n);
  const std::u16string script = folder + u"/main.rc";
  if (port::FileExists(script)) return script;
  port::CreateFolderPath(folder);
  std::string main = "LANGUAGE 9, 1\r\n";
  for (int k = 0; k < n; ++k) {
    const std::string id = std::to_string(k + 1);
    const std::string name = "part" + id + ".rc2";
    port::WriteWholeFile(folder + u"/" + port::FromUtf8(name),
                         id + " MENU\r\nBEGIN\r\n  MENUITEM \"m" + id + "\", " + id + "\r\nEND\r\nSTRINGTABLE\r\nBEGIN\r\n  " +
                             id + ", \"before\"\r\nEND\r\nLANGUAGE 7, 1\r\nSTRINGTABLE\r\nBEGIN\r\n  " + id +
                             ", \"after\"\r\nEND\r\n");
    main += (k % 2 ? "LANGUAGE 12, 1\r\n" : "") + std::string("#include \"") + name + "\"\r\n";
  }
  port::WriteWholeFile(script, main);
  return script;
}

void BM_ReadIncludedScripts(benchmark::State& state) {
  static const bool ready = [] {
    dlg::RegisterFileResourceKinds();
    dlg::RegisterKindResources();
    dlg::RegisterDialogKind();
    dlg::SetConversionMode(true);
    return true;
  }();
  (void)ready;
  const int n = static_cast<int>(state.range(0));
  const std::u16string script = Script(n);
  dlg::Document& doc = dlg::GetDocument();
  for (auto _ : state) {
    if (!dlg::ParseRcFile(script)) state.SkipWithError("the script does not read");
    state.PauseTiming();
    if (doc.resources.empty()) state.SkipWithError("no resource read");
    doc.DeleteAll();
    dlg::GetSymbolTable().Reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadIncludedScripts)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
