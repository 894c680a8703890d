// The assembler's statement tree: sections with their variables, functions
// with parameters and statement blocks, conditions, library references,
// instruction-set choices and debug records. The code generator, the
// debug-data writer and the object writer read it.
//
// Every node derives CTreeNode: one child slot, the owner, the next sibling
// and a type code. A node owns its following siblings and the children it
// links to; chains are released iteratively, so a section of many
// thousands of variables never recurses deeply.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/linklist.h"
#include "foundation/tokenizer.h"
#include "foundation/wstring.h"
#include "zasm/classdef.h"

class CInsn;
class CInsnsList;
struct CAsmSymbol;

// Tree type codes (the assembler's own).
namespace zasmtree {
constexpr int32_t kOther = 0;  // debug records, conditions, libraries, instruction sets
constexpr int32_t kRoot = 1;
constexpr int32_t kSection = 2;
constexpr int32_t kFunction = 3;
constexpr int32_t kParameter = 4;
constexpr int32_t kVariable = 5;
constexpr int32_t kSentence = 6;
}  // namespace zasmtree

// Section kinds.
namespace zasmsection {
constexpr int32_t kCode = 1;
constexpr int32_t kStack = 2;
constexpr int32_t kData = 3;
constexpr int32_t kConst = 4;
constexpr int32_t kBss = 5;
constexpr int32_t kDirectives = 6;
constexpr int32_t kDebug = 7;
}  // namespace zasmsection

// The fixed name of a section kind (".code" ... ".zdebug"); empty for others.
const char16_t* SectionKindName(int32_t kind);

// A record a statement owns besides tree nodes (a comparison, a call).
class CTreePayload {
 public:
  virtual ~CTreePayload() = default;
};

class CTreeNode {
 public:
  explicit CTreeNode(int32_t type) : m_type(type) {}
  virtual ~CTreeNode();
  CTreeNode(const CTreeNode&) = delete;
  CTreeNode& operator=(const CTreeNode&) = delete;

  // Deletes what the node links to: its following siblings and the children
  // it owns.
  virtual void Release();

  void SetChild(CTreeNode* node);
  CTreeNode* GetChild() const { return m_child; }
  void AppendChild(CTreeNode* node);
  void AppendSibling(CTreeNode* node);
  void InsertAfter(CTreeNode* node);
  // Unlinks a node from the child chain (deleting it with release). False
  // when it is not there.
  bool RemoveChild(CTreeNode* node, bool release);
  int ChildCount() const;

  CTreeNode* GetNext() const { return m_next; }
  CTreeNode* GetOwner() const { return m_owner; }
  int32_t GetType() const { return m_type; }

  // Deletes a chain of siblings starting at node, one after another.
  static void DeleteChain(CTreeNode* node);

 protected:
  void ReleaseSiblings();
  void ReleaseChildren();

  CTreeNode* m_child = nullptr;
  CTreeNode* m_owner = nullptr;
  CTreeNode* m_next = nullptr;
  int32_t m_type;
  CTreeNode* m_lastChild = nullptr;  // where the next AppendChild goes
};

class CSectionNode;
class CCodeSectionNode;
class CDebugSectionNode;
class CFunctionNode;
class CIncludeLibNode;
class CInsnsCollectionNode;

class CCodeRootNode : public CTreeNode {
 public:
  CCodeRootNode();
  ~CCodeRootNode() override;
  void Release() override;

  // Type 1, bit mode 32, no sections, entry, instruction sets, libraries or
  // source path (what an earlier run left is deleted).
  void Init();

  CSectionNode* FindSection(const CWString& name, int32_t kind) const;
  // Appends the section unless one of that name and kind is there (the
  // section then stays the caller's). False when it was not appended.
  bool AddSection(CSectionNode* section);
  CCodeSectionNode* CodeSection() const;
  CDebugSectionNode* DebugSection() const;
  bool AddIncludeLib(const CWString& path);
  bool AddInstructionSet(int32_t code);
  // True when no code, data, constant or reserved section has a child.
  bool IsEmpty() const;

  int32_t bitMode = 32;
  CFunctionNode* entry = nullptr;
  CInsnsCollectionNode* instructionSets = nullptr;
  CIncludeLibNode* libraries = nullptr;
  std::string sourcePath;  // narrow, in the system code page
};

class CSectionNode : public CTreeNode {
 public:
  explicit CSectionNode(int32_t kind);
  ~CSectionNode() override;
  void Release() override;

  CWString name;
  int32_t kind;
  int32_t size = 0;
  int32_t bitMode = 32;
  CAsmSymbol* symbol = nullptr;
  uint32_t writerWords[3] = {0, 0, 0};  // kept for the object writer
};

class CCodeSectionNode : public CSectionNode {
 public:
  CCodeSectionNode();
  ~CCodeSectionNode() override;
  bool HasInstructionList() const { return insns != nullptr; }
  CInsnsList* insns = nullptr;

  // A relocation of code already encoded: its place in the section, the
  // symbol it refers to, and whether it is relative (a branch target).
  struct CEncodedRelocation {
    uint32_t offset;
    uint32_t relative;
    void* symbol;
  };
  // The code of finished functions, encoded as soon as it was final; the
  // instruction records are gone. An instruction that still waited for
  // something (a later function, a check of the final pass) stays in the
  // list, its bytes left zero here until the object writer puts them at
  // their offset (keptOffsets).
  std::vector<uint8_t> encoded;
  std::vector<CEncodedRelocation> encodedRelocations;
  std::unordered_map<const CInsn*, int32_t> keptOffsets;

  // The offset of an instruction of the list: its kept place, or the next
  // one after the encoded code (running advances over those).
  int32_t ListedOffset(const CInsn* insn, int32_t size, int32_t& running) const {
    auto it = keptOffsets.find(insn);
    if (it != keptOffsets.end()) return it->second;
    int32_t at = running;
    running += size;
    return at;
  }
  int32_t EncodedSize() const { return static_cast<int32_t>(encoded.size()); }
};

class CDataSectionNode : public CSectionNode {
 public:
  explicit CDataSectionNode(int32_t kind) : CSectionNode(kind) {}
};

class CDebugNode;

class CDebugSectionNode : public CSectionNode {
 public:
  CDebugSectionNode() : CSectionNode(zasmsection::kDebug) {}
  // The index of the path in the file list (appended when new); -1 when out
  // of memory.
  int32_t AddFileName(const CWString& path);
  bool AddLineRecord(int32_t file, int32_t line, int32_t offset);
  bool AddVarRecord(CSectionNode* section, int32_t file, int32_t number, int32_t offset);
  bool AddFunctionRecord(int32_t file, int32_t number, int32_t start, int32_t end);

  CWStringList files;
  CCodeSectionNode* codeSection = nullptr;
  // Set by writing the debug-data file: the index in its merged file list
  // of each file of the list (-1 when it has none). The object's records
  // are written with these indexes; empty, they keep the list's own.
  std::vector<int> fileMap;
  // Set with fileMap: the assembled source's own place in the list. A
  // global's debug key is this file and the global's place among the
  // source's globals, so that a header's global included by two sources is
  // two things in the debug-data file, as it is two objects at run time.
  int32_t ownFile = 0;
};

// A section node of the kind: code (with a new instruction list), data,
// constant, reserved, directives or debug; nullptr for other kinds (the
// stack kind included) and when out of memory.
CSectionNode* NewSection(int32_t kind);

class CSentenceNode;

class CParamsNode : public CTreeNode {
 public:
  CParamsNode() : CTreeNode(zasmtree::kParameter) {}
  ~CParamsNode() override;
  void Release() override;

  CClassDefine::CVar decl;  // offset = frame offset
  int32_t kind = 0;         // 0 normal, 5 the variable-argument marker
  int32_t size = 0;         // bytes; -1 for the marker
};

class CFunctionNode : public CTreeNode {
 public:
  CFunctionNode() : CTreeNode(zasmtree::kFunction) {}
  ~CFunctionNode() override;
  void Release() override;

  // Sum of the parameters' sizes; -1 with a variable-argument marker.
  int32_t ParamsSize() const;
  // The stack slots of the parameters, one each whatever its size (what a
  // call pushes and the callee's ret removes); -1 with a variable-argument
  // marker.
  int32_t ParamSlots() const;
  // The bytes its ret removes in code of the bit mode: a machine word per
  // slot (0 with a variable-argument marker); the "@n" of its stdcall name.
  int32_t StackBytes(int32_t bitMode) const;
  // forward: step, 2*step, ...; backward: step*(count-i) for parameter i.
  void SetParamOffsets(int32_t step, bool forward);
  CParamsNode* FindParam(const CWString& paramName) const;

  CWString name;
  CWString alias;
  int32_t codeOffset = -1;
  int32_t frameSize = 0;
  uint8_t hasLocals = 0;
  int32_t attributes = 0;  // bit 0: C-style calling
  // The bit mode in force where the function was written: its code, its
  // argument slots and its stdcall name keep it whatever blocks follow.
  int32_t bitMode = 32;
  CIntStack savedRegisters;
  const CLexWord* functionToken = nullptr;
  const CLexWord* savedToken = nullptr;
  const CLexWord* lastToken = nullptr;
  int32_t number = -1;
  CSentenceNode* body = nullptr;  // owned
};

class CVarDeclareNode : public CTreeNode {
 public:
  CVarDeclareNode() : CTreeNode(zasmtree::kVariable) {}
  ~CVarDeclareNode() override;
  void Release() override;

  // A constant (an enumeration member) has no type name; its value is kept
  // in `value` and it owns no buffer.
  bool IsConstant() const { return decl.typeName.IsEmpty(); }
  // Replaces the initial bytes (copied); false when out of memory.
  bool SetData(const uint8_t* bytes, int32_t count);

  CClassDefine::CVar decl;
  int32_t dataSize = 0;
  uint8_t* data = nullptr;  // owned initial bytes (never for a constant)
  uint32_t value = 0;       // a constant's value
  uint8_t hasData = 0;
  int32_t fileIndex = -1;
  int32_t number = -1;
};

class CSentenceNode : public CTreeNode {
 public:
  CSentenceNode() : CTreeNode(zasmtree::kSentence) {}
  ~CSentenceNode() override;
  void Release() override;

  int32_t sentenceType = 0;
  int32_t blockScope = -1;
  // Type 2 a CVarDeclareNode, types 6, 7, 9 a CConditionNode chain (both
  // tree nodes), type 13 a CTreePayload; before a condition is read, the
  // position of the statement's first token (not owned).
  void* payload = nullptr;
  uint8_t ownsPayload = 0;
  const CLexWord* firstToken = nullptr;
};

class CConditionNode : public CTreeNode {
 public:
  CConditionNode() : CTreeNode(zasmtree::kOther) {}
  ~CConditionNode() override;
  void Release() override;

  CTreePayload* comparison = nullptr;  // owned; none for a group
  int32_t link = 0;                    // 1 and, 2 or
};

class CIncludeLibNode : public CTreeNode {
 public:
  CIncludeLibNode() : CTreeNode(zasmtree::kOther) {}
  ~CIncludeLibNode() override;
  void Release() override;
  CWString path;
};

class CInsnsCollectionNode : public CTreeNode {
 public:
  CInsnsCollectionNode() : CTreeNode(zasmtree::kOther) {}
  ~CInsnsCollectionNode() override;
  void Release() override;
  int32_t code = 0;
};

class CDebugNode : public CTreeNode {
 public:
  explicit CDebugNode(int32_t kind) : CTreeNode(zasmtree::kOther), recordKind(kind) {}
  ~CDebugNode() override;
  void Release() override;
  int32_t recordKind;  // 1 line, 2 variable, 3 function
};

class CDebugLineNode : public CDebugNode {
 public:
  CDebugLineNode() : CDebugNode(1) {}
  int32_t file = -1;
  int32_t line = -1;
  int32_t offset = 0;
};

class CDebugVarNode : public CDebugNode {
 public:
  CDebugVarNode() : CDebugNode(2) {}
  int32_t file = -1;
  int32_t number = -1;
  int32_t offset = 0;
  CSectionNode* section = nullptr;
};

class CDebugFunctionNode : public CDebugNode {
 public:
  CDebugFunctionNode() : CDebugNode(3) {}
  int32_t file = -1;
  int32_t number = -1;
  int32_t start = 0;
  int32_t end = 0;
};
