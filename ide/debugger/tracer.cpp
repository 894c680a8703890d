#include "ide/debugger/tracer.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "foundation/xmlenvelope.h"
#include "port/fs.h"
#include "port/port.h"

namespace zdbg {

const char16_t kNoDebugInfoText[] = u"获取调试信息失败,无法对程序进行调试,请重新生成调试版程序";
const char16_t kDebugWarningCaption[] = u"调试警告";
const char16_t kDebugDataTooDeepText[] = u"调试数据文件的元素嵌套超过 256 层,无法对程序进行调试:";
const char16_t kDebugDataMismatchText[] =
    u"调试数据文件与程序不符(不是同一次生成的),无法对程序进行调试,请重新生成调试版程序:";
static_assert(kMaxXmlNesting == 256, "the refusal names the nesting limit");

namespace {

constexpr uint32_t kMaxValueSize = 64u << 20;  // larger sizes count as a failed allocation
constexpr int kMaxMemberDepth = 8;
constexpr size_t kAnsiPathBytes = 260;

// The member lists made for one stop, by type and depth: every variable
// and member of a type at one depth shares its list, so a type whose
// members are of its own type costs one list per depth, not one copy per
// path through it.
using MemberLists = std::map<std::pair<const CTypeRecord*, int>, std::shared_ptr<const std::vector<WatchVariable>>>;

void CopyVariable(const CVariableRecord& v, WatchVariable& w, int depth, MemberLists& lists);

// The members of a type, as variables at depth.
std::shared_ptr<const std::vector<WatchVariable>> MembersOf(const CTypeRecord& t, int depth, MemberLists& lists) {
  auto key = std::make_pair(&t, depth);
  auto it = lists.find(key);
  if (it != lists.end()) return it->second;
  auto members = std::make_shared<std::vector<WatchVariable>>();
  t.members->ForEach([&](const CVariableRecord& m) {
    members->emplace_back();
    CopyVariable(m, members->back(), depth, lists);
  });
  lists.emplace(key, members);
  return members;
}

void CopyVariable(const CVariableRecord& v, WatchVariable& w, int depth, MemberLists& lists) {
  w.typeName = v.typeName;
  w.name = v.name;
  w.size = v.size;
  w.dims = v.dims;
  w.address = v.address;
  w.hasValue = v.hasValue;
  w.value = v.value;
  if (v.type) {
    w.hasType = true;
    w.typeKind = v.type->kind;
    w.typeSize = v.type->size;
    w.typeNumber = v.type->number;
    if (v.type->members && depth < kMaxMemberDepth) w.members = WatchMembers(MembersOf(*v.type, depth + 1, lists));
  }
}

// A global whose name another global shares (a header's global that two
// sources include: one object per source) is named with its source's file
// name, so that the list tells the copies apart. list is the copy of
// model.globals, in its order.
void NameGlobalCopies(const CDebugDataItemLine& model, std::vector<WatchVariable>& list) {
  std::map<std::u16string, int> uses;
  for (const WatchVariable& w : list) ++uses[w.name];
  size_t i = 0;
  model.globals.ForEach([&](const CVariableRecord& v) {
    if (i >= list.size()) return;
    WatchVariable& w = list[i++];
    if (uses[w.name] < 2 || v.ownerFileIndex < 0) return;
    const std::u16string* file = model.FileName(static_cast<uint32_t>(v.ownerFileIndex));
    if (!file) return;
    size_t slash = file->find_last_of(u"\\/");
    w.name += u" (" + (slash == std::u16string::npos ? *file : file->substr(slash + 1)) + u")";
  });
}

}  // namespace

std::vector<WatchVariable> CopyWatchList(const CVarList& list) {
  std::vector<WatchVariable> out;
  MemberLists lists;
  list.ForEach([&](const CVariableRecord& v) {
    out.emplace_back();
    CopyVariable(v, out.back(), 0, lists);
  });
  return out;
}

CZTracer::CZTracer(IDebugTarget* target, IDebugUiSink* owner) : CZDebugger(target), owner_(owner) {}

CZTracer::~CZTracer() {
  if (dzasm_) port::CloseModule(dzasm_);
}

bool CZTracer::Refuse(const std::u16string& text) {
  owner_->Message(text, kDebugWarningCaption);
  return false;
}

bool CZTracer::Start(const std::u16string& programPath, const std::u16string& debugDataPath) {
  if (programPath.size() >= kBreakpointPathUnits)
    return Refuse(u"程序路径过长,无法对程序进行调试:" + programPath);
  programPath_ = programPath;
  bool tooDeep = false;
  if (!model_.ReadDebugSection(programPath) || !model_.ReadDebugDataFile(debugDataPath, &tooDeep))
    return Refuse(tooDeep ? kDebugDataTooDeepText + debugDataPath : kNoDebugInfoText);
  if (!model_.MatchesProgram()) return Refuse(kDebugDataMismatchText + debugDataPath);
  model_.LinkRecords();
  if (!StartProcess(programPath)) {
    return Refuse(u"无法启动被调试程序:" + programPath + u"\n系统给出的原因:" + port::FromUtf8(startError()));
  }
  // The debug information holds preferred-base addresses: wait for the
  // process-creation event, which tells where the image was loaded, before
  // any int3 is written.
  for (int i = 0; i < 100 && running() && !createProcessSeen_; ++i) WaitAndDispatchEvent(100);
  if (!createProcessSeen_) return Refuse(u"被调试程序没有启动");
  ApplyBreakpoints();

  std::u16string folder = toolFolder_.empty() ? port::ProgramFolder() : toolFolder_;
  std::u16string dll = folder + u"\\zasm\\" + port::ModuleFileName(u"DzasmDll");
  dzasm_ = port::OpenModule(dll);
  if (!dzasm_) return Refuse(u"无法加载反汇编库 " + dll);
  std::string language = port::ToSystemCodePage(folder) + "\\zasm\\language\\chinese.zic";
  if (language.size() >= kAnsiPathBytes) return Refuse(u"语言文件路径过长:" + port::FromSystemCodePage(language));
  using LoadLanguage = int (*)(const char*);
  auto load = reinterpret_cast<LoadLanguage>(port::FindModuleSymbol(dzasm_, "dzi_LoadLanguageFile"));
  if (!load) return Refuse(u"反汇编库缺少 dzi_LoadLanguageFile");
  if (load(language.c_str()) < 0)
    return Refuse(u"无法加载语言文件 " + port::FromSystemCodePage(language));
  dzInit_ = port::FindModuleSymbol(dzasm_, "dzi_DzasmInit");
  dzData_ = port::FindModuleSymbol(dzasm_, "dzi_DzasmData");
  dzIsEnd_ = port::FindModuleSymbol(dzasm_, "dzi_isEnd");
  if (!dzInit_ || !dzData_ || !dzIsEnd_) return Refuse(u"反汇编库缺少导出函数");
  return true;
}

int CZTracer::OnCreateProcess(const DebugEvent& event) {
  if (!createProcessSeen_) {
    createProcessSeen_ = true;
    loadDelta_ = event.imageBase && model_.imageBase ? event.imageBase - model_.imageBase : 0;
    model_.Relocate(loadDelta_);
  }
  return 1;
}

void CZTracer::Finish() {
  target().CloseHandles();
  owner_->Ended(arrowView_);
  arrowView_ = 0;
  // The program is gone or going: the lists are emptied, nothing is written.
  userBreakpoints().RemoveAll();
  temporaryBreakpoints().RemoveAll();
  stepConditions_.clear();
  g_breakpoints.RemoveAll();
  if (dzasm_) {
    port::CloseModule(dzasm_);
    dzasm_ = nullptr;
  }
}

int CZTracer::HandleCommand(const DebugCommand& c) {
  switch (c.message) {
    case WM_DEBUG_CONTINUE:
      Resume();
      return 1;
    case WM_DEBUG_STEP_OVER:
      StepOver();
      Resume();
      return 1;
    case WM_DEBUG_STEP_INTO:
      StepInto();
      Resume();
      return 1;
    case WM_DEBUG_STEP_OUT:
      StepOut();
      Resume();
      return 1;
    case WM_DEBUG_STOP:
      Terminate();
      return -1;
    case WM_DEBUG_CLEAR_BREAKPOINTS:
      ClearUserBreakpoints();
      return 1;
    case WM_DEBUG_TOGGLE_BREAKPOINT: {
      auto* r = reinterpret_cast<CBreakpointRecord*>(c.wParam);
      if (r) r->line = ToggleBreakpoint(r->Path(), r->line, r->flag != 0);
      return 1;
    }
    case WM_DEBUG_READ_MEMORY: {
      auto* m = reinterpret_cast<CMemoryRequest*>(c.wParam);
      if (m && !ReadProgramMemory(m->address, m->buffer, m->size, &m->bytesDone)) m->bytesDone = 0;
      return 1;
    }
    case WM_DEBUG_WRITE_MEMORY: {
      auto* m = reinterpret_cast<CMemoryRequest*>(c.wParam);
      if (!m) return 1;
      uint32_t old = 0;
      if (!target().ProtectMemory(m->address, m->size, kPageReadWrite, &old)) return 1;
      if (!WriteProgramMemory(m->address, m->buffer, m->size, &m->bytesDone)) m->bytesDone = 0;
      uint32_t ignored = 0;
      if (target().ProtectMemory(m->address, m->size, old, &ignored) && c.lParam == 1)
        target().FlushInstructionCache();
      return 1;
    }
    default:
      return 0;
  }
}

void CZTracer::ApplyBreakpoints() {
  ClearUserBreakpoints();
  g_breakpoints.ForEach([this](CBreakpointRecord& b) {
    owner_->UnmarkBreakpoint(b);
    const CLineRecord* line = model_.FindLineRecord(b.Path(), b.line, false);
    if (!line) return;
    CBreakpointRecord r = b;
    r.line = line->line;
    r.address = line->address;
    r.flag = 0;
    r.savedByte = 0;
    CBreakpointRecord* existing = userBreakpoints().FindByAddress(r.address);
    if (existing) {
      if (!existing->flag) ArmBreakpoint(*existing);
    } else if (CBreakpointRecord* copy = userBreakpoints().AddCopy(r)) {
      ArmBreakpoint(*copy);
    }
    owner_->MarkBreakpoint(r);
  });
}

int CZTracer::ToggleBreakpoint(const std::u16string& path, int32_t line, bool set) {
  uint32_t code = 0;
  if (target().GetExitCode(&code) && code != kStillActive) set_running(false);
  if (!running()) return -1;
  const CLineRecord* found = model_.FindLineRecord(path, line, !set);
  if (!found) return -2;
  if (set) {
    CBreakpointRecord r;
    r.SetPath(path);
    r.line = found->line;
    r.address = found->address;
    SetBreakpoint(r);
  } else {
    RemoveBreakpoint(found->address);
  }
  return found->line;
}

int CZTracer::OnBreakpoint(const DebugEvent& event) {
  // Every stop ends the step under way (the core clears its breakpoints).
  stepConditions_.clear();
  indirectCalls_.clear();
  CThreadRecord* thread = threads().FindById(event.threadId);
  if (!thread) return 1;
  QueuedStop stop{event.threadId, thread->handle, event.exceptionAddress, CRegisterSet()};
  GetRegisters(thread->handle, stop.regs);
  if (stopActive_) {
    // Another thread is being shown: this stop waits its turn, suspended.
    target().SuspendThread(thread->handle);
    queued_.push_back(stop);
    return 1;
  }
  PresentStop(stop, true);
  return 1;
}

void CZTracer::PresentStop(const QueuedStop& stop, bool suspend) {
  stoppedThread_ = stop.thread;
  stoppedThreadId_ = stop.threadId;
  stopActive_ = true;
  if (suspend) target().SuspendThread(stop.thread);
  CBreakpointRecord where;
  if (FindSourceLine(stop.address, where)) {
    ViewHandle view = FindSourceView(where.Path());
    if (view) {
      arrowView_ = view;
      owner_->ShowLine(view, where.line);
    }
  }
  CDebugRegisterSnapshot& s = g_debugRegisterSnapshot;
  s.registers = stop.regs;
  s.thread = stop.thread;
  CThreadRecord* t = threads().FindById(stop.threadId);
  s.stackStart = t ? t->stackStart : 0;
  s.dataAddress = model_.dataAddress;
  s.dataSize = model_.dataSize;
  owner_->Registers(s, dzasm_);
  // The globals that can be read are shown; one without an address (or
  // outside the program's memory) is left out rather than hiding the rest.
  ReadGlobals();
  std::vector<WatchVariable> globals = CopyWatchList(model_.globals);
  NameGlobalCopies(model_, globals);
  globals.erase(std::remove_if(globals.begin(), globals.end(), [](const WatchVariable& w) { return !w.hasValue; }),
                globals.end());
  owner_->Variables(globals, kWatchGlobals);
  // The pane always gets the stop's own list: none where the locals cannot
  // be read (before the frame is built, outside every function), rather
  // than the last stop's left standing.
  // The registers are as the int3 left them: EIP is past it.
  CRegisterSet at = stop.regs;
  at.eip = stop.address;
  CFunctionRecord* f = ReadLocals(at);
  owner_->Variables(f ? CopyWatchList(f->locals) : std::vector<WatchVariable>(), kWatchLocals);
}

void CZTracer::Resume() {
  if (!stopActive_) return;
  if (arrowView_) {
    owner_->ClearLine(arrowView_);
    arrowView_ = 0;
  }
  target().ResumeThread(stoppedThread_);
  stopActive_ = false;
  if (!queued_.empty()) {
    QueuedStop next = queued_.front();
    queued_.pop_front();
    PresentStop(next, false);
  }
}

bool CZTracer::FindSourceLine(uint32_t address, CBreakpointRecord& record) {
  const CLineRecord* l = model_.FindStopLine(address);
  if (!l) return false;
  const std::u16string* name = model_.FileName(l->fileIndex);
  if (!name || !record.SetPath(*name)) return false;
  record.line = l->line;
  record.address = l->address;
  return true;
}

ViewHandle CZTracer::FindSourceView(const std::u16string& path) {
  ViewHandle v = owner_->FindSourceView(path);
  if (v) return v;
  owner_->OpenSourceFile(path);
  return owner_->FindSourceView(path);
}

namespace {
// Reads a variable's bytes into its value buffer; false leaves it without value.
bool ReadValue(CZDebugger& d, CVariableRecord& v, uint32_t address) {
  v.value.clear();
  v.hasValue = false;
  if (v.size < 0 || static_cast<uint32_t>(v.size) > kMaxValueSize) return false;
  std::vector<uint8_t> buf(static_cast<size_t>(v.size));
  uint32_t done = 0;
  if (!buf.empty() && (!d.ReadProgramMemory(address, buf.data(), static_cast<uint32_t>(buf.size()), &done) ||
                       done != buf.size()))
    return false;
  v.value = std::move(buf);
  v.hasValue = true;
  return true;
}
}  // namespace

bool CZTracer::ReadGlobals() {
  bool ok = true;
  model_.globals.ForEach([&](CVariableRecord& v) {
    if (!ReadValue(*this, v, v.address)) ok = false;
  });
  return ok;
}

CFunctionRecord* CZTracer::ReadLocals(const CRegisterSet& regs) {
  // On a function's first instruction EBP still holds the caller's frame:
  // its locals would show the caller's memory under the function's names.
  if (!FrameBuilt(regs.eip)) return nullptr;
  CFunctionRecord* f = model_.functions.Find(
      [&](const CFunctionRecord& r) { return r.start <= regs.eip && r.end >= regs.eip; });
  if (!f) return nullptr;
  // Each local that can be read gets its value; one that cannot (a local
  // not yet set on a stack page the program has not touched yet) is left
  // without one, and the pane marks it, rather than hiding the rest.
  f->locals.ForEach([&](CVariableRecord& v) {
    ReadValue(*this, v, regs.ebp - v.address - static_cast<uint32_t>(v.size));
  });
  return f;
}

}  // namespace zdbg
