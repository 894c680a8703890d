// Debug builds: the .zdebug records of the object and the merged .zdb file.
#include "tests/support/test_files.h"
#include "tests/zmount_gen/gen_helpers.h"

namespace {

using namespace zg;

// Checks debug output as record nodes in the context, as bytes of the object's .zdebug section and
// as the .zdb file that WriteDebugData merges from several compiles. Program mounts a small
// program with two source names and a shared type for the record and merge tests. Element cuts one
// element out of the .zdb text, so that it can be compared before and after a merge. Each test
// builds first and only then inspects the records or writes the file.
std::string Element(const std::string& xml, const std::string& name) {
  // The opening tag, with or without attributes.
  size_t a = xml.find("<" + name + ">");
  if (a == std::string::npos) a = xml.find("<" + name + " ");
  size_t b = xml.find("</" + name + ">");
  // If either tag is missing the result is empty, which the callers test for; otherwise it stops
  // just before the closing tag.
  if (a == std::string::npos || b == std::string::npos) return std::string();
  return xml.substr(a, b - a);
}

// The mounted function sets v to value, increments it under a constant condition, prints it and
// exits, so 41 prints 42.
void Program(Prog& p, const char16_t* source, const char16_t* func, int value) {
  // The order of these two calls matters: the source becomes file 0 and common.zmh file 1, the
  // index given to Point below.
  zmount_interface_AddSourceFileName(p.ctx, CWString(source));
  zmount_interface_AddSourceFileName(p.ctx, CWString(u"common.zmh"));
  p.Runtime();
  CClassDefine* pt = p.Struct(u"Point", {{u"int32", u"x"}, {u"int32", u"y"}});
  pt->fileIndex = 1;
  pt->typeNumber = 20;
  p.Global(nullptr, u"origin", 1, {}, pt);
  CFunctionNode* f = p.Func(func, ZM_CALL_STDCALL, {}, {}, true);
  CSentenceNode* b = p.Body(f);
  p.Local(b, u"int32", u"v");
  p.InsnV(b, 1, p.Op(u"v"), value);
  CSentenceNode* i = p.OpenCond(b, ZM_SENT_IF, {p.Const(1)});
  p.Insn1(i, 3, p.Op(u"v"));
  p.Close(b, i);
  p.Print(b, p.Op(u"v"));
  p.Exit(b, 0);
  p.EndBody(f, b);
}

TEST(Debug, ZdebugRecordsAndLinkedRun) {
  Prog p(true);
  Program(p, u"first.zmp", u"main", 41);
  Built b = Build(p, "dbg");
  ASSERT_TRUE(b.ok) << b.error;
  int lines = 0, vars = 0, funcs = 0;
  for (CTreeNode* n = p.ctx->debugSection->firstChild; n; n = n->nextSibling) {
    // Kind 1 is a line record, 2 a variable and 3 a function; each comparison adds 0 or 1.
    int kind = static_cast<CDebugNode*>(n)->recordKind;
    lines += kind == 1;
    vars += kind == 2;
    funcs += kind == 3;
  }
  EXPECT_EQ(1, funcs);
  EXPECT_EQ(4, vars);  // fmtD, fmtU, printed, origin
  // The five sentences are the assignment, the if, the increment inside it, the print and the
  // exit.
  EXPECT_EQ(7, lines);  // body start, five sentences, function end
  std::string out = RunTool(u"/usr/bin/llvm-readobj", {u"--sections", u"--section-data", u"--relocations", U(b.obj)});
  size_t z = out.find("Name: .zdebug");
  ASSERT_NE(std::string::npos, z) << out;
  size_t d = out.find("Name: .data"), c = out.find("Name: .code"), r = out.find("Name: .drectve");
  EXPECT_TRUE(d < c && c < z && z < r) << "section order";
  // A 6-byte header, 12 bytes for each line or variable record and 16 for each function: 6 + 12 *
  // 11 + 16 = 154.
  EXPECT_NE(std::string::npos, out.find("RawDataSize: " + std::to_string(6 + 12 * (lines + vars) + 16 * funcs)))
      << out.substr(z, 400);
  // Line and variable records need one relocation each and a function record two: 7 + 4 + 2 = 13.
  EXPECT_NE(std::string::npos, out.find("RelocationCount: " + std::to_string(lines + vars + 2 * funcs)));
  EXPECT_NE(std::string::npos, out.find("|ZD"));
  // A constant-true condition keeps one NOP for its line in debug builds.
  std::string dis = RunTool(u"/usr/bin/llvm-objdump", {u"-d", u"--triple=i386", U(b.obj)});
  EXPECT_NE(std::string::npos, dis.find("nop")) << dis;
  zt::PeRunResult run = RunExe(b);
  ASSERT_TRUE(run.ok) << run.error;
  EXPECT_EQ("42 ", run.output);
}

TEST(Debug, ZdbMergesAcrossCompiles) {
  // A file left from an earlier run would be merged into the first write and change the file
  // numbers.
  std::remove("proj.zdb");
  {
    Prog p(true);
    Program(p, u"first.zmp", u"main", 1);
    Built b = Build(p, "zdb1", false);
    ASSERT_TRUE(b.ok) << b.error;
    std::string error;
    ASSERT_TRUE(WriteDebugData(p.ctx, "first.zmp", "proj.zdb", &error)) << error;
  }
  int rc = 0;
  std::string lint = RunTool(u"/usr/bin/xmllint", {u"--noout", u"proj.zdb"}, &rc);
  EXPECT_EQ(0, rc) << lint;
  std::string first = ReadAll("proj.zdb");
  EXPECT_NE(std::string::npos, first.find("encoding=\"GB2312\""));
  std::string file0 = Element(first, "file0");
  ASSERT_FALSE(file0.empty()) << first;
  EXPECT_NE(std::string::npos, file0.find("origin"));
  {
    Prog p(true);
    Program(p, u"second.zmp", u"other", 2);
    Built b = Build(p, "zdb2", false);
    ASSERT_TRUE(b.ok) << b.error;
    std::string error;
    // second.zmp is file 0 in its own compile but must get a new number here, since first.zmp
    // already holds file0.
    ASSERT_TRUE(WriteDebugData(p.ctx, "second.zmp", "proj.zdb", &error)) << error;
  }
  lint = RunTool(u"/usr/bin/xmllint", {u"--noout", u"proj.zdb"}, &rc);
  EXPECT_EQ(0, rc) << lint;
  std::string merged = ReadAll("proj.zdb");
  EXPECT_EQ(file0, Element(merged, "file0"));
  EXPECT_FALSE(Element(merged, "file2").empty()) << merged;
  size_t a = merged.find("first.zmp"), c = merged.find("common.zmh"), s = merged.find("second.zmp");
  // The last condition covers all three names, because a and c must be smaller than a valid s.
  EXPECT_TRUE(a < c && c < s && s != std::string::npos) << merged;
  // The Point type of common.zmh is listed once.
  std::string point = "<" + port::ToGbk(u"\u7c7b\u578b\u540d") + ">Point<";
  EXPECT_EQ(merged.find(point), merged.rfind(point)) << merged;
  // A context without debug mode has no debug data to write.
  Prog plain;
  std::string error;
  EXPECT_FALSE(WriteDebugData(plain.ctx, "x.zmp", "proj.zdb", &error));
  // The refused write must leave the existing file unchanged.
  EXPECT_EQ(merged, ReadAll("proj.zdb"));
}

// Many functions: the code section keeps them in declaration order (also
// when a refused declaration comes between), and the debug section holds
// each function's records in generation order.
TEST(Debug, ManyFunctionsKeepTheirOrder) {
  Prog p(true);
  zmount_interface_AddSourceFileName(p.ctx, CWString(u"many.zmp"));
  p.Runtime();
  const int kCount = 3000;
  std::vector<CFunctionNode*> funcs;
  for (int i = 0; i < kCount; ++i) {
    std::u16string name = u"f" + port::FromUtf8(std::to_string(i));
    CFunctionNode* f = p.Func(name.c_str(), ZM_CALL_STDCALL, {}, {}, i == 0);
    if (i == kCount / 2) {
      CFunctionNode* twice = static_cast<CFunctionNode*>(zmount_interface_NewMountObject(ZM_OBJ_FUNCTION));
      SetText(&twice->name, name.c_str());
      // The name is already mounted, so a nonzero answer is expected; the refused node stays with
      // the test, which deletes it.
      EXPECT_NE(0, zmount_interface_MountFunction(p.ctx, twice, false));
      zmount_interface_DeleteMountObject(ZM_OBJ_FUNCTION, twice);
    }
    // The function's debug record carries this number as its value, which lets the last loop check
    // the order.
    f->number = i;
    CSentenceNode* b = p.Body(f);
    if (i == 0) p.Exit(b, 0);
    p.EndBody(f, b);
    funcs.push_back(f);
  }
  Built b = Build(p, "many", false);
  ASSERT_TRUE(b.ok) << b.error;
  std::vector<CFunctionNode*> seen;
  for (CFunctionNode* f = zmount_interface_GetFirstFunction(p.ctx); f; f = static_cast<CFunctionNode*>(f->nextSibling))
    if (!f->declaredOnly) seen.push_back(f);
  // Comparing pointers proves that the same nodes come back in the same order; functions that are
  // only declared were skipped.
  EXPECT_TRUE(seen == funcs);
  std::vector<int32_t> numbers;
  for (CTreeNode* n = p.ctx->debugSection->firstChild; n; n = n->nextSibling) {
    EXPECT_EQ(n->owner, p.ctx->debugSection);
    auto* rec = static_cast<CDebugNode*>(n);
    if (rec->recordKind == 3) numbers.push_back(rec->value);
  }
  // This must stop the test on a wrong count, because the loop below indexes numbers up to kCount
  // - 1.
  ASSERT_EQ(static_cast<size_t>(kCount), numbers.size());
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(i, numbers[i]);
}

}  // namespace
