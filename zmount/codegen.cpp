// Code generator driver, function frames, sentences, conditions and the
// branch fix-up pass.
#include "zmount/codegen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "port/port.h"
#include "x86/encoder.h"

namespace {

// A null text becomes an empty string, since the u16string constructor must not be given a null
// pointer.
std::string Narrow(const CWString& s) {
  return port::ToSystemCodePage(std::u16string(s.GetText() ? s.GetText() : u""));
}

// Symbols that only the code of their function refers to.
bool IsFunctionLocal(const CSymbol* s) {
  return s->kind == ZM_SYM_LOCAL_VAR || s->kind == ZM_SYM_PARAM || s->kind == ZM_SYM_LABEL;
}

// The node's typeCode is tested before the cast to CSentenceNode, so a section, function or
// variable node in a mixed sibling chain is refused without reading sentence fields. A null node
// gives false, which lets callers pass nextSibling directly.
bool IsSentence(CTreeNode* n, int32_t type) {
  return n && static_cast<CZMLTreeNode*>(n)->typeCode == ZM_NODE_SENTENCE &&
         static_cast<CSentenceNode*>(n)->sentenceType == type;
}

}  // namespace

// Runs the generator over the tree and copies its outcome into the context. The error string
// carries the place in words, while generateError is the bare message when errorFileIndex,
// errorLine and errorColumn can say where. The early refusals leave those context fields as they
// were.
bool GenerateCode(CCodeRootNode* root, std::string* error) {
  if (!root) {
    if (error) *error = "no statement tree";
    return false;
  }
  // Generation runs once per tree; a second run changes nothing.
  if (root->reserved != kNotGenerated) {
    if (error) *error = "the program has already been generated";
    return false;
  }
  CMountContext* ctx = static_cast<CMountContext*>(root);
  CCodeGenerator local(ctx);
  // Functions generated ahead leave their generator to finish the program.
  CCodeGenerator& gen = ctx->generator ? *ctx->generator : local;
  bool ok = gen.Generate();
  if (!ok && error) *error = gen.error();
  // A false result can come without a recorded reason, so a general text stands in: a failed
  // generation does not leave generateError empty.
  ctx->generateError = ok ? std::string() : (gen.reason().empty() ? std::string("code generation failed") : gen.reason());
  ctx->errorFileIndex = ok ? -1 : gen.errorFileIndex();
  ctx->errorLine = ok ? -1 : gen.errorLine();
  ctx->errorColumn = ok ? -1 : gen.errorColumn();
  // The state changes after a failure too, because the section may then hold part of the code and
  // a second run would add to it.
  root->reserved = ok ? kGenerated : kGenerationFailed;
  return ok;
}

// Generates a function before the rest of the tree, creating the shared generator on the first
// call that passes the checks. False means that func was not completed here. GenerateCode later
// picks up the same generator and goes on from where it stopped, or reports the failure the
// generator recorded.
bool GenerateFunctionNow(CMountContext* ctx, CFunctionNode* func) {
  if (!ctx || !func || ctx->reserved != kNotGenerated || !ctx->codeSection || func->owner != ctx->codeSection)
    return false;
  if (!ctx->generator) {
    // Sections are generated in the order of the chain: only the ".code"
    // section may hold code, and the sections before it (the data) are
    // generated first, as GenerateCode would.
    bool seenCode = false;
    // The whole chain is checked before anything is emitted, so a refusal leaves the tree
    // untouched. Another code section anywhere refuses, and so does a data section ahead of the
    // code that is not the context's own. Data sections behind the code do not matter here, as
    // Generate reaches them in their turn.
    for (CTreeNode* n = ctx->firstChild; n; n = n->nextSibling) {
      if (static_cast<CZMLTreeNode*>(n)->typeCode != ZM_NODE_SECTION) continue;
      CSectionNode* section = static_cast<CSectionNode*>(n);
      if (section->kind == ZM_SECTION_CODE && section != ctx->codeSection) return false;
      if (section == ctx->codeSection) seenCode = true;
      if (!seenCode && section->kind == ZM_SECTION_DATA && section != ctx->dataSection) return false;
    }
    if (!seenCode) return false;
    ctx->generator = new (std::nothrow) CCodeGenerator(ctx);
    if (!ctx->generator) return false;
    CCodeGenerator& gen = *ctx->generator;
    // aheadCode_ tells Generate to continue this section instead of beginning it again, which
    // BeginCodeSection would refuse. waitInRun_ makes Append hold unfinished instructions back, so
    // that SettleWaiting can patch most branches inside the byte run.
    gen.aheadCode_ = ctx->codeSection;
    gen.waitInRun_ = true;
    for (CTreeNode* n = ctx->firstChild; n != ctx->codeSection; n = n->nextSibling) {
      if (static_cast<CZMLTreeNode*>(n)->typeCode != ZM_NODE_SECTION) continue;
      if (static_cast<CSectionNode*>(n)->kind != ZM_SECTION_DATA) continue;
      gen.aheadData_ = static_cast<CSectionNode*>(n);
      gen.GenerateDataSection(gen.aheadData_);
      // These two remember where the data ended: the last variable placed so far and the last
      // debug record written for it. FinishDataSection starts behind the first and inserts behind
      // the second. An empty section gives null, which makes it start at the first child.
      gen.dataLast_ = n->firstChild ? n->firstChild->GetLastSibling() : nullptr;
      gen.dataRecordTail_ = gen.debugTail_;
    }
    // The generator is kept even when the section cannot be begun. The flag makes each later
    // GenerateAhead return false at once, and Generate then skips the section's functions and
    // fix-up and reports failure.
    if (!gen.BeginCodeSection(ctx->codeSection)) gen.aheadAbandoned_ = true;
  }
  return ctx->generator->GenerateAhead(func);
}

// ---------------------------------------------------------------------------
// Messages

std::string CCodeGenerator::Where() const {
  std::string w;
  if (function_) w = "in function " + Narrow(function_->name);
  if (sentence_ && sentence_->line >= 0) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%sline %d", w.empty() ? "" : ", ", static_cast<int>(sentence_->line));
    w += buf;
  }
  return w;
}

// Keeps the first message only, since later failures are often consequences of it. The result is
// false in every case, so that callers can write "return Fail(...)".
bool CCodeGenerator::Fail(const std::string& message) {
  if (!failed_) {
    std::string where = Where();
    error_ = where.empty() ? message : message + " (" + where + ")";
    reason_ = error_;
    // An unplaced sentence computes an operand of the placed statement that
    // follows it in its block, or belongs to the statement being generated.
    const CSentenceNode* at = sentence_;
    for (const CTreeNode* n = sentence_; n && !(at && at->line >= 0); n = n->nextSibling)
      if (static_cast<const CZMLTreeNode*>(n)->typeCode == ZM_NODE_SENTENCE) at = static_cast<const CSentenceNode*>(n);
    if (!at || at->line < 0) at = statement_;
    if (at && at->line >= 0) {
      reason_ = message;  // the position says where
      errorFileIndex_ = at->fileIndex;
      errorLine_ = at->line;
      errorColumn_ = at->column;
    }
  }
  failed_ = true;
  return false;
}

// ---------------------------------------------------------------------------
// Instruction emission

CInsn* CCodeGenerator::NewInsn(uint32_t code, int form) {
  // The caller owns the new instruction until it passes it to Append. Null means that Fail has
  // been called already, so callers simply return false.
  CInsn* insn = new (std::nothrow) CInsn();
  if (!insn) {
    Fail("out of memory");
    return nullptr;
  }
  insn->state = 1;
  insn->scope = nullptr;
  insn->ops.Clear();
  insn->ops.code = code;
  insn->ops.form = form;
  insn->ops.reg1 = XREG_NONE;
  insn->ops.reg2 = XREG_NONE;
  insn->ops.bitMode = 32;
  return insn;
}

// A settled instruction has final bytes and can be merged into the raw run, after which its object
// is gone. State 4 still waits for a target, and a symbol in the immediate or a relocatable one in
// the displacement must stay visible to the object writer, so these are not settled.
bool CCodeGenerator::IsSettled(const CInsn* insn) const {
  if (insn->state == 4 || insn->IsRaw() || insn->ops.imm.symbol) return false;
  if (IsMemoryForm(insn->ops.form) && insn->ops.rm.disp.symbol) {
    const CSymbol* target = static_cast<const CSymbol*>(insn->ops.rm.disp.symbol);
    // The object writer relocates these; other symbols (locals) only name
    // what the displacement addresses.
    if (target->kind == ZM_SYM_CONSTANT || target->kind == ZM_SYM_EXTERN || target->kind == ZM_SYM_GLOBAL_VAR)
      return false;
  }
  return true;
}

// Instructions still waiting belong to the generator and not to the list. Entries handed over or
// patched were set to null, which delete accepts.
CCodeGenerator::~CCodeGenerator() {
  for (Waiting& w : waiting_) delete w.insn;
}

// Finishes the waiting instructions of the function just generated. The first loop patches
// branches whose target is known straight into run_; the second splits the run around the others
// and puts them in the list, where FixUpBranches or the object writer completes them. On return
// waiting_ is empty, even after a failure.
bool CCodeGenerator::SettleWaiting() {
  if (waiting_.empty()) return true;
  const int32_t base = insns_->size;  // code offset of the run's first byte
  bool ok = true;
  for (Waiting& w : waiting_) {
    CInsn* insn = w.insn;
    CSymbol* sym = static_cast<CSymbol*>(insn->ops.imm.symbol);
    // MOV and PUSH name a symbol whose value is no branch displacement, and an instruction in
    // another state has no branch to resolve. Both keep their symbol and go to the list in the
    // second loop.
    if (insn->state != 4 || !sym || insn->ops.code == zcode::MOV || insn->ops.code == zcode::PUSH) continue;
    int32_t target;
    if (insn->ops.code == zcode::CALL) {
      // codeStart is meaningful only once the function has been begun. The current function is in
      // begun_ from its start, so a recursive call is resolved here, while a call to a later
      // function waits for FixUpBranches.
      if (sym->kind != ZM_SYM_FUNCTION || !sym->function || sym->function->declaredOnly ||
          !begun_.count(sym->function))
        continue;
      target = sym->function->codeStart;
    } else {
      // An unplaced label is no error yet; FixUpBranches reports it if it is still unplaced at the
      // end of the section.
      if (sym->kind != ZM_SYM_LABEL || sym->labelOffset < 0) continue;
      target = sym->labelOffset;
    }
    // As FixUpBranches does it.
    int before = insn->GetSize();
    // A branch counts from the byte after itself. A 5-byte jump at offset 100 to a label at 80
    // gets 80 - (100 + 5) = -25, and valueHigh is then all ones to carry the sign.
    int32_t disp = target - (w.at + before);
    insn->ops.imm.value = static_cast<uint32_t>(disp);
    insn->ops.imm.valueHigh = disp < 0 ? 0xFFFFFFFFu : 0;
    insn->ops.imm.symbol = nullptr;
    insn->state = 3;
    // The bytes behind this instruction have been laid out and labels placed by its old size, so a
    // different size would shift them all. The loop goes on after a failure so that the remaining
    // entries still get dealt with.
    if (!insn->Encode() || insn->GetSize() != before) {
      function_ = nullptr;
      sentence_ = nullptr;
      ok = Fail("internal error: branch changed size in fix-up");
      continue;
    }
    if (!IsSettled(insn)) continue;
    uint8_t bytes[kMaxInsnBytes];
    int n = insn->WriteBytes(bytes, true);
    if (n != before) {
      ok = Fail("internal error: branch changed size in fix-up");
      continue;
    }
    // Overwrites the zero bytes that Append reserved. w.at is an offset in the section, so
    // subtracting base turns it into an index into run_.
    std::memcpy(run_.data() + (w.at - base), bytes, static_cast<size_t>(n));
    delete insn;
    w.insn = nullptr;
  }
  // The rest go to the list at their places, closing the run before each.
  std::vector<uint8_t> all;
  // The entries were queued in code order, so one forward pass cuts the old run. With base 0, 40
  // bytes and one 5-byte instruction left at 10, bytes 0 to 9 become a block, the instruction
  // follows, and bytes 15 to 39 remain as the open run.
  all.swap(run_);
  size_t from = 0;
  for (Waiting& w : waiting_) {
    CInsn* insn = w.insn;
    if (!insn) continue;
    w.insn = nullptr;
    // The writer relocates only program symbols; a displacement that names
    // a local variable is plain bytes, and the name would outlive its scope.
    if (IsMemoryForm(insn->ops.form) && insn->ops.rm.disp.symbol &&
        IsFunctionLocal(static_cast<const CSymbol*>(insn->ops.rm.disp.symbol)))
      insn->ops.rm.disp.symbol = nullptr;
    // The list now holds a pointer to a symbol of the function's own scopes. The flag stops
    // GenerateAhead from releasing those scopes while the instruction still needs the symbol.
    if (insn->ops.imm.symbol && IsFunctionLocal(static_cast<const CSymbol*>(insn->ops.imm.symbol)))
      keptLocalRef_ = true;
    const size_t at = static_cast<size_t>(w.at - base);
    run_.assign(all.begin() + static_cast<std::ptrdiff_t>(from), all.begin() + static_cast<std::ptrdiff_t>(at));
    from = at + static_cast<size_t>(insn->GetSize());
    if (!FlushRun()) {
      delete insn;
      ok = false;
      continue;
    }
    // The node is checked for holding this very instruction. If it does not, the list has not
    // taken ownership and the instruction is deleted here.
    CLinkNode* node = insns_->Append(insn);
    if (!node || node->item != insn) {
      delete insn;
      ok = Fail("out of memory");
    }
  }
  // The bytes behind the last listed instruction stay open, so the next function continues the
  // same run without starting a new block.
  run_.assign(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
  waiting_.clear();
  return ok;
}

// Turns the collected bytes into one raw instruction at the end of the list. An empty run adds no
// node and succeeds. Once SetRawBytes has succeeded the buffer goes with the block, which is why
// the later failure path deletes the block alone.
bool CCodeGenerator::FlushRun() {
  if (run_.empty()) return true;
  uint8_t* data = static_cast<uint8_t*>(std::malloc(run_.size()));
  CInsn* block = data ? new (std::nothrow) CInsn() : nullptr;
  if (!block || !block->SetRawBytes(data, static_cast<int>(run_.size()))) {
    delete block;
    std::free(data);
    run_.clear();
    return Fail("out of memory");
  }
  std::memcpy(data, run_.data(), run_.size());
  block->state = 3;
  run_.clear();
  CLinkNode* node = insns_->Append(block);
  if (!node || node->item != block) {
    delete block;
    return Fail("out of memory");
  }
  return true;
}

// Takes ownership of the instruction on every path: it is encoded into run_ and deleted, held in
// waiting_, or put in the list. Callers must not touch it afterwards, whatever the result.
bool CCodeGenerator::Append(CInsn* insn) {
  if (!insn) return false;
  if (IsSettled(insn)) {
    insn->Encode();
    uint8_t bytes[kMaxInsnBytes];
    int size = insn->GetSize();
    if (size > 0) run_.insert(run_.end(), bytes, bytes + insn->WriteBytes(bytes, true));
    // Code and form are copied out first because the message below is built after the instruction
    // has been deleted.
    const uint32_t code = insn->ops.code;
    const int form = insn->ops.form;
    delete insn;
    if (size <= 0) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "internal error: instruction 0x%08X (form %d) could not be encoded",
                    static_cast<unsigned>(code), form);
      return Fail(buf);
    }
    return true;
  }
  if (waitInRun_) {
    // The instruction is encoded now to learn its length. That many bytes are reserved, and the
    // later patch must keep to the length, because offsets taken after this point already include
    // it.
    insn->Encode();
    if (insn->GetSize() <= 0) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "internal error: instruction 0x%08X (form %d) could not be encoded",
                    static_cast<unsigned>(insn->ops.code), static_cast<int>(insn->ops.form));
      delete insn;
      return Fail(buf);
    }
    // The offset is taken before the run grows, so it is that of the instruction's first byte.
    waiting_.push_back({CodeSize(), insn});
    run_.resize(run_.size() + static_cast<size_t>(insn->GetSize()));
    return true;
  }
  // The run must be closed first. Otherwise its bytes, which come earlier in the code, would land
  // behind this instruction in the list.
  if (!FlushRun()) {
    delete insn;
    return false;
  }
  CLinkNode* node = insns_->Append(insn);
  if (!node || node->item != insn) {
    delete insn;
    return Fail("out of memory");
  }
  if (insn->GetSize() <= 0) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "internal error: instruction 0x%08X (form %d) could not be encoded",
                  static_cast<unsigned>(insn->ops.code), static_cast<int>(insn->ops.form));
    return Fail(buf);
  }
  return true;
}

bool CCodeGenerator::Emit0(uint32_t code, int state) {
  CInsn* i = NewInsn(code, FORM_NONE);
  if (!i) return false;
  i->state = state;
  return Append(i);
}

bool CCodeGenerator::EmitR(uint32_t code, uint32_t reg) {
  CInsn* i = NewInsn(code, FORM_REG);
  if (!i) return false;
  i->ops.reg1 = reg;
  return Append(i);
}

bool CCodeGenerator::EmitM(uint32_t code, const CRmOperand& rm) {
  CInsn* i = NewInsn(code, FORM_MEM);
  if (!i) return false;
  i->ops.rm = rm;
  return Append(i);
}

// The value is sign-extended to 64 bits by hand: -1 is stored as value 0xFFFFFFFF with valueHigh
// 0xFFFFFFFF, and 5 as 5 with 0. EmitRI and EmitMI do the same.
bool CCodeGenerator::EmitI(uint32_t code, int size, int32_t value, CSymbol* sym) {
  CInsn* i = NewInsn(code, FORM_IMM);
  if (!i) return false;
  i->ops.imm.size = size;
  i->ops.imm.value = static_cast<uint32_t>(value);
  i->ops.imm.valueHigh = value < 0 ? 0xFFFFFFFFu : 0;
  i->ops.imm.symbol = sym;
  return Append(i);
}

bool CCodeGenerator::EmitRR(uint32_t code, uint32_t r1, uint32_t r2) {
  CInsn* i = NewInsn(code, FORM_REG_REG);
  if (!i) return false;
  i->ops.reg1 = r1;
  i->ops.reg2 = r2;
  return Append(i);
}

bool CCodeGenerator::EmitRM(uint32_t code, uint32_t reg, const CRmOperand& rm) {
  CInsn* i = NewInsn(code, FORM_REG_MEM);
  if (!i) return false;
  i->ops.reg1 = reg;
  i->ops.rm = rm;
  return Append(i);
}

bool CCodeGenerator::EmitMR(uint32_t code, const CRmOperand& rm, uint32_t reg) {
  CInsn* i = NewInsn(code, FORM_MEM_REG);
  if (!i) return false;
  i->ops.reg1 = reg;
  i->ops.rm = rm;
  return Append(i);
}

bool CCodeGenerator::EmitRI(uint32_t code, uint32_t reg, int size, int32_t value, CSymbol* sym, int state) {
  CInsn* i = NewInsn(code, FORM_REG_IMM);
  if (!i) return false;
  i->state = state;
  i->ops.reg1 = reg;
  i->ops.imm.size = size;
  i->ops.imm.value = static_cast<uint32_t>(value);
  i->ops.imm.valueHigh = value < 0 ? 0xFFFFFFFFu : 0;
  i->ops.imm.symbol = sym;
  return Append(i);
}

bool CCodeGenerator::EmitMI(uint32_t code, const CRmOperand& rm, int size, int32_t value) {
  CInsn* i = NewInsn(code, FORM_MEM_IMM);
  if (!i) return false;
  i->ops.rm = rm;
  i->ops.imm.size = size;
  i->ops.imm.value = static_cast<uint32_t>(value);
  i->ops.imm.valueHigh = value < 0 ? 0xFFFFFFFFu : 0;
  return Append(i);
}

// Emits a branch whose target need not be placed yet. State 4 marks it as waiting, and the operand
// is fixed at four bytes whatever the distance, so that filling in the displacement later cannot
// change its length.
bool CCodeGenerator::EmitJump(uint32_t code, CSymbol* label, void* scope) {
  if (!label) return Fail("internal error: jump without target");
  CInsn* i = NewInsn(code, FORM_REL);
  if (!i) return false;
  i->state = 4;
  i->scope = scope;
  i->ops.imm.size = 4;
  i->ops.imm.value = 0;
  i->ops.imm.symbol = label;
  return Append(i);
}

// The one-byte form is used from -127 to 127; -128 and everything beyond take four bytes.
static int DispSize(int32_t disp) { return (disp >= -127 && disp <= 127) ? 1 : 4; }

// Builds [reg + disp] with the shortest displacement, unless forceDisp32 asks for a fixed length.
// EBP gets a displacement byte even for 0, because x86 has no encoding for plain [ebp]: that bit
// pattern means an absolute address. For example, EBP - 4 takes one byte and EBP - 200 takes four.
CRmOperand CCodeGenerator::BaseDisp(uint32_t reg, int32_t disp, int32_t memSize, bool forceDisp32) {
  CRmOperand rm;
  rm.Clear();
  rm.memSize = memSize;
  rm.rmCode = reg;
  if (forceDisp32)
    rm.disp.size = 4;
  else if (disp == 0 && reg != XREG_EBP)
    rm.disp.size = 0;
  else
    rm.disp.size = DispSize(disp);
  rm.disp.value = static_cast<uint32_t>(disp);
  rm.disp.valueHigh = disp < 0 ? 0xFFFFFFFFu : 0;
  return rm;
}

// Addresses [esp + disp]. ESP as a base can be encoded only through a SIB byte, and there ESP in
// the index field means no index, so the scale has no effect. Without disp32 a nonzero
// displacement gets one byte, so the caller must ask for disp32 when it does not fit in a signed
// byte.
CRmOperand CCodeGenerator::StackTop(int32_t memSize, int32_t disp, bool disp32) {
  CRmOperand rm;
  rm.Clear();
  rm.memSize = memSize;
  rm.rmCode = ADDR32_SIB;
  rm.base = XREG_ESP;
  rm.index = XREG_ESP;
  rm.scale = 1;
  if (disp != 0 || disp32) {
    rm.disp.size = disp32 ? 4 : 1;
    rm.disp.value = static_cast<uint32_t>(disp);
    rm.disp.valueHigh = disp < 0 ? 0xFFFFFFFFu : 0;
  }
  return rm;
}

// ---------------------------------------------------------------------------
// Labels

CWString CCodeGenerator::MakeLabelName(const void* node) {
  // A node keeps its number while it is in labelIds_, so labels with different suffixes share it:
  // number 26 gives "_$Lable@0000001A", and its end label is "_$Lable@0000001Aend". The counter
  // lives in the context, so clearing the map does not bring old numbers back.
  auto it = labelIds_.find(node);
  uint32_t id;
  if (it == labelIds_.end()) {
    id = ctx_->labelCounter++;
    labelIds_.emplace(node, id);
  } else {
    id = it->second;
  }
  char buf[24];
  std::snprintf(buf, sizeof buf, "_$Lable@%08X", static_cast<unsigned>(id));
  CWString name;
  for (const char* p = buf; *p; ++p) name.AppendChar(static_cast<char16_t>(*p));
  return name;
}

// Declares a generated label in the scope that is open now. Null means that Fail has recorded why:
// no such scope, a name already taken there, or no memory.
CSymbol* CCodeGenerator::DeclareLabel(const void* node, const char16_t* suffix) {
  CWString name = MakeLabelName(node);
  if (suffix) name.AppendText(suffix);
  auto* slot = ctx_->symbols.scopes.GetSlot(ctx_->symbols.CurrentBlock());
  if (!slot || slot->Find(name)) {
    Fail("generated label already declared: " + Narrow(name));
    return nullptr;
  }
  CSymbol* sym = ctx_->symbols.AddSymbol(name, false);
  if (!sym) {
    Fail("out of memory");
    return nullptr;
  }
  sym->kind = ZM_SYM_LABEL;
  // -1 stands for "not placed"; 0 is a valid offset. SettleWaiting and FixUpBranches both test for
  // a negative value.
  sym->labelOffset = -1;
  return sym;
}

// Null is accepted because GenerateCondition has no label to place when a group ends its chain.
void CCodeGenerator::PlaceLabel(CSymbol* label) {
  if (label) label->labelOffset = CodeSize();
}

// ---------------------------------------------------------------------------
// Driver

bool CCodeGenerator::Generate() {
  // Walks the sections in chain order and keeps going after a failed one. In the expressions below
  // the call stands to the left of ok, so an earlier failure does not skip it.
  bool ok = true;
  for (CTreeNode* n = ctx_->firstChild; n; n = n->nextSibling) {
    if (static_cast<CZMLTreeNode*>(n)->typeCode != ZM_NODE_SECTION) continue;
    CSectionNode* section = static_cast<CSectionNode*>(n);
    if (section->kind == ZM_SECTION_CODE) {
      if (section == aheadCode_) {
        // The functions not generated ahead, then the fix-up.
        bool done = !aheadAbandoned_;
        for (CTreeNode* f = aheadDone_ ? aheadDone_->nextSibling : section->firstChild; done && f; f = f->nextSibling)
          if (static_cast<CZMLTreeNode*>(f)->typeCode == ZM_NODE_FUNCTION)
            done = GenerateFunction(static_cast<CFunctionNode*>(f));
        ok = (done && EndCodeSection()) && ok;
      } else {
        ok = GenerateCodeSection(static_cast<CCodeSectionNode*>(section)) && ok;
      }
      // A section abandoned part way keeps the code generated so far.
      if (insns_) FlushRun();
    }
    else if (section->kind == ZM_SECTION_DATA) {
      if (section == aheadData_)
        FinishDataSection(section);
      else
        GenerateDataSection(section);
    }
  }
  // failed_ is tested as well because some failures are not passed up as results:
  // GenerateFunctionCode ignores what GenerateBlock returns, and EmitLocalInitialData returns
  // nothing.
  return ok && !failed_;
}

void CCodeGenerator::FinishDataSection(CSectionNode* section) {
  // Variables mounted after the section was generated ahead are placed
  // behind the others (those placed keep their offsets); their debug records
  // join the section's records ahead of the code's, where a generation of
  // the whole tree puts them.
  LayoutDataSection(ctx_, section);
  if (!ctx_->debug || !ctx_->debugSection) return;
  for (CTreeNode* n = dataLast_ ? dataLast_->nextSibling : section->firstChild; n; n = n->nextSibling) {
    if (static_cast<CZMLTreeNode*>(n)->typeCode != ZM_NODE_VAR_DECLARE) continue;
    CVarDeclareNode* v = static_cast<CVarDeclareNode*>(n);
    if (v->isExtern) continue;
    if (v->fileIndex >= 0 && v->number >= 0) {
      // With records D1 D2 for data and C1 for code, a new D3 goes behind D2 and gives D1 D2 D3
      // C1. debugTail_ stays at C1 then; it moves to the new record only when no code record has
      // been written since the data.
      CTreeNode* rec = InsertDebugVarRecord(ctx_->debugSection, dataRecordTail_, v->fileIndex, v->number, v->offset);
      if (!rec) continue;
      if (!debugTail_ || debugTail_ == dataRecordTail_) debugTail_ = rec;
      dataRecordTail_ = rec;
    }
  }
}

// Generates the functions after aheadDone_ up to and including func, in chain order, so the layout
// is that of a full generation. func must already have its body: without one no code is emitted,
// yet aheadDone_ still moves past it.
bool CCodeGenerator::GenerateAhead(CFunctionNode* func) {
  if (aheadAbandoned_ || failed_) return false;
  CTreeNode* from = aheadDone_ ? aheadDone_->nextSibling : aheadCode_->firstChild;
  // Labels are declared as in a generation after mounting: with only the
  // global scope open (every body closed).
  if (ctx_->symbols.Depth() != 1 || ctx_->symbols.CurrentBlock() != 0) return false;
  // A function before this one that may still get its body keeps the order;
  // those with their bodies are generated along.
  CTreeNode* n = from;
  for (; n && n != func; n = n->nextSibling)
    if (static_cast<CZMLTreeNode*>(n)->typeCode == ZM_NODE_FUNCTION && !static_cast<CFunctionNode*>(n)->declaredOnly &&
        !n->firstChild)
      return false;
  // func is not behind aheadDone_, for example because an earlier call generated it along with
  // another function. Nothing has been emitted.
  if (!n) return false;
  int32_t firstBlock = -1;  // the first scope of the bodies generated now
  for (n = from;; n = n->nextSibling) {
    if (static_cast<CZMLTreeNode*>(n)->typeCode == ZM_NODE_FUNCTION) {
      // Part of the function's code may be in the section already, so the section can be neither
      // continued nor started again.
      if (!GenerateFunction(static_cast<CFunctionNode*>(n))) {
        aheadAbandoned_ = true;
        return false;
      }
      // The body's sentences are done with: only the body sentence (its
      // position) and the local variables behind it are read by the writers
      // (the variables by the debug-data writer).
      // The label numbers were keyed by sentence address, which the heap may
      // now reuse.
      if (CTreeNode* body = n->firstChild) {
        const int32_t block = static_cast<CSentenceNode*>(body)->blockId;
        if (block > 0 && (firstBlock < 0 || block < firstBlock)) firstBlock = block;
        DeleteChain(body->firstChild);
        body->firstChild = nullptr;
        // Without debug data nothing reads the local variables either (their
        // symbols stay, in scopes that are never searched again).
        if (!ctx_->debug) {
          // The context's note of the last local points into the chain freed below and must be
          // dropped first, or it would dangle.
          if (ctx_->localsFunction == n) {
            ctx_->localsFunction = nullptr;
            ctx_->localsLast = nullptr;
          }
          DeleteChain(body->nextSibling);
          body->nextSibling = nullptr;
        }
      }
      labelIds_.clear();
      caseLabels_.clear();
    }
    aheadDone_ = n;
    if (n == func) break;
  }
  // Every scope opened since the first of these bodies belongs to them when
  // every body mounted so far has been generated (and only the global scope
  // is open); their local symbols are not looked up again.
  if (firstBlock > 0 && !keptLocalRef_ && ctx_->bodiesMounted == functionCounter_)
    ctx_->symbols.ReleaseFunctionScopes(firstBlock, ctx_->symbols.lastBlockId);
  // The flag covers the bodies of this call alone. When it was set, the scopes were left in place,
  // since a listed instruction still points at a symbol in them.
  keptLocalRef_ = false;
  return true;
}

// The layout comes first because the debug records copy each variable's offset, which it assigns.
void CCodeGenerator::GenerateDataSection(CSectionNode* section) {
  LayoutDataSection(ctx_, section);
  if (!ctx_->debug || !ctx_->debugSection) return;
  for (CTreeNode* n = section->firstChild; n; n = n->nextSibling) {
    if (static_cast<CZMLTreeNode*>(n)->typeCode != ZM_NODE_VAR_DECLARE) continue;
    CVarDeclareNode* v = static_cast<CVarDeclareNode*>(n);
    if (v->isExtern) continue;  // no storage here
    if (v->fileIndex >= 0 && v->number >= 0) AddDebugVarRecord(ctx_->debugSection, v->fileIndex, v->number, v->offset, &debugTail_);
  }
}

// The count is compared as a 64-bit number before it is narrowed, so a huge sum cannot wrap into a
// small valid one. The caller turns -1 into an error.
int32_t CCodeGenerator::ReturnCount(CFunctionNode* func) {
  // -1 past what `ret imm16` removes (the compiler refuses such a head).
  int64_t count = ZMountCalleeRemovedBytes(func);
  return count > kZMountMaxCalleeRemovedBytes ? -1 : static_cast<int32_t>(count);
}

bool CCodeGenerator::GenerateCodeSection(CCodeSectionNode* section) {
  if (!BeginCodeSection(section)) return false;
  for (CTreeNode* n = section->firstChild; n; n = n->nextSibling)
    if (static_cast<CZMLTreeNode*>(n)->typeCode == ZM_NODE_FUNCTION && !GenerateFunction(static_cast<CFunctionNode*>(n)))
      return false;
  return EndCodeSection();
}

bool CCodeGenerator::BeginCodeSection(CCodeSectionNode* section) {
  insns_ = section->insns;
  if (!insns_) return Fail("code section without instruction list");
  // A section that already holds code would get a second copy of every function.
  if (CodeSize() != 0 || insns_->GetFirst()) return Fail("the code section already holds code");
  // Function numbers start at 0 again in each code section.
  functionCounter_ = 0;
  return true;
}

// SettleWaiting stands to the left of ok and so runs after a failed function too, leaving no entry
// of that function in waiting_.
bool CCodeGenerator::GenerateFunction(CFunctionNode* func) {
  bool ok = GenerateFunctionCode(func);
  if (waitInRun_) ok = SettleWaiting() && ok;
  return ok;
}

// Emits prologue, body and epilogue of one function. A function without a body emits nothing,
// takes no number and counts as success. A true result does not prove that the body was sound: its
// errors are found in failed_.
bool CCodeGenerator::GenerateFunctionCode(CFunctionNode* func) {
  const bool debug = ctx_->debug && ctx_->debugSection;
  {
    function_ = func;
    sentence_ = nullptr;
    // The start is recorded before any code, so that calls inside the body to the function itself
    // have a target.
    func->codeStart = CodeSize();
    if (waitInRun_) begun_.insert(func);
    CSentenceNode* body = static_cast<CSentenceNode*>(func->firstChild);
    if (func->declaredOnly || !body) return true;
    func->number = functionCounter_;
    sentence_ = body;
    if (debug && body->fileIndex >= 0) AddDebugLineRecord(ctx_->debugSection, body->fileIndex, body->line, CodeSize(), &debugTail_);
    // Prologue.
    {
      CInsn* i = NewInsn(zcode::PUSH, FORM_REG);
      if (!i) return false;
      i->state = 3;
      i->ops.reg1 = XREG_EBP;
      if (!Append(i)) return false;
      i = NewInsn(zcode::MOV, FORM_REG_REG);
      if (!i) return false;
      i->state = 3;
      i->ops.reg1 = XREG_EBP;
      i->ops.reg2 = XREG_ESP;
      if (!Append(i)) return false;
      frameUntouched_ = 0;
      // A frameSize of 10 becomes (10 + 3) / 4 * 4 = 12 with the 4-byte machine word. The sum is
      // made in 64 bits and capped at INT32_MAX, so a frame near the limit cannot turn negative.
      if (func->hasLocals) {
        // The frame is the locals rounded up to a whole stack slot, so that
        // ESP stays aligned for every push and argument in the function and
        // in what it calls; the locals keep their places below EBP.
        const int32_t frame = static_cast<int32_t>(std::min<int64_t>(
            (static_cast<int64_t>(func->frameSize) + kMachineWord - 1) / kMachineWord * kMachineWord, INT32_MAX));
        // The frame's bottom lies that far below the saved EBP, the lowest
        // touch so far; the body's first write may be a push below it.
        frameUntouched_ = frame;
        // Stack pages may be supplied one at a time as they are touched, so ESP must not jump over
        // an untouched page. A frame that could do so is entered by the probe loop, and a smaller
        // one by a single add of the negative size.
        if (StackMovePassesPage(frame, kMachineWord)) {
          if (!EmitFrameProbe(body, frame)) return false;
        } else if (!EmitRI(zcode::ADD, XREG_ESP, 4, -frame, nullptr, 3)) {
          return false;
        }
        // The data is stored after ESP has moved below the frame. Bytes written beneath ESP could
        // be overwritten by a push.
        EmitLocalInitialData(func);
      }
    }
    // The label is declared before GenerateBlock reopens the body's scope, so it belongs to the
    // scope around the function. It shares its number with the probe label and differs by the
    // suffix.
    endLabel_ = DeclareLabel(body, u"end");
    if (!endLabel_) return false;  // the section is abandoned
    GenerateBlock(body, nullptr, nullptr);
    sentence_ = nullptr;
    PlaceLabel(endLabel_);
    if (debug && body->fileIndex >= 0) AddDebugLineRecord(ctx_->debugSection, body->fileIndex, func->endLine, CodeSize(), &debugTail_);
    // LEAVE restores ESP from EBP, so the function returns correctly whatever the body left
    // pushed.
    if (!Emit0(zcode::LEAVE, 3)) return false;
    int32_t retCount = ReturnCount(func);
    if (retCount < 0) return Fail("the parameters take more than the 65535 bytes a return can remove");
    // The recorded end is the offset of the RET instruction itself, behind LEAVE.
    func->endOffset = CodeSize();
    if (debug && body->fileIndex >= 0)
      AddDebugFunctionRecord(ctx_->debugSection, body->fileIndex, func->number, func->codeStart, func->endOffset,
                             &debugTail_);
    CInsn* ret = NewInsn(zcode::RET, FORM_IMM);
    if (!ret) return false;
    ret->state = 3;
    ret->ops.imm.size = 2;
    ret->ops.imm.value = static_cast<uint32_t>(retCount);
    if (!Append(ret)) return false;
    ++functionCounter_;
  }
  function_ = nullptr;
  sentence_ = nullptr;
  return true;
}

// A frame that could end more than a page below the saved EBP is entered page
// by page, each touched before the next. ECX is kept:
//   push ecx / mov ecx, pages
//   probe: sub esp, 4096 / test [esp], esp / dec ecx / jnz probe
//   mov ecx, [ebp-4] / lea esp, [ebp-frame]
// At least one page is touched, so the last touch lies less than a page above
// the frame's bottom, or below it: a push there stays within a page.
bool CCodeGenerator::EmitFrameProbe(const void* body, int32_t frameSize) {
  CSymbol* loop = DeclareLabel(body, u"probe");
  if (!loop) return false;
  // For a frame of 10000 bytes this gives 2 pages. The loop ends 4 + 8192 bytes below the saved
  // EBP, so frameUntouched_ becomes 10000 - 4 - 8192 = 1804. A frame of 4096 gives -4, which is
  // raised to 0 because the touch already lies below the frame.
  int32_t pages = std::max(frameSize / kStackPage, 1);
  if (!EmitR(zcode::PUSH, XREG_ECX)) return false;
  if (!EmitRI(zcode::MOV, XREG_ECX, 4, pages, nullptr, 3)) return false;
  PlaceLabel(loop);
  if (!EmitRI(zcode::SUB, XREG_ESP, 4, kStackPage, nullptr, 3)) return false;
  // TEST only reads the memory and changes nothing but flags. DEC has to come after it, since the
  // jump depends on the zero flag that DEC leaves.
  if (!EmitMR(zcode::TEST, StackTop(4), XREG_ESP)) return false;
  if (!EmitR(zcode::DEC, XREG_ECX)) return false;
  if (!EmitJump(zcode::JNE, loop, nullptr)) return false;
  // The saved ECX lies in the top slot of the new frame, which belongs to the locals. It must be
  // read back before their initial data is stored there.
  if (!EmitRM(zcode::MOV, XREG_ECX, BaseDisp(XREG_EBP, -kMachineWord, 4))) return false;
  frameUntouched_ = std::max(frameSize - kMachineWord - pages * kStackPage, 0);
  return EmitRM(zcode::LEA, XREG_ESP, BaseDisp(XREG_EBP, -frameSize, 4));
}

// The run is closed first so that the list holds the whole section. Function and sentence are
// cleared because a fix-up error belongs to no particular one.
bool CCodeGenerator::EndCodeSection() {
  function_ = nullptr;
  sentence_ = nullptr;
  if (!FlushRun()) return false;
  return FixUpBranches();
}

// The local variables are siblings behind the body sentence, not children of it. Their data is
// written with one single-byte store per byte; variables without data stay uninitialized.
void CCodeGenerator::EmitLocalInitialData(CFunctionNode* func) {
  if (!func->firstChild) return;
  for (CTreeNode* n = func->firstChild->nextSibling; n; n = n->nextSibling) {
    if (!IsSentence(n, ZM_SENT_LOCAL_VAR)) continue;
    CVarDeclareNode* v = static_cast<CSentenceNode*>(n)->var;
    if (!v || !v->hasData || !v->initData) continue;
    const uint8_t* data = static_cast<const uint8_t*>(v->initData);
    for (int32_t k = 0; k < v->dataSize; ++k) {
      // The variable occupies dataSize bytes ending offset bytes below EBP. With dataSize 4 and
      // offset 8, byte 0 goes to EBP - 12 and byte 3 to EBP - 9.
      CRmOperand rm = BaseDisp(XREG_EBP, k - v->dataSize - v->offset, 1);
      CInsn* i = NewInsn(zcode::MOV, FORM_MEM_IMM);
      if (!i) return;
      i->ops.rm = rm;
      i->ops.imm.size = 1;
      i->ops.imm.value = data[k];
      if (!Append(i)) return;
    }
  }
}

// Generates the children of a sentence in order with its scope reopened, so that labels declared
// meanwhile land in that scope. A negative blockId means it has no scope of its own. After a
// failed child the others are still generated, and the result is false.
bool CCodeGenerator::GenerateBlock(CSentenceNode* sentence, CSymbol* continueLabel, CSymbol* breakLabel) {
  bool pushed = sentence->blockId >= 0;
  if (pushed) ctx_->symbols.ReopenBlockScope(sentence->blockId);
  // Shared by the siblings: an if stores its end label here, and the else-if and else sentences
  // that follow it jump to or place the same label.
  CSymbol* chainEnd = nullptr;
  bool ok = true;
  // A statement's line starts at the first sentence prepared for it (an
  // argument's call, a temporary), so that a breakpoint on the line stops
  // before those run and stepping into it enters the called function.
  int32_t preparedAt = -1;
  // An instruction at the very place of the instruction just before it is a
  // further piece of the same statement (the copy of a declaration's braced
  // data is one store per piece): it goes on with that statement's line
  // record.
  const CSentenceNode* before = nullptr;
  for (CTreeNode* c = sentence->firstChild; c; c = c->nextSibling) {
    if (static_cast<CZMLTreeNode*>(c)->typeCode != ZM_NODE_SENTENCE) continue;
    CSentenceNode* child = static_cast<CSentenceNode*>(c);
    if (child->fileIndex < 0) {
      // If an unplaced call starts at offset 40 and its statement follows at 52, the statement's
      // line record is written for 40. Only the first unplaced sentence sets the value.
      if (preparedAt < 0) preparedAt = CodeSize();
    } else {
      continuesLine_ = preparedAt < 0 && before && child->sentenceType == ZM_SENT_INSN &&
                       before->sentenceType == ZM_SENT_INSN && before->fileIndex == child->fileIndex &&
                       before->line == child->line && before->column == child->column;
      lineStart_ = preparedAt;
      preparedAt = -1;
    }
    before = child;
    CSentenceNode* saved = sentence_;
    sentence_ = child;
    if (!GenerateSentence(child, &chainEnd, continueLabel, breakLabel)) ok = false;
    sentence_ = saved;
    lineStart_ = -1;
  }
  if (pushed) ctx_->symbols.CloseScope();
  return ok;
}

// ---------------------------------------------------------------------------
// Sentences

bool CCodeGenerator::GenerateSentence(CSentenceNode* s, CSymbol** chainEnd, CSymbol* continueLabel,
                                      CSymbol* breakLabel) {
  // Both hints from GenerateBlock are taken and cleared at once. Otherwise the first sentence of a
  // nested block would inherit the line start meant for this one.
  const int32_t lineStart = lineStart_ >= 0 ? lineStart_ : CodeSize();
  lineStart_ = -1;
  const bool continuesLine = continuesLine_;
  continuesLine_ = false;
  if (ctx_->debug && ctx_->debugSection && s->fileIndex >= 0 && !continuesLine)
    AddDebugLineRecord(ctx_->debugSection, s->fileIndex, s->line, lineStart, &debugTail_);
  // The innermost placed sentence, restored when this one is done.
  struct StatementScope {
    // A destructor does the restoring because the switch below returns from many places. A Fail in
    // a return statement still sees this sentence, as the destructor runs after it.
    CSentenceNode*& slot;
    CSentenceNode* saved;
    ~StatementScope() { slot = saved; }
  } statementScope{statement_, statement_};
  if (s->line >= 0) statement_ = s;
  const bool followedByElse =
      IsSentence(s->nextSibling, ZM_SENT_ELSE_IF) || IsSentence(s->nextSibling, ZM_SENT_ELSE);
  switch (s->sentenceType) {
    case ZM_SENT_INSN:
      if (!s->expr) return Fail("instruction sentence without operation");
      return GenerateExpression(s->expr);
    case ZM_SENT_CALL:
      return GenerateCall(s);
    case ZM_SENT_LABEL:
      if (!s->labelSymbol) return Fail("label sentence without label");
      s->labelSymbol->labelOffset = CodeSize();
      return true;
    case ZM_SENT_GOTO:
      if (!s->labelSymbol || s->labelSymbol->kind != ZM_SYM_LABEL) return Fail("goto without a label");
      return EmitJump(zcode::JMP, s->labelSymbol, s);
    case ZM_SENT_IF:
    case ZM_SENT_ELSE_IF: {
      const bool isIf = s->sentenceType == ZM_SENT_IF;
      CSymbol* base = DeclareLabel(s, nullptr);
      if (!base) return false;
      CSymbol* end;
      // For if / else-if / else, each condition jumps to its own false label, placed where the
      // next branch starts, and each finished body jumps to the single end label of the chain. A
      // branch with no else behind it uses the end label as its false label and places it itself.
      if (isIf) {
        end = DeclareLabel(s, u"end");
        if (!end) return false;
        *chainEnd = end;
      } else {
        end = *chainEnd;
        if (!end) return Fail("else-if without if");
      }
      CSymbol* falseLabel = end;
      if (followedByElse) {
        falseLabel = DeclareLabel(s, u"false");
        if (!falseLabel) return false;
      }
      if (!GenerateCondition(s, s->condition, base, falseLabel)) return false;
      PlaceLabel(base);
      if (!GenerateBlock(s, continueLabel, breakLabel)) return false;
      if (followedByElse) {
        if (!EmitJump(zcode::JMP, end, s)) return false;
        PlaceLabel(falseLabel);
      } else {
        PlaceLabel(end);
      }
      return true;
    }
    case ZM_SENT_ELSE: {
      bool ok = GenerateBlock(s, continueLabel, breakLabel);
      if (ok && *chainEnd) PlaceLabel(*chainEnd);
      if (!*chainEnd) return Fail("else without if");
      return ok;
    }
    case ZM_SENT_LOOP: {
      CSymbol* base = DeclareLabel(s, nullptr);
      if (!base) return false;
      CSymbol* begin = DeclareLabel(s, u"begin");
      if (!begin) return false;
      // The begin label stands before the condition, so both the jump at the end of the body and a
      // continue evaluate the condition again.
      PlaceLabel(begin);
      CSymbol* end = DeclareLabel(s, u"end");
      if (!end) return false;
      if (!GenerateCondition(s, s->condition, base, end)) return false;
      PlaceLabel(base);
      if (!GenerateBlock(s, begin, end)) return false;
      if (!EmitJump(zcode::JMP, begin, s)) return false;
      PlaceLabel(end);
      return true;
    }
    case ZM_SENT_BREAK:
      if (!breakLabel) return Fail("break outside a loop or switch");
      return EmitJump(zcode::JMP, breakLabel, s);
    case ZM_SENT_CONTINUE:
      if (!continueLabel) return Fail("continue outside a loop");
      return EmitJump(zcode::JMP, continueLabel, s);
    case ZM_SENT_RETURN:
      return GenerateReturn(s);
    case ZM_SENT_SWITCH: {
      CSymbol* end = DeclareLabel(s, u"end");
      if (!end) return false;
      CMountExpr* e = s->expr;
      if (!e) return Fail("switch without value");
      // The value stays in EAX through the whole row of compares, so case values are loaded into
      // ECX or compared as immediates.
      if (e->form == 7) {
        if (!LoadOperand32(XREG_EAX, e->right, true)) return false;
      } else if (e->form == 8) {
        if (!EmitRI(zcode::MOV, XREG_EAX, 4, e->right.value)) return false;
      } else {
        return Fail("switch value of an unknown form");
      }
      // Case labels are handed to the children through a map kept here.
      bool hasDefault = false;
      // The compares and jumps come first, in the order of the children, and the bodies follow in
      // one block. Each label is declared here and placed when GenerateBlock reaches its case.
      for (CTreeNode* c = s->firstChild; c; c = c->nextSibling) {
        if (IsSentence(c, ZM_SENT_CASE)) {
          CSentenceNode* cs = static_cast<CSentenceNode*>(c);
          CSymbol* label = DeclareLabel(cs, nullptr);
          if (!label) return false;
          CMountExpr* ce = cs->expr;
          if (!ce) return Fail("case without value");
          CInsn* cmp = nullptr;
          if (ce->form == 9) {
            if (!LoadOperand32(XREG_ECX, ce->right, true)) return false;
            cmp = NewInsn(zcode::CMP, FORM_REG_REG);
            if (!cmp) return false;
            cmp->ops.reg1 = XREG_EAX;
            cmp->ops.reg2 = XREG_ECX;
          } else if (ce->form == 10) {
            cmp = NewInsn(zcode::CMP, FORM_REG_IMM);
            if (!cmp) return false;
            cmp->ops.reg1 = XREG_EAX;
            cmp->ops.imm.size = 4;
            cmp->ops.imm.value = static_cast<uint32_t>(ce->right.value);
          } else {
            return Fail("case value of an unknown form");
          }
          cmp->state = 3;
          cmp->scope = s;
          if (!Append(cmp)) return false;
          if (!EmitJump(zcode::JE, label, s)) return false;
          caseLabels_[cs] = label;
        } else if (IsSentence(c, ZM_SENT_DEFAULT)) {
          CSentenceNode* ds = static_cast<CSentenceNode*>(c);
          CSymbol* label = DeclareLabel(ds, nullptr);
          if (!label) return false;
          if (!EmitJump(zcode::JMP, label, s)) return false;
          caseLabels_[ds] = label;
          hasDefault = true;
        }
      }
      // Without a default, a value that matches no case must skip the bodies, or it would run into
      // the first one.
      if (!hasDefault && !EmitJump(zcode::JMP, end, s)) return false;
      if (!GenerateBlock(s, nullptr, end)) return false;
      PlaceLabel(end);
      return true;
    }
    case ZM_SENT_CASE:
    case ZM_SENT_DEFAULT: {
      // No jump is emitted behind a case body, so control falls into the next case unless a break
      // leaves the switch.
      auto it = caseLabels_.find(s);
      if (it == caseLabels_.end()) return Fail("case outside a switch");
      PlaceLabel(it->second);
      return GenerateBlock(s, continueLabel, breakLabel);
    }
    case ZM_SENT_LOCAL_VAR:
      return true;  // its initial data belongs to the prologue
    default:
      return Fail("sentence of an unknown type");
  }
}

// ---------------------------------------------------------------------------
// Conditions

namespace {

// The index is the operator number minus 17, so operator 18 gives index 1, JNE. Index 2 gives JG
// for signed and JA for unsigned operands. 0 means that there is no such jump.
uint32_t GetCompareJump(int index, bool isUnsigned) {
  static const uint32_t kSigned[8] = {zcode::JE, zcode::JNE, zcode::JG,  zcode::JL,
                                      zcode::JGE, zcode::JLE, zcode::JNG, zcode::JNL};
  static const uint32_t kUnsigned[8] = {zcode::JE, zcode::JNE, zcode::JA,  zcode::JB,
                                        zcode::JAE, zcode::JBE, zcode::JNA, zcode::JNB};
  if (index < 0 || index > 7) return 0;
  return isUnsigned ? kUnsigned[index] : kSigned[index];
}

}  // namespace

// Gives the jump taken exactly when the given one is not. Conditions need it because they jump
// away on failure and fall through on success. An unlisted code gives 0.
uint32_t NegateJump(uint32_t code) {
  using namespace zcode;
  switch (code) {
    case JE: return JNE;
    case JNE: return JE;
    case JG: return JNG;
    case JNG: return JG;
    case JL: return JNL;
    case JNL: return JL;
    case JP: return JNP;
    case JNP: return JP;
    case JGE: return JNGE;
    case JLE: return JNLE;
    case JA: return JNA;
    case JNA: return JA;
    case JB: return JNB;
    case JNB: return JB;
    case JAE: return JNAE;
    case JBE: return JNBE;
    default: return 0;
  }
}

// Gives the jump for the same comparison with its operands swapped, which is not the negation: "5
// < x" holds when "x > 5" does, so JL becomes JG. Equality and parity jumps do not depend on the
// order.
uint32_t MirrorJump(uint32_t code) {
  using namespace zcode;
  switch (code) {
    case JG: return JL;
    case JL: return JG;
    case JGE: return JLE;
    case JLE: return JGE;
    case JNG: return JNL;
    case JNL: return JNG;
    case JA: return JB;
    case JB: return JA;
    case JAE: return JBE;
    case JBE: return JAE;
    case JNA: return JNB;
    case JNB: return JNA;
    case JE: case JNE: case JP: case JNP: return code;
    default: return 0;
  }
}

// Emits code that jumps to f when the chain fails and either jumps to t or falls out of the end
// when it holds. The caller therefore places t directly behind the condition. The link stored in a
// node joins it to the node before it.
bool CCodeGenerator::GenerateCondition(CSentenceNode* s, CConditionNode* first, CSymbol* t, CSymbol* f,
                                       int depth) {
  // Parenthesised groups recurse; a chain of any length is walked in a loop.
  if (depth > kMaxConditionDepth) return Fail("condition nested too deep");
  for (CTreeNode* n = first; n; n = n->nextSibling) {
    CConditionNode* node = static_cast<CConditionNode*>(n);
    CConditionNode* next = static_cast<CConditionNode*>(n->nextSibling);
    int32_t link = next ? next->link : ZM_COND_NONE;
    if (next && link != ZM_COND_AND && link != ZM_COND_OR) return Fail("condition with an unknown link");
    if (!node->compare) {
      if (!node->firstChild) continue;
      CSymbol* l = nullptr;
      if (next) {
        l = DeclareLabel(next, nullptr);
        if (!l) return false;
      }
      // In "(a or b) and c" the group's true target is the label before c, so a true a skips b but
      // still has c tested, and a false b jumps to f. Before an "or" it is the false target that
      // leads to the next node.
      CSymbol* gt = t;
      CSymbol* gf = f;
      if (next && link == ZM_COND_AND) gt = l;
      if (next && link == ZM_COND_OR) gf = l;
      if (!GenerateCondition(s, static_cast<CConditionNode*>(node->firstChild), gt, gf, depth + 1)) return false;
      // Falling out of the group means it held.
      if (next && link == ZM_COND_OR && !EmitJump(zcode::JMP, t, s)) return false;
      PlaceLabel(l);
      continue;
    }
    // The sentences that compute this comparison's operands run only when
    // the chain reaches it.
    if (node->firstChild) {
      CSymbol* chainEnd = nullptr;
      for (CTreeNode* c = node->firstChild; c; c = c->nextSibling) {
        if (static_cast<CZMLTreeNode*>(c)->typeCode != ZM_NODE_SENTENCE) continue;
        CSentenceNode* saved = sentence_;
        sentence_ = static_cast<CSentenceNode*>(c);
        bool ok = GenerateSentence(sentence_, &chainEnd, nullptr, nullptr);
        sentence_ = saved;
        if (!ok) return false;
      }
    }
    CMountExpr* e = node->compare;
    if (e->form == 2) {
      // A constant settles its part without a compare: false before "and" jumps to f, true before
      // "or" jumps to t, and the other cases go on to the next node.
      bool value = e->left.value != 0;
      if (next && link == ZM_COND_AND) {
        if (!value && !EmitJump(zcode::JMP, f, s)) return false;
      } else if (next && link == ZM_COND_OR) {
        if (value && !EmitJump(zcode::JMP, t, s)) return false;
      } else if (!next) {
        if (!value) {
          if (!EmitJump(zcode::JMP, f, s)) return false;
        } else if (ctx_->debug) {
          // With debug data, a condition that is constantly true would otherwise emit nothing, and
          // its line would share its offset with the first statement of the body.
          if (!Emit0(zcode::NOP, 3)) return false;
        }
      }
      continue;
    }
    uint32_t j = GenerateCompare(s, e);
    if (j == 0) return Fail("condition that cannot be compared");
    // j is the jump for a comparison that holds. For "a < b" as the last test, JNL goes to f and
    // control falls into the body; before an "or", JL goes to t.
    if (!next || link == ZM_COND_AND) {
      if (!EmitJump(NegateJump(j), f, s)) return false;
    } else {
      if (!EmitJump(j, t, s)) return false;
    }
  }
  return true;
}

// Emits the comparison and returns the jump taken when it holds, or 0 when it could not be made.
// The flags must reach that jump unchanged, so the caller has to emit it next.
uint32_t CCodeGenerator::GenerateCompare(CSentenceNode* s, CMountExpr* e) {
  auto cmp = [&](int form, int32_t imm) -> bool {
    CInsn* i = NewInsn(zcode::CMP, form);
    if (!i) return false;
    i->state = 3;
    i->scope = s;
    i->ops.reg1 = XREG_EAX;
    if (form == FORM_REG_REG) {
      i->ops.reg2 = XREG_ECX;
    } else {
      i->ops.imm.size = 4;
      i->ops.imm.value = static_cast<uint32_t>(imm);
    }
    return Append(i);
  };
  int idx = e->op - 17;
  if (e->form != 1 && (idx < 0 || idx > 7)) return 0;
  switch (e->form) {
    case 1:
      if (IsFloatOperand(e->left)) {
        // A float truth value: compare with 0.0.
        if (!LoadToFpu(e->left) || !LoadImmediateToFpu(0)) return 0;
        if (!Emit0(zcode::FCOMPP)) return 0;
        if (!EmitR(zcode::FNSTSW, XREG_AX)) return 0;
        // The mask keeps status bits C3 (0x40) and C2 (0x04). Equal to zero leaves 0x40, one bit,
        // so parity is odd and JP is not taken. Any other number leaves 0, and a NaN leaves 0x44;
        // both have even parity, so the value counts as true.
        if (!EmitRI(zcode::TEST, XREG_AH, 1, 0x44)) return 0;
        e->op = 18;
        return zcode::JP;
      }
      if (!LoadOperand32(XREG_EAX, e->left, true) || !cmp(FORM_REG_IMM, 0)) return 0;
      e->op = 18;
      return zcode::JNE;
    case 3: {
      // A result of 1 means that no float is involved and the integer comparison goes on. Anything
      // else is final: the jump for a float comparison, or 0 for a failure.
      uint32_t fj = EmitFloatCompare(e);
      if (fj != 1) return fj;
      if (!LoadOperand32(XREG_EAX, e->left, true) || !LoadOperand32(XREG_ECX, e->right, true) ||
          !cmp(FORM_REG_REG, 0))
        return 0;
      bool lu = IsUnsignedOperand(e->left), ru = IsUnsignedOperand(e->right);
      // An unsigned operand of four bytes or more makes the comparison unsigned. A smaller one
      // fits in a signed 32-bit value and does so only if both are unsigned: an unsigned byte of
      // 200 against an int32 of -1 is compared signed, so 200 is the greater.
      bool wide = (lu && OperandObjectSize(e->left) >= 4) || (ru && OperandObjectSize(e->right) >= 4);
      return GetCompareJump(idx, wide || (lu && ru));
    }
    case 4: {
      uint32_t fj = EmitFloatCompare(e);
      if (fj != 1) return fj;
      if (!LoadOperand32(XREG_EAX, e->left, true) || !cmp(FORM_REG_IMM, e->right.value)) return 0;
      // A small unsigned operand against a negative constant is compared signed, so an unsigned
      // byte is greater than -1. As an unsigned number, -1 would be 0xFFFFFFFF and the result
      // would turn round.
      bool u = (IsUnsignedOperand(e->left) && (OperandObjectSize(e->left) >= 4 || e->right.value >= 0)) ||
               IsUnsignedValue(e->right);
      return GetCompareJump(idx, u);
    }
    case 5: {
      uint32_t fj = EmitFloatCompare(e);
      if (fj != 1) return fj;
      // CMP takes an immediate only as its second operand, so the sides are exchanged here and
      // MirrorJump exchanges the jump to match.
      if (!LoadOperand32(XREG_EAX, e->right, true) || !cmp(FORM_REG_IMM, e->left.value)) return 0;
      bool u = (IsUnsignedOperand(e->right) && (OperandObjectSize(e->right) >= 4 || e->left.value >= 0)) ||
               IsUnsignedValue(e->left);
      return MirrorJump(GetCompareJump(idx, u));
    }
    case 6:
      // Two constants are still compared when the program runs, as signed numbers.
      if (!EmitRI(zcode::MOV, XREG_EAX, 4, e->left.value) || !cmp(FORM_REG_IMM, e->right.value)) return 0;
      return GetCompareJump(idx, false);
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Fix-up

bool CCodeGenerator::FixUpBranches() {
  // Completes the waiting instructions in the list once the whole section is laid out and every
  // function start is known. Branches that SettleWaiting patched are plain bytes by now and do not
  // appear here.
  for (CLinkNode* n = insns_->GetFirst(); n; n = n->next) {
    CInsn* insn = static_cast<CInsn*>(n->item);
    if (!insn || insn->state != 4) continue;
    CSymbol* sym = static_cast<CSymbol*>(insn->ops.imm.symbol);
    // These keep their symbol, as they hold no displacement to compute; they just stop waiting.
    if (insn->ops.code == zcode::MOV || insn->ops.code == zcode::PUSH) {
      insn->state = 3;
      continue;
    }
    if (!sym) return Fail("internal error: waiting instruction without target");
    int32_t target;
    if (insn->ops.code == zcode::CALL) {
      if (sym->kind != ZM_SYM_FUNCTION || !sym->function || sym->function->declaredOnly) {
        insn->state = 3;  // relocated by the object writer
        continue;
      }
      target = sym->function->codeStart;
    } else {
      if (sym->kind != ZM_SYM_LABEL) return Fail("internal error: jump to a symbol that is not a label");
      if (sym->labelOffset < 0) return Fail("jump to a label that was never placed: " + Narrow(sym->name));
      target = sym->labelOffset;
    }
    int32_t offset = insns_->GetOffsetOf(insn);
    // A 6-byte conditional jump at offset 200 to a label at 230 gets 230 - 206 = 24.
    int32_t disp = target - (offset + insn->GetSize());
    insn->ops.imm.value = static_cast<uint32_t>(disp);
    insn->ops.imm.valueHigh = disp < 0 ? 0xFFFFFFFFu : 0;
    insn->ops.imm.symbol = nullptr;
    insn->state = 3;
    int before = insn->GetSize();
    // The offsets used for the other branches were computed from the present sizes, so a branch
    // that grew or shrank would make them wrong.
    if (!insn->Encode() || insn->GetSize() != before) return Fail("internal error: branch changed size in fix-up");
  }
  return true;
}
