// The user's resource header through a load and a save, one row per header
// shape: a definition counts only where the script reader sees it (not in
// a comment or a skipped section), new ones go at the outermost level after
// the last definition there, a continued definition is renumbered or
// removed whole, the header keeps its own encoding and signature, and the
// written script reads back to the same IDs. A save that cannot write every
// file changes none. End to end, the written script compiles with llvm-rc
// and windres and converts back to the same .res.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dlgsmith/model/document.h"
#include "dlgsmith/model/headerfile.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/symbols.h"
#include "dlgsmith/shell/commandline.h"
#include "dlgsmith/shell/log.h"
#include "port/fs.h"
#include "port/port.h"
#include "tool_util.h"

using namespace dlg;

namespace {

using dlgtest::HaveTool;
using dlgtest::RunTool;

const std::string kShapeScript =
    "#include <windows.h>\r\n"
    "#include \"resource.h\"\r\n"
    "#define IDC_LOCAL 1005\r\n"
    "IDD_MAIN DIALOG 0, 0, 100, 50\r\n"
    "BEGIN\r\n"
    "  EDITTEXT IDC_A, 5, 5, 50, 12\r\n"
    "  EDITTEXT IDC_LOCAL, 5, 20, 50, 12\r\n"
    "END\r\n";

// A second dialog that a row removes.
const std::string kGoneDialog =
    "IDD_GONE DIALOG 0, 0, 60, 20\r\n"
    "BEGIN\r\n"
    "  LTEXT \"x\", -1, 2, 2, 20, 8\r\n"
    "END\r\n";

// IDC_LOCAL written after the last outermost definition.
const std::string kLocalLine = "#define IDC_LOCAL                               1005";

struct HeaderShape {
  const char* name;
  std::string header;    // as the user keeps it
  std::string expected;  // as the save writes it
  std::string script = kShapeScript;
  std::function<void()> edit = [] {};
};

void RenumberSymbol(const char16_t* name, int32_t value) { ASSERT_TRUE(GetSymbolTable().ChangeValue(name, value)); }

void RemoveNamedResource(const std::u16string& name) {
  Document& doc = GetDocument();
  for (auto& r : doc.resources) {
    if (r->GetName() != name) continue;
    std::unique_ptr<Resource> owned = doc.Remove(r.get());
    owned->ReleaseName();
    return;
  }
  ADD_FAILURE() << "no resource " << port::ToUtf8(name);
}

std::string Utf16Bytes(const std::u16string& text, bool bom) {
  std::string out = bom ? "\xFF\xFE" : "";
  for (char16_t ch : text) out += static_cast<char>(ch & 0xFF), out += static_cast<char>(ch >> 8);
  return out;
}

const std::vector<HeaderShape>& HeaderShapes() {
  static const std::vector<HeaderShape> shapes = {
      {"define in a block comment",
       "#define IDD_MAIN 101\r\n/*\r\n#define IDC_LOCAL 1005\r\n*/\r\n#define IDC_A 1001\r\n",
       "#define IDD_MAIN 101\r\n/*\r\n#define IDC_LOCAL 1005\r\n*/\r\n#define IDC_A 1001\r\n" + kLocalLine + "\r\n"},
      {"define in #if 0", "#define IDD_MAIN 101\n#define IDC_A 1001\n#if 0\n#define IDC_LOCAL 1\n#endif\n",
       "#define IDD_MAIN 101\n#define IDC_A 1001\n" + kLocalLine + "\n#if 0\n#define IDC_LOCAL 1\n#endif\n"},
      {"define in a // comment", "#define IDD_MAIN 101\n// #define IDC_LOCAL 7\n#define IDC_A 1001\n",
       "#define IDD_MAIN 101\n// #define IDC_LOCAL 7\n#define IDC_A 1001\n" + kLocalLine + "\n"},
      {"comment going on after the last definition",
       "#define IDD_MAIN 101\n#define IDC_A 1001 /* the name field:\n   kept for the old dialog */\n// end\n",
       "#define IDD_MAIN 101\n#define IDC_A 1001 /* the name field:\n   kept for the old dialog */\n" + kLocalLine +
           "\n// end\n"},
      {"last definition in an #else branch",
       "#define IDD_MAIN 101\n#define IDC_A 1001\n#if WINVER >= 0x0600\n#define IDC_VISTA 1003\n#else\n"
       "#define IDC_VISTA 1004\n#endif\n",
       "#define IDD_MAIN 101\n#define IDC_A 1001\n" + kLocalLine +
           "\n#if WINVER >= 0x0600\n#define IDC_VISTA 1003\n#else\n#define IDC_VISTA 1004\n#endif\n"},
      {"last definition in an #ifdef taken",
       "#define IDD_MAIN 101\n#define IDC_A 1001\n#ifdef RC_INVOKED\n#define IDC_TAKEN 1002\n#endif\n",
       "#define IDD_MAIN 101\n#define IDC_A 1001\n" + kLocalLine + "\n#ifdef RC_INVOKED\n#define IDC_TAKEN 1002\n#endif\n"},
      {"include guard", "#ifndef RES_H\n#define RES_H\n#define IDD_MAIN 101\n#define IDC_A 1001\n#endif // RES_H\n",
       "#ifndef RES_H\n#define RES_H\n#define IDD_MAIN 101\n#define IDC_A 1001\n" + kLocalLine + "\n#endif // RES_H\n"},
      {"continued definition renumbered",
       "#define IDD_MAIN 101\n#define IDC_A \\\n    1001 // the field\n#define IDC_B 1002\n",
       "#define IDD_MAIN 101\n#define IDC_A \\\n    2000 // the field\n#define IDC_B 1002\n" + kLocalLine + "\n", kShapeScript,
       [] { RenumberSymbol(u"IDC_A", 2000); }},
      // A last definition whose last line ends in a continuation: an
      // empty line ends it before the new definitions, which it would
      // take as its own text.
      {"continuation at the end of the text", "#define IDD_MAIN 101\n#define IDC_A \\\n    1001 \\\n",
       "#define IDD_MAIN 101\n#define IDC_A \\\n    1001 \\\n\n" + kLocalLine + "\n"},
      {"comment ending in a continuation mark at the end of the text",
       "#define IDD_MAIN 101\n#define IDC_A 1001 // C:\\dlg\\\n",
       "#define IDD_MAIN 101\n#define IDC_A 1001 // C:\\dlg\\\n\n" + kLocalLine + "\n"},
      {"continued definition removed",
       "#define IDD_MAIN 101\n#define IDD_GONE \\\n  102\n#define IDC_A 1001\n",
       "#define IDD_MAIN 101\n#define IDC_A 1001\n" + kLocalLine + "\n", kShapeScript + kGoneDialog,
       [] { RemoveNamedResource(u"IDD_GONE"); }},
      {"IDC_STATIC named in a comment only", "// IDC_STATIC: the script defines it.\n#define IDD_MAIN 101\n"
       "#define IDC_A 1001\n#define IDC_LOCAL 1005\n",
       "// IDC_STATIC: the script defines it.\n#define IDD_MAIN 101\n#define IDC_A 1001\n#define IDC_LOCAL 1005\n",
       kShapeScript + "IDD_LABEL DIALOG 0, 0, 60, 20\r\nBEGIN\r\n  LTEXT \"Name:\", IDC_STATIC, 2, 2, 20, 8\r\nEND\r\n"},
      {"UTF-16 with its mark", Utf16Bytes(u"// snowman \u2603\r\n#define IDD_MAIN 101\r\n#define IDC_A 1001\r\n", true),
       Utf16Bytes(u"// snowman \u2603\r\n#define IDD_MAIN 101\r\n#define IDC_A 1001\r\n" + port::FromUtf8(kLocalLine) + u"\r\n",
             true)},
      {"GBK", "// \xD7\xCA\xD4\xB4\xB1\xEA\xCA\xB6\r\n#define IDD_MAIN 101\r\n#define IDC_A 1001\r\n",
       "// \xD7\xCA\xD4\xB4\xB1\xEA\xCA\xB6\r\n#define IDD_MAIN 101\r\n#define IDC_A 1001\r\n" + kLocalLine + "\r\n"},
      {"UTF-8 with its mark", "\xEF\xBB\xBF// \xE2\x98\x83\n#define IDD_MAIN 101\n#define IDC_A 1001\n",
       "\xEF\xBB\xBF// \xE2\x98\x83\n#define IDD_MAIN 101\n#define IDC_A 1001\n" + kLocalLine + "\n"},
      {"Ctrl+Z right after the last definition", "#define IDD_MAIN 101\r\n#define IDC_A 1001\x1A",
       "#define IDD_MAIN 101\r\n#define IDC_A 1001\r\n" + kLocalLine + "\r\n\x1A"},
      {"Ctrl+Z on a line of its own, text after it", "#define IDD_MAIN 101\n#define IDC_A 1001\n\x1A#define IDC_X 9\n",
       "#define IDD_MAIN 101\n#define IDC_A 1001\n" + kLocalLine + "\n\x1A#define IDC_X 9\n"},
      // Bytes the code page cannot decode stay as they were.
      {"undecodable byte in a comment", "// R\xE9sum\xE9 dialog\r\n#define IDD_MAIN 101\r\n#define IDC_A 1001\r\n",
       "// R\xE9sum\xE9 dialog\r\n#define IDD_MAIN 101\r\n#define IDC_A 1001\r\n" + kLocalLine + "\r\n"},
      {"undecodable byte on a renumbered line",
       "#define IDD_MAIN 101\r\n#define IDC_A 1001 // \xE9 \xFF\r\n",
       "#define IDD_MAIN 101\r\n#define IDC_A 2000 // \xE9 \xFF\r\n" + kLocalLine + "\r\n", kShapeScript,
       [] { RenumberSymbol(u"IDC_A", 2000); }},
      // GBK whose only bytes that are not UTF-8 go with a removed
      // definition: its comment stays, so that the header still reads as GBK.
      {"GBK that would read back as UTF-8",
       "// \xC3\xA9\xCC\xA8\n#define IDD_MAIN 101\n#define IDD_GONE 102 // \xBE\xC9\xB5\xC4\n#define IDC_A 1001\n",
       "// \xC3\xA9\xCC\xA8\n#define IDD_MAIN 101\n// \xBE\xC9\xB5\xC4\n#define IDC_A 1001\n" + kLocalLine + "\n",
       kShapeScript + kGoneDialog, [] { RemoveNamedResource(u"IDD_GONE"); }},
      {"UTF-8 without a mark", "// \xE2\x98\x83 \xC3\xA9\n#define IDD_MAIN 101\n#define IDC_A 1001\n",
       "// \xE2\x98\x83 \xC3\xA9\n#define IDD_MAIN 101\n#define IDC_A 1001\n" + kLocalLine + "\n"},
      // The script redefines a symbol of the header: the control is read
      // with the new value, and the header gets it.
      {"redefined by the script", "#define IDD_MAIN 101\n#define IDC_A 1001 // the field\n",
       "#define IDD_MAIN 101\n#define IDC_A 2001 // the field\n" + kLocalLine + "\n",
       "#include <windows.h>\r\n#include \"resource.h\"\r\n#undef IDC_A\r\n#define IDC_A 2001\r\n" +
           kShapeScript.substr(kShapeScript.find("#define IDC_LOCAL"))},
  };
  return shapes;
}

class HeaderMerge : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeDlgsmith();
    SetConversionMode(true);
    GetDocument().saved = true;
    CloseDocument();
    GetShellLog().Clear();
    savedIncludes_ = GetSettings().includePaths;
    savedLanguages_ = GetLanguageNames();
    GetSettings().includePaths = {port::FromUtf8(std::string(DLG_SOURCE) + "/include")};
    folder_ = port::FullPath(u"headermerge");
    std::string out;
    RunTool("/bin/rm", {"-rf", port::NativePath(folder_)}, out);
    port::CreateFolderPath(folder_ + u"/in");
    port::CreateFolderPath(folder_ + u"/out");
  }
  void TearDown() override {
    GetDocument().saved = true;
    CloseDocument();
    SetConversionMode(false);
    GetSettings().includePaths = savedIncludes_;
    GetLanguageNames() = savedLanguages_;
  }
  std::u16string Path(const std::u16string& name) { return folder_ + u"/" + name; }
  std::string Read(const std::u16string& name) {
    std::string bytes;
    port::ReadWholeFile(Path(name), bytes);
    return bytes;
  }
  bool Open(const std::u16string& name) {
    GetDocument().saved = true;
    CloseDocument();
    return OpenDocument(Path(name));
  }
  std::vector<std::u16string> Files(const std::u16string& folder) {
    std::vector<port::FolderEntry> entries;
    port::ListFolder(Path(folder), entries);
    std::vector<std::u16string> names;
    for (const auto& e : entries) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Log() {
    std::string text;
    for (const auto& e : GetShellLog().Entries()) text += port::ToUtf8(e.text) + "\n";
    return text;
  }
  std::u16string folder_;
  std::vector<std::u16string> savedIncludes_;
  LanguageNames savedLanguages_;
};

std::string DescribeReading(const HeaderReading& r) {
  std::string out;
  for (const HeaderDefinition& d : r.definitions)
    out += port::ToUtf8(d.name) + " " + std::to_string(d.lineStart) + " " + std::to_string(d.valueStart) + "-" +
           std::to_string(d.valueEnd) + " " + std::to_string(d.end) + " depth " + std::to_string(d.depth) + "\n";
  for (const HeaderSection& s : r.sections)
    out += "section " + port::ToUtf8(s.ifndefName) + " " + std::to_string(s.start) + "-" + std::to_string(s.end) + "\n";
  for (size_t line : r.commentLines) out += "comment line " + std::to_string(line) + "\n";
  return out;
}

TEST_F(HeaderMerge, EveryHeaderShapeSavesAndReadsBack) {
  for (const HeaderShape& shape : HeaderShapes()) {
    SCOPED_TRACE(shape.name);
    port::WriteWholeFile(Path(u"in/app.rc"), shape.script);
    port::WriteWholeFile(Path(u"in/resource.h"), shape.header);
    port::RemoveFile(Path(u"out/resource.h"));
    ASSERT_TRUE(Open(u"in/app.rc"));
    shape.edit();
    const auto rows = GetSymbolTable().HeaderRows();
    ASSERT_TRUE(SaveDocumentAs(Path(u"out/app.rc")));
    EXPECT_EQ(Read(u"out/resource.h"), shape.expected);
    // The header's own file is left alone.
    EXPECT_EQ(Read(u"in/resource.h"), shape.header);
    // What the merge says of its text is what a new reading finds.
    const std::string told = DescribeReading(GetHeaderMemory().reading);
    // A second save with nothing changed writes the same bytes.
    ASSERT_TRUE(SaveDocument(false));
    EXPECT_EQ(Read(u"out/resource.h"), shape.expected);
    ASSERT_TRUE(Open(u"out/app.rc"));
    EXPECT_EQ(DescribeReading(GetHeaderMemory().reading), told);
    EXPECT_EQ(GetSymbolTable().HeaderRows(), rows);
    const std::string script = Read(u"out/app.rc");
    const bool ownStatic = script.find("#ifndef IDC_STATIC") != std::string::npos;
    EXPECT_EQ(ownStatic, shape.header.find("#define IDC_STATIC") == std::string::npos) << script;
  }
}

// A character the header's encoding cannot hold stops the save before any
// file is touched; a file that cannot be replaced fails the save and leaves
// the others as they were.
TEST_F(HeaderMerge, FailedSaveChangesNoFile) {
  const std::string header = "// \xD7\xCA\xD4\xB4\r\n#define IDD_MAIN 101\r\n#define IDC_A 1001\r\n";
  port::WriteWholeFile(Path(u"in/app.rc"), kShapeScript);
  port::WriteWholeFile(Path(u"in/resource.h"), header);
  port::WriteWholeFile(Path(u"out/app.rc"), "old script");
  port::WriteWholeFile(Path(u"out/resource.h"), "old header");
  ASSERT_TRUE(Open(u"in/app.rc"));
  int dialog = 0;
  ASSERT_NE(GetSymbolTable().AddControlSymbol(u"IDC_\u2603", &dialog, 1234), nullptr);
  EXPECT_FALSE(SaveDocumentAs(Path(u"out/app.rc")));
  EXPECT_EQ(Read(u"out/app.rc"), "old script");
  EXPECT_EQ(Read(u"out/resource.h"), "old header");
  EXPECT_EQ(Files(u"out"), (std::vector<std::u16string>{u"app.rc", u"resource.h"}));
  bool told = false;
  for (const auto& e : GetShellLog().Entries())
    told = told || e.text.find(u"cannot hold the character \"\u2603\"") != std::u16string::npos;
  EXPECT_TRUE(told);

  // A header the save may not replace: the script stays as it was too.
  ASSERT_TRUE(Open(u"in/app.rc"));
  port::WriteWholeFile(Path(u"out/app.rc"), "old script");
  std::string out;
  ASSERT_EQ(RunTool("/bin/chmod", {"a-w", port::NativePath(Path(u"out/resource.h"))}, out), 0);
  EXPECT_FALSE(SaveDocumentAs(Path(u"out/app.rc")));
  EXPECT_EQ(Read(u"out/app.rc"), "old script");
  EXPECT_EQ(Read(u"out/resource.h"), "old header");
  EXPECT_EQ(Files(u"out"), (std::vector<std::u16string>{u"app.rc", u"resource.h"}));
  RunTool("/bin/chmod", {"u+w", port::NativePath(Path(u"out/resource.h"))}, out);
  // Writable again, the save goes through and replaces both.
  EXPECT_TRUE(SaveDocumentAs(Path(u"out/app.rc")));
  EXPECT_EQ(Read(u"out/resource.h"), header + kLocalLine + "\r\n");
  EXPECT_EQ(Files(u"out"), (std::vector<std::u16string>{u"app.rc", u"resource.h"}));
}

// A header named like the written one, found through the include paths:
// the written header would hide it, so it takes that header's text and adds
// the document's symbols; the script includes it once and compiles with the
// same include path to the same IDs. The shared header is left alone.
TEST_F(HeaderMerge, IncludePathHeaderOfTheWrittenName) {
  const std::string shared = "// the project's IDs\r\n#define IDD_CONFIG      101\r\n#define IDC_EDIT_NAME   1002\r\n";
  port::CreateFolderPath(Path(u"inc"));
  port::WriteWholeFile(Path(u"inc/resource.h"), shared);
  port::WriteWholeFile(Path(u"in/app.rc"),
                       "#include \"resource.h\"\r\n#define IDC_NEW 1003\r\nIDD_CONFIG DIALOG 0, 0, 160, 30\r\nBEGIN\r\n"
                       "  EDITTEXT IDC_EDIT_NAME, 5, 5, 150, 12\r\n  EDITTEXT IDC_NEW, 5, 18, 150, 12\r\nEND\r\n");
  GetSettings().includePaths.push_back(Path(u"inc"));
  ASSERT_TRUE(Open(u"in/app.rc")) << Log();
  const int32_t config = GetSymbolTable().GetValue(u"IDD_CONFIG"), edit = GetSymbolTable().GetValue(u"IDC_EDIT_NAME"),
                added = GetSymbolTable().GetValue(u"IDC_NEW");
  EXPECT_EQ(config, 101);
  EXPECT_EQ(edit, 1002);
  EXPECT_EQ(added, 1003);
  ASSERT_TRUE(SaveDocumentAs(Path(u"out/app.rc")));
  EXPECT_EQ(Read(u"out/resource.h"),
            shared + "#define IDC_NEW                                 " + std::to_string(added) + "\r\n");
  EXPECT_EQ(Read(u"inc/resource.h"), shared);
  const std::string script = Read(u"out/app.rc");
  EXPECT_EQ(script.find("#include \"resource.h\""), script.rfind("#include \"resource.h\"")) << script;
  ASSERT_TRUE(Open(u"out/app.rc"));
  EXPECT_EQ(GetSymbolTable().GetValue(u"IDD_CONFIG"), config);
  EXPECT_EQ(GetSymbolTable().GetValue(u"IDC_EDIT_NAME"), edit);
  EXPECT_EQ(GetSymbolTable().GetValue(u"IDC_NEW"), added);
  if (HaveTool("llvm-rc")) {
    std::string out;
    const std::string root = port::NativePath(folder_);
    EXPECT_EQ(RunTool("/bin/sh", {"-c", "cd '" + root + "/out' && llvm-rc -I /usr/share/mingw-w64/include -I ../inc "
                                        "-fo l.res -- app.rc >/dev/null 2>&1 && test -f l.res"}, out), 0) << out;
  }
}

// End to end: the written script compiles with llvm-rc and windres and
// converts back to the .res the original gives.
TEST_F(HeaderMerge, WrittenScriptsCompile) {
  if (!HaveTool("llvm-rc")) GTEST_SKIP() << "llvm-rc is not installed";
  const bool windres = HaveTool("i686-w64-mingw32-windres");
  const std::string root = port::NativePath(folder_);
  for (const HeaderShape& shape : HeaderShapes()) {
    if (shape.expected.rfind("\xFF\xFE", 0) == 0) continue;  // the compilers read UTF-16 headers only with a mark
    SCOPED_TRACE(shape.name);
    port::WriteWholeFile(Path(u"in/app.rc"), shape.script);
    port::WriteWholeFile(Path(u"in/resource.h"), shape.header);
    std::string out;
    ASSERT_EQ(RunTool(DLGSMITH_EXE, {"-convert", root + "/in/app.rc", root + "/in.res"}, out), 0) << out;
    // The last shape's header: the conversion replaces no file of another folder.
    port::RemoveFile(Path(u"out/resource.h"));
    ASSERT_EQ(RunTool(DLGSMITH_EXE, {"-convert", root + "/in/app.rc", root + "/out/app.rc"}, out), 0) << out;
    ASSERT_EQ(RunTool(DLGSMITH_EXE, {"-convert", root + "/out/app.rc", root + "/back.res"}, out), 0) << out;
    EXPECT_EQ(Read(u"in.res"), Read(u"back.res"));
    EXPECT_EQ(RunTool("/bin/sh", {"-c", "cd '" + root + "/out' && llvm-rc -I /usr/share/mingw-w64/include "
                                        "-fo l.res -- app.rc 2>&1 | grep -v -e Wmacro -e '^ ' -e 'previous def' | tail -5; "
                                        "test -f l.res"}, out), 0) << out;
    port::RemoveFile(Path(u"out/l.res"));
    // windres is slow: it checks the row whose IDC_STATIC default it once lost.
    if (windres && std::string(shape.name).find("IDC_STATIC") != std::string::npos) {
      EXPECT_EQ(RunTool("/bin/sh", {"-c", "cd '" + root + "/out' && i686-w64-mingw32-windres app.rc -O coff -o w.o 2>&1"},
                        out), 0) << out;
    }
  }
}

}  // namespace
