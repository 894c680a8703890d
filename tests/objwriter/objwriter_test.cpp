// The COFF serialiser and the debug writers, checked with llvm-readobj,
// lld-link and by running a linked program.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/xmlenvelope.h"
#include "port/port.h"
#include "tests/support/perun.h"
#include "zmount/objwriter/coff.h"
#include "zmount/objwriter/zdb.h"
#include "zmount/objwriter/zdebug_format.h"

namespace {

using namespace zobj;

std::string Tool(const std::u16string& program, std::vector<std::u16string> args, int* rc = nullptr) {
  std::string out;
  int code = port::RunProcess(program, args.data(), static_cast<int>(args.size()), out);
  if (rc) *rc = code;
  else EXPECT_EQ(0, code) << out;
  return out;
}

Section Make(const char* name, int kind, std::vector<uint8_t> data = {}) {
  Section s;
  s.name = name;
  s.kind = kind;
  s.data = std::move(data);
  return s;
}

std::string Gbk(const char* utf8) { return port::ToGbk(port::FromUtf8(utf8)); }

// mov eax,[value]; push eax; call _ExitProcess@4
ObjectFile ExitWithValueProgram(uint32_t value) {
  ObjectFile o;
  std::vector<uint8_t> data = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  o.sections.push_back(Make(".data", kSectionData, data));
  Section code = Make(".code", kSectionCode, {0xA1, 0, 0, 0, 0, 0x50, 0xE8, 0, 0, 0, 0});
  code.relocations.push_back({1, SymbolRef::Program(0), kRelDir32});
  code.relocations.push_back({7, SymbolRef::Program(2), kRelRel32});
  o.sections.push_back(code);
  std::string directive = " /ENTRY:start";
  o.sections.push_back(Make(".drectve", kSectionDrectve, std::vector<uint8_t>(directive.begin(), directive.end())));
  o.symbols.push_back({Gbk("数值变量"), 0, 1, 0, kClassStatic});
  o.symbols.push_back({"_start", 0, 2, 0x20, kClassExternal});
  o.symbols.push_back({"_ExitProcess@4", 0, 0, 0x20, kClassExternal});
  return o;
}

TEST(Coff, LinkedProgramRuns) {
  std::string error;
  ASSERT_TRUE(WriteObject(ExitWithValueProgram(42), "exit42.obj", &error)) << error;
  port::WriteWholeFile(u"k32.def", "LIBRARY kernel32.dll\nEXPORTS\nExitProcess@4\n");
  Tool(u"/usr/bin/llvm-dlltool", {u"-m", u"i386", u"-k", u"-d", u"k32.def", u"-l", u"k32.lib"});
  Tool(u"/usr/bin/lld-link", {u"/SAFESEH:NO", u"/FIXED", u"/NODEFAULTLIB", u"/SUBSYSTEM:CONSOLE",
                              u"/OUT:exit42.exe", u"exit42.obj", u"k32.lib"});
  zt::PeRunner runner;
  zt::PeRunResult r = runner.RunFile("exit42.exe");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(42u, r.exitCode);
}

TEST(Coff, LayoutAsReadobjSeesIt) {
  std::string error;
  ASSERT_TRUE(WriteObject(ExitWithValueProgram(1), "layout.obj", &error)) << error;
  std::string out = Tool(u"/usr/bin/llvm-readobj", {u"--sections", u"--relocations", u"--symbols", u"layout.obj"});
  for (const char* expected : {"Name: .data", "Name: .code", "Name: .drectve", "Characteristics [ (0x60300020)",
                               "Characteristics [ (0xC0300040)", "Characteristics [ (0xA00)",
                               "0x1 IMAGE_REL_I386_DIR32", "0x7 IMAGE_REL_I386_REL32 _ExitProcess@4",
                               "Name: _start", "StorageClass: External (0x2)"})
    EXPECT_NE(std::string::npos, out.find(expected)) << expected << "\n" << out;
  // A GBK name of 8 bytes still goes to the string table.
  SerializeResult r = SerializeObject(ExitWithValueProgram(1), 0);
  ASSERT_TRUE(r.ok);
  std::string bytes(r.bytes.begin(), r.bytes.end());
  EXPECT_NE(std::string::npos, bytes.find(Gbk("数值变量") + '\0'));
  EXPECT_EQ((std::vector<uint32_t>{0, 2, 4}), r.sectionSymbolIndex);
  EXPECT_EQ((std::vector<uint32_t>{6, 7, 8}), r.programSymbolIndex);
}

TEST(Coff, EmptyProgramAndFileSymbol) {
  ObjectFile o;
  o.sections = {Make(".data", kSectionData), Make(".code", kSectionCode), Make(".drectve", kSectionDrectve)};
  SerializeResult r = SerializeObject(o, 0);
  ASSERT_TRUE(r.ok);
  // header + 3 section headers + 6 symbols + string table size 4
  EXPECT_EQ(20u + 3 * 40 + 6 * 18 + 4, r.bytes.size());
  auto u32 = [&](size_t at) { return r.bytes[at] | r.bytes[at + 1] << 8 | r.bytes[at + 2] << 16 | uint32_t(r.bytes[at + 3]) << 24; };
  EXPECT_EQ(6u, u32(12));                   // NumberOfSymbols
  EXPECT_EQ(0u, u32(20 + 40 + 20));         // .code PointerToRawData
  EXPECT_EQ(140u, u32(20 + 40 + 24));       // .code PointerToRelocations: right after (no) data
  EXPECT_EQ(0u, u32(20 + 80 + 24));         // .drectve has no relocation table
  o.sourceFileName = std::string(20, 'a');  // two auxiliary entries
  r = SerializeObject(o, 0);
  EXPECT_EQ((std::vector<uint32_t>{3, 5, 7}), r.sectionSymbolIndex);
}

// A section given in pieces (zeros between them, at the start, the end, a
// piece of a byte, pieces side by side, a section of zeros only) is written
// byte for byte as the same data given whole, and so is every file offset
// after it; SerializeObject lays the pieces in as well.
TEST(Coff, PiecedSectionsAreWrittenAsTheWholeData) {
  std::vector<uint8_t> big(200000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + 1);
  const uint8_t one[] = {0xAB}, four[] = {1, 2, 3, 4};
  struct Layout {
    uint32_t size;
    std::vector<DataPiece> pieces;
  };
  const Layout layouts[] = {
      {10, {{0, 1, one}, {1, 4, four}, {9, 1, one}}},
      {300000, {{5, 4, four}, {65536, 200000, big.data()}, {265536, 1, one}}},
      {200000, {{0, 200000, big.data()}}},
      {70000, {}},
      {0, {}},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.size);
    ObjectFile pieced = ExitWithValueProgram(3), whole = ExitWithValueProgram(3);
    Section p = Make(".data", kSectionData);
    p.pieced = true;
    p.piecedSize = l.size;
    p.pieces = l.pieces;
    std::vector<uint8_t> bytes(l.size);
    for (const DataPiece& d : l.pieces) std::copy(d.bytes, d.bytes + d.size, bytes.begin() + d.offset);
    Section w = Make(".data", kSectionData, bytes);
    // Before and after a section with relocations, so that offsets move.
    pieced.sections.insert(pieced.sections.begin(), p);
    pieced.sections.push_back(p);
    whole.sections.insert(whole.sections.begin(), w);
    whole.sections.push_back(w);
    std::string error;
    ASSERT_TRUE(WriteObject(pieced, "pieced.obj", &error)) << error;
    ASSERT_TRUE(WriteObject(whole, "whole.obj", &error)) << error;
    std::string a, b;
    ASSERT_TRUE(port::ReadWholeFile(u"pieced.obj", a));
    ASSERT_TRUE(port::ReadWholeFile(u"whole.obj", b));
    ASSERT_EQ(a.size(), b.size());
    a.replace(4, 4, 4, '\0');  // the time stamps
    b.replace(4, 4, 4, '\0');
    EXPECT_TRUE(a == b);
    SerializeResult sp = SerializeObject(pieced, 0), sw = SerializeObject(whole, 0);
    ASSERT_TRUE(sp.ok && sw.ok);
    EXPECT_TRUE(sp.bytes == sw.bytes);
  }
  // Pieces out of order or past the size are refused.
  ObjectFile o = ExitWithValueProgram(3);
  Section p = Make(".data", kSectionData);
  p.pieced = true;
  p.piecedSize = 8;
  p.pieces = {{4, 4, four}, {0, 4, four}};
  o.sections.push_back(p);
  std::string error;
  EXPECT_FALSE(WriteObject(o, "bad.obj", &error));
  o.sections.back().pieces = {{6, 4, four}};
  EXPECT_FALSE(SerializeObject(o, 0).ok);
}

TEST(Coff, RefusesWhatCannotBeWritten) {
  ObjectFile o;
  o.sections.push_back(Make(".code", kSectionCode, std::vector<uint8_t>(4)));
  o.sections[0].relocations.push_back({0, SymbolRef::Program(5), kRelDir32});
  std::string error;
  EXPECT_FALSE(WriteObject(o, "bad.obj", &error));
  EXPECT_NE(std::string::npos, error.find("no symbol"));
  EXPECT_FALSE(port::FileExists(u"bad.obj"));
  o.sections[0].relocations.clear();
  EXPECT_FALSE(WriteObject(o, "no/such/dir/x.obj", &error));
}

// A weak external: its auxiliary record names the fallback by its index in
// the file (which counts the records before it), the linker takes the
// fallback where nothing defines the name, and the call lands there; a
// symbol after it keeps its index. A fallback that is missing or weak
// itself is refused.
TEST(Coff, WeakExternalFallsBackToItsPlainName) {
  ObjectFile o = ExitWithValueProgram(7);
  // The call goes to _ExitProcess@4$typed, which falls back to the plain
  // import; the variable load goes through a symbol written after it.
  o.symbols.push_back({"_ExitProcess@4$typed", 0, 0, 0x20, kClassExternal, 2});
  o.symbols.push_back({Gbk("后来的"), 4, 1, 0, kClassStatic});
  o.sections[0].data.insert(o.sections[0].data.end(), {9, 0, 0, 0});
  o.sections[1].relocations[0].target = SymbolRef::Program(4);
  o.sections[1].relocations[1].target = SymbolRef::Program(3);
  std::string error;
  ASSERT_TRUE(WriteObject(o, "weak.obj", &error)) << error;
  std::string out = Tool(u"/usr/bin/llvm-readobj", {u"--symbols", u"--relocations", u"weak.obj"});
  for (const char* expected : {"StorageClass: WeakExternal (0x69)", "Linked: _ExitProcess@4 (", "Search: Library (0x2)",
                               "IMAGE_REL_I386_REL32 _ExitProcess@4$typed"})
    EXPECT_NE(std::string::npos, out.find(expected)) << expected << "\n" << out;
  EXPECT_NE(std::string::npos, out.find("IMAGE_REL_I386_DIR32 " + Gbk("后来的"))) << out;
  port::WriteWholeFile(u"k32.def", "LIBRARY kernel32.dll\nEXPORTS\nExitProcess@4\n");
  Tool(u"/usr/bin/llvm-dlltool", {u"-m", u"i386", u"-k", u"-d", u"k32.def", u"-l", u"k32.lib"});
  Tool(u"/usr/bin/lld-link", {u"/SAFESEH:NO", u"/FIXED", u"/NODEFAULTLIB", u"/SUBSYSTEM:CONSOLE", u"/ENTRY:start",
                              u"/OUT:weak.exe", u"weak.obj", u"k32.lib"});
  zt::PeRunner runner;
  zt::PeRunResult r = runner.RunFile("weak.exe");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(9u, r.exitCode);
  for (int32_t bad : {9, 3}) {
    ObjectFile w = ExitWithValueProgram(1);
    w.symbols.push_back({"_f@4$int32", 0, 0, 0x20, kClassExternal, bad});
    if (bad == 3) w.symbols.push_back({"_g@4$int32", 0, 0, 0x20, kClassExternal, 2});
    EXPECT_FALSE(WriteObject(w, "badweak.obj", &error));
    EXPECT_NE(std::string::npos, error.find("no fallback")) << error;
  }
}

// A select-any COMDAT section: each of two objects defines one name in one
// such section, and the program links with both, taking one of them; the
// same sections without the selection are a duplicate definition.
TEST(Coff, SelectAnySectionsDefineOneNameInSeveralObjects) {
  port::WriteWholeFile(u"k32.def", "LIBRARY kernel32.dll\nEXPORTS\nExitProcess@4\n");
  Tool(u"/usr/bin/llvm-dlltool", {u"-m", u"i386", u"-k", u"-d", u"k32.def", u"-l", u"k32.lib"});
  // call _pick; push eax; call _ExitProcess@4
  ObjectFile caller;
  Section code = Make(".code", kSectionCode, {0xE8, 0, 0, 0, 0, 0x50, 0xE8, 0, 0, 0, 0});
  code.relocations.push_back({1, SymbolRef::Program(1), kRelRel32});
  code.relocations.push_back({7, SymbolRef::Program(2), kRelRel32});
  caller.sections.push_back(code);
  caller.symbols.push_back({"_start", 0, 1, 0x20, kClassExternal});
  caller.symbols.push_back({"_pick", 0, 0, 0x20, kClassExternal});
  caller.symbols.push_back({"_ExitProcess@4", 0, 0, 0x20, kClassExternal});
  std::string error;
  ASSERT_TRUE(WriteObject(caller, "pickcaller.obj", &error)) << error;
  for (uint8_t selection : {kComdatSelectAny, uint8_t{0}}) {
    SCOPED_TRACE(selection);
    for (uint8_t value : {11, 22}) {
      ObjectFile o;
      // mov eax, value; ret
      Section s = Make(".text$zp", kSectionCode, {0xB8, value, 0, 0, 0, 0xC3});
      s.comdatSelection = selection;
      o.sections.push_back(s);
      o.symbols.push_back({"_pick", 0, 1, 0x20, kClassExternal});
      ASSERT_TRUE(WriteObject(o, "pick" + std::to_string(value) + ".obj", &error)) << error;
    }
    std::string out = Tool(u"/usr/bin/llvm-readobj", {u"--sections", u"--symbols", u"pick11.obj"});
    EXPECT_EQ(selection != 0, out.find("IMAGE_SCN_LNK_COMDAT (0x1000)") != std::string::npos) << out;
    EXPECT_EQ(selection != 0, out.find("Selection: Any (0x2)") != std::string::npos) << out;
    int rc = 0;
    out = Tool(u"/usr/bin/lld-link", {u"/SAFESEH:NO", u"/FIXED", u"/NODEFAULTLIB", u"/SUBSYSTEM:CONSOLE", u"/ENTRY:start",
                                      u"/OUT:pick.exe", u"pickcaller.obj", u"pick11.obj", u"pick22.obj", u"k32.lib"}, &rc);
    if (selection == 0) {
      EXPECT_NE(0, rc);
      EXPECT_NE(std::string::npos, out.find("duplicate symbol: _pick")) << out;
      continue;
    }
    ASSERT_EQ(0, rc) << out;
    zt::PeRunner runner;
    zt::PeRunResult r = runner.RunFile("pick.exe");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.exitCode == 11 || r.exitCode == 22) << r.exitCode;
  }
}

// Select-any sections named after their symbols (longer than a header's
// 8 bytes, so named through the string table): one object defines two
// names, each in a section of its own, and a caller reaches both with
// lld-link and with the GNU linker, which keeps one select-any section of
// each name.
TEST(Coff, SelectAnySectionsOfLongNamesEachKeepTheirSymbol) {
  port::WriteWholeFile(u"k32.def", "LIBRARY kernel32.dll\nEXPORTS\nExitProcess@4\n");
  Tool(u"/usr/bin/llvm-dlltool", {u"-m", u"i386", u"-k", u"-d", u"k32.def", u"-l", u"k32.lib"});
  // call _pick@0; push eax; call _pack@0; add [esp], eax; call _ExitProcess@4
  ObjectFile caller;
  Section code = Make(".code", kSectionCode, {0xE8, 0, 0, 0, 0, 0x50, 0xE8, 0, 0, 0, 0, 0x01, 0x04, 0x24, 0xE8, 0, 0, 0, 0});
  code.relocations.push_back({1, SymbolRef::Program(1), kRelRel32});
  code.relocations.push_back({7, SymbolRef::Program(2), kRelRel32});
  code.relocations.push_back({15, SymbolRef::Program(3), kRelRel32});
  caller.sections.push_back(code);
  caller.symbols.push_back({"_start", 0, 1, 0x20, kClassExternal});
  caller.symbols.push_back({"_pick@0", 0, 0, 0x20, kClassExternal});
  caller.symbols.push_back({"_pack@0", 0, 0, 0x20, kClassExternal});
  caller.symbols.push_back({"_ExitProcess@4", 0, 0, 0x20, kClassExternal});
  std::string error;
  ASSERT_TRUE(WriteObject(caller, "pickpack.obj", &error)) << error;
  ObjectFile o;
  for (uint8_t value : {11, 22}) {
    const std::string name = value == 11 ? "_pick@0" : "_pack@0";
    Section s = Make((".text$" + name).c_str(), kSectionCode, {0xB8, value, 0, 0, 0, 0xC3});
    s.comdatSelection = kComdatSelectAny;
    o.sections.push_back(s);
    o.symbols.push_back({name, 0, static_cast<int16_t>(o.sections.size()), 0x20, kClassExternal});
  }
  ASSERT_TRUE(WriteObject(o, "twosections.obj", &error)) << error;
  std::string out = Tool(u"/usr/bin/llvm-readobj", {u"--sections", u"--symbols", u"twosections.obj"});
  EXPECT_NE(std::string::npos, out.find("Name: .text$_pick@0 (2F 34")) << out;  // "/4": string table offset 4
  EXPECT_NE(std::string::npos, out.find("Name: .text$_pack@0 (2F")) << out;
  int rc = 0;
  out = Tool(u"/usr/bin/lld-link", {u"/SAFESEH:NO", u"/FIXED", u"/NODEFAULTLIB", u"/SUBSYSTEM:CONSOLE", u"/ENTRY:start",
                                    u"/OUT:pickpack.exe", u"pickpack.obj", u"twosections.obj", u"k32.lib"}, &rc);
  ASSERT_EQ(0, rc) << out;
  zt::PeRunner runner;
  zt::PeRunResult r = runner.RunFile("pickpack.exe");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(33u, r.exitCode);
  if (std::filesystem::exists("/usr/bin/i686-w64-mingw32-ld") && std::filesystem::exists("/usr/bin/i686-w64-mingw32-dlltool")) {
    Tool(u"/usr/bin/i686-w64-mingw32-dlltool", {u"-k", u"-d", u"k32.def", u"-l", u"k32.a"});
    out = Tool(u"/usr/bin/i686-w64-mingw32-ld", {u"-m", u"i386pe", u"-e", u"_start", u"-o", u"pickpack-gnu.exe",
                                                 u"pickpack.obj", u"twosections.obj", u"k32.a"}, &rc);
    ASSERT_EQ(0, rc) << out;
    r = runner.RunFile("pickpack-gnu.exe");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(33u, r.exitCode);
  }
}

// A section name whose string-table offset has more than seven digits is
// written "//" and six base-64 digits.
TEST(Coff, SectionNamesFarInTheStringTableUseTheBase64Form) {
  ObjectFile o;
  {
    const std::string longName = ".text$" + std::string(10000000, 'a');
    o.sections.push_back(Make(longName.c_str(), kSectionCode, {0xC3}));
  }
  o.sections.push_back(Make(".text$far", kSectionCode, {0xC3}));
  std::string error;
  ASSERT_TRUE(WriteObject(o, "far.obj", &error)) << error;
  std::string out = Tool(u"/usr/bin/llvm-readobj", {u"--sections", u"far.obj"});
  EXPECT_NE(std::string::npos, out.find("Name: .text$far (2F 2F")) << out.substr(out.rfind("Section {"));
}

TEST(Coff, MoreThan65535RelocationsUseTheExtendedCount) {
  // 70,000 loads of one variable (mov eax,[value]: a DIR32 each), then
  // push eax; call _ExitProcess@4. Every relocation must reach the linker:
  // one left out loads from address 0 and the run faults.
  constexpr uint32_t kLoads = 70000;
  ObjectFile o = ExitWithValueProgram(7);
  Section& code = o.sections[1];
  code.data.clear();
  code.relocations.clear();
  for (uint32_t i = 0; i < kLoads; ++i) {
    code.relocations.push_back({static_cast<uint32_t>(code.data.size() + 1), SymbolRef::Program(0), kRelDir32});
    code.data.insert(code.data.end(), {0xA1, 0, 0, 0, 0});
  }
  code.relocations.push_back({static_cast<uint32_t>(code.data.size() + 2), SymbolRef::Program(2), kRelRel32});
  code.data.insert(code.data.end(), {0x50, 0xE8, 0, 0, 0, 0});
  std::string error;
  ASSERT_TRUE(WriteObject(o, "many.obj", &error)) << error;
  std::string out = Tool(u"/usr/bin/llvm-readobj", {u"--sections", u"many.obj"});
  EXPECT_NE(std::string::npos, out.find("RelocationCount: 65535")) << out;
  EXPECT_NE(std::string::npos, out.find("IMAGE_SCN_LNK_NRELOC_OVFL")) << out;
  // The reader takes the true count from the first entry and lists every
  // relocation, that entry not among them.
  out = Tool(u"/usr/bin/llvm-readobj", {u"--relocations", u"many.obj"});
  size_t loads = 0;
  for (size_t at = out.find("IMAGE_REL_I386_DIR32"); at != std::string::npos;
       at = out.find("IMAGE_REL_I386_DIR32", at + 1))
    ++loads;
  EXPECT_EQ(kLoads, loads);
  EXPECT_EQ(std::string::npos, out.find("IMAGE_REL_I386_ABSOLUTE"));
  EXPECT_NE(std::string::npos, out.find("0x5572C IMAGE_REL_I386_DIR32")) << "the last load";
  EXPECT_NE(std::string::npos, out.find("0x55732 IMAGE_REL_I386_REL32 _ExitProcess@4"));
  port::WriteWholeFile(u"k32.def", "LIBRARY kernel32.dll\nEXPORTS\nExitProcess@4\n");
  Tool(u"/usr/bin/llvm-dlltool", {u"-m", u"i386", u"-k", u"-d", u"k32.def", u"-l", u"k32.lib"});
  Tool(u"/usr/bin/lld-link", {u"/SAFESEH:NO", u"/FIXED", u"/NODEFAULTLIB", u"/SUBSYSTEM:CONSOLE",
                              u"/OUT:many.exe", u"many.obj", u"k32.lib"});
  zt::PeRunner runner;
  zt::PeRunResult r = runner.RunFile("many.exe");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(7u, r.exitCode);
  // Up to 65535 the count stays in the header, unflagged.
  code.relocations.resize(0xFFFF);
  SerializeResult plain = SerializeObject(o, 0);
  ASSERT_TRUE(plain.ok);
  auto u16 = [&](size_t at) { return plain.bytes[at] | plain.bytes[at + 1] << 8; };
  auto u32 = [&](size_t at) { return u16(at) | uint32_t(u16(at + 2)) << 16; };
  EXPECT_EQ(0xFFFFu, u16(20 + 40 + 32));        // .code NumberOfRelocations
  EXPECT_EQ(0x60300020u, u32(20 + 40 + 36));    // no overflow flag
}

TEST(ZDebug, RecordsAndRelocations) {
  Section s = BuildDebugSection({}, 1, 0);
  EXPECT_EQ((std::vector<uint8_t>{'Z', 'D', 0, 0, 0, 0}), s.data);
  EXPECT_TRUE(s.relocations.empty());
  s = BuildDebugSection({{3, 0, 1, 0, 10}, {1, 0x10002, 5, 3}, {3, 1, 2, 10, 20}, {1, 1, 9, 12}, {2, 0, 7, 4}}, 1, 0);
  EXPECT_EQ(6u + 2 * 16 + 3 * 12, s.data.size());
  ASSERT_EQ(7u, s.relocations.size());
  EXPECT_EQ(14u, s.relocations[0].offset);
  EXPECT_EQ(18u, s.relocations[1].offset);
  EXPECT_EQ(30u, s.relocations[2].offset);
  EXPECT_EQ(2, s.data[24]);  // file index cut to 16 bits
  EXPECT_EQ(0, s.data[25]);
  EXPECT_TRUE(s.relocations[6].target.isSection);
  EXPECT_EQ(0u, s.relocations[6].target.index);  // variable record against .data
}

TEST(ZDebug, VariableRecordsPointAtTheirOwnSection) {
  // An assembler's variables live in .data, .const and .bss; records without
  // a section keep pointing at the data section.
  DebugRecord inConst{2, 0, 1, 8};
  inConst.section = 3;
  DebugRecord inBss{2, 0, 2, 0};
  inBss.section = 4;
  Section s = BuildDebugSection({{2, 0, 0, 4}, inConst, inBss, {1, 0, 7, 2}}, 1, 2);
  ASSERT_EQ(4u, s.relocations.size());
  EXPECT_EQ(2u, s.relocations[0].target.index);
  EXPECT_EQ(3u, s.relocations[1].target.index);
  EXPECT_EQ(4u, s.relocations[2].target.index);
  EXPECT_EQ(1u, s.relocations[3].target.index);  // line record against the code
}

// Reads the .zdb back through the envelope functions.
TiXmlElement* LoadZdb(TiXmlDocument& doc, const char* path) {
  EXPECT_EQ(5, LoadXmlFile(&doc, path));
  return FindXmlRoot(&doc);
}

TEST(Zdb, MergesCompilesOfOneProject) {
  std::remove("p.zdb");
  ZdbType int32{-1, 4, 1, 4, "int32", {}};
  ZdbType point{0, 20, 2, 8, "Point", {{0, &int32, "int32", "x", ""}, {4, &int32, "int32", "y", ""}}};
  ZdbUnit a;
  a.sourceFiles = {"a.zmp", "a.zmh"};
  a.sourcePath = "a.zmp";
  a.globals = {{&point, "Point", "p", "", 1, 0, 0, 8},
               {&int32, "int32", "grid", JoinDimensions({3, 4}), 0, 1, 0, 48},
               {nullptr, "", "RED", "", 0, 2, 0, 4},
               {&int32, "int32", "_$AddVar@00000001", "", 0, -1, 0, 4}};
  a.functions = {{0, 0, 3, 9, {{&int32, "int32", "i", "", 0, 0, -4, 4}}}};
  std::string error;
  // Each compile learns where its files are in the merged list: its
  // object's debug records carry those indexes.
  std::vector<int> map;
  ASSERT_TRUE(WriteDebugDataFile("p.zdb", a, &error, &map)) << error;
  EXPECT_EQ((std::vector<int>{0, 1}), map);

  ZdbType pointB{0, 20, 2, 8, "PointB", {}};
  ZdbUnit b;
  b.sourceFiles = {"b.zmp", "a.zmh"};
  b.sourcePath = "b.zmp";
  b.globals = {{&pointB, "PointB", "q", "", 0, 0, 0, 8}, {&pointB, "PointB", "r", "", 0, 1, 0, 8}};
  ASSERT_TRUE(WriteDebugDataFile("p.zdb", b, &error, &map)) << error;
  EXPECT_EQ((std::vector<int>{2, 1}), map);
  ASSERT_TRUE(WriteDebugDataFile("p.zdb", a, &error, &map)) << error;  // recompiling a rewrites its own parts
  EXPECT_EQ((std::vector<int>{0, 1}), map);

  TiXmlDocument doc;
  TiXmlElement* root = LoadZdb(doc, "p.zdb");
  ASSERT_NE(nullptr, root);
  std::vector<std::string> files;
  for (TiXmlElement* f = root->FirstChildElement(Gbk("文件名列表"))->FirstChildElement(); f; f = f->NextSiblingElement())
    files.push_back(f->GetText());
  EXPECT_EQ((std::vector<std::string>{"a.zmp", "a.zmh", "b.zmp"}), files);
  // Types: int32 once, Point (file 0), the pseudo type 14, PointB (file 2).
  std::vector<std::pair<int, int>> types;
  for (TiXmlElement* t = root->FirstChildElement(Gbk("类型列表"))->FirstChildElement(); t; t = t->NextSiblingElement())
    types.push_back({GetXmlIntAttribute(t, Gbk("文件序号").c_str()), GetXmlIntAttribute(t, Gbk("类型序号").c_str())});
  // A member type not yet listed follows the type that contains it.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 20}, {-1, 4}, {-1, 14}, {2, 20}}), types);
  TiXmlElement* sources = root->FirstChildElement(Gbk("源文件列表"));
  ASSERT_NE(nullptr, sources->FirstChildElement("file0"));
  ASSERT_NE(nullptr, sources->FirstChildElement("file2"));
  EXPECT_EQ(nullptr, sources->FirstChildElement("file0")->NextSiblingElement("file0"));
  TiXmlElement* globals = sources->FirstChildElement("file0")->FirstChildElement(Gbk("全局变量列表"));
  int count = 0;
  for (TiXmlElement* v = globals->FirstChildElement(); v; v = v->NextSiblingElement()) ++count;
  EXPECT_EQ(3, count);  // the temporary is not written
  TiXmlElement* grid = globals->FirstChildElement()->NextSiblingElement();
  EXPECT_STREQ("3,4", grid->FirstChildElement(Gbk("变量数组"))->GetText());
  EXPECT_STREQ("48", grid->FirstChildElement(Gbk("变量空间大小"))->GetText());
  TiXmlElement* q = sources->FirstChildElement("file2")->FirstChildElement(Gbk("全局变量列表"))->FirstChildElement();
  EXPECT_EQ(2, GetXmlIntAttribute(q->FirstChildElement(Gbk("变量类型")), Gbk("文件序号").c_str()));
  TiXmlElement* fn = sources->FirstChildElement("file0")->FirstChildElement(Gbk("函数列表"))->FirstChildElement();
  EXPECT_EQ(9, GetXmlIntAttribute(fn, Gbk("函数结束行").c_str()));
  EXPECT_STREQ("-4", fn->FirstChildElement()->FirstChildElement()->FirstChildElement(Gbk("变量地址"))->GetText());
}

// An existing debug-data file nested deeper than the XML limit reads as an
// unreadable one: the merge starts a fresh file instead of running off the
// stack.
TEST(Zdb, DeeplyNestedFileIsReplaced) {
  std::string text = std::string("<") + kXmlRootName + " TYPE=\"5\">";
  for (int i = 0; i < 5000; ++i) text += "<a>";
  ASSERT_TRUE(port::WriteWholeFile(u"deep.zdb", text));
  ZdbUnit u;
  u.sourceFiles = {"x.zmp"};
  u.sourcePath = "x.zmp";
  std::string error;
  ASSERT_TRUE(WriteDebugDataFile("deep.zdb", u, &error)) << error;
  TiXmlDocument doc;
  ASSERT_EQ(5, LoadXmlFile(&doc, "deep.zdb"));
  EXPECT_EQ(nullptr, FindXmlRoot(&doc)->FirstChildElement("a"));
}

// A project's compiles merge one after another into a file kept in the
// form the writer saves: the merge that takes the saved file apart by its
// lines writes the bytes, and answers the file map, that the merge over the
// whole document does. Drawn compiles (fixed seeds): sources compiled
// again (their element in the middle of the list), shared headers whose
// types each compile rewrites, structures naming structures, enumeration
// constants, names with blanks, GBK text, '&', '<', quotes and apostrophes
// (a name the writer spells with a character reference is read whole).
TEST(Zdb, MergeOfASavedFileWritesWhatTheWholeDocumentMergeWrites) {
  const std::vector<std::string> kNames = {
      "a.zmp", "b c.zmp", "\xD6\xD0\xCE\xC4.zmp", "x&y.zmp", "p<q>.zmh", "it's.zmh", "say \"hi\".zmh",
      "inc\\types.zmh", "d.zmp", "e.zmp", "f.zmp", "g.zmp", "tab\there.zmh"};
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    uint32_t state = seed * 2654435761u;
    auto next = [&](uint32_t n) {
      state = state * 1103515245u + 12345u;
      return (state >> 8) % n;
    };
    std::remove("fast.zdb");
    std::remove("whole.zdb");
    for (int step = 0; step < 40; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      ZdbUnit u;
      // Names without the ones the writer spells with character references
      // in most steps, so that most merges take the saved file apart.
      const uint32_t pool = next(5) == 0 ? static_cast<uint32_t>(kNames.size()) : 4;
      u.sourcePath = kNames[next(pool)];
      u.sourceFiles = {u.sourcePath};
      for (uint32_t k = next(3); k > 0; --k) {
        const std::string& h = kNames[next(next(3) == 0 ? static_cast<uint32_t>(kNames.size()) : 8)];
        bool present = false;
        for (const std::string& f : u.sourceFiles) present = present || f == h;
        if (!present) u.sourceFiles.push_back(h);
      }
      if (next(4) == 0) std::swap(u.sourceFiles.front(), u.sourceFiles.back());  // its own source not first
      const int files = static_cast<int>(u.sourceFiles.size());
      // Types: built-in ones, structures of the compile's files (a header's
      // are rewritten by every compile that uses them), one naming another.
      std::deque<ZdbType> types;
      types.push_back({-1, 4, 1, 4, "int32", {}});
      const ZdbType* i32 = &types.back();
      // A compile numbers its types apart (in a file, a number names one
      // type); the numbers differ from compile to compile.
      for (uint32_t k = next(4); k > 0; --k) {
        int file = static_cast<int>(next(static_cast<uint32_t>(files)));
        ZdbType t{file, static_cast<int>(20 + 4 * next(3) + k), 2, 8, "S" + std::to_string(next(9)), {}};
        t.members.push_back({0, i32, "int32", "x", ""});
        if (types.size() > 1 && next(2)) t.members.push_back({4, &types.back(), types.back().name, "in", "2"});
        if (next(3) == 0) t.kind = 3;
        types.push_back(t);
      }
      for (uint32_t k = next(4); k > 0; --k) {
        const ZdbType* t = next(4) == 0 ? nullptr : &types[next(static_cast<uint32_t>(types.size()))];
        u.globals.push_back({t, t ? t->name : "", "g" + std::to_string(k) + (next(3) ? "" : "&<'"), next(2) ? "" : "3",
                             u.OwnSourceIndex(), static_cast<int>(next(5)) - 1, 0, 4});
      }
      for (uint32_t k = next(3); k > 0; --k) {
        ZdbFunction f{u.OwnSourceIndex(), static_cast<int>(k), static_cast<int>(next(50)), 60, {}};
        for (uint32_t l = next(3); l > 0; --l)
          f.locals.push_back({&types[next(static_cast<uint32_t>(types.size()))], "t", "l" + std::to_string(l), "",
                              0, static_cast<int>(l), -4 * static_cast<int>(l), 4});
        u.functions.push_back(f);
      }
      for (uint32_t k = next(5); k > 0; --k) {
        DebugRecord r;
        r.kind = next(3) == 0 ? kDebugFunction : kDebugLine;
        r.fileIndex = next(static_cast<uint32_t>(files) + 1);
        r.value = next(100), r.start = next(1000), r.end = r.start + 10;
        u.records.push_back(r);
      }
      std::string error;
      std::vector<int> fastMap, wholeMap;
      ASSERT_TRUE(WriteDebugDataFile("fast.zdb", u, &error, &fastMap)) << error;
      ASSERT_TRUE(WriteDebugDataFileWhole("whole.zdb", u, &error, &wholeMap)) << error;
      std::string fast, whole;
      ASSERT_TRUE(port::ReadWholeFile(u"fast.zdb", fast));
      ASSERT_TRUE(port::ReadWholeFile(u"whole.zdb", whole));
      ASSERT_EQ(fast, whole);
      ASSERT_EQ(fastMap, wholeMap);
    }
  }
}

// The merge that takes a saved file apart keeps the elements the compile
// does not touch as they are in the file: a file whose untouched element is
// spelt otherwise than the writer spells it (but is laid out in its lines)
// keeps that spelling, which reads the same.
TEST(Zdb, MergeOfASavedFileKeepsTheElementsItDoesNotTouch) {
  ZdbUnit a, b;
  a.sourceFiles = {"a.zmp"};
  a.sourcePath = "a.zmp";
  a.functions = {{0, 0, 1, 2, {}}};
  b.sourceFiles = {"b.zmp"};
  b.sourcePath = "b.zmp";
  std::string error;
  std::remove("keep.zdb");
  ASSERT_TRUE(WriteDebugDataFile("keep.zdb", a, &error)) << error;
  std::string text;
  ASSERT_TRUE(port::ReadWholeFile(u"keep.zdb", text));
  // The function's attributes in single quotes: the same element to a reader.
  const std::string from = "=\"1\"", to = "='1'";
  size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, from.size(), to);
  ASSERT_TRUE(port::WriteWholeFile(u"keep.zdb", text));
  ASSERT_TRUE(WriteDebugDataFile("keep.zdb", b, &error)) << error;
  std::string after;
  ASSERT_TRUE(port::ReadWholeFile(u"keep.zdb", after));
  EXPECT_NE(after.find(to), std::string::npos);
  TiXmlDocument doc;
  ASSERT_EQ(5, LoadXmlFile(&doc, "keep.zdb"));
}

TEST(Zdb, RefusesAnotherKindOfFile) {
  TiXmlDocument doc;
  ASSERT_TRUE(InitXmlDocument("project.zpr", &doc, 2, true));
  std::string before;
  port::ReadWholeFile(u"project.zpr", before);
  ZdbUnit u;
  u.sourceFiles = {"x.zmp"};
  u.sourcePath = "x.zmp";
  std::string error;
  EXPECT_FALSE(WriteDebugDataFile("project.zpr", u, &error));
  std::string after;
  port::ReadWholeFile(u"project.zpr", after);
  EXPECT_EQ(before, after);
  EXPECT_FALSE(WriteDebugDataFile("no/such/dir/x.zdb", u, &error));
}

}  // namespace
