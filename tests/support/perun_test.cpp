// The emulator harness itself, checked on programs assembled by llvm-mc and
// linked by lld-link.
#include "tests/support/perun.h"

#include <gtest/gtest.h>

#include "port/port.h"

namespace {

std::string Tool(const std::u16string& program, std::initializer_list<std::u16string> args) {
  std::vector<std::u16string> a(args);
  std::string out;
  int rc = port::RunProcess(program, a.data(), static_cast<int>(a.size()), out);
  EXPECT_EQ(0, rc) << out;
  return out;
}

// Assembles Intel-syntax source and links it against a small kernel32/user32
// import library into name.exe.
// stack: an lld-link /STACK value (reserve[,commit]), or empty for its default.
std::string BuildProgram(const std::string& name, const std::string& source, bool fixed = true,
                         const std::string& stack = "") {
  port::WriteWholeFile(port::FromUtf8(name + ".s"), source);
  port::WriteWholeFile(u"harness.def",
                       "LIBRARY kernel32.dll\nEXPORTS\nGetStdHandle@4\nWriteFile@20\nExitProcess@4\n"
                       "MessageBoxA@16\n");
  Tool(u"/usr/bin/llvm-dlltool", {u"-m", u"i386", u"-k", u"-d", u"harness.def", u"-l", u"harness.lib"});
  std::u16string n = port::FromUtf8(name);
  Tool(u"/usr/bin/llvm-mc", {u"-triple=i386-pc-win32", u"-filetype=obj", u"-x86-asm-syntax=intel",
                            u"-o", n + u".obj", n + u".s"});
  Tool(u"/usr/bin/lld-link", {u"/SAFESEH:NO", fixed ? u"/FIXED" : u"/DYNAMICBASE", u"/NODEFAULTLIB", u"/ENTRY:start",
                             u"/SUBSYSTEM:CONSOLE", u"/OUT:" + n + u".exe", n + u".obj", u"harness.lib",
                             stack.empty() ? u"/STACK:1048576" : port::FromUtf8("/STACK:" + stack)});
  return name + ".exe";
}

TEST(PeRunner, RunsImportsAndExitCode) {
  std::string exe = BuildProgram("hello", R"(
.intel_syntax noprefix
.text
.globl _start
_start:
  push -11
  mov ebx, dword ptr ["__imp__GetStdHandle@4"]
  call ebx
  mov ecx, offset written
  mov edx, offset msg
  push 0
  push ecx
  push 5
  push edx
  push eax
  mov ebx, dword ptr ["__imp__WriteFile@20"]
  call ebx
  mov edx, offset msg
  push 0
  push edx
  push edx
  push 0
  mov ebx, dword ptr ["__imp__MessageBoxA@16"]
  call ebx
  mov eax, 6
  imul eax, eax, 7
  push eax
  mov ebx, dword ptr ["__imp__ExitProcess@4"]
  call ebx
.data
msg: .asciz "hello"
written: .long 0
)");
  zt::PeRunner runner;
  zt::PeRunResult r = runner.RunFile(exe);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(42u, r.exitCode);
  EXPECT_EQ("hello", r.output);
  ASSERT_EQ(1u, r.messageBoxes.size());
  EXPECT_EQ("hello|hello", r.messageBoxes[0]);
}

TEST(PeRunner, ReturnFromEntryAndEndlessLoop) {
  zt::PeRunner runner;
  zt::PeRunResult r = runner.RunFile(BuildProgram("ret7", R"(
.intel_syntax noprefix
.globl _start
_start:
  mov eax, 7
  ret
)"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(7u, r.exitCode);
  r = runner.RunFile(BuildProgram("loop", R"(
.intel_syntax noprefix
.globl _start
_start:
  jmp _start
)"), 100000);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(std::string::npos, r.error.find("instruction limit"));
}

TEST(PeRunner, BreakpointsStepsAndRelocation) {
  std::string exe = BuildProgram("debuggee", R"(
.intel_syntax noprefix
.globl _start
_start:
  mov eax, dword ptr [value]
  int3
  add eax, 1
  add eax, 2
  ret
.data
value: .long 10
)", false);
  zt::PeRunner runner;
  ASSERT_TRUE(runner.LoadFile(exe, 0x10000000));
  EXPECT_EQ(0x10000000u, runner.imageBase());
  EXPECT_EQ(zt::PeRunner::StopReason::kBreakpoint, runner.Run());
  EXPECT_EQ(10u, runner.GetReg(zt::PeRunner::kEax));  // the absolute load was relocated
  EXPECT_EQ(zt::PeRunner::StopReason::kStep, runner.StepOne());
  EXPECT_EQ(11u, runner.GetReg(zt::PeRunner::kEax));
  runner.SetReg(zt::PeRunner::kEax, 100);
  EXPECT_EQ(zt::PeRunner::StopReason::kExited, runner.Run());
  EXPECT_EQ(102u, runner.result().exitCode);
}

TEST(PeRunner, MissingImportIsReported) {
  port::WriteWholeFile(u"other.def", "LIBRARY other.dll\nEXPORTS\nNoSuchThing@0\n");
  Tool(u"/usr/bin/llvm-dlltool", {u"-m", u"i386", u"-k", u"-d", u"other.def", u"-l", u"other.lib"});
  port::WriteWholeFile(u"missing.s", ".intel_syntax noprefix\n.globl _start\n_start:\n  call \"_NoSuchThing@0\"\n  ret\n");
  Tool(u"/usr/bin/llvm-mc", {u"-triple=i386-pc-win32", u"-filetype=obj", u"-o", u"missing.obj", u"missing.s"});
  Tool(u"/usr/bin/lld-link", {u"/SAFESEH:NO", u"/FIXED", u"/NODEFAULTLIB", u"/ENTRY:start",
                             u"/SUBSYSTEM:CONSOLE", u"/OUT:missing.exe", u"missing.obj", u"other.lib"});
  zt::PeRunner runner;
  zt::PeRunResult r = runner.RunFile("missing.exe");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(std::string::npos, r.error.find("NoSuchThing")) << r.error;
}

// The stack grows as on Windows: the pages below the committed part are
// committed one at a time as each is touched, by a write or a read, in order
// from the top; a touch that skips the guard page is an access violation, and
// a stack whose reserve is used up overflows. The reserve is the image's.
TEST(PeRunner, StackGrowsOnePageAtATimeThroughItsGuardPage) {
  struct Case {
    const char* name;
    const char* body;  // runs after _start:, ends with eax as the exit code
    const char* stack;
    const char* error;  // nullptr: exits with 7
  } cases[] = {
      // 150 pages written in order, then 50 more read in order.
      {"in_order", "  mov ecx, 150\nw:\n  sub esp, 4096\n  mov dword ptr [esp], ecx\n  dec ecx\n  jnz w\n"
                   "  mov ecx, 50\nr:\n  sub esp, 4096\n  mov eax, dword ptr [esp]\n  dec ecx\n  jnz r\n",
       "", nullptr},
      // A push just below the committed part lands in the guard page.
      {"push", "  sub esp, 4000\n  push eax\n  push eax\n  sub esp, 4096\n  push eax\n", "", nullptr},
      // A frame of two pages written at its lowest byte first.
      {"skip", "  sub esp, 8192\n  mov dword ptr [esp], 1\n", "", "below the guard page"},
      // A read that skips the guard page faults as a write does.
      {"skip_read", "  mov eax, dword ptr [esp - 12288]\n", "", "below the guard page"},
      // Past 1 MB with a larger reserve; past a 64 KB reserve: overflow.
      {"large_reserve", "  mov ecx, 400\nl:\n  sub esp, 4096\n  mov dword ptr [esp], ecx\n  dec ecx\n  jnz l\n",
       "0x200000", nullptr},
      {"overflow", "  mov ecx, 40\no:\n  sub esp, 4096\n  mov dword ptr [esp], ecx\n  dec ecx\n  jnz o\n",
       "0x10000", "stack overflow"},
  };
  for (const Case& c : cases) {
    std::string source = std::string(".intel_syntax noprefix\n.globl _start\n_start:\n  mov ebp, esp\n") + c.body +
                         "  mov esp, ebp\n  mov eax, 7\n  ret\n";
    zt::PeRunner runner;
    zt::PeRunResult r = runner.RunFile(BuildProgram(std::string("stack_") + c.name, source, true, c.stack));
    if (!c.error) {
      EXPECT_TRUE(r.ok) << c.name << ": " << r.error;
      EXPECT_EQ(7u, r.exitCode) << c.name;
    } else {
      EXPECT_FALSE(r.ok) << c.name;
      EXPECT_NE(std::string::npos, r.error.find(c.error)) << c.name << ": " << r.error;
    }
  }
}

}  // namespace
