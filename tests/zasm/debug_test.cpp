// Debug builds: the ".zdebug" records of an object (relocated against the
// sections they point into, holding the right addresses once linked), the
// project's debug-data file shared with ZML (a mixed program that runs), and
// a debug-data file that cannot be written.
#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>

#include "zasm_fixture.h"

namespace {

// Reads four bytes, lowest first, so 10 20 40 00 gives 0x00402010. Each char goes through uint8_t
// before it is widened, because a negative char would otherwise fill the upper bits with ones.
// There is no bounds check: the caller makes sure that at + 3 lies inside the string.
uint32_t U32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
// Two-byte counterpart of U32, with the same byte order and the same duty on the caller to stay
// within the string.
uint16_t U16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// The raw bytes of an image's section (llvm-readobj gives where they lie).
std::string SectionBytes(const std::string& image, const std::string& section) {
  // The listing is read line by line as a small state machine: a Name line sets the current
  // section, and the lines after it belong to that section until the next Name line.
  std::istringstream in(ToolOutput("/usr/bin/llvm-readobj", {"--sections", image}));
  std::string line, name;
  uint32_t size = 0, pointer = 0;
  while (std::getline(in, line)) {
    size_t n = line.find("Name: ");
    // Keeps only the word after the label and drops what follows the next space on that line.
    if (n != std::string::npos) name = line.substr(n + 6, line.find(' ', n + 6) - n - 6);
    if (name != section) continue;
    // The size is printed in decimal, while the file offset below has a 0x prefix and is parsed as
    // hexadecimal.
    if (size_t v = line.find("RawDataSize: "); v != std::string::npos) size = static_cast<uint32_t>(std::stoul(line.substr(v + 13)));
    if (size_t v = line.find("PointerToRawData: 0x"); v != std::string::npos)
      pointer = static_cast<uint32_t>(std::stoul(line.substr(v + 20), nullptr, 16));
  }
  std::string file = ReadAll(image);
  // A section that was not found leaves pointer at 0. That case and a range past the end of the
  // file both give an empty string, which callers catch by checking the size.
  if (!pointer || pointer + size > file.size()) return "";
  // The raw size of a PE section is rounded up to the file alignment, so padding may follow the
  // real content. Readers have to rely on the record count, not on the length.
  return file.substr(pointer, size);
}

// Addresses of the symbols in lld-link's map file (public and static).
std::map<std::string, uint32_t> MapAddresses(const std::string& map) {
  // Keyed by the linker's decorated name. If a name occurs twice, the later line wins.
  std::map<std::string, uint32_t> addresses;
  std::istringstream in(ReadAll(map));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string where, name, address;
    // A symbol row starts with a four-digit section number and a colon, then has the name and a
    // 16-digit address. Headings and the table of sections fail one of these tests and are
    // skipped.
    if (!(words >> where >> name >> address) || where.find(':') != 4 || address.size() != 16) continue;
    // The map prints 64-bit addresses; the programs here are 32-bit, so the low half is the whole
    // address.
    addresses[name] = static_cast<uint32_t>(std::stoull(address, nullptr, 16));
  }
  return addresses;
}

// One variable or more in each kind of data section, so that debug records must refer to all of
// them. In .bss, pad comes first so that b1 lies at a non-zero offset. The run computes 5 + 6 =
// 11, stores it in b1, and add returns 11 + 1 = 12 in EAX, which becomes the exit code.
const char kProgram[] =
    ".data\n{\n4° d1 = 5\n}\n.const\n{\n4° c1 = 6\n}\n.bss\n{\n4° pad\n4° b1\n}\n"
    ".import\n{\nfunc ExitProcess(4° status)\n}\n"
    ".code\n{\n"
    "func add(4° x)\n{\n  4° loc\n  loc = 1\n  EAX = x\n  EAX += loc\n}\n"
    "entry start()\n{\n  EAX = d1\n  EAX += c1\n  b1 = EAX\n  add(b1)\n  ExitProcess(EAX)\n}\n}\n";

TEST(DebugData, RecordsPointIntoTheirSectionsAndHoldAddressesOnceLinked) {
  std::string dir = MakeScratchDir("debug_records");
  WriteText(dir + "/p.zam", kProgram);
  std::string out;
  ASSERT_EQ(0, RunZasm({"-d", "-s", dir + "/p.zam", "-l", AsciiLanguageFile(), "-o", dir + "/p.obj"}, out)) << out;
  // Without -b the debug-data file takes the source's name.
  EXPECT_TRUE(port::FileExists(port::FromUtf8(dir + "/p.zdb")));
  std::string relocations = ToolOutput("/usr/bin/llvm-readobj", {"--relocations", dir + "/p.obj"});
  size_t at = relocations.find(".zdebug {");
  ASSERT_NE(std::string::npos, at) << relocations;
  // Cuts out just the .zdebug group, up to its closing brace. The code has relocations against
  // data sections too, and those must not satisfy the checks below.
  std::string debug = relocations.substr(at, relocations.find('}', at) - at);
  for (const char* target : {" .code ", " .data ", " .const ", " .bss "})
    EXPECT_NE(std::string::npos, debug.find(target)) << target << "\n" << debug;

  int rc = 0;
  // With /FIXED the image keeps its preferred base, so the absolute addresses in the records can
  // be compared directly with those in the map.
  std::string link = ToolOutput("/usr/bin/lld-link", {"/SAFESEH:NO", "/FIXED", "/NODEFAULTLIB", "/SUBSYSTEM:CONSOLE",
                                                      "/OUT:" + dir + "/p.exe", "/MAP:" + dir + "/p.map", dir + "/p.obj",
                                                      std::string(ZASM_PROGRAM_DIR) + "/lib/kernel32.lib"},
                                &rc);
  ASSERT_EQ(0, rc) << link;
  std::string run = ToolOutput(ZT_RUN_PROGRAM, {dir + "/p.exe"});
  EXPECT_NE(std::string::npos, run.find("[exit code 12]")) << run;
  std::string z = SectionBytes(dir + "/p.exe", ".zdebug");
  // The header is two signature bytes and a four-byte record count. U32(z, 2) reads up to byte 5,
  // so six bytes must exist before the loop starts.
  ASSERT_GE(z.size(), 6u);
  EXPECT_EQ("ZD", z.substr(0, 2));
  std::map<std::string, uint32_t> addr = MapAddresses(dir + "/p.map");
  // Records in order: variables of .data, .const and .bss, then the lines
  // and functions of the code.
  std::vector<uint32_t> variables, functionStarts;
  size_t pos = 6;
  // Stops at the stored count or when fewer than 12 bytes remain, whichever comes first. The
  // furthest read in a record ends at pos + 11, so the 12-byte check covers it for either record
  // size.
  for (uint32_t i = 0; i < U32(z, 2) && pos + 12 <= z.size(); ++i) {
    uint16_t kind = U16(z, pos);
    if (kind == 2) variables.push_back(U32(z, pos + 8));
    if (kind == 3) functionStarts.push_back(U32(z, pos + 8));
    // Kind 3 records take 16 bytes and the others 12, so a wrong step here would misread all later
    // records. After the header, four variable records fill bytes 6 to 53 and the next record
    // starts at 54.
    pos += kind == 3 ? 16 : 12;
  }
  // Must be an ASSERT, since the lines below index the vector. The same holds for functionStarts.
  ASSERT_EQ(4u, variables.size());
  EXPECT_EQ(addr["d1"], variables[0]);
  EXPECT_EQ(addr["c1"], variables[1]);
  EXPECT_EQ(addr["pad"], variables[2]);
  EXPECT_EQ(addr["b1"], variables[3]);
  // Looking up an absent name in the map yields 0, so two zeros could compare equal. This makes
  // sure the symbol really was found.
  EXPECT_NE(0u, addr["b1"]);
  ASSERT_EQ(2u, functionStarts.size());
  // The public names follow the stdcall decoration: a leading underscore and the bytes of
  // parameters after the @, 4 for add and 0 for start.
  EXPECT_EQ(addr["_add@4"], functionStarts[0]);
  EXPECT_EQ(addr["_start@0"], functionStarts[1]);
  EXPECT_NE(0u, addr["_start@0"]);
}

TEST(DebugData, AnUnwritableDebugFileLeavesNoObject) {
  std::string dir = MakeScratchDir("debug_unwritable");
  WriteText(dir + "/p.zam", kProgram);
  std::string out;
  // The source is the one that assembles in the test above, so the only cause of failure is the
  // debug path, whose folders do not exist.
  int rc = RunZasm({"-d", "-b", dir + "/no/such/folder/p.zdb", "-s", dir + "/p.zam", "-l", AsciiLanguageFile(), "-o",
                    dir + "/p.obj"},
                   out);
  // A process exit status may keep only its low eight bits, so -4 can come back as 252. Masking
  // both sides accepts either form.
  EXPECT_EQ(-4 & 0xFF, rc & 0xFF);
  EXPECT_NE(std::string::npos, out.find(Sys("错误：调试数据文件 \"") + dir + "/no/such/folder/p.zdb" + Sys("\" 无法写入!")))
      << out;
  // Debug data and object succeed or fail together: an object left behind would look like the
  // result of a finished build.
  EXPECT_FALSE(port::FileExists(port::FromUtf8(dir + "/p.obj")));
}

// ZML calls the assembler's functions (stdcall and C-style); the assembler
// calls a ZML function; both write one project debug-data file.
TEST(DebugData, MixedProgramSharesOneDebugDataFile) {
  std::string dir = MakeScratchDir("debug_mixed");
  WriteText(dir + "/m.zmp",
            ".包含文本 <*kernel32.zmh>\n"
            "外部引用块\n{\n    函数 标准调用 汇编加(整数32 a, 整数32 b) => 整数32;\n"
            "    函数 C风格 汇编三数和(整数32 a, 整数32 b, 整数32 c) => 整数32;\n}\n"
            "函数 加倍(整数32 x) => 整数32\n{\n    返回 x * 2;\n}\n"
            "主函数 入口()\n{\n    整数32 r = 汇编加(3, 4);\n    r = r + 汇编三数和(1, 2, 3);\n"
            "    UINT 结果 = r;\n    ExitProcess(结果);\n}\n");
  WriteText(dir + "/a.zam",
            ".引用段\n{\n函数 加倍(4° x)\n}\n.数据段\n{\n4° 次数 = 0\n}\n.代码段\n{\n"
            "函数 汇编加(4° a, 4° b)\n{\n  次数 += 1\n  累加32 = a\n  累加32 += b\n}\n"
            "函数 :C 汇编三数和(4° a, 4° b, 4° c)\n{\n  4° 和\n  累加32 = a\n  累加32 += b\n  累加32 += c\n"
            "  和 = 累加32\n  加倍(和)\n}\n}\n");
  // Both tools get this same path. ZML writes the file first and the assembler then adds to it, so
  // the two runs must stay in this order.
  std::string zdb = dir + "/proj.zdb";
  int rc = 0;
  std::string out = ToolOutput(ZML_PROGRAM, {"-d", "-b", zdb, "-s", dir + "/m.zmp", "-l",
                                             std::string(ZML_PROGRAM_DIR) + "/language/default.zic", "-o", dir + "/m.obj"},
                               &rc);
  ASSERT_EQ(0, rc) << out;
  // A snapshot taken between the two runs; the checks further down look for pieces of it in the
  // merged file.
  std::string zmlOnly = ReadAll(zdb);
  ASSERT_EQ(0, RunZasm({"-d", "-b", zdb, "-s", dir + "/a.zam", "-l", DefaultLanguageFile(), "-o", dir + "/a.obj"}, out))
      << out;
  std::string merged = ReadAll(zdb);
  // With --noout only the exit status matters: it is non-zero if the merged file is no longer
  // well-formed XML.
  ToolOutput("/usr/bin/xmllint", {"--noout", zdb}, &rc);
  EXPECT_EQ(0, rc);
  // The file is stored in GBK. It is converted to UTF-8 here so that the literals of this source
  // can be searched for in it.
  std::string text = port::ToUtf8(port::FromGbk(merged));
  EXPECT_NE(std::string::npos, text.find("encoding=\"GB2312\"")) << text;
  EXPECT_NE(std::string::npos, text.find("TYPE=\"5\"")) << text;
  EXPECT_NE(std::string::npos, text.find("m.zmp")) << text;
  EXPECT_NE(std::string::npos, text.find("a.zam")) << text;
  EXPECT_NE(std::string::npos, text.find("<变量名>次数</变量名>")) << text;
  EXPECT_NE(std::string::npos, text.find("<变量名>和</变量名>")) << text;
  // ZML's element of its source and its types are unchanged.
  std::string open = port::ToGbk(u"<file0 "), close = port::ToGbk(u"</file0>");
  size_t a = zmlOnly.find(open), b = zmlOnly.find(close);
  ASSERT_NE(std::string::npos, a);
  ASSERT_NE(std::string::npos, b);
  // The slice runs from the opening tag up to, but not including, the closing one, and must
  // reappear byte for byte, attributes included.
  EXPECT_NE(std::string::npos, merged.find(zmlOnly.substr(a, b - a))) << text;
  std::string types = port::ToGbk(u"<类型列表>"), typesEnd = port::ToGbk(u"</类型列表>");
  a = zmlOnly.find(types);
  b = zmlOnly.find(typesEnd);
  ASSERT_NE(std::string::npos, a);
  EXPECT_NE(std::string::npos, merged.find(zmlOnly.substr(a, b - a))) << text;

  std::string libs = std::string(ZASM_PROGRAM_DIR) + "/lib/";
  std::string link = ToolOutput("/usr/bin/lld-link", {"/SAFESEH:NO", "/FIXED", "/NODEFAULTLIB", "/SUBSYSTEM:CONSOLE",
                                                      "/OUT:" + dir + "/m.exe", dir + "/m.obj", dir + "/a.obj",
                                                      libs + "kernel32.lib"},
                                &rc);
  ASSERT_EQ(0, rc) << link;
  // 3 + 4, then (1 + 2 + 3) doubled by ZML.
  std::string run = ToolOutput(ZT_RUN_PROGRAM, {dir + "/m.exe"});
  EXPECT_NE(std::string::npos, run.find("[exit code 19]")) << run;
}

// A header included after the source's own global, type and function leaves
// the source's numbering going on: no two globals, types or functions share
// a key (file and number) in the debug data, and the function after the
// include keeps its locals.
TEST(DebugData, AnIncludeDoesNotRestartTheSourcesNumbering) {
  std::string dir = MakeScratchDir("debug_include_numbering");
  // The header brings one global, one type and one function with a local. The source below has one
  // of each before the include and one of each after it, so numbering that started again would
  // produce equal keys.
  WriteText(dir + "/h.zah", ".数据段\n{\n双字 头全 = 7\n}\n结构体 头型\n{\n字 k\n}\n"
                             ".代码段\n{\n函数 头函(双字 y)\n{\n  双字 hh\n  累加32 = y\n  hh = 累加32\n}\n}\n");
  WriteText(dir + "/m.zam", ".包含文<*kernel32.zah>\n结构体 甲型\n{\n双字 x\n双字 y\n}\n.数据段\n{\n双字 甲 = 11\n}\n"
                             ".代码段\n{\n函数 早(双字 x)\n{\n  双字 a\n  累加32 = x\n  a = 累加32\n}\n}\n"
                             ".包含文<h.zah>\n结构体 乙型\n{\n字节 p\n}\n.数据段\n{\n双字 乙 = 22\n}\n"
                             ".代码段\n{\n入口 开始()\n{\n  甲型 s\n  乙型 t\n  双字 i\n  i = 5\n  早(i)\n  头函(i)\n"
                             "  ExitProcess(i)\n}\n}\n");
  std::string out;
  ASSERT_EQ(0, RunZasm({"-d", "-b", dir + "/m.zdb", "-s", dir + "/m.zam", "-l", DefaultLanguageFile(), "-o",
                        dir + "/m.obj"},
                       out))
      << out;
  std::string text = port::ToUtf8(port::FromGbk(ReadAll(dir + "/m.zdb")));
  // Collects one "file/number" string per matching tag, so file 0 and number 2 give "0/2". The
  // space that ends each search word keeps <类型 from matching the list tag <类型列表>.
  auto keys = [&](const std::string& open, const std::string& file, const std::string& number) {
    std::vector<std::string> found;
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
      std::string tag = text.substr(at, text.find('>', at) - at);
      size_t f = tag.find(file + "=\""), n = tag.find(number + "=\"");
      // Tags without both attributes do not define a numbered item and are left out.
      if (f == std::string::npos || n == std::string::npos) continue;
      found.push_back(tag.substr(f + file.size() + 2, tag.find('"', f + file.size() + 2) - f - file.size() - 2) + "/" +
                      tag.substr(n + number.size() + 2, tag.find('"', n + number.size() + 2) - n - number.size() - 2));
    }
    return found;
  };
  // Takes its vector by value, so sorting does not disturb the caller's order. After the sort
  // equal keys are neighbours, which is what adjacent_find looks for.
  auto unique = [](std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return std::adjacent_find(v.begin(), v.end()) == v.end();
  };
  std::vector<std::string> functions = keys("<函数 ", "文件序号", "函数序号");
  std::vector<std::string> globals = keys("<变量地址 ", "文件序号", "变量序号");
  std::vector<std::string> types = keys("<类型 ", "文件序号", "类型序号");
  // The three are 早, 头函 from the header, and the entry 开始; the globals are 甲, 头全 and 乙.
  EXPECT_EQ(3u, functions.size()) << text;
  EXPECT_EQ(3u, globals.size()) << text;
  EXPECT_TRUE(unique(functions)) << text;
  EXPECT_TRUE(unique(globals)) << text;
  EXPECT_TRUE(unique(types)) << text;
  // The entry after the include keeps its three locals.
  size_t entry = text.find("<函数 ", text.find("<函数 ", text.find("<函数 ") + 1) + 1);
  ASSERT_NE(std::string::npos, entry) << text;
  // Limited to the third function's element, so that locals of the other two cannot stand in for
  // its own. Of its three locals, s has a type from before the include and t one from after it.
  std::string last = text.substr(entry, text.find("</函数>", entry) - entry);
  for (const char* local : {"<变量名>s</变量名>", "<变量名>t</变量名>", "<变量名>i</变量名>"})
    EXPECT_NE(std::string::npos, last.find(local)) << local << "\n" << text;
}

}  // namespace
