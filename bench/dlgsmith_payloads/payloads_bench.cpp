// A script naming N bitmap files: opened, every bitmap shown and edited (its
// first read notes the file as it is; the edit is held), and saved, which
// checks each file against that note before it writes the edit over it.
// The cost per bitmap should not grow with N.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "dlgsmith/kinds/images.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/shell/commandline.h"
#include "port/fs.h"
#include "port/port.h"

using namespace dlg;

namespace {

std::string Le(uint32_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
  return out;
}

// A 16 x 16 24-bit bitmap file.
std::string Bitmap(int seed) {
  std::string pixels;
  for (int i = 0; i < 16 * 16 * 3; ++i) pixels += static_cast<char>(i * 7 + seed);
  std::string info = Le(40, 4) + Le(16, 4) + Le(16, 4) + Le(1, 2) + Le(24, 2) + std::string(24, '\0');
  return "BM" + Le(static_cast<uint32_t>(54 + pixels.size()), 4) + Le(0, 4) + Le(54, 4) + info + pixels;
}

void BM_EditAndSavePayloads(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  InitializeDlgsmith();
  SetConversionMode(true);
  GetDocument().saved = true;
  CloseDocument();
  const std::u16string folder = port::FullPath(u"payloads" + port::FromUtf8(std::to_string(count)));
  port::CreateFolderPath(folder);
  std::string script;
  for (int i = 0; i < count; ++i) {
    const std::string name = "b" + std::to_string(i) + ".bmp";
    port::WriteWholeFile(folder + u"/" + port::FromUtf8(name), Bitmap(i));
    script += "BMP" + std::to_string(i) + " BITMAP \"" + name + "\"\r\n";
  }
  const std::u16string rc = folder + u"/p.rc";
  for (auto _ : state) {
    // The script as written by hand each time (the saved one includes the
    // system headers, which a native run does not have).
    state.PauseTiming();
    port::WriteWholeFile(rc, script);
    state.ResumeTiming();
    if (!OpenDocument(rc)) {
      state.SkipWithError("the script does not open");
      break;
    }
    bool ok = true;
    for (auto& r : GetDocument().resources) {
      if (r->GetKind() != kKindBitmap) continue;
      auto& bitmap = static_cast<BitmapResource&>(*r);
      std::vector<uint8_t> dib = bitmap.ReadDib();
      if (dib.empty()) ok = false;
      else dib.back() ^= 0x5A;
      ok = ok && bitmap.EditDib(dib);
    }
    GetDocument().saved = false;
    ok = ok && SaveDocument(false);
    GetDocument().saved = true;
    CloseDocument();
    if (!ok) {
      state.SkipWithError("the edits were not saved");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
  SetConversionMode(false);
}

// The same script converted (Save As, as the command line does) into
// another folder that already holds the set it writes, byte for byte: each
// payload copy, the header and the headers it includes are checked
// against the file there before anything is put in place. The cost per
// bitmap should not grow with N.
void BM_ConvertIntoItsOwnOutput(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  InitializeDlgsmith();
  SetConversionMode(true);
  SetConversionRefusesReplacing(true);
  GetDocument().saved = true;
  CloseDocument();
  const std::u16string folder = port::FullPath(u"converted" + port::FromUtf8(std::to_string(count)));
  port::CreateFolderPath(folder + u"/out");
  std::string script = "#include \"resource.h\"\r\n", header;
  for (int i = 0; i < count; ++i) {
    const std::string name = "b" + std::to_string(i) + ".bmp";
    port::WriteWholeFile(folder + u"/" + port::FromUtf8(name), Bitmap(i));
    script += "BMP" + std::to_string(i) + " BITMAP \"" + name + "\"\r\n";
    header += "#define BMP" + std::to_string(i) + " " + std::to_string(100 + i) + "\r\n";
    if (i % 50 == 0) header += "#include \"ids" + std::to_string(i) + ".h\"\r\n";
    if (i % 50 == 0) port::WriteWholeFile(folder + u"/ids" + port::FromUtf8(std::to_string(i)) + u".h", "// ids\r\n");
  }
  port::WriteWholeFile(folder + u"/p.rc", script);
  port::WriteWholeFile(folder + u"/resource.h", header);
  for (auto _ : state) {
    if (!OpenDocument(folder + u"/p.rc") || !SaveDocumentAs(folder + u"/out/p.rc")) {
      state.SkipWithError("the conversion into its own output is refused");
      break;
    }
    GetDocument().saved = true;
    CloseDocument();
  }
  state.SetItemsProcessed(state.iterations() * count);
  SetConversionRefusesReplacing(false);
  SetConversionMode(false);
}

}  // namespace

BENCHMARK(BM_ConvertIntoItsOwnOutput)->Arg(50)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditAndSavePayloads)->Arg(50)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
