// Builds statement trees through ZMount's exported interface the way the
// compiler does, generates and writes them, links them with lld-link and
// runs them under the emulator harness.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/tokenizer.h"
#include "port/port.h"
#include "tests/support/perun.h"
#include "zmount/codegen.h"
#include "zmount/objout.h"
#include "zmount/zmount_interface.h"

namespace zg {

// Drives ZMount's interface so that a test can build a whole program in a few calls. Types,
// globals and functions are mounted first, because an operand looks its name up the moment it is
// made. Each statement is then opened under a parent, filled and closed into it, and EndBody hands
// the finished body to its function. Build generates code from the shared context, writes the
// object and can link it, and RunExe runs the result. Line numbers, variable numbers, label words
// and pending gotos are kept in Prog between calls.
inline void SetText(CWString* field, const char16_t* text) {
  CWString t(text ? text : u"");
  zmount_interface_CopyWString(field, &t);
}

// With rc the caller judges the exit code itself. Without it, a nonzero code is recorded as a test
// failure along with the tool's output, and the function still returns that output.
inline std::string RunTool(const std::u16string& program, std::vector<std::u16string> args, int* rc = nullptr) {
  std::string out;
  int code = port::RunProcess(program, args.data(), static_cast<int>(args.size()), out);
  if (rc)
    *rc = code;
  else
    EXPECT_EQ(0, code) << out;
  return out;
}

inline std::u16string U(const std::string& s) { return port::FromUtf8(s); }

// ParamNode takes cls before type. Only when both are null does the entry become the variadic
// marker, as in {nullptr, u""} for printf.
struct Param {
  const char16_t* type;  // nullptr: the variadic marker
  const char16_t* name;
  CClassDefine* cls = nullptr;  // instead of a type name
};

// The context and the label words live as long as this object, so symbols and nodes taken from it
// must not be used after it is gone.
class Prog {
 public:
  CMountContext* ctx = nullptr;
  // Each opened sentence takes the next number and EndBody takes one more, so lines rise in the
  // order of the calls.
  int line = 10;

  explicit Prog(bool debug = false) { ctx = zmount_interface_MountInit(debug ? 1 : 0); }
  ~Prog() {
    // The context goes first, because label and goto sentences in its tree hold plain pointers to
    // the words deleted next.
    zmount_interface_MountClear(ctx);
    for (CLexWord* w : words_) delete w;
  }
  // A copy would clear the same context and delete the same words a second time.
  Prog(const Prog&) = delete;
  Prog& operator=(const Prog&) = delete;

  CClassDefine* T(const char16_t* name) {
    CClassDefine* c = zmount_interface_GetClassDefine(ctx, CWString(name));
    // An unknown name is recorded as a failure but does not stop the test; the null goes back to
    // the caller.
    EXPECT_NE(c, nullptr) << "unknown type";
    return c;
  }
  CSymbol* Sym(const char16_t* name) { return zmount_interface_SymbolTableSearch(ctx, CWString(name)); }

  // A struct (kind 2) or union (3) of scalar members.
  CClassDefine* Struct(const char16_t* name, std::initializer_list<std::pair<const char16_t*, const char16_t*>> members,
                       int kind = ZM_CLASS_STRUCT) {
    CClassDefine* cls = static_cast<CClassDefine*>(zmount_interface_NewMountObject(ZM_OBJ_CLASS_DEFINE));
    zmount_interface_ClassDefine_Init(cls, kind);
    SetText(&cls->name, name);
    // Member types are looked up by name here, so they have to be known to the context already.
    for (auto& m : members) zmount_interface_ClassDefine_AddVarNoArray(cls, T(m.first), CWString(m.second));
    EXPECT_TRUE(zmount_interface_MountStructClassDefine(ctx, cls));
    zmount_interface_MountStructClassEnd(ctx, cls);
    return cls;
  }

  CVarDeclareNode* VarNode(CClassDefine* type, const char16_t* typeName, const char16_t* name, int count,
                           const std::vector<uint8_t>& init) {
    CVarDeclareNode* v = static_cast<CVarDeclareNode*>(zmount_interface_NewMountObject(ZM_OBJ_VAR_DECLARE));
    v->type = type;
    SetText(&v->typeName, typeName);
    SetText(&v->name, name);
    // The size covers all elements: 30 of int32 make 30 * 4 = 120 bytes. Without a class, 4 bytes
    // per element are assumed.
    v->dataSize = count * (type ? type->size : 4);
    // A count of 1 stays a plain variable, with no dimension list.
    if (count > 1) {
      CIntStack dims;
      dims.Push(count);
      zmount_interface_SetVarDeclareArray(v, &dims);
    }
    if (!init.empty()) {
      // The buffer comes from the interface's own allocator and belongs to the node. It is zeroed
      // first and at most dataSize bytes are copied, so short data leaves a zero tail and long
      // data is cut: 10 bytes given for an int32 copy only 4.
      v->initData = zmount_interface_Malloc(v->dataSize);
      std::memset(v->initData, 0, v->dataSize);
      std::memcpy(v->initData, init.data(), std::min<size_t>(init.size(), v->dataSize));
      v->hasData = 1;
    }
    return v;
  }

  CSymbol* Global(const char16_t* type, const char16_t* name, int count = 1, const std::vector<uint8_t>& init = {},
                  CClassDefine* cls = nullptr) {
    // T is not called when cls is given, so type may then be null; SetText stores it as empty
    // text.
    CVarDeclareNode* v = VarNode(cls ? cls : T(type), type, name, count, init);
    v->fileIndex = 0;
    v->number = globalNumber_++;
    CSymbol* s = zmount_interface_MountGlobalVar(ctx, v, false);
    EXPECT_NE(s, nullptr);
    return s;
  }
  CSymbol* String(const char16_t* name, const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    // The terminator counts towards the array size: "%d " has three characters and becomes a
    // 4-byte uint8 array.
    bytes.push_back(0);
    return Global(u"uint8", name, static_cast<int>(bytes.size()), bytes);
  }

  CParamsNode* ParamNode(const Param& p) {
    CParamsNode* n = static_cast<CParamsNode*>(zmount_interface_NewMountObject(ZM_OBJ_PARAMS));
    if (p.type || p.cls) {
      n->type = p.cls ? p.cls : T(p.type);
      SetText(&n->typeName, p.type ? p.type : u"");
      n->size = n->type->size;
    } else {
      // A size of -1 marks the variadic entry, and its type is not set.
      n->size = -1;
    }
    SetText(&n->name, p.name ? p.name : u"");
    return n;
  }
  // Appends at the tail, so parameters and results keep the order in which the test lists them.
  // The double pointer lets the first node become the head of either list.
  static void Chain(CParamsNode** head, CParamsNode* p) {
    if (!*head) {
      *head = p;
      return;
    }
    CTreeNode* n = *head;
    while (n->nextSibling) n = n->nextSibling;
    n->nextSibling = p;
  }

  CFunctionNode* Func(const char16_t* name, uint32_t conv, std::initializer_list<Param> params,
                      std::initializer_list<Param> results = {}, bool entry = false, bool declaredOnly = false,
                      const char16_t* secondName = nullptr) {
    CFunctionNode* f = static_cast<CFunctionNode*>(zmount_interface_NewMountObject(ZM_OBJ_FUNCTION));
    SetText(&f->name, name);
    if (secondName) SetText(&f->secondName, secondName);
    // Only the calling convention bits are replaced; the other attributes of the new node stay.
    f->attributes = (f->attributes & ~ZM_CALL_MASK) | conv;
    f->declaredOnly = declaredOnly ? 1 : 0;
    for (const Param& p : params) Chain(&f->params, ParamNode(p));
    for (const Param& r : results) Chain(&f->results, ParamNode(r));
    // Mounting comes last, when the name, the convention and both lists are in place. Zero is the
    // answer expected here.
    EXPECT_EQ(0, zmount_interface_MountFunction(ctx, f, entry));
    return f;
  }

  // The returned sentence is the parent for the function's statements and has to be passed to
  // EndBody once they are all in.
  CSentenceNode* Body(CFunctionNode* f) {
    CSentenceNode* b = zmount_interface_GetMountSentence(ctx, f, ZM_SENT_BODY, 0, line++);
    EXPECT_NE(b, nullptr);
    return b;
  }
  void EndBody(CFunctionNode* f, CSentenceNode* body) {
    // Taken after the statements inside have used their numbers, so the end line is above all of
    // theirs.
    f->endLine = line++;
    zmount_interface_MountFunctionOwnerSentence(ctx, f, body, true);
  }

  CSymbol* Local(CTreeNode* inside, const char16_t* type, const char16_t* name, int count = 1,
                 const std::vector<uint8_t>& init = {}, CClassDefine* cls = nullptr) {
    CSentenceNode* s = zmount_interface_GetMountSentence(ctx, inside, ZM_SENT_LOCAL_VAR, 0, line++);
    CVarDeclareNode* v = VarNode(cls ? cls : T(type), type, name, count, init);
    v->fileIndex = 0;
    // This counter runs on through the whole program; it does not restart with each function.
    v->number = localNumber_++;
    s->var = v;
    // This call both attaches the sentence and yields the variable's symbol, so Close is not used
    // for locals.
    CSymbol* sym = zmount_interface_MountLocalVarSentence(ctx, inside, s);
    EXPECT_NE(sym, nullptr);
    return sym;
  }

  // --- operands
  static CClassDefine* TypeOf(CSymbol* s) {
    // Other kinds, functions among them, have no type here, and Op then leaves the operand's type
    // null unless the caller gives one.
    switch (s->kind) {
      case ZM_SYM_GLOBAL_VAR: case ZM_SYM_CONSTANT: case ZM_SYM_LOCAL_VAR: return s->var->type;
      case ZM_SYM_PARAM: return s->param->type;
      default: return nullptr;
    }
  }
  // The name must already be declared. A given type replaces the variable's own, which lets a test
  // address part of it: an int64 seen as int32 at offset 0 is its low half.
  CMountOperand Op(const char16_t* name, int32_t byteOffset = 0, CClassDefine* type = nullptr) {
    CMountOperand o{};
    o.symbol = Sym(name);
    EXPECT_NE(o.symbol, nullptr) << "unknown name";
    o.type = type ? type : (o.symbol ? TypeOf(o.symbol) : nullptr);
    o.byteOffset = byteOffset;
    o.mode = ZM_MODE_OBJECT;
    return o;
  }
  // A whole array.
  CMountOperand Block(const char16_t* name) {
    CMountOperand o = Op(name);
    // Reads the size from the symbol's variable, so the name must be a variable and not a
    // parameter or function. An int32 array of 30 gives 120.
    o.blockSize = o.symbol->var->dataSize;
    return o;
  }
  CMountOperand Addr(const char16_t* name) {
    CMountOperand o = Op(name);
    // Only the mode changes; type is still that of the variable whose address is taken.
    o.mode = ZM_MODE_ADDRESS;
    return o;
  }
  CMountOperand Deref(const char16_t* name, CClassDefine* pointee) {
    CMountOperand o = Op(name);
    o.mode = ZM_MODE_INDIRECT;
    // type stays that of the pointer variable itself, and pointeeType says what is read or written
    // through it.
    o.pointeeType = pointee;
    return o;
  }
  CMountOperand SymAddr(CSymbol* s) {
    CMountOperand o{};
    o.symbol = s;
    o.mode = ZM_MODE_FUNC_ADDR;
    o.type = T(u"addr");
    return o;
  }
  static CMountOperand Value(int32_t v) {
    // Everything but the value is zero, so a constant has no symbol and no type.
    CMountOperand o{};
    o.value = v;
    return o;
  }

  // --- sentences
  CSentenceNode* Open(CTreeNode* parent, int type) {
    return zmount_interface_GetMountSentence(ctx, parent, type, 0, line++);
  }
  // A sentence with children, such as a loop, is closed into its parent after its own statements
  // were added to it.
  void Close(CTreeNode* parent, CSentenceNode* s) { EXPECT_TRUE(zmount_interface_MountChildSentence(ctx, parent, s, true)); }

  // The form numbers depend on the object type. For an instruction 2 is two operands and 3 is
  // operand with value; for a comparison 3 is two operands, 4 is operand with value, 1 is a lone
  // operand and 2 a lone constant.
  CMountExpr* Expr(int op, int form, const CMountOperand& l, const CMountOperand& r, int type = ZM_OBJ_INSN_EXPR) {
    CMountExpr* e = static_cast<CMountExpr*>(zmount_interface_NewMountObject(type));
    e->op = op;
    e->form = form;
    e->left = l;
    e->right = r;
    return e;
  }
  // op L, R (form 2), op L, value (form 3), op L (form 1).
  void Insn(CTreeNode* parent, int op, const CMountOperand& l, const CMountOperand& r) {
    CSentenceNode* s = Open(parent, ZM_SENT_INSN);
    s->expr = Expr(op, 2, l, r);
    Close(parent, s);
  }
  void InsnV(CTreeNode* parent, int op, const CMountOperand& l, int32_t v) {
    CSentenceNode* s = Open(parent, ZM_SENT_INSN);
    s->expr = Expr(op, 3, l, Value(v));
    Close(parent, s);
  }
  void Insn1(CTreeNode* parent, int op, const CMountOperand& l) {
    CSentenceNode* s = Open(parent, ZM_SENT_INSN);
    s->expr = Expr(op, 1, l, Value(0));
    Close(parent, s);
  }

  // --- conditions
  CConditionNode* Cond(CMountExpr* e, int link = ZM_COND_NONE) {
    CConditionNode* c = static_cast<CConditionNode*>(zmount_interface_NewMountObject(ZM_OBJ_CONDITION));
    c->compare = e;
    c->link = link;
    return c;
  }
  CConditionNode* Cmp(int op, const CMountOperand& l, const CMountOperand& r, int link = ZM_COND_NONE) {
    return Cond(Expr(op, 3, l, r, ZM_OBJ_COMPARE_EXPR), link);
  }
  CConditionNode* CmpV(int op, const CMountOperand& l, int32_t v, int link = ZM_COND_NONE) {
    return Cond(Expr(op, 4, l, Value(v), ZM_OBJ_COMPARE_EXPR), link);
  }
  CConditionNode* Truth(const CMountOperand& l, int link = ZM_COND_NONE) {
    return Cond(Expr(0, 1, l, Value(0), ZM_OBJ_COMPARE_EXPR), link);
  }
  CConditionNode* Const(int32_t v, int link = ZM_COND_NONE) {
    CMountOperand l = Value(v);
    return Cond(Expr(0, 2, l, Value(0), ZM_OBJ_COMPARE_EXPR), link);
  }
  CConditionNode* Group(std::initializer_list<CConditionNode*> children, int link = ZM_COND_NONE) {
    // A null compare makes this node a group, whose content is its children.
    CConditionNode* g = Cond(nullptr, link);
    g->firstChild = ChainConds(children);
    // Runs after chaining because it walks the sibling links. Conditions outside a group get no
    // owner from these helpers.
    for (CTreeNode* n = g->firstChild; n; n = n->nextSibling) n->owner = g;
    return g;
  }
  // Links the nodes themselves, so a condition may stand in one list only, and once: listing it
  // twice in a row would make it its own sibling. An empty list gives null.
  static CConditionNode* ChainConds(std::initializer_list<CConditionNode*> conds) {
    CConditionNode* head = nullptr;
    CTreeNode* last = nullptr;
    for (CConditionNode* c : conds) {
      if (!head)
        head = c;
      else
        last->nextSibling = c;
      last = c;
    }
    return head;
  }
  // A sentence of type if / else-if / loop with its condition chain.
  CSentenceNode* OpenCond(CTreeNode* parent, int type, std::initializer_list<CConditionNode*> conds) {
    CSentenceNode* s = Open(parent, type);
    s->condition = ChainConds(conds);
    return s;
  }

  // --- calls
  static CParamsCallNode* ArgNode(const CMountOperand& o, int kind) {
    CParamsCallNode* a = static_cast<CParamsCallNode*>(zmount_interface_NewMountObject(ZM_OBJ_PARAMS_CALL));
    a->argKind = kind;
    a->operand = o;
    return a;
  }
  static CParamsCallNode* ChainArgs(const std::vector<CParamsCallNode*>& v) {
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number for an empty
    // list.
    for (size_t i = 0; i + 1 < v.size(); ++i) v[i]->nextSibling = v[i + 1];
    return v.empty() ? nullptr : v[0];
  }
  // Both constructors are implicit on purpose of use: a list such as {p.Op(u"x"), 1} can mix
  // operands and constants.
  struct Arg {
    CMountOperand op;
    int kind;
    Arg(const CMountOperand& o) : op(o), kind(ZM_ARG_OPERAND) {}
    Arg(int v) : op(Value(v)), kind(ZM_ARG_VALUE) {}
  };
  void Call(CTreeNode* parent, CSymbol* callee, std::initializer_list<Arg> args,
            std::initializer_list<CMountOperand> receivers = {}, const CMountOperand* via = nullptr) {
    CSentenceNode* s = Open(parent, ZM_SENT_CALL);
    CMountCall* k = static_cast<CMountCall*>(zmount_interface_NewMountObject(ZM_OBJ_CALL));
    k->callee = callee;
    if (via) zmount_interface_SetFunctionClassVarCallInsnsVar(k, via);
    std::vector<CParamsCallNode*> a, r;
    for (const Arg& x : args) a.push_back(ArgNode(x.op, x.kind));
    // Receivers are where the results are stored, so they are always passed as operands, in the
    // order of the callee's results.
    for (const CMountOperand& x : receivers) r.push_back(ArgNode(x, ZM_ARG_OPERAND));
    k->args = ChainArgs(a);
    k->results = ChainArgs(r);
    s->call = k;
    Close(parent, s);
  }
  void Return(CTreeNode* parent, std::initializer_list<Arg> values) {
    CSentenceNode* s = Open(parent, ZM_SENT_RETURN);
    CMountNodeRef* ref = static_cast<CMountNodeRef*>(zmount_interface_NewMountObject(ZM_OBJ_NODE_REF));
    std::vector<CParamsCallNode*> v;
    for (const Arg& x : values) v.push_back(ArgNode(x.op, x.kind));
    // The values hang on a reference node. A return without values still has that node, holding
    // null.
    ref->node = ChainArgs(v);
    s->ref = ref;
    Close(parent, s);
  }
  void Simple(CTreeNode* parent, int type) { Close(parent, Open(parent, type)); }

  // --- labels
  CLexWord* Word(const char16_t* text) {
    CLexWord* w = new CLexWord();
    w->text = text;
    // The sentence keeps only the pointer, so the word is held here until the context has been
    // cleared.
    words_.push_back(w);
    return w;
  }
  void Label(CTreeNode* parent, const char16_t* name) {
    CSentenceNode* s = Open(parent, ZM_SENT_LABEL);
    s->word = Word(name);
    Close(parent, s);
  }
  // Gotos are bound to their labels once the function's labels are known.
  void Goto(CTreeNode* parent, const char16_t* name) {
    CSentenceNode* s = Open(parent, ZM_SENT_GOTO);
    s->word = Word(name);
    Close(parent, s);
    // The label may come later in the function and have no symbol yet, so the jump waits here for
    // BindGotos.
    gotos_.push_back(s);
  }
  // Call it once the labels are mounted and before code is generated. Emptying the list afterwards
  // keeps these jumps from being looked up again for a later function.
  void BindGotos() {
    for (CSentenceNode* s : gotos_) {
      CSymbol* l = Sym(s->word->text.GetText());
      EXPECT_NE(l, nullptr);
      s->labelSymbol = l;
    }
    gotos_.clear();
  }

  // --- the runtime the test programs use: printf and ExitProcess.
  void Runtime() {
    printf_ = Func(u"printf", ZM_CALL_C, {{u"addr", u"fmt"}, {nullptr, u""}}, {{u"int32", u""}}, false, true);
    exit_ = Func(u"ExitProcess", ZM_CALL_STDCALL, {{u"uint32", u"code"}}, {}, false, true);
    // Functions without a body need this mark to get a symbol entry, and a call to one without it
    // fails the build.
    zmount_interface_SetSymbolUsed(Sym(u"printf"), true);
    zmount_interface_SetSymbolUsed(Sym(u"ExitProcess"), true);
    String(u"fmtD", "%d ");
    String(u"fmtU", "%u ");
    // Receives printf's int32 result in Print, so Runtime must have run before Print or Exit is
    // used.
    Global(u"int32", u"printed");
  }
  // printf("%d ", value)
  void Print(CTreeNode* parent, Arg value, bool asUnsigned = false) {
    Call(parent, Sym(u"printf"), {Addr(asUnsigned ? u"fmtU" : u"fmtD"), value}, {Op(u"printed")});
  }
  void Exit(CTreeNode* parent, Arg code) { Call(parent, Sym(u"ExitProcess"), {code}); }

 private:
  std::vector<CLexWord*> words_;
  std::vector<CSentenceNode*> gotos_;
  int globalNumber_ = 0;
  int localNumber_ = 0;
  CFunctionNode* printf_ = nullptr;
  CFunctionNode* exit_ = nullptr;
};

// Import library of the runtime (built once per test program).
inline const std::string& RuntimeLib() {
  // Serves only as a "done" flag: the text is not a path, and the libraries are found by their
  // fixed names in the working directory.
  static std::string lib;
  if (lib.empty()) {
    port::WriteWholeFile(u"zg_k32.def", "LIBRARY kernel32.dll\nEXPORTS\nExitProcess@4\nMessageBoxA@16\n");
    port::WriteWholeFile(u"zg_crt.def", "LIBRARY msvcrt.dll\nEXPORTS\nprintf\n");
    // The @4 in the definition matches the stdcall symbol in the objects, while -k drops the
    // suffix from the name imported from the DLL. printf is a C function without a suffix, so the
    // second call does without it.
    RunTool(u"/usr/bin/llvm-dlltool", {u"-m", u"i386", u"-k", u"-d", u"zg_k32.def", u"-l", u"zg_k32.lib"});
    RunTool(u"/usr/bin/llvm-dlltool", {u"-m", u"i386", u"-d", u"zg_crt.def", u"-l", u"zg_crt.lib"});
    lib = "ok";
  }
  return lib;
}

// ok is set only after every requested step succeeded. The two file names are filled in at the
// start, so they say nothing about whether the files were written.
struct Built {
  bool ok = false;
  std::string error;
  std::string obj, exe;
};

// Generates and writes name.obj; links name.exe when link is set.
inline Built Build(Prog& p, const std::string& name, bool link = true, const std::vector<std::string>& extra = {}) {
  Built b;
  b.obj = name + ".obj";
  b.exe = name + ".exe";
  if (!GenerateCode(p.ctx, &b.error)) return b;
  if (!WriteObjectFile(p.ctx, b.obj.c_str(), &b.error)) return b;
  if (link) {
    RuntimeLib();
    // No entry point is given here; the object's own directive section names it.
    std::vector<std::u16string> args = {u"/SAFESEH:NO", u"/FIXED", u"/NODEFAULTLIB", u"/SUBSYSTEM:CONSOLE",
                                        U("/OUT:" + b.exe), U(b.obj)};
    for (const std::string& e : extra) args.push_back(U(e));
    args.push_back(u"zg_k32.lib");
    args.push_back(u"zg_crt.lib");
    int rc = 0;
    // Passing rc turns a failed link into an error in the result instead of a test failure raised
    // inside RunTool.
    std::string out = RunTool(u"/usr/bin/lld-link", args, &rc);
    if (rc != 0) {
      b.error = "lld-link: " + out;
      return b;
    }
  }
  b.ok = true;
  return b;
}

// Reads only the exe name, so b should come from a Build that linked and answered ok.
inline zt::PeRunResult RunExe(const Built& b) {
  zt::PeRunner runner;
  return runner.RunFile(b.exe);
}

}  // namespace zg
