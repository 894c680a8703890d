// Statement tree: node construction, destruction and linking helpers.
#include <cstdlib>
#include <new>

#include "x86/insn.h"
#include "zmount/context.h"

// Lists are deleted through their exact type here.
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"

namespace {

// Returns null when memory runs out, so callers test the result before they set further fields.
// The typeCode stored here is what DeleteNode later switches on to pick the exact type to delete,
// so it has to match T.
template <class T>
T* NewZeroed(int32_t typeCode) {
  // Value-initialisation zero-fills the plain fields before the members with
  // constructors (strings, stacks) are constructed.
  T* node = new (std::nothrow) T();
  if (node) node->typeCode = typeCode;
  return node;
}

}  // namespace

// The -1 fields replace the zero fill, which could otherwise pass for a real offset, number or
// line.
CFunctionNode* NewFunctionNode() {
  CFunctionNode* f = NewZeroed<CFunctionNode>(ZM_NODE_FUNCTION);
  if (!f) return nullptr;
  f->codeStart = -1;
  f->attributes = ZM_CALL_DEFAULT;
  f->number = -1;
  f->endLine = -1;
  f->endOffset = -1;
  return f;
}

CParamsNode* NewParamsNode() {
  CParamsNode* p = NewZeroed<CParamsNode>(ZM_NODE_PARAMS);
  if (p) p->offset = -1;
  return p;
}

CParamsCallNode* NewParamsCallNode() { return NewZeroed<CParamsCallNode>(ZM_NODE_PARAMS_CALL); }

CVarDeclareNode* NewVarDeclareNode() {
  CVarDeclareNode* v = NewZeroed<CVarDeclareNode>(ZM_NODE_VAR_DECLARE);
  if (!v) return nullptr;
  v->offset = -1;
  v->fileIndex = -1;
  v->number = -1;
  return v;
}

// Position fields start at -1 because 0 is a valid place in the source-file list.
CSentenceNode* NewSentenceNode() {
  CSentenceNode* s = NewZeroed<CSentenceNode>(ZM_NODE_SENTENCE);
  if (!s) return nullptr;
  s->blockId = -1;
  s->fileIndex = -1;
  s->line = -1;
  s->column = -1;
  return s;
}

CConditionNode* NewConditionNode() { return NewZeroed<CConditionNode>(ZM_NODE_CONDITION); }

CIncludeLibNode* NewIncludeLibNode() { return NewZeroed<CIncludeLibNode>(ZM_NODE_INCLUDE_LIB); }

// Type definitions carry no node type code here and are released through DestroyClassDefine, not
// DeleteNode.
CClassDefine* NewClassDefine() {
  CClassDefine* c = new (std::nothrow) CClassDefine();
  if (!c) return nullptr;
  c->fileIndex = -1;
  c->typeNumber = -1;
  return c;
}

const char16_t* GetSectionName(int32_t kind) {
  switch (kind) {
    case ZM_SECTION_CODE: return u".code";
    case ZM_SECTION_STACK: return u".stack";
    case ZM_SECTION_DATA: return u".data";
    case ZM_SECTION_CONST: return u".const";
    case ZM_SECTION_BSS: return u".bss";
    case ZM_SECTION_DRECTVE: return u".drectve";
    case ZM_SECTION_ZDEBUG: return u".zdebug";
    default: return u"";
  }
}

// Returns null both when memory runs out and for a kind without a node type; ZM_SECTION_STACK has
// a name in GetSectionName but is refused here.
CSectionNode* NewSectionNode(int32_t kind) {
  CSectionNode* s = nullptr;
  switch (kind) {
    case ZM_SECTION_CODE: {
      CCodeSectionNode* c = NewZeroed<CCodeSectionNode>(ZM_NODE_SECTION);
      if (!c) return nullptr;
      c->insns = new (std::nothrow) CInsnsList();
      if (!c->insns) {
        // Deleted through its exact type because kind is not set until the end of this function,
        // and DeleteNode chooses a section's type by kind.
        delete c;
        return nullptr;
      }
      s = c;
      break;
    }
    case ZM_SECTION_DATA:
    case ZM_SECTION_CONST:
    case ZM_SECTION_BSS:
    case ZM_SECTION_DRECTVE:
      s = NewZeroed<CDataSectionNode>(ZM_NODE_SECTION);
      break;
    case ZM_SECTION_ZDEBUG: {
      CDebugSectionNode* d = NewZeroed<CDebugSectionNode>(ZM_NODE_SECTION);
      if (!d) return nullptr;
      d->files = new (std::nothrow) CWStringList();
      if (!d->files) {
        delete d;
        return nullptr;
      }
      s = d;
      break;
    }
    default:
      return nullptr;
  }
  if (!s) return nullptr;
  s->kind = kind;
  s->name = GetSectionName(kind);
  s->inOrder = 1;
  return s;
}

// ---------------------------------------------------------------------------
// Destruction

void DestroyClassDefine(CClassDefine* cls) {
  // classKind decides what the definition owns: a member list for structs, unions and
  // enumerations, a declaration node for function types. Other kinds release only the definition
  // itself.
  if (!cls) return;
  switch (cls->classKind) {
    case ZM_CLASS_STRUCT:
    case ZM_CLASS_UNION:
    case ZM_CLASS_ENUM:
      if (cls->members) {
        cls->members->RemoveAll();
        delete cls->members;
      }
      break;
    case ZM_CLASS_FUNCTION:
      DeleteNode(cls->function);
      break;
    default:
      break;
  }
  cls->container = nullptr;
  delete cls;
}

void CClassDefine::CVarList::FreeItem(void* item) { delete static_cast<CClassDefine::CVar*>(item); }

// Goes through DestroyClassDefine so that the members or the function declaration are released
// before the definition that holds them.
void CClassDefineList::FreeItem(void* item) { DestroyClassDefine(static_cast<CClassDefine*>(item)); }

void DestroyMountCall(CMountCall* call) {
  if (!call) return;
  DeleteChain(call->args);
  DeleteChain(call->results);
  // Deleting null is harmless, so a call marked viaVariable whose operand was not set yet passes
  // through here too.
  if (call->viaVariable || call->calleeOperand) delete call->calleeOperand;
  delete call;
}

void DestroyNodeRef(CMountNodeRef* ref) {
  if (!ref) return;
  // Releases the referenced node together with all siblings after it.
  DeleteChain(ref->node);
  delete ref;
}

// sentenceType alone selects how the payload is released, so the two must agree. Changing the type
// of a sentence that already has a payload would free it as the wrong type or not at all.
static void DestroySentencePayload(CSentenceNode* s) {
  switch (s->sentenceType) {
    case ZM_SENT_LOCAL_VAR:
      DeleteNode(s->var);
      break;
    case ZM_SENT_INSN:
    case ZM_SENT_SWITCH:
    case ZM_SENT_CASE:
      delete s->expr;
      break;
    case ZM_SENT_IF:
    case ZM_SENT_ELSE_IF:
    case ZM_SENT_LOOP:
      DeleteChain(s->condition);
      break;
    case ZM_SENT_RETURN:
      DestroyNodeRef(s->ref);
      break;
    case ZM_SENT_CALL:
      DestroyMountCall(s->call);
      break;
    default:
      // Labels and gotos hold a token of the caller or a symbol of the table.
      break;
  }
  s->payload = nullptr;
}

// Frees the node and what it owns, but neither its siblings nor the links to it: the owner or
// previous sibling still points at it afterwards. Unlink a single node first, or drop the whole
// list with DeleteChain.
void DeleteNode(CTreeNode* node) {
  if (!node) return;
  CZMLTreeNode* z = static_cast<CZMLTreeNode*>(node);
  switch (z->typeCode) {
    case ZM_NODE_ROOT:
      DestroyMountContext(static_cast<CMountContext*>(node));
      return;
    case ZM_NODE_SECTION: {
      CSectionNode* s = static_cast<CSectionNode*>(node);
      DeleteChain(s->firstChild);
      s->firstChild = nullptr;
      switch (s->kind) {
        case ZM_SECTION_CODE: {
          CCodeSectionNode* c = static_cast<CCodeSectionNode*>(s);
          delete c->insns;
          delete c;
          return;
        }
        case ZM_SECTION_ZDEBUG: {
          CDebugSectionNode* d = static_cast<CDebugSectionNode*>(s);
          delete d->files;
          delete d;
          return;
        }
        // Data, constant, bss and drectve sections share one node type, as NewSectionNode creates
        // them.
        default:
          delete static_cast<CDataSectionNode*>(s);
          return;
      }
    }
    case ZM_NODE_FUNCTION: {
      CFunctionNode* f = static_cast<CFunctionNode*>(node);
      // Parameters, results and body are three separate chains, and each has to be released.
      DeleteChain(f->params);
      DeleteChain(f->results);
      DeleteChain(f->firstChild);
      delete f;
      return;
    }
    case ZM_NODE_PARAMS:
      delete static_cast<CParamsNode*>(node);
      return;
    case ZM_NODE_PARAMS_CALL:
      delete static_cast<CParamsCallNode*>(node);
      return;
    case ZM_NODE_VAR_DECLARE: {
      CVarDeclareNode* v = static_cast<CVarDeclareNode*>(node);
      // Released with free, so the initial data of a typed variable must come from malloc or its
      // relatives, not from new.
      if (v->type && v->initData) std::free(v->initData);
      delete v;
      return;
    }
    case ZM_NODE_SENTENCE: {
      CSentenceNode* s = static_cast<CSentenceNode*>(node);
      DestroySentencePayload(s);
      // Nested sentences belong to their block sentence.
      DeleteChain(s->firstChild);
      delete s;
      return;
    }
    case ZM_NODE_CONDITION: {
      CConditionNode* c = static_cast<CConditionNode*>(node);
      delete c->compare;
      DeleteChain(c->firstChild);
      delete c;
      return;
    }
    case ZM_NODE_INCLUDE_LIB:
      delete static_cast<CIncludeLibNode*>(node);
      return;
    case ZM_NODE_DEBUG_RECORD: {
      CDebugNode* d = static_cast<CDebugNode*>(node);
      // Kind 3 is the larger record made by AddDebugFunctionRecord; the line and variable kinds
      // are deleted through the base record type.
      if (d->recordKind == 3)
        delete static_cast<CDebugFunctionNode*>(d);
      else
        delete d;
      return;
    }
    // A node with an unknown type code is left allocated, since its real type cannot be told.
    default:
      return;
  }
}

void DeleteChain(CTreeNode* node) {
  while (node) {
    // Read before the delete, because the link lies inside the node being freed.
    CTreeNode* next = node->nextSibling;
    DeleteNode(node);
    node = next;
  }
}

// ---------------------------------------------------------------------------
// Sections, libraries, walking

void AppendRemembered(CTreeNode* parent, CTreeNode*& last, CTreeNode* node) {
  // The remembered node spares a walk over all the parent's children on each append. It is used
  // only while it still belongs to this parent; otherwise AppendChild finds the end. Its owner is
  // read here, so it must be null or a live node, not one already freed.
  if (last && last->owner == parent && parent->firstChild) {
    node->owner = parent;
    // Walks on from the remembered node, as others may have been appended behind it.
    last->GetLastSibling()->nextSibling = node;
  } else {
    parent->AppendChild(node);
  }
  last = node;
}

// Both name and kind must match. The cast is unchecked, so the chain may hold section nodes only.
CSectionNode* FindSection(CTreeNode* first, const CWString& name, int32_t kind) {
  for (CTreeNode* n = first; n; n = n->nextSibling) {
    CSectionNode* s = static_cast<CSectionNode*>(n);
    if (s->kind == kind && s->name.Equals(name)) return s;
  }
  return nullptr;
}

void AddSection(CCodeRootNode* root, CSectionNode* section) {
  if (!root->firstChild) {
    root->SetChild(section, 0);
    return;
  }
  // A section of the same name and kind is not added again. The root does not take the new node in
  // that case, and the caller is not told.
  if (FindSection(root->firstChild, section->name, section->kind)) return;
  root->AppendChild(section);
}

// Libraries hang on their own chain, firstLib, apart from the sections under firstChild that
// FindSection casts. Names are not compared, so adding one twice gives two nodes.
bool AddIncludeLib(CCodeRootNode* root, const CWString& name) {
  CIncludeLibNode* lib = NewIncludeLibNode();
  if (!lib) return false;
  lib->name = name;
  lib->owner = root;
  if (!root->firstLib)
    root->firstLib = lib;
  else
    root->firstLib->GetLastSibling()->nextSibling = lib;
  return true;
}

// The search starts at the node itself, so a function node yields itself; null means no owner up
// the chain is a function.
CFunctionNode* FindEnclosingFunction(CTreeNode* node) {
  for (CTreeNode* n = node; n; n = n->owner)
    if (static_cast<CZMLTreeNode*>(n)->typeCode == ZM_NODE_FUNCTION) return static_cast<CFunctionNode*>(n);
  return nullptr;
}

CSentenceNode* FindLastSentence(CTreeNode* node) {
  CFunctionNode* f = FindEnclosingFunction(node);
  if (!f || !f->firstChild) return nullptr;
  // The function's first child is its body sentence; the statements are that sentence's children.
  CTreeNode* body = f->firstChild;
  if (!body->firstChild) return nullptr;
  CSentenceNode* last = static_cast<CSentenceNode*>(body->firstChild->GetLastSibling());
  // A closing else stands for the last sentence of its own block, at any depth. For a body ending
  // in an else whose block ends in a return, the result is that return; an empty else block gives
  // null. An if or loop at the end is returned as it is.
  while (last && last->sentenceType == ZM_SENT_ELSE) {
    if (!last->firstChild) return nullptr;
    last = static_cast<CSentenceNode*>(last->firstChild->GetLastSibling());
  }
  return last;
}

static void AddDebugRecord(CTreeNode* parent, CDebugNode* rec, uint16_t kind, int32_t fileIndex, int32_t value,
                           int32_t offset, CTreeNode** tail) {
  // The callers pass the result of a non-throwing new directly, so a record that could not be
  // allocated is dropped here.
  if (!rec) return;
  rec->typeCode = ZM_NODE_DEBUG_RECORD;
  rec->recordKind = kind;
  // The record holds 16 bits: indexes 0 to 65535 survive, while -1 is stored as 65535.
  rec->fileIndex = static_cast<uint16_t>(fileIndex);
  rec->value = value;
  rec->offset = offset;
  if (tail && *tail && (*tail)->owner == parent) {
    // Walks on from the remembered record in case others were added since.
    rec->owner = parent;
    (*tail)->GetLastSibling()->nextSibling = rec;
  } else {
    parent->AppendChild(rec);
  }
  // Updated after the fallback as well, so a tail left from another parent costs one AppendChild
  // and is right from then on.
  if (tail) *tail = rec;
}

void AddDebugLineRecord(CTreeNode* parent, int32_t fileIndex, int32_t line, int32_t offset, CTreeNode** tail) {
  AddDebugRecord(parent, new (std::nothrow) CDebugLineNode(), 1, fileIndex, line, offset, tail);
}

void AddDebugVarRecord(CTreeNode* parent, int32_t fileIndex, int32_t number, int32_t offset, CTreeNode** tail) {
  AddDebugRecord(parent, new (std::nothrow) CDebugVarNode(), 2, fileIndex, number, offset, tail);
}

// Returns the new record so that the caller can pass it as the next `after` and keep a run of
// insertions in order. With records A and C, inserting B after A gives A, B, C; a null `after`
// puts it first. `after` must be a child of parent.
CTreeNode* InsertDebugVarRecord(CTreeNode* parent, CTreeNode* after, int32_t fileIndex, int32_t number,
                                int32_t offset) {
  CDebugVarNode* rec = new (std::nothrow) CDebugVarNode();
  if (!rec) return nullptr;
  rec->typeCode = ZM_NODE_DEBUG_RECORD;
  rec->recordKind = 2;
  rec->fileIndex = static_cast<uint16_t>(fileIndex);
  rec->value = number;
  rec->offset = offset;
  rec->owner = parent;
  if (after) {
    rec->nextSibling = after->nextSibling;
    after->nextSibling = rec;
  } else {
    rec->nextSibling = parent->firstChild;
    parent->firstChild = rec;
  }
  return rec;
}

void AddDebugFunctionRecord(CTreeNode* parent, int32_t fileIndex, int32_t number, int32_t start, int32_t end,
                            CTreeNode** tail) {
  CDebugFunctionNode* rec = new (std::nothrow) CDebugFunctionNode();
  if (!rec) return;
  // Set here because AddDebugRecord sees only the fields common to all records; the start goes in
  // as the ordinary offset.
  rec->endOffset = end;
  AddDebugRecord(parent, rec, 3, fileIndex, number, start, tail);
}

// Sums the declared sizes without padding: parameters of 1, 4 and 6 bytes give 11. No parameters
// give 0, and -1 means that one has no type, so test for it before using the sum.
int32_t GetParamBytes(const CFunctionNode* func) {
  int32_t sum = 0;
  for (CTreeNode* n = func->params; n; n = n->nextSibling) {
    const CParamsNode* p = static_cast<const CParamsNode*>(n);
    if (!p->type) return -1;
    sum += p->size;
  }
  return sum;
}

int32_t GetParamStackBytes(const CFunctionNode* func) {
  int32_t sum = 0;
  for (CTreeNode* n = func->params; n; n = n->nextSibling) {
    const CParamsNode* p = static_cast<const CParamsNode*>(n);
    if (!p->type) return -1;
    // Each parameter takes whole machine words. With a 4-byte word, sizes 1, 4 and 6 take 4, 4 and
    // (6 + 3) / 4 * 4 = 8 bytes, 16 in all. The first branch also gives a parameter of size 0 a
    // full word, where the rounding alone would give none.
    sum += (p->size <= kMachineWord) ? kMachineWord : (p->size + kMachineWord - 1) / kMachineWord * kMachineWord;
  }
  return sum;
}
