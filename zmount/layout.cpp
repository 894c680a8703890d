// Layout of members, parameters, locals and globals.
//
// Placement rule shared by every producer and reader of these offsets: an item
// of alignment a that follows the end position e is placed at e + (e mod a),
// and a run is closed the same way with its largest alignment (limited to 4).
// This is deliberately not rounding up to a multiple of a.
//
// Sizes and offsets are computed in 64 bits: an aggregate, a frame or a
// section that would pass kMaxObjectBytes is not laid out (see each function).
#include <algorithm>
#include <cstdint>

#include "zmount/context.h"

namespace {

// e + (e mod a); alignments below 1 (from types of size 0) place at e.
int64_t Place(int64_t e, int64_t a) { return a > 0 ? e + e % a : e; }

// The element count of a member; a count past kMaxObjectBytes stops there
// (the member cannot fit anyway).
int64_t DimensionProduct(const CIntStack& dims) {
  int64_t n = 1;
  for (CIntNode* c = dims.GetTop(); c; c = c->next) n = std::min<int64_t>(n * c->value, kMaxObjectBytes + 1);
  return n;
}

}  // namespace

namespace {

// A type that contains itself (which the compiler refuses) must not recurse
// forever: a type met again on the path counts as alignment 1.
struct TypePath {
  const CClassDefine* type;
  const TypePath* outer;
  bool Contains(const CClassDefine* t) const {
    for (const TypePath* p = this; p; p = p->outer)
      if (p->type == t) return true;
    return false;
  }
};

// The context's alignments of laid-out types (see CMountContext) answer
// for the types they hold, so that the walk goes one level deep for types
// built on laid-out ones.
int32_t TypeAlignment(CClassDefine* type, const TypePath* path, const CMountContext* ctx) {
  if (!type) return 0;
  if (type->classKind == ZM_CLASS_STRUCT || type->classKind == ZM_CLASS_UNION) {
    int32_t a = 1;
    if (path && path->Contains(type)) return a;
    if (ctx) {
      auto known = ctx->typeAlignments.find(type);
      if (known != ctx->typeAlignments.end()) return known->second;
    }
    TypePath here{type, path};
    if (type->members)
      for (CLinkNode* n = type->members->GetFirst(); n; n = n->next) {
        CClassDefine::CVar* m = static_cast<CClassDefine::CVar*>(n->item);
        a = std::max(a, TypeAlignment(m->type, &here, ctx));
      }
    return a;
  }
  if (type->classKind == ZM_CLASS_FUNCTION) return kMachineWord;
  return type->size;
}

// Alignment of an item of type T with n elements, limited to M.
int32_t ItemAlignment(const CMountContext* ctx, CClassDefine* type, int64_t n, int32_t maxAlign) {
  int64_t a = TypeAlignment(type, nullptr, ctx);
  if (n > 1) a *= n;
  return static_cast<int32_t>(std::min<int64_t>(a, maxAlign));
}

}  // namespace

int32_t GetTypeAlignment(CClassDefine* type) { return TypeAlignment(type, nullptr, nullptr); }

void LayoutClassMembers(CMountContext* ctx, CClassDefine* type) {
  if (!type) return;
  int32_t kind = type->classKind;
  if (kind != ZM_CLASS_STRUCT && kind != ZM_CLASS_UNION && kind != ZM_CLASS_ENUM) return;
  if (!type->members || type->members->IsEmpty()) return;
  int32_t maxAlign = ctx ? ctx->maxAlignment : kMaxAlignment;
  // A type laid out again (or a new record at a freed one's address) is
  // walked afresh.
  if (ctx) ctx->typeAlignments.erase(type);

  if (kind == ZM_CLASS_ENUM) {
    int32_t i = 0;
    for (CLinkNode* n = type->members->GetFirst(); n; n = n->next, ++i)
      static_cast<CClassDefine::CVar*>(n->item)->offset = 4 * i;
    type->size = 4 * i;
    return;
  }

  // A type past kMaxObjectBytes is not laid out: its members keep offset -1
  // and its size stays 0, which is how the compiler tells it apart.
  int64_t e = 0, extentMax = 0;
  int32_t aMax = 0;
  bool fits = true;
  for (CLinkNode* n = type->members->GetFirst(); n; n = n->next) {
    CClassDefine::CVar* m = static_cast<CClassDefine::CVar*>(n->item);
    int64_t count = DimensionProduct(m->dims);
    int64_t tsize = m->type ? m->type->size : 0;
    int32_t a = ItemAlignment(ctx, m->type, count, maxAlign);
    int64_t extent = count > 1 ? count * tsize : tsize;
    aMax = std::max(aMax, a);
    int64_t offset = kind == ZM_CLASS_STRUCT ? Place(e, a) : 0;
    fits = offset + extent <= kMaxObjectBytes;
    if (!fits) break;
    m->offset = static_cast<int32_t>(offset);
    e = offset + extent;
    extentMax = std::max(extentMax, extent);
  }
  int64_t size = Place(kind == ZM_CLASS_STRUCT ? e : extentMax, std::min(aMax, maxAlign));
  if (!fits || size > kMaxObjectBytes) {
    for (CLinkNode* n = type->members->GetFirst(); n; n = n->next) static_cast<CClassDefine::CVar*>(n->item)->offset = -1;
    type->size = 0;
    return;
  }
  type->size = static_cast<int32_t>(size);
  if (ctx) ctx->typeAlignments[type] = TypeAlignment(type, nullptr, ctx);
}

void LayoutParameters(int32_t word, CFunctionNode* func) {
  // A result or parameter whose slot would end past kMaxObjectBytes keeps
  // offset -1 (the compiler refuses such a head).
  int64_t b = word;  // the slot at 0 holds the return address
  auto place = [&b](CParamsNode* p, int64_t slot) {
    p->offset = b + slot <= kMaxObjectBytes ? static_cast<int32_t>(b) : -1;
    b += slot;
  };
  if (func->results) {
    CParamsNode* first = func->results;
    if (first->size > 2 * word) {
      first->offset = word;
      b = 2 * word;
    }
    for (CTreeNode* n = first->nextSibling; n; n = n->nextSibling) place(static_cast<CParamsNode*>(n), word);
  }
  for (CTreeNode* n = func->params; n; n = n->nextSibling) {
    CParamsNode* p = static_cast<CParamsNode*>(n);
    place(p, p->size <= word ? word : (static_cast<int64_t>(p->size) + word - 1) / word * word);
  }
}

namespace {

// The variable a chain member declares: a variable node, or a local-variable
// sentence's variable. NULL for anything else.
CVarDeclareNode* VariableOf(CTreeNode* n) {
  CZMLTreeNode* z = static_cast<CZMLTreeNode*>(n);
  if (z->typeCode == ZM_NODE_VAR_DECLARE) return static_cast<CVarDeclareNode*>(n);
  if (z->typeCode == ZM_NODE_SENTENCE && static_cast<CSentenceNode*>(n)->sentenceType == ZM_SENT_LOCAL_VAR)
    return static_cast<CSentenceNode*>(n)->var;
  return nullptr;
}

// One step of a run: places the variable behind the end position e when its
// offset is still negative (aMax collects the alignments placed), then moves e
// to its end. A variable after which the run, closed with its alignment,
// would pass kMaxObjectBytes stays unplaced (offset -1) and leaves e as it was.
void StepVariable(const CMountContext* ctx, CVarDeclareNode* v, int32_t maxAlign, int64_t& e, int32_t& aMax) {
  if (v->offset < 0) {
    int32_t a;
    if (v->type) {
      int32_t tsize = v->type->size;
      int32_t count = tsize > 0 ? v->dataSize / tsize : 1;
      a = ItemAlignment(ctx, v->type, count, maxAlign);
    } else {
      // A typeless variable (an enumeration constant) aligns by its data size.
      a = std::min(v->dataSize, maxAlign);
    }
    int64_t at = Place(e, a);
    if (Place(at + v->dataSize, std::min(std::max(aMax, a), maxAlign)) > kMaxObjectBytes) {
      v->offset = -1;
      return;
    }
    v->offset = static_cast<int32_t>(at);
    aMax = std::max(aMax, a);
  }
  e = static_cast<int64_t>(v->offset) + v->dataSize;
}

// The closed size of a run that ends at e. Every step left room for its own
// close, so the result stays within kMaxObjectBytes.
int32_t CloseRun(int64_t e, int32_t aMax, int32_t maxAlign) {
  return static_cast<int32_t>(std::min<int64_t>(Place(e, std::min(aMax, maxAlign)), kMaxObjectBytes));
}

// Places every variable of the chain whose offset is still negative. Variables
// placed earlier keep their offsets and count only for the end position.
// Answers the closed size; end receives the end position of the last variable.
int32_t LayoutVariableRun(const CMountContext* ctx, CTreeNode* first, int32_t maxAlign, int32_t* end = nullptr) {
  int64_t e = 0;
  int32_t aMax = 0;
  for (CTreeNode* n = first; n; n = n->nextSibling)
    if (CVarDeclareNode* v = VariableOf(n)) StepVariable(ctx, v, maxAlign, e, aMax);
  if (end) *end = static_cast<int32_t>(e);
  return CloseRun(e, aMax, maxAlign);
}

}  // namespace

void LayoutLocals(CMountContext* ctx, CFunctionNode* func) {
  if (!func || !func->firstChild || !func->firstChild->nextSibling) return;
  int32_t end = 0;
  func->frameSize =
      LayoutVariableRun(ctx, func->firstChild->nextSibling, ctx ? ctx->maxAlignment : kMaxAlignment, &end);
  if (ctx) {
    ctx->localsFunction = func;
    ctx->localsLast = func->firstChild->GetLastSibling();
    ctx->localsEnd = end;
  }
}

void AppendLocal(CMountContext* ctx, CFunctionNode* func, CSentenceNode* sentence) {
  sentence->owner = func;
  sentence->nextSibling = nullptr;
  CTreeNode* last = ctx->localsLast;
  if (ctx->localsFunction != func || !last || last->owner != func || last->nextSibling) {
    // Not the function whose locals were laid out last: walk and lay out all.
    func->firstChild->GetLastSibling()->nextSibling = sentence;
    LayoutLocals(ctx, func);
    return;
  }
  // The locals laid out so far keep their places: only the new one is placed
  // behind the end of the last, and the frame closes with its alignment, as a
  // run over the whole chain would do.
  last->nextSibling = sentence;
  ctx->localsLast = sentence;
  if (CVarDeclareNode* v = VariableOf(sentence)) {
    int64_t e = ctx->localsEnd;
    int32_t aMax = 0;
    StepVariable(ctx, v, ctx->maxAlignment, e, aMax);
    ctx->localsEnd = static_cast<int32_t>(e);
    func->frameSize = CloseRun(e, aMax, ctx->maxAlignment);
  }
}

void LayoutDataSection(CMountContext* ctx, CSectionNode* section) {
  if (!section || !section->firstChild) return;
  section->dataSize = LayoutVariableRun(ctx, section->firstChild, ctx ? ctx->maxAlignment : kMaxAlignment);
}
