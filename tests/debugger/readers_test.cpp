// The readers of the debug information: the .zdebug section of a program
// and the .zdb debug-data file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "foundation/xmlenvelope.h"
#include "ide/debugger/debuginfo.h"
#include "ide/debugger/debugthread.h"
#include "ide/debugger/tracer.h"
#include "ide/debugger/ui/watchrows.h"
#include "port/fs.h"
#include "port/port.h"
#include "zmount/objwriter/coff.h"
#include "zmount/objwriter/zdebug_format.h"

namespace {

using namespace zdbg;

std::string Fixture(const std::string& name) { return std::string(ZDBG_FIXTURES) + "/" + name; }

std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}

TEST(ZdebugReader, FixtureAgainstLlvmReadobj) {
  CDebugDataItemLine m;
  ASSERT_TRUE(m.ReadDebugSection(port::FromUtf8(Fixture("stepping.exe"))));
  // The oracle: the section's bytes as llvm-readobj dumps them.
  std::string dump = Shell("llvm-readobj --hex-dump=.zdebug " + Fixture("stepping.exe"));
  std::vector<uint8_t> bytes;
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("0x", 0) != 0) continue;
    std::istringstream words(line.substr(11, 35));
    std::string w;
    while (words >> w)
      for (size_t i = 0; i + 1 < w.size(); i += 2) bytes.push_back(std::stoi(w.substr(i, 2), nullptr, 16));
  }
  ASSERT_GE(bytes.size(), 6u);
  ASSERT_EQ(bytes[0], 'Z');
  uint32_t count = bytes[2] | bytes[3] << 8 | bytes[4] << 16 | bytes[5] << 24;
  int lines = 0, vars = 0, funcs = 0;
  size_t firstLine = 0;
  for (size_t p = 6, i = 0; i < count && p + 2 <= bytes.size(); ++i) {
    uint16_t kind = bytes[p] | bytes[p + 1] << 8;
    if (kind == 1 && !firstLine) firstLine = p;
    lines += kind == 1;
    vars += kind == 2;
    funcs += kind == 3;
    p += kind == 3 ? 16 : 12;
  }
  EXPECT_EQ(m.GetCount(), lines);
  EXPECT_EQ(m.varAddresses.GetCount(), vars);
  EXPECT_EQ(m.functionRanges.GetCount(), funcs);
  const CLineRecord* first = static_cast<const CLineRecord*>(m.GetFirst()->item);
  ASSERT_GT(firstLine, 0u);
  EXPECT_EQ(first->line, static_cast<int32_t>(bytes[firstLine + 4] | bytes[firstLine + 5] << 8) - 1);
  EXPECT_EQ(first->address, static_cast<uint32_t>(bytes[firstLine + 8] | bytes[firstLine + 9] << 8 |
                                                  bytes[firstLine + 10] << 16 | bytes[firstLine + 11] << 24));
  std::string sections = Shell("llvm-readobj --sections " + Fixture("stepping.exe"));
  EXPECT_NE(sections.find(".data"), std::string::npos);
  EXPECT_EQ(m.imageBase, 0x400000u);
  EXPECT_EQ(m.dataAddress, 0x403000u);
}

TEST(ZdebugReader, WalkShapesTheCompilerNeverMakes) {
  auto line = [](std::vector<uint8_t>& b, uint16_t file, uint32_t l, uint32_t a) {
    Put16(b, 1);
    Put16(b, file);
    Put32(b, l);
    Put32(b, a);
  };
  std::vector<uint8_t> s = {'Z', 'D'};
  Put32(s, 0);  // a block of count 0
  s.push_back('Z');
  s.push_back('D');
  Put32(s, 3);
  line(s, 0, 5, 0x401000);
  Put16(s, 77);  // an unknown kind: its two bytes only, and it counts
  line(s, 0, 5, 0x401010);  // the same line again: the first one wins
  s.push_back('Z');
  s.push_back('D');
  Put32(s, 1);
  Put16(s, 3);
  Put16(s, 1);
  Put32(s, 4);
  Put32(s, 0x401000);
  Put32(s, 0x401020);
  s.insert(s.end(), 16, 0);  // file alignment
  CDebugDataItemLine m;
  m.fileNames = {u"a.zmp", u"A.zmp"};
  EXPECT_TRUE(m.WalkDebugRecords(s.data(), s.size()));
  EXPECT_EQ(m.GetCount(), 2);
  EXPECT_EQ(m.functionRanges.GetCount(), 1);
  ASSERT_NE(m.FindLineRecord(u"a.zmp", 4, true), nullptr);
  EXPECT_EQ(m.FindLineRecord(u"a.zmp", 4, true)->address, 0x401000u);
  EXPECT_EQ(m.FindLineRecord(u"a.zmp", 2, false)->line, 4);  // moves on to the next line with code
  EXPECT_EQ(m.FindLineRecord(u"a.zmp", 2, true), nullptr);
  EXPECT_EQ(m.FindLineRecord(u"a.zmp", 9, false), nullptr);
  EXPECT_EQ(m.FindLineRecord(u"A.zmp", 4, false), nullptr);  // case counts
  EXPECT_NE(m.FindFunctionRange(0x401020), nullptr);         // the end is inside
  EXPECT_EQ(m.FindFunctionRange(0x401021), nullptr);
  // A stop inside a line (a return address) shows that line; none before
  // the function's first line start or outside every function.
  CDebugDataItemLine c;
  c.fileNames = {u"a.zmp", u"b.zmp"};
  std::vector<uint8_t> r = {'Z', 'D'};
  Put32(r, 6);
  line(r, 0, 3, 0x401004);
  line(r, 0, 4, 0x401010);
  line(r, 1, 8, 0x401030);
  for (uint32_t f : {0u, 1u}) {
    Put16(r, 3);
    Put16(r, static_cast<uint16_t>(f));
    Put32(r, 0);
    Put32(r, f ? 0x401028 : 0x401000);
    Put32(r, f ? 0x401040 : 0x401020);
  }
  line(r, 0, 5, 0x401010);  // a second record at one address (an else and its statement): the last shows
  ASSERT_TRUE(c.WalkDebugRecords(r.data(), r.size()));
  struct {
    uint32_t address;
    int line;  // -1: none
  } inside[] = {{0x401000, -1}, {0x401003, -1}, {0x401004, 2}, {0x40100F, 2}, {0x401010, 4},
                {0x401020, 4}, {0x401021, -1}, {0x401028, -1}, {0x401029, -1}, {0x401030, 7}, {0x401040, 7}};
  for (const auto& t : inside) {
    const zdbg::CLineRecord* l = c.FindLineContaining(t.address);
    EXPECT_EQ(l ? l->line : -1, t.line) << std::hex << t.address;
    // A stop shows the same line, at a line start as inside a line.
    const zdbg::CLineRecord* s = c.FindStopLine(t.address);
    EXPECT_EQ(s ? s->line : -1, t.line) << std::hex << t.address;
  }
  // A breakpoint and a step still place their int3 by the first record.
  EXPECT_EQ(c.FindLineByAddress(0x401010)->line, 3);
  // Counts that run past the section end the walk inside the data.
  for (size_t cut = 0; cut < s.size(); ++cut) {
    std::vector<uint8_t> part(s.begin(), s.begin() + cut);
    CDebugDataItemLine t;
    t.WalkDebugRecords(part.data(), part.size());
    EXPECT_LE(t.GetCount(), 2);
  }
  std::vector<uint8_t> huge = {'Z', 'D', 0xFF, 0xFF, 0xFF, 0xFF, 1, 0};
  CDebugDataItemLine h;
  EXPECT_FALSE(h.WalkDebugRecords(huge.data(), huge.size()));
}

// The function holding an address is the first range in list order that
// holds it, whatever shapes the ranges take (overlapping, nested, equal,
// empty, at the top of the address space), and a range added after a
// lookup counts. Judged against every range tried in list order.
TEST(ZdebugReader, FunctionRangeLookupOverAnyShapes) {
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (int round = 0; round < 40; ++round) {
    CDebugDataItemLine m;
    std::vector<CFunctionRangeRecord> ranges;
    auto add = [&](uint32_t start, uint32_t end) {
      m.functionRanges.Add(new CFunctionRangeRecord{0, static_cast<uint32_t>(ranges.size()), start, end});
      ranges.push_back({0, static_cast<uint32_t>(ranges.size()), start, end});
    };
    int count = 1 + static_cast<int>(next(30));
    for (int i = 0; i < count; ++i) {
      uint32_t start = 0x401000 + next(400);
      switch (next(6)) {
        case 0: add(start, start); break;                          // one byte
        case 1: add(start, start - 1 - next(3)); break;            // holds nothing
        case 2: add(0xFFFFFFFF - next(3), 0xFFFFFFFF); break;      // the top of the space
        case 3: if (!ranges.empty()) { auto r = ranges[next(ranges.size())]; add(r.start, r.end); break; }
                [[fallthrough]];
        default: add(start, start + next(120)); break;
      }
    }
    auto check = [&] {
      std::vector<uint32_t> probes = {0, 1, 0x400FFF, 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFC};
      for (const auto& r : ranges) {
        for (uint32_t d : {0u, 1u}) {
          probes.push_back(r.start - d);
          probes.push_back(r.end + d);
        }
      }
      for (int i = 0; i < 200; ++i) probes.push_back(0x400F00 + next(800));
      for (uint32_t a : probes) {
        int want = -1;
        for (size_t i = 0; i < ranges.size() && want < 0; ++i)
          if (ranges[i].start <= a && a <= ranges[i].end) want = static_cast<int>(i);
        const CFunctionRangeRecord* got = m.FindFunctionRange(a);
        ASSERT_EQ(got ? static_cast<int>(got->number) : -1, want) << "round " << round << " address " << a;
      }
    };
    check();
    add(0x400000, 0x402000);  // wider than all: holds only what none held before
    check();
  }
}

TEST(ZdebugReader, LinkedFixtureOfShapesTheCompilerNeverMakes) {
  // Assembled with llvm-mc and linked with lld-link: two executable
  // sections, a block of count 0, an unknown kind, trailing zeros.
  std::string dir = Fixture("shapes");
  std::string s = dir + "/shapes.s";
  Shell("mkdir -p " + dir);
  std::ofstream(s) << "  .section .texta,\"xr\"\n  .globl _start\n_start:\n  ret\n"
                      "  .section .textb,\"xr\"\nf2:\n  nop\n  ret\n"
                      "  .data\n  .long 5\n"
                      "  .section .zdebug,\"dr\"\n  .ascii \"ZD\"\n  .long 0\n"
                      "  .ascii \"ZD\"\n  .long 3\n  .short 1, 0\n  .long 4, f2\n  .short 77\n"
                      "  .short 3, 0\n  .long 0, _start, f2\n  .zero 20\n";
  Shell("llvm-mc -filetype=obj -triple=i386-pc-win32 " + s + " -o " + dir + "/shapes.obj && lld-link /NOLOGO "
        "/SAFESEH:NO /NODEFAULTLIB /ENTRY:start /SUBSYSTEM:CONSOLE /OUT:" + dir + "/shapes.exe " + dir + "/shapes.obj");
  CDebugDataItemLine m;
  ASSERT_TRUE(m.ReadDebugSection(port::FromUtf8(dir + "/shapes.exe")));
  ASSERT_EQ(m.GetCount(), 1);
  const CLineRecord* line = static_cast<const CLineRecord*>(m.GetFirst()->item);
  EXPECT_EQ(line->line, 3);
  ASSERT_EQ(m.functionRanges.GetCount(), 1);
  const CFunctionRangeRecord* f = m.functionRanges.At(0);
  EXPECT_EQ(f->end, line->address);
  // The later executable section (the one holding f2) describes the code.
  std::string sections = Shell("llvm-readobj --sections " + dir + "/shapes.exe");
  size_t b = sections.find(".textb");
  ASSERT_NE(b, std::string::npos);
  size_t va = sections.find("VirtualAddress: 0x", b);
  EXPECT_EQ(m.codeAddress, m.imageBase + std::stoul(sections.substr(va + 16), nullptr, 16));
  EXPECT_GT(m.dataAddress, 0u);
}

TEST(ZdebugReader, TwoExecutableSectionsAndDamagedHeaders) {
  std::vector<uint8_t> pe = ReadBytes(Fixture("stepping.exe"));
  ASSERT_GT(pe.size(), 0x200u);
  CDebugDataItemLine m;
  ASSERT_TRUE(m.ReadDebugSectionBytes(pe.data(), pe.size()));
  // Two executable sections in the file: .text and .code; the later one counts.
  PeImageFacts facts;
  ASSERT_TRUE(ParsePe32(pe.data(), pe.size(), facts));
  uint32_t lastExec = 0;
  for (auto& s : facts.sections)
    if (s.characteristics & 0x20000000) lastExec = s.virtualAddress;
  EXPECT_EQ(m.codeAddress, facts.imageBase + lastExec);
  // Truncated files never read past their end.
  for (size_t cut = 0; cut < pe.size(); cut += 61) {
    std::vector<uint8_t> part(pe.begin(), pe.begin() + cut);
    CDebugDataItemLine t;
    t.ReadDebugSectionBytes(part.data(), part.size());
  }
  // Not a PE32/i386 file.
  std::vector<uint8_t> other = pe;
  uint32_t peOffset = other[0x3C] | other[0x3D] << 8;
  other[peOffset + 4] = 0x64;
  other[peOffset + 5] = 0x86;
  CDebugDataItemLine t;
  EXPECT_FALSE(t.ReadDebugSectionBytes(other.data(), other.size()));
}

TEST(ZdbReader, FixtureAgainstXmllint) {
  CDebugDataItemLine m;
  ASSERT_TRUE(m.ReadDebugDataFile(port::FromUtf8(Fixture("stepping.zdb"))));
  auto count = [](const std::string& xpath) {
    return std::atoi(Shell("xmllint --xpath \"" + xpath + "\" " + Fixture("stepping.zdb") + " 2>/dev/null").c_str());
  };
  EXPECT_EQ(static_cast<int>(m.fileNames.size()), count("count(//*[local-name()='文件名'])"));
  EXPECT_EQ(m.types.GetCount(), count("count(//*[local-name()='类型'])"));
  EXPECT_EQ(m.globals.GetCount(), count("count(//*[local-name()='全局变量列表']/*)"));
  EXPECT_EQ(m.functions.GetCount(), count("count(//*[local-name()='函数'])"));
  int locals = 0;
  m.functions.ForEach([&](CFunctionRecord& f) { locals += f.locals.GetCount(); });
  EXPECT_EQ(locals, count("count(//*[local-name()='局部变量列表']/*)"));
  m.ReadDebugSection(port::FromUtf8(Fixture("stepping.exe")));
  m.LinkRecords();
  // Globals got their addresses and types; functions their ranges.
  m.globals.ForEach([](CVariableRecord& v) {
    EXPECT_GE(v.address, 0x403000u) << port::ToUtf8(v.name);
    EXPECT_NE(v.type, nullptr);
  });
  m.functions.ForEach([](CFunctionRecord& f) { EXPECT_LT(f.start, f.end); });
}

TEST(ZdbReader, LocalsHoldOnlyDeclaredNames) {
  // The compiler's temporaries ("_$AddVar@...") stay out of the debug data,
  // so the locals pane lists only what the program declares.
  for (const char* fixture : {"loops.zdb", "structs.zdb", "stepping.zdb"}) {
    CDebugDataItemLine m;
    ASSERT_TRUE(m.ReadDebugDataFile(port::FromUtf8(Fixture(fixture)))) << fixture;
    int locals = 0;
    m.functions.ForEach([&](CFunctionRecord& f) {
      f.locals.ForEach([&](CVariableRecord& v) {
        ++locals;
        EXPECT_NE(port::ToUtf8(v.name).rfind("_$AddVar@", 0), 0u) << fixture << ": " << port::ToUtf8(v.name);
      });
    });
    EXPECT_GT(locals, 0) << fixture;
  }
}

TEST(ZdbReader, DimensionTexts) {
  struct Case {
    const char16_t* text;
    std::vector<int32_t> dims;
  } cases[] = {{u"", {}},          {u"2,3", {2, 3}},  {u"2,,3", {2, 0}}, {u"4,", {4, 0}},
               {u",3", {0}},       {u" 7", {7}},      {u"x", {0}},       {u"5a,6", {5, 6}},
               {u"99999999999", {INT32_MAX}}};
  for (const Case& c : cases) {
    std::vector<int32_t> dims;
    ParseArrayDimensions(c.text, dims);
    EXPECT_EQ(dims, c.dims) << port::ToUtf8(c.text);
  }
}

std::string Envelope(const std::string& body) {
  return port::ToGbk(port::FromUtf8("<?xml version=\"1.0\" encoding=\"GB2312\" ?>\n<Z语言文件 TYPE=\"5\">" + body +
                                    "</Z语言文件>"));
}

// A global belongs to the source whose element holds it: the two copies of
// a header's global in two sources are told apart by it.
// A breakpoint's path finds its file in any spelling the IDE takes for the
// same file; the name written as the debug data has it wins.
TEST(DebugInfo, FilesAreFoundInOtherSpellings) {
  CDebugDataItemLine m;
  m.fileNames = {u"\\proj\\src\\a.zmp", u"b.zmp", u"\\proj\\SRC\\A.ZMP"};
  const struct {
    const char16_t* path;
    int file;
  } cases[] = {
      {u"\\proj\\src\\a.zmp", 0}, {u"\\proj\\SRC\\A.ZMP", 2},     {u"\\Proj\\src\\.\\a.Zmp", 0},
      {u"/proj/src/a.zmp", 0},        {u"\\proj\\x\\..\\src\\a.zmp", 0}, {u"\\proj\\src\\\\a.zmp", 0},
      {u"B.ZMP", 1},                  {u".\\b.zmp", 1},                   {u"\\proj\\a.zmp", -1},
      {u"c.zmp", -1},                 {u"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(m.FindFileIndex(c.path), c.file) << port::ToUtf8(c.path);
}

// A breakpoint set in a tab that names the source through a linked folder
// or by a hard link finds the file the debug data names: the file system
// says which file both name.
TEST(DebugInfo, FilesAreFoundThroughLinks) {
  std::u16string dir = port::FullPath(u"bp_links");
  ASSERT_TRUE(port::CreateFolderPath(dir + u"\\src"));
  ASSERT_TRUE(port::WriteWholeFile(dir + u"\\src\\a.zmp", "a"));
  ASSERT_EQ(0, link(port::NativePath(dir + u"\\src\\a.zmp").c_str(), port::NativePath(dir + u"\\h.zmp").c_str()));
  ASSERT_EQ(0, symlink(port::NativePath(dir + u"\\src").c_str(), port::NativePath(dir + u"\\linked").c_str()));
  CDebugDataItemLine m;
  m.fileNames = {dir + u"\\b.zmp", dir + u"\\src\\a.zmp"};
  EXPECT_EQ(m.FindFileIndex(dir + u"\\linked\\a.zmp"), 1);
  EXPECT_EQ(m.FindFileIndex(dir + u"\\h.zmp"), 1);
  EXPECT_EQ(m.FindFileIndex(dir + u"\\linked\\b.zmp"), -1);
}

TEST(ZdbReader, GlobalsKnowTheirSource) {
  CDebugDataItemLine m;
  std::string g = "<全局变量列表><变量><变量名>g</变量名></变量></全局变量列表>";
  ASSERT_TRUE(ReadDebugDataXmlText(Envelope("<文件名列表/><类型列表/><源文件列表><file2>" + g + "</file2><file0>" + g +
                                            "</file0><file>" + g + "</file><file1x>" + g + "</file1x><file99999999999>" +
                                            g + "</file99999999999></源文件列表>"),
                                   m));
  ASSERT_EQ(m.globals.GetCount(), 5);
  const int32_t owners[] = {2, 0, -1, -1, -1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m.globals.At(i)->ownerFileIndex, owners[i]) << i;
}

TEST(ZdbReader, OptionalAndRequiredParts) {
  CDebugDataItemLine m;
  // No source list: no globals, no functions, success.
  EXPECT_TRUE(ReadDebugDataXmlText(Envelope("<文件名列表><文件名>a</文件名><文件名></文件名><文件名>b</文件名></文件名列表>"
                                            "<类型列表><类型 类型种类=\"4\"><类型名>e</类型名><类型成员列表><类型成员/>"
                                            "</类型成员列表></类型><类型 类型种类=\"2\" 类型空间大小=\"8\"><类型成员列表>"
                                            "<类型成员 类型成员偏移量=\"4\"><类型成员名>y</类型成员名></类型成员>"
                                            "</类型成员列表><类型成员列表><类型成员/></类型成员列表></类型></类型列表>"),
                                   m));
  EXPECT_EQ(m.fileNames, (std::vector<std::u16string>{u"a", u"b"}));  // the empty name is skipped
  ASSERT_EQ(m.types.GetCount(), 2);
  EXPECT_EQ(m.types.At(0)->members, nullptr);  // kind 4 has no members
  ASSERT_NE(m.types.At(1)->members, nullptr);
  EXPECT_EQ(m.types.At(1)->members->GetCount(), 1);  // only the first member list
  EXPECT_EQ(m.types.At(1)->members->At(0)->address, 4u);
  EXPECT_EQ(m.globals.GetCount(), 0);
  // A function without a local list; a global without an address key.
  CDebugDataItemLine f;
  EXPECT_TRUE(ReadDebugDataXmlText(
      Envelope("<文件名列表/><类型列表/><源文件列表><file0><全局变量列表><变量><变量名>g</变量名>"
               "<变量空间大小>4</变量空间大小></变量></全局变量列表><函数列表><函数 函数序号=\"3\" 函数起始行=\"2\"/>"
               "</函数列表></file0></源文件列表>"),
      f));
  ASSERT_EQ(f.functions.GetCount(), 1);
  EXPECT_EQ(f.functions.At(0)->number, 3);
  EXPECT_EQ(f.functions.At(0)->locals.GetCount(), 0);
  ASSERT_EQ(f.globals.GetCount(), 1);
  EXPECT_EQ(f.globals.At(0)->varNumber, -1);
  EXPECT_EQ(f.globals.At(0)->size, 4);
  // Required parts and the envelope.
  CDebugDataItemLine x;
  EXPECT_FALSE(ReadDebugDataXmlText(Envelope("<类型列表/>"), x));
  EXPECT_FALSE(ReadDebugDataXmlText(Envelope("<文件名列表/>"), x));
  EXPECT_FALSE(ReadDebugDataXmlText("<a/>", x));
  EXPECT_FALSE(ReadDebugDataXmlText("<Z", x));
}

// A debug-data file nested deeper than the XML limit is refused, and the
// reader says why (the run's refusal names it); one at the limit reads.
TEST(ZdbReader, DeeplyNestedFileIsRefused) {
  for (int extra : {kMaxXmlNesting - 1, kMaxXmlNesting, 5000}) {
    std::string nest;
    for (int i = 0; i < extra; ++i) nest += "<a>";
    for (int i = 0; i < extra; ++i) nest += "</a>";
    std::string text = Envelope("<文件名列表><文件名>a</文件名></文件名列表><类型列表/>" + nest);
    bool refused = extra >= kMaxXmlNesting;  // the root is one level more
    CDebugDataItemLine m;
    EXPECT_EQ(!refused, ReadDebugDataXmlText(text, m)) << extra;
    const std::u16string path = u"deep.zdb";
    ASSERT_TRUE(port::WriteWholeFile(path, text));
    CDebugDataItemLine f;
    bool tooDeep = !refused;
    EXPECT_EQ(!refused, f.ReadDebugDataFile(path, &tooDeep)) << extra;
    EXPECT_EQ(refused, tooDeep) << extra;
    if (!refused) EXPECT_EQ(f.fileNames, std::vector<std::u16string>{u"a"});
  }
}

// Linking a large model gives what the plain rule gives: each variable's
// type is the first type record of its key, each global's address and each
// function's range those of the first record of its key (file indexes of
// address and range records compared as 16-bit values), and a variable
// without a match keeps what it had.
TEST(DebugInfoLink, LargeModelLinksLikeTheFirstMatchRule) {
  CDebugDataItemLine m;
  const int n = 3000;
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  for (int i = 0; i < n; ++i) {
    auto* t = new CTypeRecord;
    t->fileIndex = static_cast<int32_t>(next(4)) - 1;  // -1 to 2
    t->number = static_cast<int32_t>(next(n / 2));     // keys repeat: the first one wins
    t->size = i;
    t->SetKind(i % 3 == 0 ? 2 : 1);
    if (t->members)
      for (int k = 0; k < 2; ++k)
        t->members->AddVariable(static_cast<int32_t>(next(4)) - 1, static_cast<int32_t>(next(n)), u"m", u"m",
                                static_cast<uint32_t>(k * 4), {});
    m.types.Add(t);
  }
  for (int i = 0; i < n; ++i) {
    // Global keys past 65535 wrap onto the 16-bit file index of the records.
    CVariableRecord* g = m.globals.AddVariable(static_cast<int32_t>(next(4)) - 1, static_cast<int32_t>(next(n)),
                                               u"t", u"g", 0xEEEE0000u + i, {});
    g->addressFileIndex = static_cast<int32_t>(next(3)) + (next(2) ? 65536 : 0) - (next(5) == 0 ? 70000 : 0);
    g->varNumber = static_cast<int32_t>(next(n)) - (next(9) == 0 ? n : 0);
    m.varAddresses.Add(new CVarAddressRecord{static_cast<uint16_t>(next(3)), next(n), 0x400000u + i});
    auto* f = new CFunctionRecord;
    f->fileIndex = static_cast<int32_t>(next(3)) + (next(2) ? 65536 : 0);
    f->number = static_cast<int32_t>(next(n));
    f->locals.AddVariable(static_cast<int32_t>(next(4)) - 1, static_cast<int32_t>(next(n)), u"t", u"l", 4, {});
    m.functions.Add(f);
    m.functionRanges.Add(new CFunctionRangeRecord{static_cast<uint16_t>(next(3)), next(n), 0x401000u + 16 * i,
                                                  0x401000u + 16 * i + 15});
  }
  m.LinkRecords();

  std::vector<const CTypeRecord*> typeList;
  m.types.ForEach([&](const CTypeRecord& t) { typeList.push_back(&t); });
  auto firstType = [&](int32_t file, int32_t number) -> const CTypeRecord* {
    for (const CTypeRecord* t : typeList)
      if (t->fileIndex == file && t->number == number) return t;
    return nullptr;
  };
  int typed = 0, addressed = 0, ranged = 0;
  for (const CTypeRecord* t : typeList) {
    if (!t->members) continue;
    t->members->ForEach([&](const CVariableRecord& v) {
      EXPECT_EQ(v.type, firstType(v.typeFileIndex, v.typeNumber));
      typed += v.type != nullptr;
    });
  }
  std::vector<const CVarAddressRecord*> addresses;
  m.varAddresses.ForEach([&](const CVarAddressRecord& a) { addresses.push_back(&a); });
  int i = 0;
  m.globals.ForEach([&](const CVariableRecord& v) {
    EXPECT_EQ(v.type, firstType(v.typeFileIndex, v.typeNumber));
    uint32_t expected = 0xEEEE0000u + i++;
    for (const CVarAddressRecord* a : addresses)
      if (a->fileIndex == static_cast<uint16_t>(v.addressFileIndex) && a->number == static_cast<uint32_t>(v.varNumber)) {
        expected = a->address;
        ++addressed;
        break;
      }
    EXPECT_EQ(v.address, expected);
  });
  std::vector<const CFunctionRangeRecord*> ranges;
  m.functionRanges.ForEach([&](const CFunctionRangeRecord& r) { ranges.push_back(&r); });
  m.functions.ForEach([&](const CFunctionRecord& f) {
    uint32_t start = 0, end = 0;
    for (const CFunctionRangeRecord* r : ranges)
      if (r->fileIndex == static_cast<uint16_t>(f.fileIndex) && r->number == static_cast<uint32_t>(f.number)) {
        start = r->start;
        end = r->end;
        ++ranged;
        break;
      }
    EXPECT_EQ(f.start, start);
    EXPECT_EQ(f.end, end);
    f.locals.ForEach([&](const CVariableRecord& v) { EXPECT_EQ(v.type, firstType(v.typeFileIndex, v.typeNumber)); });
  });
  // The data reaches every branch: matches and misses of each kind.
  EXPECT_GT(typed, 100);
  EXPECT_GT(addressed, 100);
  EXPECT_LT(addressed, n);
  EXPECT_GT(ranged, 100);
  EXPECT_LT(ranged, n);
}

// A debug-data file whose structure has six members of its own type: the
// watch windows get one member list per depth (not six to the eighth
// copies), eight levels as before, and the watch rows are built as opened.
TEST(ZdbReader, SelfReferencingStructureReachesTheWatchCheaply) {
  const int k = 6;
  std::string members;
  for (int i = 0; i < k; ++i)
    members += "<类型成员 类型成员偏移量=\"" + std::to_string(4 * i) +
               "\"><类型成员的类型 文件序号=\"0\" 类型序号=\"0\">node</类型成员的类型><类型成员名>p" + std::to_string(i) +
               "</类型成员名><类型成员数组/></类型成员>";
  std::string text = Envelope(
      "<文件名列表><文件名>a.zmp</文件名></文件名列表><类型列表><类型 文件序号=\"0\" 类型序号=\"0\" 类型种类=\"2\" "
      "类型空间大小=\"24\"><类型名>node</类型名><类型成员列表>" + members +
      "</类型成员列表></类型></类型列表><源文件列表><file0><全局变量列表><变量><变量类型 文件序号=\"0\" "
      "类型序号=\"0\">node</变量类型><变量名>root</变量名><变量数组/><变量地址 文件序号=\"0\" 变量序号=\"0\"/>"
      "<变量空间大小>24</变量空间大小></变量></全局变量列表></file0></源文件列表>");
  CDebugDataItemLine m;
  ASSERT_TRUE(ReadDebugDataXmlText(text, m));
  m.LinkRecords();
  std::vector<WatchVariable> list = CopyWatchList(m.globals);
  ASSERT_EQ(list.size(), 1u);
  const WatchVariable* v = &list[0];
  int depth = 0;
  while (!v->members.empty()) {
    ASSERT_EQ(v->members.size(), static_cast<size_t>(k));
    // Every member of one level shares the member list below it.
    for (int i = 1; i < k; ++i) EXPECT_EQ(v->members[i].members.begin(), v->members[0].members.begin());
    EXPECT_EQ(port::ToUtf8(v->members[k - 1].name), "p" + std::to_string(k - 1));
    v = &v->members[k - 1];
    ++depth;
  }
  EXPECT_EQ(depth, 8);
  list[0].hasValue = true;  // as a stop reads it
  WatchTree tree(list);
  EXPECT_EQ(tree.RowCount(), 1u);
  ASSERT_TRUE(tree.Expand(tree.Roots()[0]));
  EXPECT_EQ(tree.RowCount(), 1u + k);
}

TEST(DebugTargetPaths, OnlyADotInTheFileNameCounts) {
  EXPECT_EQ(GetDebugTargetPaths(u"C:\\my.proj\\prog"), u"C:\\my.proj\\prog.zdb");
  EXPECT_EQ(GetDebugTargetPaths(u"C:\\my.proj\\prog.exe"), u"C:\\my.proj\\prog.zdb");
  EXPECT_EQ(GetDebugTargetPaths(u"prog.v2.exe"), u"prog.v2.zdb");
  EXPECT_EQ(GetDebugTargetPaths(u"prog"), u"prog.zdb");
}

TEST(ZdebugFormat, WriterRecordsHaveTheSharedSizes) {
  std::vector<zobj::DebugRecord> records = {{1, 0, 3, 0x10, 0}, {2, 1, 4, 0x20, 0}, {3, 0, 0, 0, 0x30}};
  zobj::Section s = zobj::BuildDebugSection(records, 1, 2);
  EXPECT_EQ(s.data.size(), zobj::kDebugBlockHeaderSize + zobj::kDebugLineSize + zobj::kDebugVariableSize +
                               zobj::kDebugFunctionSize);
  CDebugDataItemLine m;
  m.fileNames = {u"a", u"b"};
  EXPECT_TRUE(m.WalkDebugRecords(s.data.data(), s.data.size()));
  EXPECT_EQ(m.GetCount(), 1);
  EXPECT_EQ(m.varAddresses.GetCount(), 1);
  EXPECT_EQ(m.functionRanges.GetCount(), 1);
}

// The digest's text is the one the writer puts into the .zdb and the reader
// compares: 16 upper-case hexadecimal digits, leading zeros kept.
TEST(ZdebugFormat, DigestTextHasSixteenUpperCaseDigits) {
  const struct {
    uint64_t digest;
    const char* text;
  } cases[] = {{0, "0000000000000000"},
               {0xA, "000000000000000A"},
               {UINT64_C(0xFEDCBA9876543210), "FEDCBA9876543210"},
               {UINT64_C(0xFFFFFFFFFFFFFFFF), "FFFFFFFFFFFFFFFF"},
               {UINT64_C(14695981039346656037), "CBF29CE484222325"}};
  for (const auto& c : cases) EXPECT_EQ(zobj::DebugDigestText(c.digest), c.text) << c.text;
}

}  // namespace
