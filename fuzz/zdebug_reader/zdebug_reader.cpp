// Fuzz target: the .zdebug section reader over a whole program file (PE
// headers, section table, record blocks) and over a bare section.
#include <cstddef>
#include <cstdint>

#include "ide/debugger/debuginfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zdbg::CDebugDataItemLine model;
  model.ReadDebugSectionBytes(data, size);
  zdbg::CDebugDataItemLine bare;
  bare.fileNames = {u"a", u"b"};
  bare.WalkDebugRecords(data, size);
  bare.FindLineRecord(u"a", 3, false);
  bare.FindLineRecord(u".\\A", 3, false);
  bare.sourceDigests = {"0123456789ABCDEF"};
  bare.MatchesProgram();
  bare.FindLineByAddress(0x401000);
  // The line a stop shows, at and between the first records' addresses.
  int looked = 0;
  bare.ForEach([&](const zdbg::CLineRecord& l) {
    if (looked++ >= 64) return;
    bare.FindStopLine(l.address);
    bare.FindStopLine(l.address + 1);
  });
  bare.LinkRecords();
  bare.Relocate(0x1000);
  return 0;
}
