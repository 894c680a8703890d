// bench_debugger_hex copy FILE OUT: the hex view's copy text of all of
//   FILE's bytes (16 per row), written to OUT; prints the time.
// bench_debugger_hex watch N: the watch rows of an array of N structures
//   of two members; prints the time and the row count.
// bench_debugger_hex link N: linking the debug records of N types, N
//   globals with their address records and N functions with their ranges;
//   prints the time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ide/debugger/debuginfo.h"
#include "ide/debugger/ui/hexview.h"
#include "ide/debugger/ui/watchrows.h"

using Clock = std::chrono::steady_clock;

static double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "copy") == 0) {
    std::ifstream in(argv[2], std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    zdbg::HexViewModel v;
    v.SetData(static_cast<uint32_t>(bytes.size()), bytes.data());
    v.SetClientSize(600, 400);
    auto t0 = Clock::now();
    v.SelectAll();
    std::string text = v.CopyText();
    std::vector<uint8_t> block = v.CopyBlock();
    auto t1 = Clock::now();
    std::ofstream(argv[3], std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    std::printf("copy text + block of %zu bytes: %.1f ms (%zu text bytes)\n", bytes.size(), Ms(t0, t1), text.size());
    return block.size() == bytes.size() + 4 ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "watch") == 0) {
    int n = std::atoi(argv[2]);
    zdbg::WatchVariable s;
    s.name = u"points";
    s.typeName = u"点";
    s.hasType = true;
    s.typeKind = 2;
    s.typeSize = 8;
    s.dims = {n};
    s.value.resize(static_cast<size_t>(n) * 8, 0x41);
    s.hasValue = true;
    zdbg::WatchVariable a;
    a.name = u"x";
    a.typeName = u"int32";
    a.hasType = true;
    a.typeKind = 1;
    a.typeNumber = 4;
    zdbg::WatchVariable b = a;
    b.name = u"y";
    b.address = 4;
    s.members = {a, b};
    auto t0 = Clock::now();
    std::vector<zdbg::WatchRow> rows = zdbg::BuildWatchRows({s});
    auto t1 = Clock::now();
    std::printf("watch rows of %d structures: %.1f ms (%zu element rows)\n", n, Ms(t0, t1), rows[0].children.size());
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "link") == 0) {
    int n = std::atoi(argv[2]);
    zdbg::CDebugDataItemLine m;
    for (int i = 0; i < n; ++i) {
      auto* t = new zdbg::CTypeRecord;
      t->fileIndex = i % 4;
      t->number = i;
      t->SetKind(1);
      m.types.Add(t);
      zdbg::CVariableRecord* g = m.globals.AddVariable(i % 4, n - 1 - i, u"t", u"g", 0, {});
      g->addressFileIndex = i % 4;
      g->varNumber = n - 1 - i;
      m.varAddresses.Add(new zdbg::CVarAddressRecord{static_cast<uint16_t>(i % 4), static_cast<uint32_t>(i),
                                                     0x400000u + 4 * i});
      auto* f = new zdbg::CFunctionRecord;
      f->fileIndex = i % 4;
      f->number = n - 1 - i;
      m.functions.Add(f);
      m.functionRanges.Add(new zdbg::CFunctionRangeRecord{static_cast<uint16_t>(i % 4), static_cast<uint32_t>(i),
                                                          0x401000u + 16 * i, 0x401000u + 16 * i + 15});
    }
    auto t0 = Clock::now();
    m.LinkRecords();
    auto t1 = Clock::now();
    std::printf("link %d types, globals and functions: %.1f ms\n", n, Ms(t0, t1));
    return 0;
  }
  std::fprintf(stderr, "usage: bench_debugger_hex copy FILE OUT | watch N | link N\n");
  return 2;
}
