// Functions generated as their bodies close (zmount_interface_GenerateFunction)
// give the same object, debug records and debug-data file as one generation of
// the whole tree at the end.
#include "tests/support/test_files.h"
#include "tests/zmount_gen/gen_helpers.h"

namespace {

using namespace zg;

std::string MaskedObject(const std::string& path) {
  std::string s;
  port::ReadWholeFile(U(path), s);
  if (s.size() >= 8) s.replace(4, 4, 4, '\0');  // time stamp
  return s;
}

struct Ahead {
  std::vector<bool> generated;  // answers of zmount_interface_GenerateFunction, in body order
  bool laterFreed = false;      // the body of "later" lost its sentences
  bool firstFreed = false;      // so did the body of "first", generated with "main"
};

// Three functions in the code section in the order later, first, main; the
// bodies are built first, later, main, so that "first" must wait for "later".
// A global is mounted after the bodies, as a compiler does for constants.
void Program(Prog& p, bool ahead, Ahead& out) {
  zmount_interface_AddSourceFileName(p.ctx, CWString(u"ahead.zmp"));
  p.Runtime();
  p.Global(u"int32", u"total");
  CFunctionNode* later = p.Func(u"later", ZM_CALL_STDCALL, {{u"int32", u"a"}});
  CFunctionNode* first = p.Func(u"first", ZM_CALL_STDCALL, {{u"int32", u"n"}});
  CFunctionNode* main = p.Func(u"main", ZM_CALL_STDCALL, {}, {}, true);
  auto end = [&](CFunctionNode* f, CSentenceNode* b) {
    p.EndBody(f, b);
    if (ahead) out.generated.push_back(zmount_interface_GenerateFunction(p.ctx, f));
  };
  {
    // first(n): later(n); if (n > 0) { n--; first(n) }
    CSentenceNode* b = p.Body(first);
    p.Call(b, p.Sym(u"later"), {p.Op(u"n")});
    CSentenceNode* i = p.OpenCond(b, ZM_SENT_IF, {p.CmpV(19, p.Op(u"n"), 0)});
    p.Insn1(i, 5, p.Op(u"n"));
    p.Call(i, p.Sym(u"first"), {p.Op(u"n")});
    p.Close(b, i);
    end(first, b);
  }
  {
    // later(a): total += a; while (a < 5) { a++; if (a == 3) continue; print a }
    //           if (total > 4) goto out; print total; out:
    CSentenceNode* b = p.Body(later);
    p.Insn(b, 2, p.Op(u"total"), p.Op(u"a"));
    CSentenceNode* loop = p.OpenCond(b, ZM_SENT_LOOP, {p.CmpV(20, p.Op(u"a"), 5)});
    p.Insn1(loop, 3, p.Op(u"a"));
    CSentenceNode* skip = p.OpenCond(loop, ZM_SENT_IF, {p.CmpV(17, p.Op(u"a"), 3)});
    p.Simple(skip, ZM_SENT_CONTINUE);
    p.Close(loop, skip);
    p.Print(loop, p.Op(u"a"));
    p.Close(b, loop);
    CSentenceNode* i = p.OpenCond(b, ZM_SENT_IF, {p.CmpV(19, p.Op(u"total"), 4)});
    p.Goto(i, u"out");
    p.Close(b, i);
    p.Print(b, p.Op(u"total"));
    p.Label(b, u"out");
    p.BindGotos();
    end(later, b);
    out.laterFreed = later->firstChild && !later->firstChild->firstChild;
  }
  {
    CSentenceNode* b = p.Body(main);
    p.Call(b, p.Sym(u"first"), {2});
    p.Call(b, p.Sym(u"later"), {4});
    p.Exit(b, 0);
    end(main, b);
    out.firstFreed = first->firstChild && !first->firstChild->firstChild;
  }
  p.Global(u"int32", u"late");
}

TEST(Ahead, SameObjectAndDebugDataAsOneGeneration) {
  // Without debug data the local variables are freed with the sentences.
  for (bool debug : {true, false}) {
    SCOPED_TRACE(debug ? "debug" : "no debug");
    Ahead whole, ahead;
    std::string wholeRun, aheadRun;
    const std::string tag = debug ? "d" : "n";
    for (bool early : {false, true}) {
      Prog p(debug);
      Program(p, early, early ? ahead : whole);
      const std::string name = (early ? "ahead1" : "whole1") + tag;
      Built b = Build(p, name);
      ASSERT_TRUE(b.ok) << b.error;
      std::string error;
      if (debug) {
        ASSERT_TRUE(WriteDebugData(p.ctx, "ahead.zmp", (name + ".zdb").c_str(), &error)) << error;
      }
      zt::PeRunResult run = RunExe(b);
      ASSERT_TRUE(run.ok) << run.error;
      (early ? aheadRun : wholeRun) = run.output;
    }
    // "first" waits for "later"; "later" is generated and emptied; "main"
    // then takes "first" along.
    EXPECT_EQ((std::vector<bool>{false, true, true}), ahead.generated);
    EXPECT_TRUE(ahead.laterFreed);
    EXPECT_TRUE(ahead.firstFreed);
    EXPECT_FALSE(whole.laterFreed);
    EXPECT_EQ(MaskedObject("whole1" + tag + ".obj"), MaskedObject("ahead1" + tag + ".obj"));
    if (debug) {
      EXPECT_EQ(ReadAll("whole1d.zdb"), ReadAll("ahead1d.zdb"));
    }
    EXPECT_EQ(wholeRun, aheadRun);
    EXPECT_EQ("4 5 2 2 4 5 3 1 2 4 5 3 5 ", aheadRun);
  }
}

TEST(Ahead, RefusedAfterGenerationAndForeignFunctions) {
  Prog p;
  p.Runtime();
  CFunctionNode* f = p.Func(u"main", ZM_CALL_STDCALL, {}, {}, true);
  CSentenceNode* b = p.Body(f);
  p.Exit(b, 0);
  p.EndBody(f, b);
  // A function node that is not in the code section.
  CFunctionNode* stray = static_cast<CFunctionNode*>(zmount_interface_NewMountObject(ZM_OBJ_FUNCTION));
  EXPECT_FALSE(zmount_interface_GenerateFunction(p.ctx, stray));
  EXPECT_FALSE(zmount_interface_GenerateFunction(nullptr, f));
  zmount_interface_DeleteMountObject(ZM_OBJ_FUNCTION, stray);
  Built built = Build(p, "ahead2", false);
  ASSERT_TRUE(built.ok) << built.error;
  // Once the program is generated, nothing more is.
  EXPECT_FALSE(zmount_interface_GenerateFunction(p.ctx, f));
}

}  // namespace
