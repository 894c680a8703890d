// The .zdb merge on an arbitrary existing debug-data file: a compile's unit
// merges into the input, then a second compile's unit into the result, as
// the compiles of one project do. Whatever the input holds, the merge either
// refuses the file or leaves a debug-data file that loads again (when the
// input loads: a damaged element the merge does not touch may stay as it
// is). On a file in the form the writer saves, the merge that takes it
// apart by its lines writes the bytes the whole-document merge writes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/xmlenvelope.h"
#include "port/port.h"
#include "zmount/objwriter/zdb.h"
#include "zmount/objwriter/zdebug_format.h"

using namespace zobj;

namespace {

struct Units {
  ZdbType int32{-1, 4, 1, 4, "int32", {}};
  ZdbType point{0, 20, 2, 8, "Point", {{0, &int32, "int32", "x", ""}, {4, &int32, "int32", "y", "2"}}};
  ZdbType pointB{0, 21, 2, 8, "PointB", {{0, &point, "Point", "p", ""}}};
  ZdbUnit a, b;
  Units() {
    a.sourceFiles = {"a.zmp", "a.zmh"};
    a.sourcePath = "a.zmp";
    a.globals = {{&point, "Point", "p", "", 1, 0, 0, 8},
                 {&int32, "int32", "grid", JoinDimensions({3, 4}), 0, 1, 0, 48},
                 {nullptr, "", "RED", "", 0, 2, 0, 4}};
    a.functions = {{0, 0, 3, 9, {{&int32, "int32", "i", "", 0, 0, -4, 4}}}};
    b.sourceFiles = {"b.zmp", "a.zmh"};
    b.sourcePath = "b.zmp";
    b.globals = {{&pointB, "PointB", "q", "", 0, 0, 0, 8}};
    b.functions = {{1, 0, 1, 2, {}}};
    // Records whose digest goes into the source's element: files inside and
    // outside the compile's list.
    DebugRecord line, var, fn, far;
    line.kind = kDebugLine, line.fileIndex = 0, line.value = 4, line.start = 16;
    var.kind = kDebugVariable, var.fileIndex = 1, var.value = 2, var.start = 8;
    fn.kind = kDebugFunction, fn.fileIndex = 0, fn.value = 0, fn.start = 0, fn.end = 40;
    far.kind = kDebugLine, far.fileIndex = 70000, far.value = 1, far.start = 4;
    a.records = {fn, line, var, far};
    b.records = {line};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Units units;
  // One scratch file per process: parallel fuzzing jobs share the folder.
  static const std::string path = "zdb_merge_" + std::to_string(getpid()) + ".zdb";
  const std::u16string widePath = port::FromUtf8(path);
  if (!port::WriteWholeFile(widePath, std::string(reinterpret_cast<const char*>(data), size)))
    std::abort();
  static const std::string wholePath = path + ".whole";
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (!port::WriteWholeFile(port::FromUtf8(wholePath), input)) std::abort();
  TiXmlDocument in;
  const bool loads = LoadXmlFile(&in, path.c_str()) != -1;
  const bool saved = loads && XmlFileBytes(&in) == input;
  std::string error;
  std::vector<int> map, wholeMap;
  const bool merged = WriteDebugDataFile(path, units.a, &error, &map);
  const bool wholeMerged = WriteDebugDataFileWhole(wholePath, units.a, &error, &wholeMap);
  if (saved) {
    std::string a, b;
    port::ReadWholeFile(widePath, a);
    port::ReadWholeFile(port::FromUtf8(wholePath), b);
    if (merged != wholeMerged || a != b || map != wholeMap) std::abort();
  }
  if (merged) {
    TiXmlDocument doc;
    const int type = LoadXmlFile(&doc, path.c_str());
    if (loads && type != 5) std::abort();  // the merge wrote a file it cannot read
    if (type == 5 && !WriteDebugDataFile(path, units.b, &error)) std::abort();
  }
  std::remove(path.c_str());
  std::remove(wholePath.c_str());
  return 0;
}
