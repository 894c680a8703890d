// Line ends in both front ends: LF, CR LF, a lone CR and a mix of the three
// all end a line, with the source's first line a comment or code, and with a
// line comment ended by a lone CR inside an LF or CR LF file. Each program
// runs under the emulator (a lost or joined line changes its exit code), the
// same program with a fault names the fault's line, and the object with its
// debug data is the one the LF spelling gives.
#include <string>
#include <vector>

#include "tests/support/test_files.h"
#include "zasm_fixture.h"

namespace {

enum class Ends { kLf, kCrLf, kCr, kMixed };
enum class Shape {
  kCommentFirst,        // the first line is a line comment
  kCodeFirst,           // the first line is code
  kCommentBeforeLoneCr  // a line comment ended by a lone CR, the rest as the kind says
};

struct FrontEnd {
  const char* name;
  const char* extension;
  // The program, line by line; kMarked is the line the shape may end with a
  // lone CR, kFault the line that the faulty version spoils.
  std::vector<std::string> lines;
  size_t marked;
  size_t fault;
  std::string faultLine;
};

// Exit code 7 only when every line is read: r += 1, 2 and 4 each on a line.
const FrontEnd kZml = {"zml",
                   "zmp",
                   {".包含文本 <*kernel32.zmh>", "主函数 开始()", "{", "    UINT r = 0;", "    r += 1; // 一",
                    "    r += 2;", "    r += 4;", "    ExitProcess(r);", "}"},
                   4,
                   6,
                   "    r += 未定义;"};
const FrontEnd kZasm = {"zasm",
                    "zam",
                    {".包含文<*kernel32.zah>", ".代码段", "{", "入口 开始()", "{", "  累加32 = 0",
                     "  累加32 += 1 // 一", "  累加32 += 2", "  累加32 += 4", "  ExitProcess(累加32)", "}", "}"},
                    6,
                    8,
                    "  累加32 += 未定义"};

const char* EndOf(Ends ends, size_t line) {
  switch (ends) {
    case Ends::kLf: return "\n";
    case Ends::kCrLf: return "\r\n";
    case Ends::kCr: return "\r";
    case Ends::kMixed: break;
  }
  static const char* const cycle[] = {"\n", "\r\n", "\r"};
  return cycle[line % 3];
}

// The source and the 1-based number of the fault line in it.
std::string Source(const FrontEnd& tool, Ends ends, Shape shape, bool faulty, int* faultLineNumber) {
  std::vector<std::string> lines = tool.lines;
  if (faulty) lines[tool.fault] = tool.faultLine;
  size_t offset = 0;
  if (shape == Shape::kCommentFirst) {
    lines.insert(lines.begin(), "// 首行是注释");
    offset = 1;
  }
  *faultLineNumber = static_cast<int>(tool.fault + offset + 1);
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool loneCr = shape == Shape::kCommentBeforeLoneCr && i == tool.marked + offset;
    text += lines[i] + (loneCr ? "\r" : EndOf(ends, i));
  }
  return text;
}

int Compile(const FrontEnd& tool, const std::string& source, const std::string& obj, bool debug, std::string& out) {
  if (std::string(tool.name) == "zml") {
    std::vector<std::string> args = {"-s", source, "-l", std::string(ZML_PROGRAM_DIR) + "/language/default.zic",
                                     "-o", obj};
    if (debug) args.insert(args.end(), {"-d", "-b", obj + ".zdb"});
    int rc = 0;
    out = ToolOutput("/usr/bin/env", [&] {
      std::vector<std::string> all = {"LC_ALL=C", ZML_PROGRAM};
      all.insert(all.end(), args.begin(), args.end());
      return all;
    }(), &rc);
    return rc;
  }
  std::vector<std::string> args = {"-s", source, "-l", DefaultLanguageFile(), "-o", obj};
  if (debug) args.push_back("-d");
  return RunZasm(args, out);
}

}  // namespace

TEST(LineEnds, EveryLineEndKindEndsALineInBothFrontEnds) {
  const std::string dir = MakeScratchDir("line_ends");
  const std::vector<std::pair<Ends, const char*>> kinds = {
      {Ends::kLf, "LF"}, {Ends::kCrLf, "CRLF"}, {Ends::kCr, "CR"}, {Ends::kMixed, "mixed"}};
  const std::vector<std::pair<Shape, const char*>> shapes = {{Shape::kCommentFirst, "comment first"},
                                                             {Shape::kCodeFirst, "code first"},
                                                             {Shape::kCommentBeforeLoneCr, "comment, lone CR"}};
  for (const FrontEnd* tool : {&kZml, &kZasm}) {
    for (const auto& [shape, shapeName] : shapes) {
      // The LF spelling's object and debug data, which every other spelling
      // must give byte for byte (the source lives at one path throughout).
      const std::string src = dir + "/p." + tool->extension;
      std::string reference;
      std::string referenceDebug;
      for (const auto& [ends, endsName] : kinds) {
        SCOPED_TRACE(std::string(tool->name) + ", " + endsName + ", " + shapeName);
        int faultLine = 0;
        std::string out;
        WriteText(src, Source(*tool, ends, shape, false, &faultLine));
        const std::string obj = dir + "/p.obj";
        ASSERT_EQ(0, Compile(*tool, src, obj, true, out)) << port::ToUtf8(port::FromSystemCodePage(out));
        std::string object = ReadAll(obj);
        if (object.size() >= 8) object.replace(4, 4, 4, '\0');  // the COFF header's time stamp
        // ZML writes the debug data beside the object; ZASM's .zdb holds the
        // source text itself, so only its object's debug section is compared.
        const std::string debug = std::string(tool->name) == "zml" ? ReadAll(obj + ".zdb") : "";
        if (ends == Ends::kLf) {
          reference = object;
          referenceDebug = debug;
        } else {
          EXPECT_TRUE(object == reference) << "the object differs from the LF spelling's";
          EXPECT_TRUE(debug == referenceDebug) << "the debug data differ from the LF spelling's";
        }
        zt::PeRunResult run = LinkAndRun({obj}, dir + "/p.exe", {"kernel32"});
        ASSERT_TRUE(run.ok) << run.error;
        EXPECT_EQ(7u, run.exitCode);

        WriteText(src, Source(*tool, ends, shape, true, &faultLine));
        EXPECT_NE(0, Compile(*tool, src, dir + "/bad.obj", false, out));
        const std::string said = port::ToUtf8(port::FromSystemCodePage(out));
        EXPECT_NE(std::string::npos, said.find("行: " + std::to_string(faultLine) + " 列")) << said;
        EXPECT_NE(std::string::npos, said.find("未定义")) << said;
      }
    }
  }
}
