// Records shared by ZMount and its callers: the statement tree, type definitions,
// symbols and the operation records the compiler fills.
//
// Both sides compile this one declaration. Ownership rule across the boundary:
// every record here lives in ZMount's heap. Callers obtain records and nodes from
// zmount_interface_NewMountObject, buffers from zmount_interface_Malloc, and set
// CWString members only through zmount_interface_CopyWString (never by plain
// assignment, which would put a caller-heap buffer into a ZMount record). Callers
// may read every field and write the plain (integer, pointer, flag) fields.
// Tree nodes, operation records and symbols come from ZMount's copy of the
// small-block pool (foundation/pool.h): a program makes them by the hundred
// thousand, and they are freed with their exact type.
//
// Pointers and values that the original design packed into "32-bit words" are
// typed fields here; the target's machine word is 4 bytes whatever the host is.
#ifndef ZMOUNT_RECORDS_H
#define ZMOUNT_RECORDS_H

#include <cstdint>

#include "foundation/linklist.h"
#include "foundation/wstring.h"

class CSymbol;
class CFunctionSymbol;
class CClassDefine;
class CTreeNode;
class CFunctionNode;
class CParamsNode;
class CParamsCallNode;
class CVarDeclareNode;
class CSentenceNode;
class CConditionNode;
class CSectionNode;
class CIncludeLibNode;
struct CLexWord;
class CInsnsList;

// ---------------------------------------------------------------------------
// Codes

enum ZMountNodeType : int32_t {
  ZM_NODE_DEBUG_RECORD = 0,
  ZM_NODE_ROOT = 1,
  ZM_NODE_SECTION = 2,
  ZM_NODE_FUNCTION = 3,
  ZM_NODE_PARAMS = 4,
  ZM_NODE_PARAMS_CALL = 5,
  ZM_NODE_VAR_DECLARE = 6,
  ZM_NODE_SENTENCE = 7,
  ZM_NODE_CONDITION = 8,
  ZM_NODE_INCLUDE_LIB = 9,
};

// Object type numbers of zmount_interface_NewMountObject / DeleteMountObject.
enum ZMountObjectType : int32_t {
  ZM_OBJ_FUNCTION = 3,
  ZM_OBJ_PARAMS = 4,
  ZM_OBJ_PARAMS_CALL = 5,
  ZM_OBJ_VAR_DECLARE = 6,
  ZM_OBJ_SENTENCE = 7,
  ZM_OBJ_CONDITION = 8,
  ZM_OBJ_INCLUDE_LIB = 9,
  ZM_OBJ_CLASS_DEFINE = 11,
  ZM_OBJ_CALL = 12,
  ZM_OBJ_COMPARE_EXPR = 13,
  ZM_OBJ_INSN_EXPR = 14,
  ZM_OBJ_NODE_REF = 15,
};

enum ZMountSectionKind : int32_t {
  ZM_SECTION_CODE = 1,
  ZM_SECTION_STACK = 2,
  ZM_SECTION_DATA = 3,
  ZM_SECTION_CONST = 4,
  ZM_SECTION_BSS = 5,
  ZM_SECTION_DRECTVE = 6,
  ZM_SECTION_ZDEBUG = 7,
};

enum ZMountSentenceType : int32_t {
  ZM_SENT_BODY = 1,
  ZM_SENT_LOCAL_VAR = 2,
  ZM_SENT_INSN = 3,
  ZM_SENT_LABEL = 4,
  ZM_SENT_GOTO = 5,
  ZM_SENT_IF = 6,
  ZM_SENT_ELSE_IF = 7,
  ZM_SENT_ELSE = 8,
  ZM_SENT_LOOP = 9,
  ZM_SENT_BREAK = 10,
  ZM_SENT_CONTINUE = 11,
  ZM_SENT_RETURN = 12,
  ZM_SENT_CALL = 13,
  ZM_SENT_SWITCH = 14,
  ZM_SENT_CASE = 15,
  ZM_SENT_DEFAULT = 16,
};

enum ZMountSymbolKind : int32_t {
  ZM_SYM_NONE = 0,
  ZM_SYM_TYPE = 2,
  ZM_SYM_CONSTANT = 3,
  ZM_SYM_SECTION = 4,
  ZM_SYM_FUNCTION = 5,
  ZM_SYM_FUNCTION_DECL = 6,
  ZM_SYM_EXTERN = 7,  // assembler only
  ZM_SYM_GLOBAL_VAR = 8,
  ZM_SYM_LOCAL_VAR = 9,
  ZM_SYM_PARAM = 10,
  ZM_SYM_LABEL = 11,
};

enum ZMountClassKind : int32_t {
  ZM_CLASS_NONE = 0,
  ZM_CLASS_BUILTIN = 1,
  ZM_CLASS_STRUCT = 2,
  ZM_CLASS_UNION = 3,
  ZM_CLASS_ENUM = 4,
  ZM_CLASS_FUNCTION = 5,
};

// Type class codes of the keyword code space (built-in type keywords).
enum ZMountTypeClass : uint32_t {
  ZM_TC_INT8 = 0x101000,
  ZM_TC_UINT8 = 0x101001,
  ZM_TC_INT16 = 0x101002,
  ZM_TC_UINT16 = 0x101003,
  ZM_TC_INT32 = 0x101004,
  ZM_TC_UINT32 = 0x101005,
  ZM_TC_INT64 = 0x101006,
  ZM_TC_UINT64 = 0x101007,
  ZM_TC_FLOAT32 = 0x101008,
  ZM_TC_FLOAT64 = 0x101009,
  ZM_TC_FLOAT80 = 0x10100A,
  ZM_TC_ADDR = 0x10100B,
};

// Canonical name of a built-in type keyword code (0x101000..0x10100B), NULL for
// any other code. A language file may spell these keywords any way it likes;
// the library declares them under these names, so a caller that meets a
// built-in type keyword asks zmount_interface_GetClassDefine with this name.
inline const char16_t* ZMountBuiltinTypeName(uint32_t classCode) {
  static const char16_t* const kNames[12] = {u"int8",    u"uint8",   u"int16",   u"uint16",
                                             u"int32",   u"uint32",  u"int64",   u"uint64",
                                             u"float32", u"float64", u"float80", u"addr"};
  if (classCode < ZM_TC_INT8 || classCode > ZM_TC_ADDR) return nullptr;
  return kNames[classCode - ZM_TC_INT8];
}

// Calling conventions (low 4 bits of CFunctionNode::attributes).
enum ZMountCallConv : uint32_t {
  ZM_CALL_DEFAULT = 1,
  ZM_CALL_C = 2,
  ZM_CALL_STDCALL = 3,
  ZM_CALL_MASK = 0xF,
};

// Codes of zmount_interface_MountFunction (negated when they concern the second name).
enum ZMountFunctionCode : int32_t {
  ZM_FUNC_OK = 0,
  ZM_FUNC_ENTRY_TWICE = 242,      // a second entry function
  ZM_FUNC_NAME_IN_USE = 250,      // the name belongs to a symbol that is not a function
  ZM_FUNC_SAME_SIGNATURE = 251,   // same parameter types already declared
  ZM_FUNC_C_OVERLOAD = 252,       // a C-style function cannot be overloaded
};

// ---------------------------------------------------------------------------
// Operation records filled by the compiler

enum ZMountOperandMode : int32_t {
  ZM_MODE_OBJECT = 0,    // the object itself
  ZM_MODE_ADDRESS = 1,   // its address
  ZM_MODE_INDIRECT = 2,  // the object at the address held in it
  ZM_MODE_FUNC_ADDR = 3  // the address of a function
};

// Copied by value wherever it moves. The pointers come first and the 32-bit
// fields after them, so that a 64-bit host packs the record without holes
// (48 bytes instead of 64): a program holds two in every expression record.
struct CMountOperand {
  CSymbol* symbol;
  CClassDefine* type;
  CClassDefine* pointeeType;
  CSymbol* indexSymbol;
  int32_t value;
  int32_t mode;
  int32_t byteOffset;
  int32_t blockSize;
  ZT_POOLED_CLASS
};

// Record type 13 (comparison) or 14 (instruction, switch, case). A value
// slot (an instruction's right in form 3, a comparison's right in form 4 or
// left in form 5) carries its value in `value`; its `type`, when set, is the
// value's class (uint32 for a literal above 0x7FFFFFFF).
struct CMountExpr {
  int32_t form;
  int32_t op;
  CMountOperand left;
  CMountOperand right;
  ZT_POOLED_CLASS
};

// Record type 12. `callee` is the chosen function's symbol. For a call through a
// function-typed variable, zmount_interface_SetFunctionClassVarCallInsnsVar
// stores an owned copy of the variable's operand in `calleeOperand` and sets
// `viaVariable`; `callee` is then not used.
struct CMountCall {
  CSymbol* callee;
  CParamsCallNode* args;
  CParamsCallNode* results;
  uint8_t viaVariable;
  CMountOperand* calleeOperand;
  ZT_POOLED_CLASS
};

// Record type 15: the first CParamsCallNode of a return sentence's values.
struct CMountNodeRef {
  CTreeNode* node;
  ZT_POOLED_CLASS
};

// ---------------------------------------------------------------------------
// Symbols

// A symbol of the scoped symbol table. Made only by the library.
class CSymbol {
 public:
  int32_t kind;
  // The declared thing, by kind (2 type, 3/8/9 variable node, 4 section,
  // 5/6 function, 10 parameter). Labels (kind 11) use labelOffset instead.
  union {
    void* object;
    CClassDefine* classDefine;
    CVarDeclareNode* var;
    CSectionNode* section;
    CFunctionNode* function;
    CParamsNode* param;
  };
  CWString name;
  uint8_t used;
  uint8_t isFunctionForm;  // the record is a CFunctionSymbol
  int32_t fileSymbolIndex; // index in the object file's symbol table; -1 until written
  int32_t labelOffset;     // kind 11: code offset, -1 until placed
  uint64_t sequence;       // order of creation: the object file lists symbols in this order
  ZT_POOLED_CLASS
};

// Function form: partner (the function's other name) and the overload chain.
class CFunctionSymbol : public CSymbol {
 public:
  CFunctionSymbol* partner;
  CFunctionSymbol* nextOverload;
  // 0 for the symbol found by name; 1, 2, ... for further overloads in chain
  // order. The object writer gives an overload an object-file name of its own.
  int32_t overloadIndex;
};

// ---------------------------------------------------------------------------
// Tree nodes

class CTreeNode {
 public:
  CTreeNode* firstChild;
  CTreeNode* owner;
  CTreeNode* nextSibling;

  void SetChild(CTreeNode* node, int index = 0) {
    if (index != 0) return;
    firstChild = node;
    if (node) node->owner = GetSelf();
  }
  CTreeNode* GetSelf() { return this; }
  CTreeNode* GetLastSibling() {
    CTreeNode* n = this;
    while (n->nextSibling) n = n->nextSibling;
    return n;
  }
  void AppendChild(CTreeNode* node) {
    if (!firstChild) {
      SetChild(node, 0);
      return;
    }
    node->owner = firstChild->owner;
    firstChild->GetLastSibling()->nextSibling = node;
  }
  void AppendSibling(CTreeNode* node) {
    node->owner = owner;
    GetLastSibling()->nextSibling = node;
  }
};

class CZMLTreeNode : public CTreeNode {
 public:
  int32_t typeCode;
  ZT_POOLED_CLASS
};

class CZMLTreeNodeEx : public CZMLTreeNode {};

// Member of a struct, union or enumeration. The same six declaration fields,
// in the same order, begin the declaration block of CParamsNode and
// CVarDeclareNode.
class CClassDefine {
 public:
  class CVar {
   public:
    CClassDefine* type;          // NULL for an enumeration member
    CWString typeName;           // spelling of the member's type, may be empty
    CWString name;
    int32_t offset;              // -1 until laid out
    CClassDefine* pointeeType;   // type an "addr" member points to
    CIntStack dims;              // from the top: first dimension first
  };
  // Members in declaration order; the list owns them.
  class CVarList final : public CLinkOper {
   public:
    void FreeItem(void* item) override;
  };

  CWString name;
  int32_t size;        // bytes; 0 until laid out
  int32_t classKind;   // ZMountClassKind
  int32_t fileIndex;   // -1 for built-in types and until set
  int32_t typeNumber;  // -1 until set; 0..13 for the built-in types
  union {
    void* container;
    CVarList* members;        // kinds 2, 3, 4
    CFunctionNode* function;  // kind 5
  };
};

// Every type record the compiler mounted, in mount order; owns them.
class CClassDefineList final : public CLinkOper {
 public:
  void FreeItem(void* item) override;
};

class CCodeRootNode : public CZMLTreeNodeEx {
 public:
  CFunctionNode* entryFunction;
  CIncludeLibNode* firstLib;
  int32_t reserved;
  CClassDefineList* typeList;
};

class CSectionNode : public CZMLTreeNodeEx {
 public:
  CWString name;
  int32_t kind;           // ZMountSectionKind
  uint32_t alignment;     // COFF alignment flag, set by the object writer
  int32_t extra;
  int32_t dataSize;       // bytes
  int32_t number;         // 0-based place in the section chain
  uint8_t inOrder;        // byte-order switch for displacement/immediate bytes
  CSymbol* symbol;        // section symbol (kind 4)
};

class CCodeSectionNode : public CSectionNode {
 public:
  CInsnsList* insns;  // owned (x86/insn.h)
};

class CDataSectionNode : public CSectionNode {};

class CDebugSectionNode : public CSectionNode {
 public:
  CWStringList* files;  // owned; index = file index of the debug records
};

class CIncludeLibNode : public CZMLTreeNodeEx {
 public:
  CWString name;
};

class CFunctionNode : public CZMLTreeNode {
 public:
  CWString name;
  CWString secondName;     // empty when none
  int32_t codeStart;       // -1 until generated
  int32_t frameSize;       // bytes of the locals
  uint8_t hasLocals;
  uint32_t attributes;     // low 4 bits: ZMountCallConv
  CParamsNode* params;     // chain through nextSibling
  CParamsNode* results;    // chain through nextSibling
  int32_t number;          // -1 until numbered
  int32_t endLine;
  int32_t endOffset;
  uint8_t declaredOnly;
  // A later declaration that names this function again (alike parameters,
  // results and convention); a call fits the function when it fits any of
  // them. Chained through this field.
  CFunctionNode* nextDeclaration;
  // First child: the body sentence (type 1); local-variable sentences follow it.
};

class CParamsNode : public CZMLTreeNode {
 public:
  CClassDefine* type;  // NULL for the variadic marker
  CWString typeName;
  CWString name;
  int32_t offset;
  CClassDefine* pointeeType;
  CIntStack dims;
  int32_t size;        // bytes; -1 for the variadic marker
};

class CVarDeclareNode : public CZMLTreeNode {
 public:
  CClassDefine* type;  // NULL for an enumeration constant
  CWString typeName;
  CWString name;
  int32_t offset;      // -1 until laid out
  CClassDefine* pointeeType;
  CIntStack dims;
  int32_t dataSize;    // element count x type size
  void* initData;      // from zmount_interface_Malloc; owned when `type` is set
  int32_t constValue;  // value of an enumeration constant (type NULL)
  uint8_t hasData;
  int32_t fileIndex;   // -1 until set
  int32_t number;      // -1 until set
  uint8_t isExtern;
};

enum ZMountArgKind : int32_t { ZM_ARG_OPERAND = 1, ZM_ARG_VALUE = 2 };

class CParamsCallNode : public CZMLTreeNode {
 public:
  int32_t argKind;        // ZMountArgKind
  CMountOperand operand;  // a value is carried in operand.value
};

class CSentenceNode : public CZMLTreeNode {
 public:
  int32_t blockId;       // -1 when the sentence opens no block
  int32_t sentenceType;  // ZMountSentenceType
  int32_t fileIndex;
  int32_t line;
  // Payload by sentence type.
  union {
    void* payload;
    CVarDeclareNode* var;       // 2
    CMountExpr* expr;           // 3, 14, 15
    CLexWord* word;             // 4 before mounting, 5 before binding
    CSymbol* labelSymbol;       // 4 after mounting, 5 after binding
    CConditionNode* condition;  // 6, 7, 9
    CMountNodeRef* ref;         // 12
    CMountCall* call;           // 13
  };
  int32_t column;        // column of the sentence's first word; -1 when it has no position
};

enum ZMountCondLink : int32_t { ZM_COND_NONE = 0, ZM_COND_AND = 1, ZM_COND_OR = 2 };

class CConditionNode : public CZMLTreeNode {
 public:
  CMountExpr* compare;  // NULL for a group node whose children are the grouped conditions
  int32_t link;         // ZMountCondLink: link to the preceding condition
};

class CDebugNode : public CZMLTreeNodeEx {
 public:
  uint16_t recordKind;  // 1 line, 2 variable, 3 function
  uint16_t fileIndex;
  int32_t value;        // line; variable number; function number
  int32_t offset;       // code offset; data offset; start code offset
};
class CDebugLineNode : public CDebugNode {};
class CDebugVarNode : public CDebugNode {};
class CDebugFunctionNode : public CDebugNode {
 public:
  int32_t endOffset;
};

// The bytes a function's own return removes from the stack: its parameter
// slots (a word each, larger ones rounded up to words), the hidden address of
// a large result and, in the default convention, the further results' slots.
// A C function leaves them to its caller (0). `ret imm16` can remove at most
// 65535 bytes, so a callee-removed area past that cannot be compiled.
inline int64_t ZMountCalleeRemovedBytes(const CFunctionNode* func) {
  constexpr int64_t kWord = 4;
  uint32_t conv = func->attributes & ZM_CALL_MASK;
  if (conv == ZM_CALL_C) return 0;
  int64_t count = 0;
  for (const CTreeNode* n = func->params; n; n = n->nextSibling) {
    const CParamsNode* p = static_cast<const CParamsNode*>(n);
    if (!p->type) continue;
    count += p->size <= kWord ? kWord : (static_cast<int64_t>(p->size) + kWord - 1) / kWord * kWord;
  }
  if (const CParamsNode* r = func->results) {
    if (r->size > 2 * kWord) count += kWord;
    if (conv == ZM_CALL_DEFAULT)
      for (const CTreeNode* n = r->nextSibling; n; n = n->nextSibling) count += kWord;
  }
  return count;
}
constexpr int64_t kZMountMaxCalleeRemovedBytes = 0xFFFF;

#endif
