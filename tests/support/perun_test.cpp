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
std::string BuildProgram(const std::string& name, const std::string& source, bool fixed = true) {
  port::WriteWholeFile(port::FromUtf8(name + ".s"), source);
  port::WriteWholeFile(u"harness.def",
                       "LIBRARY kernel32.dll\nEXPORTS\nGetStdHandle@4\nWriteFile@20\nExitProcess@4\n"
                       "MessageBoxA@16\n");
  Tool(u"/usr/bin/llvm-dlltool", {u"-m", u"i386", u"-k", u"-d", u"harness.def", u"-l", u"harness.lib"});
  std::u16string n = port::FromUtf8(name);
  Tool(u"/usr/bin/llvm-mc", {u"-triple=i386-pc-win32", u"-filetype=obj", u"-x86-asm-syntax=intel",
                            u"-o", n + u".obj", n + u".s"});
  Tool(u"/usr/bin/lld-link", {u"/SAFESEH:NO", fixed ? u"/FIXED" : u"/DYNAMICBASE", u"/NODEFAULTLIB", u"/ENTRY:start",
                             u"/SUBSYSTEM:CONSOLE", u"/OUT:" + n + u".exe", n + u".obj", u"harness.lib"});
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

}  // namespace
