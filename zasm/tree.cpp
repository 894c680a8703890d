/*
 * Implements the ownership and linking of the statement tree. A node deletes its children and the
 * siblings after it, so whoever holds the first node of a chain holds the whole chain; derived
 * classes add what they own beside it, such as a function's body or a variable's bytes. Parsers
 * fill the tree through AppendChild and the root's Add methods, and later stages walk it with
 * GetChild and GetNext. Casts on children rely on position: the root holds sections, a function
 * holds parameters, so a node of another kind must not be linked there.
 */
#include "zasm/tree.h"

#include <cstring>
#include <new>

#include "x86/insn.h"

// The CSectionNode constructor takes its name from here, and FindSection compares that name
// together with the kind.
const char16_t* SectionKindName(int32_t kind) {
  switch (kind) {
    case zasmsection::kCode: return u".code";
    case zasmsection::kStack: return u".stack";
    case zasmsection::kData: return u".data";
    case zasmsection::kConst: return u".const";
    case zasmsection::kBss: return u".bss";
    case zasmsection::kDirectives: return u".drectve";
    case zasmsection::kDebug: return u".zdebug";
    default: return u"";
  }
}

// --- CTreeNode ---------------------------------------------------------------

CTreeNode::~CTreeNode() { CTreeNode::Release(); }

// The next pointer is saved and then cleared before the delete. Otherwise, in a chain A, B, C,
// deleting A would delete B and C through its destructor, and the loop would go on with a dead B.
void CTreeNode::DeleteChain(CTreeNode* node) {
  while (node) {
    CTreeNode* next = node->m_next;
    node->m_next = nullptr;
    delete node;
    node = next;
  }
}

// Whoever links to this node is not told, so deleting a node that is still in a child chain also
// deletes the nodes after it and leaves the owner's pointer dangling. Unlink it with RemoveChild
// first.
void CTreeNode::ReleaseSiblings() {
  CTreeNode* next = m_next;
  m_next = nullptr;
  DeleteChain(next);
}

void CTreeNode::ReleaseChildren() {
  CTreeNode* child = m_child;
  m_child = nullptr;
  m_lastChild = nullptr;
  DeleteChain(child);
}

void CTreeNode::Release() {
  ReleaseSiblings();
  ReleaseChildren();
}

// Links a new first child without deleting the old chain, which the caller must have dealt with.
// Only the first node gets its owner set, and the forgotten tail makes the next AppendChild search
// for the end.
void CTreeNode::SetChild(CTreeNode* node) {
  m_child = node;
  m_lastChild = nullptr;
  if (node) node->m_owner = this;
}

// Takes a single node or a whole chain. Remembering the tail makes adding thousands of variables
// one by one a constant-time step each.
void CTreeNode::AppendChild(CTreeNode* node) {
  if (!node) return;
  node->m_owner = this;
  if (!m_child) {
    m_child = node;
    // If the node brings siblings along, this is not the real tail; the m_next test on the next
    // append notices that and walks to the end.
    m_lastChild = node;
    return;
  }
  // The remembered tail is used while it still ends this node's chain.
  CTreeNode* tail = m_lastChild;
  // The remembered tail can be stale: SetChild clears it, and AppendSibling or InsertAfter can
  // link nodes behind it without updating it.
  if (!tail || tail->m_owner != this || tail->m_next) {
    tail = m_child;
    while (tail->m_next) tail = tail->m_next;
  }
  tail->m_next = node;
  // Gives the appended nodes their owner and ends on the last one, which becomes the new tail.
  while (node->m_next) {
    node->m_owner = this;
    node = node->m_next;
  }
  node->m_owner = this;
  m_lastChild = node;
}

// Walks from this node to the end of its chain, so the cost grows with the chain. Only the first
// added node gets the owner.
void CTreeNode::AppendSibling(CTreeNode* node) {
  if (!node) return;
  CTreeNode* tail = this;
  while (tail->m_next) tail = tail->m_next;
  tail->m_next = node;
  node->m_owner = m_owner;
}

// Overwrites the node's own next pointer, so it must be a single node: siblings it brought along
// would be lost.
void CTreeNode::InsertAfter(CTreeNode* node) {
  if (!node) return;
  node->m_next = m_next;
  node->m_owner = m_owner;
  m_next = node;
}

bool CTreeNode::RemoveChild(CTreeNode* node, bool release) {
  CTreeNode* prev = nullptr;
  for (CTreeNode* c = m_child; c; prev = c, c = c->m_next) {
    if (c != node) continue;
    if (prev)
      prev->m_next = c->m_next;
    else
      m_child = c->m_next;
    // When the only child goes, prev is null and the tail is forgotten with it.
    if (m_lastChild == c) m_lastChild = prev;
    // Without this, deleting the node would delete the siblings that stay in the chain. With
    // release false the caller now owns the node.
    c->m_next = nullptr;
    if (release) delete c;
    return true;
  }
  return false;
}

int CTreeNode::ChildCount() const {
  int n = 0;
  for (CTreeNode* c = m_child; c; c = c->m_next) ++n;
  return n;
}

// --- Root ----------------------------------------------------------------------

CCodeRootNode::CCodeRootNode() : CTreeNode(zasmtree::kRoot) {}

// A virtual call from a base destructor does not reach the derived override, so the class runs its
// own Release here. Release leaves its pointers null, which makes the base destructor's second
// pass harmless.
CCodeRootNode::~CCodeRootNode() { Release(); }

void CCodeRootNode::Release() {
  CTreeNode::Release();
  DeleteChain(instructionSets);
  instructionSets = nullptr;
  DeleteChain(libraries);
  libraries = nullptr;
  // The entry is a reference the root does not own; it is cleared, not deleted.
  entry = nullptr;
}

void CCodeRootNode::Init() {
  Release();
  m_type = zasmtree::kRoot;
  bitMode = 32;
  sourcePath.clear();
}

// Both name and kind must match, so sections that share a name but differ in kind can stand side
// by side.
CSectionNode* CCodeRootNode::FindSection(const CWString& name, int32_t kind) const {
  for (CTreeNode* c = m_child; c; c = c->GetNext()) {
    auto* s = static_cast<CSectionNode*>(c);
    if (s->kind == kind && s->name.Equals(name)) return s;
  }
  return nullptr;
}

bool CCodeRootNode::AddSection(CSectionNode* section) {
  if (!section || FindSection(section->name, section->kind)) return false;
  AppendChild(section);
  return true;
}

CCodeSectionNode* CCodeRootNode::CodeSection() const {
  for (CTreeNode* c = m_child; c; c = c->GetNext())
    if (static_cast<CSectionNode*>(c)->kind == zasmsection::kCode) return static_cast<CCodeSectionNode*>(c);
  return nullptr;
}

CDebugSectionNode* CCodeRootNode::DebugSection() const {
  for (CTreeNode* c = m_child; c; c = c->GetNext())
    if (static_cast<CSectionNode*>(c)->kind == zasmsection::kDebug) return static_cast<CDebugSectionNode*>(c);
  return nullptr;
}

// Keeps libraries in the order they were added, with repeats. False means out of memory.
bool CCodeRootNode::AddIncludeLib(const CWString& path) {
  auto* node = new (std::nothrow) CIncludeLibNode();
  if (!node) return false;
  node->path = path;
  if (libraries)
    libraries->AppendSibling(node);
  else
    libraries = node;
  return true;
}

bool CCodeRootNode::AddInstructionSet(int32_t code) {
  auto* node = new (std::nothrow) CInsnsCollectionNode();
  if (!node) return false;
  node->code = code;
  if (instructionSets)
    instructionSets->AppendSibling(node);
  else
    instructionSets = node;
  return true;
}

// Enumeration constants count too once they have been moved into ".data", so a source with nothing
// but an enumeration is not empty. Directive and debug sections do not count.
bool CCodeRootNode::IsEmpty() const {
  for (CTreeNode* c = m_child; c; c = c->GetNext()) {
    int32_t kind = static_cast<CSectionNode*>(c)->kind;
    bool counts = kind == zasmsection::kCode || kind == zasmsection::kData ||
                  kind == zasmsection::kConst || kind == zasmsection::kBss;
    if (counts && c->GetChild()) return false;
  }
  return true;
}

// --- Sections ------------------------------------------------------------------

CSectionNode::CSectionNode(int32_t k) : CTreeNode(zasmtree::kSection), name(SectionKindName(k)), kind(k) {}

CSectionNode::~CSectionNode() { Release(); }

void CSectionNode::Release() { CTreeNode::Release(); }

CCodeSectionNode::CCodeSectionNode() : CSectionNode(zasmsection::kCode) {
  // A constructor cannot report failure, so NewSection asks HasInstructionList and drops the
  // section when this is null.
  insns = new (std::nothrow) CInsnsList();
}

CCodeSectionNode::~CCodeSectionNode() {
  Release();
  delete insns;
}

// Asking twice for a path gives the same index, so records of one file share one entry.
int32_t CDebugSectionNode::AddFileName(const CWString& path) {
  int index = files.IndexOf(path);
  if (index >= 0) return index;
  if (!files.Add(path)) return -1;
  return files.GetCount() - 1;
}

bool CDebugSectionNode::AddLineRecord(int32_t file, int32_t line, int32_t offset) {
  auto* r = new (std::nothrow) CDebugLineNode();
  if (!r) return false;
  r->file = file;
  r->line = line;
  r->offset = offset;
  AppendChild(r);
  return true;
}

bool CDebugSectionNode::AddVarRecord(CSectionNode* section, int32_t file, int32_t number,
                                     int32_t offset) {
  auto* r = new (std::nothrow) CDebugVarNode();
  if (!r) return false;
  // A reference only: the record does not own the section.
  r->section = section;
  r->file = file;
  r->number = number;
  r->offset = offset;
  AppendChild(r);
  return true;
}

bool CDebugSectionNode::AddFunctionRecord(int32_t file, int32_t number, int32_t start, int32_t end) {
  auto* r = new (std::nothrow) CDebugFunctionNode();
  if (!r) return false;
  r->file = file;
  r->number = number;
  r->start = start;
  r->end = end;
  AppendChild(r);
  return true;
}

// The caller owns the result until AddSection accepts it.
CSectionNode* NewSection(int32_t kind) {
  switch (kind) {
    case zasmsection::kCode: {
      auto* s = new (std::nothrow) CCodeSectionNode();
      if (s && !s->HasInstructionList()) {
        delete s;
        return nullptr;
      }
      return s;
    }
    case zasmsection::kData:
    case zasmsection::kConst:
    case zasmsection::kBss:
    case zasmsection::kDirectives:
      return new (std::nothrow) CDataSectionNode(kind);
    case zasmsection::kDebug:
      return new (std::nothrow) CDebugSectionNode();
    default:
      return nullptr;
  }
}

// --- Functions, parameters, declarations -------------------------------------------

CParamsNode::~CParamsNode() { Release(); }
void CParamsNode::Release() { CTreeNode::Release(); }

CFunctionNode::~CFunctionNode() { Release(); }

void CFunctionNode::Release() {
  CTreeNode::Release();
  // The body is not in the child chain, which holds the parameters, so it needs its own delete.
  delete body;
  body = nullptr;
}

int32_t CFunctionNode::ParamsSize() const {
  int32_t total = 0;
  for (CTreeNode* c = m_child; c; c = c->GetNext()) {
    auto* p = static_cast<CParamsNode*>(c);
    // The marker's size is -1 and would spoil the sum, so the function answers -1 as soon as it
    // meets one.
    if (p->kind == 5) return -1;
    total += p->size;
  }
  return total;
}

int32_t CFunctionNode::ParamSlots() const {
  int32_t slots = 0;
  for (CTreeNode* c = m_child; c; c = c->GetNext()) {
    if (static_cast<CParamsNode*>(c)->kind == 5) return -1;
    ++slots;
  }
  return slots;
}

// Three parameters give 6 bytes in 16-bit code, 12 in 32-bit and 24 in 64-bit, whatever their
// sizes.
int32_t CFunctionNode::StackBytes(int32_t bitMode) const {
  int32_t slots = ParamSlots();
  int32_t word = bitMode == 16 ? 2 : bitMode == 64 ? 8 : 4;
  return slots < 0 ? 0 : slots * word;
}

// With three parameters and step 4, forward gives 4, 8, 12 and backward gives 12, 8, 4.
void CFunctionNode::SetParamOffsets(int32_t step, bool forward) {
  int32_t count = ChildCount();
  int32_t i = 0;
  for (CTreeNode* c = m_child; c; c = c->GetNext(), ++i) {
    auto* p = static_cast<CParamsNode*>(c);
    p->decl.offset = forward ? step * (i + 1) : step * (count - i);
  }
}

CParamsNode* CFunctionNode::FindParam(const CWString& paramName) const {
  for (CTreeNode* c = m_child; c; c = c->GetNext()) {
    auto* p = static_cast<CParamsNode*>(c);
    if (p->decl.name.Equals(paramName)) return p;
  }
  return nullptr;
}

CVarDeclareNode::~CVarDeclareNode() { Release(); }

void CVarDeclareNode::Release() {
  CTreeNode::Release();
  delete[] data;
  data = nullptr;
}

// The new buffer is filled before the old one is freed, so a failure leaves the old data in place
// and bytes may point into the old buffer. Null bytes give zeros; a count of 0 leaves no buffer.
bool CVarDeclareNode::SetData(const uint8_t* bytes, int32_t count) {
  uint8_t* copy = nullptr;
  if (count > 0) {
    copy = new (std::nothrow) uint8_t[count];
    if (!copy) return false;
    if (bytes) std::memcpy(copy, bytes, count);
    else std::memset(copy, 0, count);
  }
  delete[] data;
  data = copy;
  dataSize = count;
  return true;
}

// --- Statements and the rest ----------------------------------------------------------

CSentenceNode::~CSentenceNode() { Release(); }

// The payload is an untyped pointer, so sentenceType decides which destructor runs; it must agree
// with what was stored before ownsPayload is set. Owned payloads of other types are not deleted
// here.
void CSentenceNode::Release() {
  CTreeNode::Release();
  if (ownsPayload && payload) {
    if (sentenceType == 2 || sentenceType == 6 || sentenceType == 7 || sentenceType == 9)
      DeleteChain(static_cast<CTreeNode*>(payload));
    else if (sentenceType == 13)
      delete static_cast<CTreePayload*>(payload);
  }
  // Cleared even when not owned, so the destructor's repeated Release finds nothing to delete.
  payload = nullptr;
  ownsPayload = 0;
}

CConditionNode::~CConditionNode() { Release(); }

void CConditionNode::Release() {
  CTreeNode::Release();
  // The comparison is a CTreePayload outside the child chain, so the base Release does not reach
  // it.
  delete comparison;
  comparison = nullptr;
}

CIncludeLibNode::~CIncludeLibNode() { Release(); }
void CIncludeLibNode::Release() { CTreeNode::Release(); }

CInsnsCollectionNode::~CInsnsCollectionNode() { Release(); }
void CInsnsCollectionNode::Release() { CTreeNode::Release(); }

CDebugNode::~CDebugNode() { Release(); }
void CDebugNode::Release() { CTreeNode::Release(); }
