// The debugger core and the tracer on the scripted target: events that the
// emulator does not make (threads, RIP, unknown events, second chances).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ide/debugger/debugger.h"
#include "ide/debugger/debugthread.h"
#include "ide/debugger/scripttarget.h"
#include "ide/debugger/stepkinds.h"
#include "ide/debugger/tracer.h"
#include "port/fs.h"
#include "port/port.h"

namespace {

using namespace zdbg;

ScriptTarget Load(const std::string& text) {
  ScriptTarget t;
  std::string error;
  EXPECT_TRUE(t.Load(text, &error)) << error;
  return t;
}

// A program of 16 bytes of NOPs at 0x401000, two threads.
const char kTwoThreads[] =
    "zdbg-script 1\n"
    "mem 00401000 90909090909090909090909090909090\n"
    "event 3 thread=1 base=00400000\n"
    "regs 1 eip=00401000 esp=0012FF00 ebp=0012FF10\n"
    "event 1 thread=1 exception=80000003 address=7FFE0010 first=1\n"
    "event 2 thread=2\n"
    "regs 2 eip=00401000 esp=0022FF00 ebp=0022FF10\n"
    "event 1 thread=1 exception=80000003 address=00401004 first=1\n"
    "regs 1 eip=00401005 esp=0012FF00 ebp=0012FF10\n"
    "event 1 thread=2 exception=80000003 address=00401004 first=1 queued=1\n"
    "regs 2 eip=00401005 esp=0022FF00 ebp=0022FF10\n"
    "event 1 thread=1 exception=80000004 address=00401005 first=1\n"
    "event 1 thread=2 exception=80000004 address=00401005 first=1\n"
    "event 4 thread=9 exit=0\n"
    "event 9 thread=1\n"
    "event 1 thread=1 exception=C0000005 address=00401006 fault=00000000 first=1\n"
    "event 1 thread=1 exception=C0000005 address=00401006 fault=00000000 first=0\n"
    "event 1 thread=1 exception=C0000096 address=00401007 first=1\n"
    "event 5 thread=1 exit=0000002A\n";

uint8_t ByteAt(ScriptTarget& t, uint32_t a) {
  uint8_t b = 0;
  uint32_t done = 0;
  t.ReadMemory(a, &b, 1, &done);
  return b;
}

TEST(DebuggerCore, TwoThreadsStopAtOnceWithoutLosingARearm) {
  ScriptTarget t = Load(kTwoThreads);
  CZDebugger d(&t);
  ASSERT_TRUE(d.StartProcess(u"x.exe"));
  ASSERT_TRUE(d.WaitAndDispatchEvent());  // create process
  CBreakpointRecord r;
  r.address = 0x401004;
  ASSERT_TRUE(d.SetBreakpoint(r));
  EXPECT_EQ(ByteAt(t, 0x401004), 0xCC);
  ASSERT_TRUE(d.WaitAndDispatchEvent());  // the start-up breakpoint: not ours
  EXPECT_EQ(d.lastBreakpointAddress(), 0u);
  ASSERT_TRUE(d.WaitAndDispatchEvent());  // thread 2
  EXPECT_EQ(d.threads().GetCount(), 2);
  // Thread 1 hits: its EIP moves back, the trap flag is set, thread 2 stops.
  ASSERT_TRUE(d.WaitAndDispatchEvent());
  CRegisterSet regs;
  ASSERT_TRUE(t.GetContext(1, regs));
  EXPECT_EQ(regs.eip, 0x401004u);
  EXPECT_TRUE(regs.eflags & kTrapFlag);
  EXPECT_EQ(t.suspendCount(2), 1);
  EXPECT_EQ(ByteAt(t, 0x401004), 0x90);  // the program's byte while it steps over
  // Thread 2 was already at the int3: its hit comes before thread 1's single
  // step, and does not suspend thread 1, which is in the middle of its step.
  ASSERT_TRUE(d.WaitAndDispatchEvent());
  EXPECT_EQ(d.pendingSteps().size(), 2u);
  EXPECT_EQ(t.suspendCount(1), 0);
  ASSERT_TRUE(t.GetContext(2, regs));
  EXPECT_EQ(regs.eip, 0x401004u);
  ASSERT_TRUE(d.WaitAndDispatchEvent());  // thread 1 steps: the int3 stays off for thread 2
  EXPECT_EQ(ByteAt(t, 0x401004), 0x90);
  EXPECT_EQ(t.suspendCount(2), 0);         // released by thread 1's step
  ASSERT_TRUE(d.WaitAndDispatchEvent());  // thread 2 steps: armed again
  EXPECT_EQ(ByteAt(t, 0x401004), 0xCC);
  EXPECT_TRUE(d.pendingSteps().empty());
  EXPECT_EQ(d.userBreakpoints().GetCount(), 1);
  EXPECT_EQ(d.userBreakpoints().FindByAddress(0x401004)->flag, 1);
  // The exit of a thread nobody knows changes nothing.
  ASSERT_TRUE(d.WaitAndDispatchEvent());
  EXPECT_EQ(d.threads().GetCount(), 2);
  ASSERT_TRUE(d.WaitAndDispatchEvent());  // RIP
  EXPECT_EQ(d.lastContinueStatus(), kDbgExceptionNotHandled);
  for (int i = 0; i < 3; ++i) {  // access violation, both chances; privileged instruction
    ASSERT_TRUE(d.WaitAndDispatchEvent());
    EXPECT_EQ(d.lastContinueStatus(), kDbgExceptionNotHandled);
  }
  ASSERT_TRUE(d.WaitAndDispatchEvent());
  uint32_t code = 0;
  ASSERT_TRUE(t.GetExitCode(&code));
  EXPECT_EQ(code, 0x2Au);
  d.Terminate();
  EXPECT_FALSE(d.running());
  EXPECT_FALSE(d.WaitAndDispatchEvent());  // without waiting
}

TEST(DebuggerCore, PatchTableKeepsTheProgramsByte) {
  ScriptTarget t = Load("zdbg-script 1\nmem 00401000 5589E5C3\nevent 3 thread=1 base=00400000\n"
                        "regs 1 eip=00401000\n");
  CZDebugger d(&t);
  ASSERT_TRUE(d.StartProcess(u"x.exe"));
  ASSERT_TRUE(d.WaitAndDispatchEvent());
  CBreakpointRecord user, temp1, temp2;
  user.address = temp1.address = temp2.address = 0x401001;
  ASSERT_TRUE(d.SetBreakpoint(user));
  ASSERT_TRUE(d.ArmBreakpoint(temp1));
  ASSERT_TRUE(d.ArmBreakpoint(temp2));
  EXPECT_EQ(temp2.savedByte, 0x89);  // not the int3 of the first arming
  d.temporaryBreakpoints().AddCopy(temp1);
  d.temporaryBreakpoints().AddCopy(temp2);
  d.ClearTemporaryBreakpoints();
  EXPECT_EQ(ByteAt(t, 0x401001), 0xCC);  // the user record still holds it
  // A write over an armed address changes the saved byte, keeps the int3.
  uint8_t b = 0x8B;
  uint32_t done = 0;
  ASSERT_TRUE(d.WriteProgramMemory(0x401001, &b, 1, &done));
  EXPECT_EQ(ByteAt(t, 0x401001), 0xCC);
  uint8_t seen[4] = {};
  ASSERT_TRUE(d.ReadProgramMemory(0x401000, seen, 4, &done));
  EXPECT_EQ(seen[1], 0x8B);
  ASSERT_TRUE(d.RemoveBreakpoint(0x401001));
  EXPECT_EQ(ByteAt(t, 0x401001), 0x8B);
  EXPECT_FALSE(d.RemoveBreakpoint(0x401001));
}

TEST(DebuggerCore, ABreakpointListFindsTheEarliestListedRecordOfAnAddress) {
  // Records of one address (a temporary breakpoint where a user one lies,
  // two steps' records): the lookup answers the earliest still listed, and
  // nothing once the list is emptied.
  CBreakPointList list;
  CBreakpointRecord a, b, c;
  a.address = b.address = 0x401000;
  c.address = 0x401001;
  a.line = 1, b.line = 2, c.line = 3;
  CBreakpointRecord* first = list.AddCopy(a);
  CBreakpointRecord* second = list.AddCopy(b);
  list.AddCopy(c);
  EXPECT_EQ(list.FindByAddress(0x401000), first);
  EXPECT_TRUE(list.RemoveItem(first));
  EXPECT_EQ(list.FindByAddress(0x401000), second);
  ASSERT_NE(list.FindByAddress(0x401001), nullptr);
  EXPECT_EQ(list.FindByAddress(0x401001)->line, 3);
  EXPECT_EQ(list.FindByAddress(0x401002), nullptr);
  list.RemoveAll();
  EXPECT_EQ(list.FindByAddress(0x401000), nullptr);
  EXPECT_EQ(list.FindByAddress(0x401001), nullptr);
  list.AddCopy(c);
  EXPECT_EQ(list.FindByAddress(0x401001)->line, 3);
}

TEST(DebugThread, TheWaitEndsWhenTheThreadHasEnded) {
  // No start-up project: the thread ends without a run; a command posted
  // before or after that does not keep the UI waiting.
  ScriptTarget t;
  IDebugUiSink sink;
  DebugCommandQueue queue;
  DebugThreadContext ctx;
  ctx.target = &t;
  ctx.owner = &sink;
  ctx.queue = &queue;
  ctx.startupProgram = [](std::u16string&) { return false; };
  std::thread thread([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    DebugThreadProc(ctx);
  });
  EXPECT_FALSE(PostDebugCommandAndWait(queue, DebugCommand{WM_DEBUG_STEP_OVER, 0, 0}));
  thread.join();
  EXPECT_FALSE(PostDebugCommandAndWait(queue, DebugCommand{WM_DEBUG_CONTINUE, 0, 0}));
  EXPECT_EQ(g_debugCommandPending.load(), 0);
}

TEST(ScriptTarget, RefusesDamagedScripts) {
  const char* bad[] = {
      "",
      "zdbg-script 2\n",
      "zdbg-script 1\nevent 1 thread=1\n",
      "zdbg-script 1\nmem 0040100 9\n",
      "zdbg-script 1\nmem FFFFFFFF 9090\n",
      "zdbg-script 1\nregs 1 eax=123456789\n",
      "zdbg-script 1\nevent 3 thread=x\n",
      "zdbg-script 1\nfly 1\n",
  };
  for (const char* s : bad) {
    ScriptTarget t;
    std::string error;
    EXPECT_FALSE(t.Load(s, &error)) << s;
    EXPECT_FALSE(error.empty());
  }
}

TEST(StepKinds, CodesMatchTheChineseNames) {
  // The disassembler's own text with the shipped Chinese names is the oracle:
  // "跳转到" anywhere is a jump, "调用 " a call, "退回 " a return.
  void* dz = port::OpenModule(std::u16string(u"" ZDBG_TOOLS "/zasm/") + port::ModuleFileName(u"DzasmDll"));
  ASSERT_NE(dz, nullptr);
  auto load = reinterpret_cast<int (*)(const char*)>(port::FindModuleSymbol(dz, "dzi_LoadLanguageFile"));
  auto init = reinterpret_cast<int (*)(const uint8_t*, unsigned, uint32_t)>(port::FindModuleSymbol(dz, "dzi_DzasmInit"));
  auto data = reinterpret_cast<int (*)(char*)>(port::FindModuleSymbol(dz, "dzi_DzasmData"));
  ASSERT_EQ(load(ZDBG_TOOLS "/zasm/language/chinese.zic"), 1);
  const std::vector<std::vector<uint8_t>> code = {
      {0xEB, 0x05}, {0xE9, 1, 0, 0, 0}, {0x74, 0x02}, {0x0F, 0x85, 1, 0, 0, 0}, {0x7F, 0xFE}, {0xE3, 0x02},
      {0xE8, 0x10, 0, 0, 0}, {0xFF, 0xD0}, {0xFF, 0xE0}, {0xC3}, {0xC2, 0x08, 0x00}, {0xCB}, {0xE2, 0x02},
      {0x90}, {0x55}, {0x89, 0xE5}, {0xFF, 0x15, 0, 0x20, 0x40, 0}, {0x9A, 1, 0, 0, 0, 8, 0}, {0xEA, 1, 0, 0, 0, 8, 0}};
  std::string gJump = port::ToGbk(u"跳转到"), gCall = port::ToGbk(u"调用 "), gRet = port::ToGbk(u"退回 ");
  for (const auto& bytes : code) {
    init(bytes.data(), static_cast<unsigned>(bytes.size()), 0x401000);
    char line[1024] = {};
    data(line);
    std::string text = line;
    size_t cut = text.find("//");
    if (cut != std::string::npos && cut > 0) text.resize(cut);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // address, bytes, then the instruction's text
    size_t a = text.find(' ');
    size_t b = text.find_first_not_of(' ', a);
    size_t c = text.find(' ', b);
    std::string insn = c == std::string::npos ? "" : text.substr(text.find_first_not_of(' ', c));
    StepKind want = insn.find(gJump) != std::string::npos ? StepKind::kJump
                    : insn.rfind(gCall, 0) == 0          ? StepKind::kCall
                    : insn.rfind(gRet, 0) == 0           ? StepKind::kReturn
                                                         : StepKind::kOther;
    StepInsn got = DecodeStepInsn(bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 0x401000);
    EXPECT_EQ(static_cast<int>(got.kind), static_cast<int>(want)) << port::ToUtf8(port::FromGbk(line));
    EXPECT_EQ(got.length, bytes.size());
  }
  port::CloseModule(dz);
}

// Code that is only a jump, which a step into follows from a call's target
// to a function: an unconditional relative jump (a plain name's), or a jump
// through a memory word (an import thunk); nothing else, and no jump whose
// bytes are cut short.
TEST(StepKinds, JumpHops) {
  struct Case {
    std::vector<uint8_t> bytes;
    JumpHop::Kind kind;
    uint32_t address;
  } cases[] = {
      {{0xE9, 0x2F, 0x20, 0, 0}, JumpHop::kDirect, 0x403034},
      {{0xE9, 0xFB, 0xFF, 0xFF, 0xFF}, JumpHop::kDirect, 0x401000},  // to itself
      {{0xEB, 0x10}, JumpHop::kDirect, 0x401012},
      {{0xFF, 0x25, 0x30, 0x20, 0x40, 0}, JumpHop::kThroughMemory, 0x402030},
      {{0x74, 0x02}, JumpHop::kNone, 0},                   // conditional
      {{0x0F, 0x85, 1, 0, 0, 0}, JumpHop::kNone, 0},       // conditional
      {{0xE8, 0x10, 0, 0, 0}, JumpHop::kNone, 0},          // a call
      {{0xFF, 0xE0}, JumpHop::kNone, 0},                   // through a register
      {{0xFF, 0x15, 0x30, 0x20, 0x40, 0}, JumpHop::kNone, 0},  // a call through memory
      {{0xFF, 0x25, 0x30, 0x20, 0x40}, JumpHop::kNone, 0},     // cut short
      {{0xE9, 0x2F, 0x20}, JumpHop::kNone, 0},                 // cut short
      {{0x55, 0x89, 0xE5}, JumpHop::kNone, 0},
      {{}, JumpHop::kNone, 0},
  };
  for (const Case& c : cases) {
    JumpHop hop = DecodeJumpHop(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), 0x401000);
    EXPECT_EQ(hop.kind, c.kind) << c.bytes.size();
    if (c.kind != JumpHop::kNone) EXPECT_EQ(hop.address, c.address) << c.bytes.size();
  }
}

}  // namespace
