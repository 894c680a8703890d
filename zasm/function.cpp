// The second pass over the functions: prologue and epilogue, local
// variables and their frame, structured control flow (if, else-if, else,
// while, break, continue, return) with generated labels, calls with the
// overload choice, and the debug line and function records.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "x86/encoder.h"
#include "zasm/codegen.h"
#include "zasm/context.h"
#include "zasm/data.h"
#include "zasm/lexer.h"
#include "zasm/types.h"

namespace zasmgen {
namespace {

constexpr int32_t kEnd = zasm::kEndOfStatement;
constexpr int32_t kLParen = 8306, kRParen = 8307, kAmp = 8227, kRange = 8275, kBar = 8228;
constexpr int32_t kLBracket = 8304, kRBracket = 8305;
constexpr uint32_t kPush = 0x4000024B, kPop = 0x40000241, kMov = 0x40000192, kAdd = 0x40000006,
                   kSub = 0x40000318, kCall = 0x40000020, kJmp = 0x40000141, kLeave = 0x40000168,
                   kRet = 0x4000026D, kNop = 0x40000211;

CAsmContext& Ctx() { return GetAsmContext(); }

// --- Frames larger than a page -------------------------------------------------

// Windows commits a thread's stack one guard page at a time, from the top: a
// frame that could end more than a page below the last touch is entered page
// by page, each touched before the next, so that no access lands below the
// guard page. The frame size is known only after the body, so the prologue's
// `add esp, -frame` (6 bytes; 7 for `add rsp` in 64-bit code) becomes
// `jmp probe` and `nop`s, and the probe follows the function's `ret`:
//   probe: push ecx / mov ecx, pages
//   again: sub esp, 4096 / test [esp], esp / dec ecx / jnz again
//          mov ecx, [ebp-4] / lea esp, [ebp-frame] / jmp back
// (rcx, rsp, rbp and [rbp-8] in 64-bit code). Every register is kept; the
// last touch lies less than a page above the frame's lowest byte, or below it.
constexpr int32_t kStackPage = 4096;

// No write may land more than a page below the lowest stack address written
// before it. The saved frame pointer is the lowest written when the frame
// opens; what comes first below the frame (a saved register, an argument, the
// return address of a call) is a push of a machine word. The frame is entered
// page by page when the two together can pass a page.
bool FramePassesPage(int64_t frameSize, int32_t word) { return frameSize + word > kStackPage; }

int FrameMoveSize(int bitMode) { return bitMode == 64 ? 7 : 6; }

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool AddRawBlock(CInsnsList& insns, const std::vector<uint8_t>& bytes, CInsn* into) {
  auto* raw = static_cast<uint8_t*>(std::malloc(bytes.size()));
  if (!raw) return false;
  std::memcpy(raw, bytes.data(), bytes.size());
  if (into) {
    if (into->SetRawBytes(raw, static_cast<int>(bytes.size()))) return true;
    std::free(raw);
    return false;
  }
  auto* insn = new (std::nothrow) CInsn(0, false);
  if (!insn) {
    std::free(raw);
    return false;
  }
  insn->ops.Clear();
  insn->state = kMarkGenerated;
  if (!insn->SetRawBytes(raw, static_cast<int>(bytes.size()))) {
    std::free(raw);
    delete insn;
    return false;
  }
  if (!insns.Append(insn)) {
    delete insn;
    return false;
  }
  return true;
}

// frameAt: the section offset of the prologue's move.
bool AddFrameProbe(CGenState& gs, CInsn* frame, int32_t frameAt, int32_t frameSize, int bitMode) {
  const bool wide = bitMode == 64;
  const std::vector<uint8_t> rexW = wide ? std::vector<uint8_t>{0x48} : std::vector<uint8_t>{};
  int32_t probeAt = gs.insns->size;
  std::vector<uint8_t> b = {0x51, 0xB9};                // push ecx; mov ecx, imm32
  // At least one page, so that the last touch lies less than a page above the
  // frame's bottom, or below it.
  Put32(b, static_cast<uint32_t>(std::max(frameSize / kStackPage, 1)));
  size_t again = b.size();
  b.insert(b.end(), rexW.begin(), rexW.end());
  for (uint8_t x : {0x81, 0xEC, 0x00, 0x10, 0x00, 0x00,  // sub esp, 4096
                    0x85, 0x24, 0x24})                   // test [esp], esp
    b.push_back(x);
  if (wide) b.insert(b.end(), {0xFF, 0xC9});             // dec ecx (0x49 is a REX prefix there)
  else b.push_back(0x49);                                // dec ecx
  b.push_back(0x75);                                     // jnz back to the sub
  b.push_back(static_cast<uint8_t>(static_cast<int>(again) - static_cast<int>(b.size() + 1)));
  b.insert(b.end(), rexW.begin(), rexW.end());
  b.insert(b.end(), {0x8B, 0x4D, static_cast<uint8_t>(wide ? 0xF8 : 0xFC)});  // mov ecx, [ebp-slot]
  b.insert(b.end(), rexW.begin(), rexW.end());
  b.insert(b.end(), {0x8D, 0xA5});                       // lea esp, [ebp+disp32]
  Put32(b, static_cast<uint32_t>(-frameSize));
  b.push_back(0xE9);                                     // jmp back behind the prologue's move
  const int32_t moveSize = FrameMoveSize(bitMode);
  Put32(b, static_cast<uint32_t>(frameAt + moveSize - (probeAt + static_cast<int32_t>(b.size()) + 4)));
  std::vector<uint8_t> jump = {0xE9};                    // jmp probe; nop
  Put32(jump, static_cast<uint32_t>(probeAt - (frameAt + 5)));
  while (static_cast<int32_t>(jump.size()) < moveSize) jump.push_back(0x90);
  return AddRawBlock(*gs.insns, b, nullptr) && AddRawBlock(*gs.insns, jump, frame);
}
bool IsEnd(const CLexWord* t) { return !t || t->code == kEnd; }
void SkipLine(CLexWordList& list) { list.FindCode(kEnd, false); }
CLinkNode* FirstNode(CSentenceNode* s) { return static_cast<CLinkNode*>(s->payload); }

void LineRecord(CGenState& gs, const CLexWord* t) {
  if (gs.debug && t) gs.debug->AddLineRecord(t->fileIndex, t->line, gs.insns->size);
}

CStatement NewStatement(CGenState& gs, CSentenceNode* sentence, const CLexWord* first) {
  CStatement st;
  st.list = gs.list;
  st.root = gs.root;
  st.insns = gs.insns;
  st.sentence = sentence;
  st.ops.Clear();
  st.first = first;
  return st;
}

// --- Local variables -----------------------------------------------------------

// A dimension: decimal and hexadecimal numbers joined by + - * /, strictly
// left to right; 0 or error 84.
int32_t ReadLocalDimension(CLexWordList& list, int64_t& size) {
  int64_t value = 0;
  int32_t op = 0;
  bool expectNumber = true;
  for (CLexWord* t = GetToken(list); !IsEnd(t) && t->code != zasm::kComma; t = NextToken(list)) {
    if (expectNumber) {
      uint32_t v = 0;
      bool overflow = false;
      if ((t->code != zasm::kDecimalNumber && t->code != zasm::kHexNumber) || !ZasmNumberValue(t, v, &overflow) ||
          overflow)
        return 84;
      switch (op) {
        case 0: value = v; break;
        case zasm::kPlus: value += v; break;
        case zasm::kMinus: value -= v; break;
        case 8225: value *= v; break;
        default:
          if (v == 0) return 84;
          value /= v;
          break;
      }
      if (value > INT32_MAX || value < INT32_MIN) return 84;
      expectNumber = false;
    } else {
      if (t->code != zasm::kPlus && t->code != zasm::kMinus && t->code != 8225 && t->code != 8226) return 84;
      op = t->code;
      expectNumber = true;
    }
  }
  if (expectNumber || value < 1) return 84;
  size = value;
  return 0;
}

// A type name at the statement's start: its names become kind-9 symbols of
// the current scope; the statement turns into the declarations' sentence.
bool ParseLocalDeclaration(CGenState& gs, CSentenceNode* sentence) {
  CLexWordList& list = *gs.list;
  list.SetCursor(FirstNode(sentence));
  CLexWord* typeToken = GetToken(list);
  CClassDefine* type = FindType(typeToken);
  if (!type) {
    Ctx().Record(83, typeToken);
    SkipLine(list);
    return false;
  }
  std::vector<CVarDeclareNode*> made;
  bool ok = true;
  for (;;) {
    CLexWord* name = NextToken(list);
    if (IsEnd(name)) {
      Ctx().Record(83, name);
      ok = false;
      break;
    }
    CAsmSymbol* sym = DeclareNewSymbol(name);
    if (!sym) {
      ok = false;
      break;
    }
    auto* node = new (std::nothrow) CVarDeclareNode();
    if (!node) {
      Ctx().Record(2, name);
      ok = false;
      break;
    }
    node->decl.typeName = typeToken->text;
    node->decl.type = type;
    node->decl.name = name->text;
    node->decl.token = name;
    int64_t count = 1;
    CLexWord* t = NextToken(list);
    if (t && t->code == kRange) {
      list.MoveNext();
      if (int32_t e = ReadLocalDimension(list, count)) {
        Ctx().Record(e, t);
        delete node;
        sym->kind = zasmsym::kLocalVariable;
        sym->object = nullptr;
        ok = false;
        break;
      }
      node->decl.dimensions.Push(static_cast<int32_t>(count));
      t = GetToken(list);
    }
    int64_t bytes = count * type->size;
    if (bytes > INT32_MAX) {
      Ctx().Record(84, name);
      delete node;
      sym->kind = zasmsym::kLocalVariable;
      sym->object = nullptr;
      ok = false;
      break;
    }
    node->dataSize = static_cast<int32_t>(bytes);
    sym->kind = zasmsym::kLocalVariable;
    sym->object = node;
    sym->ownsObject = 0;
    made.push_back(node);
    if (IsEnd(t)) break;
    if (t->code != zasm::kComma) {
      Ctx().Record(83, t);
      ok = false;
      break;
    }
  }
  SkipLine(list);
  // The declarations belong to the statement (a type-2 sentence).
  CVarDeclareNode* head = nullptr;
  for (CVarDeclareNode* n : made) {
    if (!head) head = n;
    else head->AppendSibling(n);
    gs.locals.push_back(n);
  }
  sentence->sentenceType = 2;
  sentence->payload = head;
  sentence->ownsPayload = head ? 1 : 0;
  return ok;
}

// Frame offsets of the locals not placed yet; the frame size.
void LayoutLocals(CGenState& gs) {
  int64_t e = 0;
  int32_t number = 0;
  // The largest frame end: in 16-bit code the whole frame, the locals with
  // the saved BP, the return address, the parameters above them and the
  // saved registers pushed below them, stays within the 64 KB stack segment,
  // so that no local's [BP - n] wraps onto a parameter or a saved word and
  // `add sp, -frame` moves SP by the frame.
  int64_t limit = INT32_MAX;
  if (MachineWord() == 2) {
    int64_t bytes = 4;  // the saved BP and the return address
    for (CTreeNode* p = gs.fn->GetChild(); p; p = p->GetNext())
      if (static_cast<CParamsNode*>(p)->kind != 5) bytes += 2;
    for (CIntNode* n = gs.fn->savedRegisters.GetTop(); n; n = n->next)
      bytes += std::max(GetRegisterSize(static_cast<uint32_t>(n->value)), 2);
    limit = 0x10000 - bytes;
  }
  for (CVarDeclareNode* v : gs.locals) {
    int64_t count = v->decl.ElementCount();
    int64_t a = TypeAlignment(v->decl.type);
    if (count > 1) a *= count;
    a = std::min<int64_t>(a, 4);
    if (v->decl.offset < 0) {
      int64_t offset = PlaceAfter(e, a);
      if (offset + v->dataSize > limit) {
        // A frame past 2 GB cannot be addressed, nor one past the 64 KB
        // stack segment of 16-bit code (SP wraps there): refused at the
        // local that crosses it, which then stays at 0 so that it is
        // reported once.
        Ctx().Record(84, v->decl.token);
        offset = 0;
      }
      v->decl.offset = static_cast<int32_t>(offset);
    }
    e = static_cast<int64_t>(v->decl.offset) + v->dataSize;
    v->number = number++;
    v->fileIndex = v->decl.token ? v->decl.token->fileIndex : -1;
  }
  // The frame keeps ESP on a whole stack slot, so that every push and
  // argument in the function (and in what it calls) stays aligned.
  const int64_t slot = std::max<int64_t>(GetStackSlotSize(), MachineWord());
  int64_t frame = (e + slot - 1) / slot * slot;
  gs.fn->frameSize = frame > INT32_MAX ? INT32_MAX : static_cast<int32_t>(frame);
}

// --- Calls ----------------------------------------------------------------------

struct CCallArg {
  CInsnArg arg{};
  int32_t size = 0;
  CAsmSymbol* address = nullptr;  // &local or &param
  int32_t inner = 0;
};

struct CCallRecord : public CTreePayload {
  std::vector<CCallArg> args;
  CAsmFunctionSymbol* callee = nullptr;
  int32_t attributes = 0;
};

int32_t RegisterSize(uint32_t reg) { return GetRegisterClassSize(GetRegisterClass(reg)); }

// The overload with one parameter slot per argument, each argument of its
// parameter's width (a narrow register is pushed as the wider one: the callee
// reads only the bytes its parameter has, and a wider parameter would read
// the others). A variadic one ("..") takes its fixed parameters by the same
// rule and any arguments after them.
CAsmFunctionSymbol* FindFunctionOverload(const CLexWord* name, const std::vector<CCallArg>& args) {
  CAsmSymbol* s = Ctx().FindSymbol(name->text);
  if (!s || (s->kind != zasmsym::kFunction && s->kind != zasmsym::kDeclaredFunction)) return nullptr;
  auto* fs = static_cast<CAsmFunctionSymbol*>(s);
  for (CAsmFunctionSymbol* o = fs; o; o = o->nextOverload) {
    CFunctionNode* fn = FunctionOf(o);
    if (!fn) continue;
    bool variadic = fn->ParamSlots() < 0;
    size_t fixed = 0;
    for (CTreeNode* p = fn->GetChild(); p && static_cast<CParamsNode*>(p)->kind != 5; p = p->GetNext()) ++fixed;
    if (variadic ? args.size() < fixed : args.size() != fixed) continue;
    bool widths = true;
    size_t i = 0;
    for (CTreeNode* p = fn->GetChild(); p && i < fixed && widths; p = p->GetNext(), ++i)
      widths = static_cast<CParamsNode*>(p)->size == args[i].size;
    if (widths) return o;
  }
  return nullptr;
}

// The end of an argument expression: a "," or the ")" at depth 0.
CLinkNode* ArgumentEnd(CLexWordList& list, CLinkNode* start, CLinkNode* close) {
  int depth = 0;
  CLinkNode* n = start;
  for (; n && n != close; n = n->next) {
    CLexWord* t = TokenAt(list, n);
    if (IsEnd(t)) break;
    if (depth == 0 && t->code == zasm::kComma) break;
    if (t->code == kLParen) ++depth;
    if (t->code == kRParen) --depth;
  }
  return n;
}

bool ParseCall(CGenState& gs, CSentenceNode* sentence, CCallRecord& call) {
  CLexWordList& list = *gs.list;
  list.SetCursor(FirstNode(sentence));
  CLexWord* name = GetToken(list);
  CLexWord* open = NextToken(list);
  if (!open || open->code != kLParen) {
    Ctx().Record(85, open ? open : name);
    return false;
  }
  CLinkNode* openNode = list.GetCursor();
  CLinkNode* close = nullptr;
  {
    int depth = 0;
    for (CLinkNode* n = openNode; n; n = n->next) {
      CLexWord* t = TokenAt(list, n);
      if (IsEnd(t)) break;
      if (t->code == kLParen) ++depth;
      if (t->code == kRParen && --depth == 0) {
        close = n;
        break;
      }
    }
  }
  if (!close) {
    Ctx().Record(108, open);
    return false;
  }
  int32_t w = Word();
  list.SetCursor(openNode->next);
  while (list.GetCursor() != close) {
    CCallArg a;
    CLinkNode* start = list.GetCursor();
    CLexWord* t = GetToken(list);
    if (t && t->code == kAmp && start->next != close) {
      // & of a local or a parameter: the frame address.
      CLexWord* n = TokenAt(list, start->next);
      CAsmSymbol* s = n ? Ctx().FindSymbol(n->text) : nullptr;
      if (s && (s->kind == zasmsym::kLocalVariable || s->kind == zasmsym::kParameter) && s->object) {
        int32_t size = 0;
        CLinkNode* after = nullptr;
        if (int32_t e = ReadReferenceTail(list, start->next->next, close, *DeclOf(s), a.inner, size, after)) {
          Ctx().Record(e, n);
          return false;
        }
        a.address = s;
        a.arg.start = start;
        a.arg.end = after;
        a.arg.kind = 7;
        a.arg.token = n;
        a.size = w;
        list.SetCursor(after);
      }
    }
    if (!a.address) {
      list.SetCursor(start);
      if (!ClassifyOperand(list, *gs.root, a.arg)) return false;
      switch (a.arg.kind) {
        case 2:
          a.size = RegisterSize(static_cast<uint32_t>(a.arg.token->code));
          break;
        case 3:
          a.size = w;
          break;
        case 4:
          a.arg.end = ArgumentEnd(list, a.arg.start, close);
          list.SetCursor(a.arg.end);
          a.size = w;
          break;
        case 5: {
          CAsmSymbol* s = Ctx().FindSymbol(a.arg.token->text);
          const CClassDefine::CVar* decl = DeclOf(s);
          if (!s || s->kind == zasmsym::kConstant || !decl) {
            a.size = w;
          } else if (s->kind == zasmsym::kParameter) {
            a.size = static_cast<CParamsNode*>(s->object)->size;
          } else {
            int32_t inner = 0, size = 0;
            CLinkNode* after = nullptr;
            ReadReferenceTail(list, a.arg.start->next, a.arg.end, *decl, inner, size, after);
            if (size == 0) {
              int64_t whole = decl->ElementCount() * (decl->type ? decl->type->size : 0);
              size = whole > INT32_MAX ? INT32_MAX : static_cast<int32_t>(whole);
            }
            a.size = size;
          }
          break;
        }
        default:
          Ctx().Record(87, a.arg.token);
          return false;
      }
    }
    call.args.push_back(a);
    list.SetCursor(a.arg.end);
    CLexWord* sep = GetToken(list);
    if (list.GetCursor() == close) break;
    if (!sep || sep->code != zasm::kComma || list.GetCursor()->next == close) {
      Ctx().Record(86, sep);
      return false;
    }
    list.MoveNext();
  }
  // Each argument is pushed as one stack slot, as the callee's parameter
  // slots and its ret count it. An argument wider than a slot (an 8-byte
  // value, a structure, a whole array) would need more pushes than the
  // callee removes, or lose its upper bytes: it is refused.
  for (const CCallArg& a : call.args) {
    if (a.size > MachineWord()) {
      Ctx().Record(177, a.arg.token ? a.arg.token : name);
      return false;
    }
  }
  CAsmFunctionSymbol* callee = FindFunctionOverload(name, call.args);
  if (!callee) {
    Ctx().Record(88, name);
    return false;
  }
  call.callee = callee;
  call.attributes = FunctionOf(callee)->attributes;
  list.SetCursor(close->next);
  if (!IsEnd(GetToken(list))) {
    Ctx().Record(85, GetToken(list));
    return false;
  }
  return true;
}

// A register argument takes a machine word on the stack, as the callee's
// parameter slot and its `ret` count it, also when the register is narrower:
// a low 8-bit or a 16-bit register is pushed as the wider register of the
// same number; a register that has none (AH..BH, the 64-bit mode's bytes and
// words) is stored into a slot made below the stack pointer.
bool PushRegisterArgument(CGenState& gs, CStatement& st, uint32_t reg) {
  int32_t mw = MachineWord();
  int32_t size = RegisterSize(reg);
  if (size >= mw || !IsGeneralRegisterClass(GetRegisterClass(reg))) {
    st.ops.reg1 = reg;
    return Emit(st, kPush, FORM_REG) == 0;
  }
  uint32_t cls = reg >> 24, low = reg & 0x00FFFFFFu;
  bool lowByte = reg == XREG_AL || reg == XREG_CL || reg == XREG_DL || reg == XREG_BL;
  bool legacyWord = cls == (XREG_AX >> 24) && ((reg >> 16) & 0xFF) <= 8;
  if (mw == 2 && lowByte) {
    st.ops.reg1 = (XREG_AX & 0xFF000000u) | low;
    return Emit(st, kPush, FORM_REG) == 0;
  }
  if (mw == 4 && (lowByte || legacyWord)) {
    st.ops.reg1 = (XREG_EAX & 0xFF000000u) | low;
    return Emit(st, kPush, FORM_REG) == 0;
  }
  if (mw == 2) {
    // AH..BH in 16-bit code: no wider register holds it at the bottom, and
    // [SP] cannot be addressed there.
    Ctx().Record(87, st.first);
    return false;
  }
  uint32_t sp = static_cast<uint32_t>(GetStackPointerRegister(true));
  if (!AddGenerated(*gs.insns, kSub, FORM_REG_IMM, sp, 0, 1, mw)) {
    Ctx().Record(2, st.first);
    return false;
  }
  st.ops.rm.Clear();
  st.ops.rm.rmCode = ADDR32_SIB;  // [esp] / [rsp]
  st.ops.rm.base = sp;
  st.ops.rm.index = XREG_NONE;
  st.ops.rm.scale = 1;
  st.ops.rm.memSize = size;
  st.ops.reg1 = reg;
  return Emit(st, kMov, FORM_MEM_REG) == 0;
}

bool GenerateCall(CGenState& gs, CSentenceNode* sentence, const CCallRecord& call) {
  int32_t w = Word();
  uint32_t sp = static_cast<uint32_t>(GetStackPointerRegister(true));
  uint32_t bp = static_cast<uint32_t>(GetStackPointerRegister(false));
  int64_t bytes = 0;
  bool ok = true;
  // Right to left.
  for (auto it = call.args.rbegin(); it != call.args.rend(); ++it) {
    const CCallArg& a = *it;
    CStatement st = NewStatement(gs, sentence, a.arg.token);
    // Every push below takes a machine word of the stack.
    bytes += MachineWord();
    if (a.address) {
      if (!AddGenerated(*gs.insns, kPush, FORM_REG, bp, 0, 0, 0)) return false;
      st.ops.rm.Clear();
      st.ops.rm.rmCode = ADDR32_SIB;  // [esp]
      st.ops.rm.base = sp;
      st.ops.rm.index = XREG_NONE;
      st.ops.rm.scale = 1;
      st.ops.rm.memSize = w;
      int32_t value;
      uint32_t code;
      if (a.address->kind == zasmsym::kLocalVariable) {
        auto* v = static_cast<CVarDeclareNode*>(a.address->object);
        value = v->decl.offset + v->dataSize - a.inner;
        code = kSub;
      } else {
        auto* p = static_cast<CParamsNode*>(a.address->object);
        value = p->decl.offset + a.inner + MachineWord();
        code = kAdd;
      }
      st.ops.imm.size = w;
      st.ops.imm.Set64(static_cast<uint64_t>(static_cast<int64_t>(value)));
      if (Emit(st, code, FORM_MEM_IMM) != 0) ok = false;
      continue;
    }
    st.args[0] = a.arg;
    st.count = 1;
    switch (a.arg.kind) {
      case 2:
        if (!PushRegisterArgument(gs, st, static_cast<uint32_t>(a.arg.token->code))) ok = false;
        break;
      case 3:
      case 5:
        if (!ResolveMemory(st, a.arg)) {
          ok = false;
          break;
        }
        st.ops.rm.memSize = w;
        if (Emit(st, kPush, FORM_MEM) != 0) ok = false;
        break;
      default: {
        CImmValue& imm = st.ops.imm;
        if (!ResolveImmediate(st, a.arg, imm)) {
          ok = false;
          break;
        }
        NarrowWordPush(imm);
        if (imm.size > 2 && Ctx().bitMode == 16) {
          // A 32-bit push in 16-bit code would take two of the callee's
          // slots.
          Ctx().Record(177, a.arg.token);
          ok = false;
          break;
        }
        if (imm.size != 1 && Ctx().bitMode != 16) imm.size = 4;
        // A parameter takes at most four bytes: in 64-bit code it reads the
        // low half of its slot, which holds the value as written.
        st.immInexact = false;
        if (Emit(st, kPush, FORM_IMM) != 0) ok = false;
        break;
      }
    }
  }
  CStatement st = NewStatement(gs, sentence, sentence->firstToken);
  st.ops.imm.size = BranchWord();
  st.ops.imm.symbol = call.callee;
  st.ops.imm.Set64(0);
  if (Emit(st, kCall, FORM_REL) != 0) ok = false;
  if ((call.attributes & 1) && bytes > 0) {
    // The caller removes the arguments; the immediate is sized by its value.
    int32_t size = bytes <= 127 ? 1 : Ctx().bitMode == 16 ? 2 : 4;
    if (!AddGenerated(*gs.insns, kAdd, FORM_REG_IMM, sp, 0, size, static_cast<int32_t>(bytes))) ok = false;
  }
  return ok;
}

// --- Embedded data ------------------------------------------------------------------

// [type | items]: the items' bytes become a raw block of the code.
bool GenerateEmbeddedData(CGenState& gs, CSentenceNode* sentence) {
  CLexWordList& list = *gs.list;
  list.SetCursor(FirstNode(sentence));
  CLexWord* open = NextToken(list);
  if (!open || open->code != kLBracket) {
    Ctx().Record(97, open);
    SkipLine(list);
    return false;
  }
  CLinkNode* openNode = list.GetCursor();
  CLexWord* typeToken = NextToken(list);
  CClassDefine* type = FindType(typeToken);
  if (!type || type->size < 1) {
    Ctx().Record(98, typeToken);
    SkipLine(list);
    return false;
  }
  CLexWord* bar = NextToken(list);
  if (!bar || bar->code != kBar) {
    Ctx().Record(99, bar);
    SkipLine(list);
    return false;
  }
  bool closed = false;
  for (CLinkNode* n = openNode; n && !closed; n = n->next) {
    CLexWord* t = TokenAt(list, n);
    if (IsEnd(t)) break;
    closed = t->code == kRBracket;
  }
  if (!closed) {
    Ctx().Record(108, open);
    SkipLine(list);
    return false;
  }
  list.SetCursor(openNode->next->next->next);
  std::vector<CInitItem> items;
  if (!ParseInitialiserList(list, items, kRBracket)) {
    Ctx().Record(54, list.GetCurrent());
    SkipLine(list);
    return false;
  }
  CLexWord* close = GetToken(list);
  if (!close || close->code != kRBracket || !IsEnd(NextToken(list))) {
    Ctx().Record(100, close);
    SkipLine(list);
    return false;
  }
  // The element count as for an open dimension.
  std::vector<CSlot> one;
  FlattenType(type, one, 0, 1);
  if (one.empty() || items.empty() || items.size() % one.size() != 0) {
    Ctx().Record(56, open);
    return false;
  }
  int64_t count = static_cast<int64_t>(items.size() / one.size());
  int64_t bytes = count * type->size;
  if (bytes > INT32_MAX) {
    Ctx().Record(56, open);
    return false;
  }
  CVarDeclareNode temp;
  temp.dataSize = static_cast<int32_t>(bytes);
  std::vector<CSlot> slots;
  FlattenType(type, slots, 0, count, items.size() + 1);
  if (!ApplyInitialiser(&temp, slots, typeToken, items)) {
    Ctx().Record(2, open);
    return false;
  }
  auto* insn = new (std::nothrow) CInsn(0, false);
  auto* raw = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes)));
  if (!insn || !raw) {
    delete insn;
    std::free(raw);
    Ctx().Record(2, open);
    return false;
  }
  std::memcpy(raw, temp.data, static_cast<size_t>(bytes));
  insn->ops.Clear();
  insn->state = kMarkGenerated;
  if (!insn->SetRawBytes(raw, static_cast<int>(bytes))) {
    std::free(raw);
    delete insn;
    Ctx().Record(2, open);
    return false;
  }
  if (!gs.insns->Append(insn)) {
    delete insn;
    Ctx().Record(2, open);
    return false;
  }
  return true;
}

// --- Statements --------------------------------------------------------------------

bool GenerateReturn(CGenState& gs, CSentenceNode* sentence) {
  CLexWordList& list = *gs.list;
  list.SetCursor(FirstNode(sentence));
  list.MoveNext();
  CInsnArg arg{};
  if (!ClassifyOperand(list, *gs.root, arg)) {
    SkipLine(list);
    return false;
  }
  bool ok = true;
  if (arg.kind != 8) {
    if (!IsEnd(GetToken(list))) {
      Ctx().Record(94, arg.token);
      SkipLine(list);
      return false;
    }
    uint32_t result = Ctx().bitMode == 16 ? XREG_AX : Ctx().bitMode == 64 ? XREG_RAX : XREG_EAX;
    CStatement st = NewStatement(gs, sentence, arg.token);
    st.args[0] = arg;
    st.count = 1;
    st.ops.reg1 = result;
    int32_t form = 0;
    switch (arg.kind) {
      case 2:
        st.ops.reg2 = static_cast<uint32_t>(arg.token->code);
        form = FORM_REG_REG;
        break;
      case 4:
        st.ops.imm.size = MachineWord() == 8 ? 4 : MachineWord();
        if (!ResolveImmediate(st, arg, st.ops.imm)) return false;
        form = FORM_REG_IMM;
        break;
      case 3:
      case 5:
        if (!ResolveMemory(st, arg)) return false;
        form = FORM_REG_MEM;
        break;
      default:
        Ctx().Record(94, arg.token);
        SkipLine(list);
        return false;
    }
    if (Emit(st, kMov, form) != 0) ok = false;
  }
  SkipLine(list);
  return EmitJump(gs, kJmp, gs.returnLabel) && ok;
}

// if / else-if / else chains and while loops; the sentence's block is its
// only child.
CSentenceNode* BlockOf(CSentenceNode* s) { return static_cast<CSentenceNode*>(s->GetChild()); }

bool IsChainNext(CTreeNode* n) {
  auto* s = static_cast<CSentenceNode*>(n);
  return s && (s->sentenceType == 7 || s->sentenceType == 8);
}

bool GenerateConditional(CGenState& gs, CSentenceNode* s, CGenLabel*& chainEnd, CGenLabel* cont, CGenLabel* brk) {
  CLexWordList& list = *gs.list;
  CLinkNode* first = FirstNode(s);
  bool ok = ParseConditionStatement(list, *gs.root, s);
  if (ok && !IsEnd(GetToken(list))) {
    Ctx().Record(95, GetToken(list));
    ok = false;
  }
  if (!ok) {
    list.SetCursor(first);
    SkipLine(list);
    if (s->sentenceType == 6 || s->sentenceType == 7) {
      if (s->sentenceType == 6 || !chainEnd) chainEnd = gs.NewLabel();
      // The block is still generated for its messages.
      GenerateBlock(gs, BlockOf(s), cont, brk);
      if (!IsChainNext(s->GetNext())) PlaceLabel(gs, chainEnd);
    }
    return false;
  }
  auto* chain = static_cast<CConditionNode*>(s->payload);
  bool debugNop = gs.debug != nullptr;
  if (s->sentenceType == 9) {
    CGenLabel* begin = gs.NewLabel();
    CGenLabel* body = gs.NewLabel();
    CGenLabel* end = gs.NewLabel();
    PlaceLabel(gs, begin);
    int32_t before = gs.insns->size;
    ok = GenerateCondition(gs, s, chain, body, end) && ok;
    PlaceLabel(gs, body);
    if (debugNop && gs.insns->size == before) AddGenerated(*gs.insns, kNop, FORM_NONE, 0, 0, 0, 0);
    ok = GenerateBlock(gs, BlockOf(s), begin, end) && ok;
    ok = EmitJump(gs, kJmp, begin) && ok;
    PlaceLabel(gs, end);
    return ok;
  }
  if (s->sentenceType == 6 || !chainEnd) chainEnd = gs.NewLabel();
  CGenLabel* body = gs.NewLabel();
  bool more = IsChainNext(s->GetNext());
  CGenLabel* falseLabel = more ? gs.NewLabel() : chainEnd;
  int32_t before = gs.insns->size;
  ok = GenerateCondition(gs, s, chain, body, falseLabel) && ok;
  PlaceLabel(gs, body);
  if (debugNop && gs.insns->size == before) AddGenerated(*gs.insns, kNop, FORM_NONE, 0, 0, 0, 0);
  ok = GenerateBlock(gs, BlockOf(s), cont, brk) && ok;
  if (more) {
    ok = EmitJump(gs, kJmp, chainEnd) && ok;
    PlaceLabel(gs, falseLabel);
  } else {
    PlaceLabel(gs, chainEnd);
  }
  return ok;
}

bool GenerateStatement(CGenState& gs, CSentenceNode* s, CGenLabel*& chainEnd, CGenLabel* cont, CGenLabel* brk) {
  CLexWordList& list = *gs.list;
  switch (s->sentenceType) {
    case 2:
      return true;
    case 4: {
      auto* sym = static_cast<CAsmSymbol*>(s->payload);
      if (sym) sym->object = reinterpret_cast<void*>(static_cast<intptr_t>(gs.insns->size));
      return true;
    }
    case 6:
    case 7:
    case 9: {
      LineRecord(gs, s->firstToken);
      bool ok = GenerateConditional(gs, s, chainEnd, cont, brk);
      // Nothing reads the condition's records once its code is made.
      if (s->ownsPayload && s->payload) {
        CTreeNode::DeleteChain(static_cast<CTreeNode*>(s->payload));
        s->payload = nullptr;
        s->ownsPayload = 0;
      }
      return ok;
    }
    case 8: {
      LineRecord(gs, s->firstToken);
      bool ok = GenerateBlock(gs, BlockOf(s), cont, brk);
      if (chainEnd) PlaceLabel(gs, chainEnd);
      return ok;
    }
    case 10:
    case 11: {
      CGenLabel* target = s->sentenceType == 10 ? brk : cont;
      if (!target) {
        Ctx().Record(s->sentenceType == 10 ? 91 : 93, s->firstToken);
        return false;
      }
      list.SetCursor(FirstNode(s));
      list.MoveNext();
      if (!IsEnd(GetToken(list))) {
        Ctx().Record(s->sentenceType == 10 ? 90 : 92, GetToken(list));
        return false;
      }
      LineRecord(gs, s->firstToken);
      return EmitJump(gs, kJmp, target);
    }
    case 12:
      LineRecord(gs, s->firstToken);
      return GenerateReturn(gs, s);
    case 5: {
      const CLexWord* first = TokenAt(list, FirstNode(s));
      if (first->code == zasm::kUnknownName) {
        Ctx().Record(25, first);
        return false;
      }
      if (first->code == zasm::kTypeName) {
        bool ok = ParseLocalDeclaration(gs, s);
        LayoutLocals(gs);
        return ok;
      }
      LineRecord(gs, s->firstToken);
      if (first->code == 4213 || first->code == 4214) {
        auto call = std::make_unique<CCallRecord>();
        if (!ParseCall(gs, s, *call)) {
          list.SetCursor(FirstNode(s));
          SkipLine(list);
          return false;
        }
        bool ok = GenerateCall(gs, s, *call);
        return ok;
      }
      return GenerateInstruction(gs, s);
    }
    case 14:
      LineRecord(gs, s->firstToken);
      return GenerateEmbeddedData(gs, s);
    default:
      Ctx().Record(101, s->firstToken);
      return false;
  }
}

}  // namespace

bool GenerateBlock(CGenState& gs, CSentenceNode* block, CGenLabel* continueLabel, CGenLabel* breakLabel) {
  if (!block) return false;
  bool ok = true;
  Ctx().EnterScope(block->blockScope);
  CGenLabel* chainEnd = nullptr;
  for (CTreeNode* c = block->GetChild(); c; c = c->GetNext()) {
    auto* s = static_cast<CSentenceNode*>(c);
    if (s->sentenceType != 7 && s->sentenceType != 8) chainEnd = nullptr;
    if (!GenerateStatement(gs, s, chainEnd, continueLabel, breakLabel)) ok = false;
  }
  Ctx().LeaveScope();
  return ok;
}

}  // namespace zasmgen

using namespace zasmgen;

void GenerateFunctions(CLexWordList& list, CCodeRootNode& root) {
  CAsmContext& ctx = GetAsmContext();
  CCodeSectionNode* code = root.CodeSection();
  if (!code || !code->insns) return;
  CGenState gs;
  gs.list = &list;
  gs.root = &root;
  gs.insns = code->insns;
  gs.debug = ctx.GetDebug() ? root.DebugSection() : nullptr;
  for (CTreeNode* c = code->GetChild(); c; c = c->GetNext()) {
    if (c->GetType() != zasmtree::kFunction) continue;
    auto* fn = static_cast<CFunctionNode*>(c);
    // Every code block shares the one code section; each function is coded
    // in the mode of the block it was written in.
    ctx.bitMode = fn->bitMode;
    gs.insns->bitMode = fn->bitMode;
    uint32_t sp = static_cast<uint32_t>(GetStackPointerRegister(true));
    uint32_t bp = static_cast<uint32_t>(GetStackPointerRegister(false));
    fn->codeOffset = gs.insns->size;
    // The records kept from earlier functions end here.
    CLinkNode* before = gs.insns->GetTail() ? gs.insns->GetTail() : gs.insns->GetHead();
    LineRecord(gs, fn->functionToken);
    if (!fn->body) continue;
    gs.fn = fn;
    gs.locals.clear();
    gs.labels.clear();
    int32_t stackBytes = 0;
    ctx.EnterScope(fn->body->blockScope);
    for (CTreeNode* p = fn->GetChild(); p; p = p->GetNext()) {
      auto* param = static_cast<CParamsNode*>(p);
      if (param->kind == 5) continue;
      stackBytes += MachineWord();
      if (param->decl.name.IsEmpty()) continue;
      CAsmSymbol* s = ctx.AddSymbol(param->decl.name);
      if (!s) continue;
      s->kind = zasmsym::kParameter;
      s->object = param;
      s->ownsObject = 0;
      s->token = param->decl.token;
    }
    ctx.LeaveScope();
    AddGenerated(*gs.insns, kPush, FORM_REG, bp, 0, 0, 0);
    AddGenerated(*gs.insns, kMov, FORM_REG_REG, bp, sp, 0, 0);
    int32_t frameAt = gs.insns->size;
    // `add sp, -frame` takes the mode's word as its immediate: 2 bytes in
    // 16-bit code (81 C4 iw), 4 in 32- and 64-bit code.
    CInsn* frame = fn->hasLocals ? AddGenerated(*gs.insns, kAdd, FORM_REG_IMM, sp, 0, Word(), 0) : nullptr;
    std::vector<uint32_t> regs;
    for (CIntNode* n = fn->savedRegisters.GetTop(); n; n = n->next)
      regs.insert(regs.begin(), static_cast<uint32_t>(n->value));
    if (!regs.empty()) LineRecord(gs, fn->savedToken);
    for (uint32_t r : regs) AddGenerated(*gs.insns, kPush, FORM_REG, r, 0, 0, 0);
    CGenLabel* end = gs.NewLabel();
    gs.returnLabel = end;
    GenerateBlock(gs, fn->body, nullptr, nullptr);
    PlaceLabel(gs, end);
    LineRecord(gs, fn->lastToken);
    for (auto it = regs.rbegin(); it != regs.rend(); ++it) AddGenerated(*gs.insns, kPop, FORM_REG, *it, 0, 0, 0);
    bool probe = false;
    if (frame) {
      frame->ops.imm.Set64(static_cast<uint64_t>(-static_cast<int64_t>(fn->frameSize)));
      frame->Encode();
      // 16-bit code has no guard pages to meet (and its frames stay below 64 KB).
      probe = FramePassesPage(fn->frameSize, MachineWord()) && fn->bitMode != 16 &&
              frame->GetSize() == FrameMoveSize(fn->bitMode);
    }
    AddGenerated(*gs.insns, kLeave, FORM_NONE, 0, 0, 0, 0);
    if (gs.debug) gs.debug->AddFunctionRecord(fn->functionToken ? fn->functionToken->fileIndex : -1, fn->number,
                                              fn->codeOffset, gs.insns->size);
    AddGenerated(*gs.insns, kRet, FORM_IMM, 0, 0, 2, (fn->attributes & 1) ? 0 : stackBytes);
    if (probe && !AddFrameProbe(gs, frame, frameAt, fn->frameSize, fn->bitMode)) ctx.Record(2, fn->functionToken);
    gs.returnLabel = nullptr;
    gs.fn = nullptr;
    gs.labels.clear();
    // A run with errors writes no object: its records are left as they are.
    if (ctx.errors.GetErrorCount() == 0 && before && !ctx.keepInstructionRecords)
      FinishCode(gs, before, fn->codeOffset);
  }
  if (ctx.errors.GetErrorCount() == 0) FixUpBranches(gs);
}
