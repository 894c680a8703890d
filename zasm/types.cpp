/*
 * Parses structure, union, enumeration and alias definitions, then computes the offsets and sizes
 * that variables and sections rely on. A definition declares its symbol first, attaches the type
 * object to it, reads its lines up to the closing brace and calls LayoutType, so a type is laid
 * out before a later member can use it. Parsers report problems to the context's error list and
 * move the shared token cursor to the end of the statement. LayoutSection places variables by the
 * same alignment rules, and FlattenType breaks a finished type into its elementary slots.
 */
#include "zasm/types.h"

#include <algorithm>
#include <new>

#include "zasm/context.h"

namespace {

constexpr int32_t kStructWord = 8269;  // ∑
constexpr int32_t kUnionWord = 8270;   // σ
constexpr int32_t kEnumWord = 8271;    // ξ
constexpr int32_t kAliasWord = 8261;   // ∈
constexpr int32_t kDimension = 8275;   // .. and ‥
constexpr int32_t kAssign = 8213;

// A missing token counts as the end, so callers can test both cases at once.
bool IsEnd(const CLexWord* t) { return !t || t->code == zasm::kEndOfStatement; }

// The structures and unions whose definitions are open (the innermost
// last). None of them can type a member: its layout is not known yet, and a
// nested type holding the enclosing one would make the type contain itself.
constexpr size_t kMaxTypeNesting = 256;

// One list serves all nested definitions, so its length is also the nesting depth that
// ParseStructDefinition limits.
std::vector<const CClassDefine*>& OpenDefinitions() {
  static std::vector<const CClassDefine*> open;
  return open;
}

// Ties the entry to a C++ scope: whichever return ends the definition, its type is popped, and
// nested definitions pop in reverse order.
struct COpenDefinition {
  explicit COpenDefinition(const CClassDefine* type) { OpenDefinitions().push_back(type); }
  ~COpenDefinition() { OpenDefinitions().pop_back(); }
};
void SkipLine(CLexWordList& list) { list.FindCode(zasm::kEndOfStatement, false); }
CAsmContext& Ctx() { return GetAsmContext(); }

// The line holds exactly "{": the cursor moves to its end token.
bool ExpectOpenBraceLine(CLexWordList& list, int32_t code) {
  list.MoveNext();  // past the end of the previous line
  CLexWord* t = GetToken(list);
  if (!t || t->code != zasm::kOpenBrace) {
    Ctx().Record(code, t);
    SkipLine(list);
    return false;
  }
  list.MoveNext();
  return ExpectLineEnd(list, code);
}

// A member without dimensions still occupies one element, so counts below 1 become 1.
int64_t MemberCount(const CClassDefine::CVar* v) {
  int64_t n = v->ElementCount();
  return n < 1 ? 1 : n;
}

}  // namespace

// Returns a symbol with only its token filled in; the caller sets kind and object. On null with a
// non-null name the error has been recorded already, so callers just skip the line.
CAsmSymbol* DeclareNewSymbol(const CLexWord* name) {
  CAsmContext& ctx = Ctx();
  if (!name) return nullptr;
  // Besides names of class 0, words with codes 4211 to 4219 may be declared.
  bool acceptable = ClassifyName(name) == 0 || (name->code >= 4211 && name->code <= 4219);
  if (!acceptable) {
    ctx.Record(30, name);
    return nullptr;
  }
  if (CAsmSymbol* earlier = ctx.FindSymbol(name->text)) {
    // The entry carries the place of the earlier declaration as second position, or -1 values when
    // that symbol has no token.
    if (CErrorEntry* e = ctx.Record(31, name)) {
      if (earlier->token)
        e->SetSecondPosition(earlier->token->fileIndex, earlier->token->line, earlier->token->column);
      else
        e->SetSecondPosition(-1, -1, -1);
    }
    return nullptr;
  }
  CAsmSymbol* symbol = ctx.AddSymbol(name->text);
  if (!symbol) {
    ctx.Record(2, name);
    return nullptr;
  }
  symbol->token = name;
  return symbol;
}

// Also null for a type whose definition failed before an object was attached to its symbol.
CClassDefine* FindType(const CLexWord* token) {
  if (!token || token->code != zasm::kTypeName) return nullptr;
  CAsmSymbol* s = Ctx().FindSymbol(token->text);
  return (s && s->kind == zasmsym::kType) ? static_cast<CClassDefine*>(s->object) : nullptr;
}

// Returns 1 with size set, 0 when the first token is not a number, and -1 for a bad or
// out-of-range expression. Operators are applied strictly left to right: 2 + 3 * 4 gives 20.
int ParseDimension(CLexWordList& list, int32_t& size) {
  auto number = [&](CLexWord* t, int64_t& v) {
    if (!t || (t->code != zasm::kDecimalNumber && t->code != zasm::kHexNumber)) return 0;
    uint32_t u = 0;
    bool overflow = false;
    ZasmNumberValue(t, u, &overflow);
    if (overflow) return -1;
    v = u;
    return 1;
  };
  int64_t value = 0;
  int r = number(GetToken(list), value);
  if (r <= 0) return r;
  for (;;) {
    CLexWord* op = NextToken(list);
    // The first token that is not an operator stays current, so the caller can test it for a
    // further dimension or the line end.
    if (!op || op->code < 8223 || op->code > 8226) break;
    int64_t rhs = 0;
    int rr = number(NextToken(list), rhs);
    if (rr <= 0) return -1;
    switch (op->code) {
      case 8223: value += rhs; break;
      case 8224: value -= rhs; break;
      case 8225: value *= rhs; break;
      default:
        if (rhs == 0) return -1;
        value /= rhs;
        break;
    }
    // Checked after each step, which keeps the 64-bit arithmetic from overflowing: a value below
    // 2^31 times a 32-bit operand stays below 2^63.
    if (value > 0x7FFFFFFF || value < -0x7FFFFFFFLL) return -1;
  }
  // Intermediate results may be zero or negative, the final one may not: 1 - 3 + 5 passes as 3.
  if (value < 1 || value > 0x7FFFFFFF) return -1;
  size = static_cast<int32_t>(value);
  return 1;
}

// Reads a type name, a member name and any dimensions. False means an error was recorded and the
// member was not added; the caller still goes on with the next line.
bool ParseMemberLine(CLexWordList& list, CClassDefine* type) {
  CAsmContext& ctx = Ctx();
  CLexWord* typeToken = GetToken(list);
  if (!typeToken || typeToken->code != zasm::kTypeName) {
    ctx.Record(37, typeToken);
    SkipLine(list);
    return false;
  }
  if (type->symbol && typeToken->text.Equals(type->symbol->name)) {
    ctx.Record(36, typeToken);
    SkipLine(list);
    return false;
  }
  CClassDefine* memberType = FindType(typeToken);
  // The name test above catches the type itself; this one compares objects and so also catches the
  // enclosing definitions.
  for (const CClassDefine* open : OpenDefinitions()) {
    if (memberType && memberType == open) {
      ctx.Record(36, typeToken);
      SkipLine(list);
      return false;
    }
  }
  CLexWord* name = NextToken(list);
  int kind = ClassifyName(name);
  if (kind != 0 && kind != 1) {
    ctx.Record(38, name);
    SkipLine(list);
    return false;
  }
  if (CClassDefine::CVar* earlier = type->FindMember(name->text)) {
    if (CErrorEntry* e = ctx.Record(39, name))
      if (earlier->token) e->SetSecondPosition(earlier->token->fileIndex, earlier->token->line, earlier->token->column);
    SkipLine(list);
    return false;
  }
  CIntStack dims;
  CLexWord* t = NextToken(list);
  while (t && t->code == kDimension) {
    list.MoveNext();
    int32_t size = 0;
    // Here 0 and -1 are both errors, since a dimension sign must be followed by a size.
    if (ParseDimension(list, size) <= 0) {
      ctx.Record(40, list.GetCurrent());
      SkipLine(list);
      return false;
    }
    dims.Push(size);
    // ParseDimension already stands on the following token, so it is read without moving on.
    t = GetToken(list);
  }
  if (!ExpectLineEnd(list, 41)) return false;
  CClassDefine::CVar* member = type->AddMember(memberType, typeToken->text, name->text, &dims);
  if (!member) {
    ctx.Record(2, name);
    return false;
  }
  member->token = name;
  return true;
}

// Returns the laid-out type, or null after recording an error. A bad member line does not end the
// definition, so one pass can report several of them; a failed nested definition abandons the
// enclosing types too.
CClassDefine* ParseStructDefinition(CLexWordList& list, bool isUnion) {
  CAsmContext& ctx = Ctx();
  const int32_t missingName = isUnion ? 34 : 32;
  const int32_t badForm = isUnion ? 35 : 33;
  // Nested definitions recurse: a nesting deeper than any real type is
  // refused before the stack runs out.
  if (OpenDefinitions().size() >= kMaxTypeNesting) {
    ctx.Record(badForm, list.GetCurrent());
    SkipLine(list);
    return nullptr;
  }
  CLexWord* name = NextToken(list);
  if (IsEnd(name)) {
    ctx.Record(missingName, name);
    return nullptr;
  }
  CAsmSymbol* symbol = DeclareNewSymbol(name);
  if (!symbol) {
    SkipLine(list);
    return nullptr;
  }
  // Set before the body is read; until an object is attached below, FindType answers null for this
  // name.
  symbol->kind = zasmsym::kType;
  list.MoveNext();
  if (!ExpectLineEnd(list, badForm)) return nullptr;
  if (!ExpectOpenBraceLine(list, badForm)) return nullptr;
  auto* type = new (std::nothrow) CClassDefine();
  if (!type || !type->Init(symbol, isUnion ? CClassDefine::kUnion : CClassDefine::kStruct)) {
    delete type;
    ctx.Record(2, name);
    return nullptr;
  }
  ctx.NumberType(type, name->fileIndex);
  // Attached before the members are read so that ParseMemberLine can recognise a member typed by a
  // definition that is still open.
  symbol->object = type;
  // From here on the symbol owns the type, which is why the failing returns below do not delete
  // it.
  symbol->ownsObject = 1;
  // Each return below must be preceded by LeaveScope.
  ctx.OpenScope();
  COpenDefinition open(type);
  for (;;) {
    list.MoveNext();
    CLexWord* t = GetToken(list);
    if (!t) {
      ctx.Record(24, nullptr);
      ctx.LeaveScope();
      return nullptr;
    }
    if (t->code == zasm::kEndOfStatement) continue;
    if (t->code == zasm::kCloseBrace) {
      ctx.LeaveScope();
      list.MoveNext();
      if (!ExpectLineEnd(list, badForm)) return nullptr;
      // The result is not tested: a type that is too large has its error recorded, keeps size 0
      // and is still returned.
      LayoutType(type);
      return type;
    }
    bool ok = true;
    if (t->code == kStructWord || t->code == kUnionWord)
      ok = ParseStructDefinition(list, t->code == kUnionWord) != nullptr;
    else if (t->code == kEnumWord)
      ok = ParseEnumDefinition(list);
    else if (!ParseMemberLine(list, type))
      SkipLine(list);
    if (!ok) {
      // The whole type is abandoned: on to the "}" that closes it.
      list.MoveNext();
      list.SkipToClose(zasm::kOpenBrace, zasm::kCloseBrace, -1);
      SkipLine(list);
      ctx.LeaveScope();
      return nullptr;
    }
  }
}

// The name is optional. Without one no type is made and the members are plain constants.
bool ParseEnumDefinition(CLexWordList& list) {
  CAsmContext& ctx = Ctx();
  CLexWord* name = NextToken(list);
  CAsmSymbol* symbol = nullptr;
  if (!IsEnd(name)) {
    symbol = DeclareNewSymbol(name);
    if (!symbol) {
      SkipLine(list);
      return false;
    }
    symbol->kind = zasmsym::kType;
    list.MoveNext();
    if (!ExpectLineEnd(list, 42)) return false;
  }
  if (!ExpectOpenBraceLine(list, 42)) return false;
  CClassDefine* type = nullptr;
  if (symbol) {
    type = new (std::nothrow) CClassDefine();
    if (!type || !type->Init(symbol, CClassDefine::kEnum)) {
      delete type;
      ctx.Record(2, name);
      return false;
    }
    ctx.NumberType(type, name->fileIndex);
    symbol->object = type;
    symbol->ownsObject = 1;
  }
  // The members belong to the enclosing scope; one scope id is used up.
  ctx.OpenScope();
  ctx.LeaveScope();
  // The value for the next member without one of its own. A, B = 5, C become 0, 5 and 6; after
  // 0xFFFFFFFF the unsigned count wraps to 0.
  uint32_t running = 0;
  for (;;) {
    list.MoveNext();
    CLexWord* t = GetToken(list);
    if (!t) {
      ctx.Record(24, nullptr);
      return false;
    }
    if (t->code == zasm::kEndOfStatement) continue;
    if (t->code == zasm::kCloseBrace) {
      list.MoveNext();
      if (!ExpectLineEnd(list, 42)) return false;
      if (type) LayoutType(type);
      return true;
    }
    CLexWord* member = t;
    CLexWord* next = NextToken(list);
    uint32_t value = running;
    bool explicitValue = false;
    if (!IsEnd(next)) {
      if (next->code != kAssign) {
        ctx.Record(44, next);
        SkipLine(list);
        // A faulty line declares nothing and leaves the running value alone, and reading goes on
        // with the next member.
        continue;
      }
      CLexWord* number = NextToken(list);
      if (!number || !ZasmIsNumber(number->code)) {
        ctx.Record(44, number);
        SkipLine(list);
        continue;
      }
      bool overflow = false;
      ZasmNumberValue(number, value, &overflow);
      if (overflow) {
        ctx.Record(45, number);
        SkipLine(list);
        continue;
      }
      explicitValue = true;
      list.MoveNext();
      if (!ExpectLineEnd(list, 42)) continue;
    }
    CAsmSymbol* memberSymbol = DeclareNewSymbol(member);
    // A refused name does not use up a value: the next member gets the one this member would have
    // had.
    if (!memberSymbol) continue;
    auto* node = new (std::nothrow) CVarDeclareNode();
    if (!node) {
      ctx.Record(2, member);
      continue;
    }
    node->decl.name = member->text;
    node->decl.token = member;
    node->decl.symbol = memberSymbol;
    // A constant takes one stack slot in ".data", whatever its value.
    node->dataSize = GetStackSlotSize();
    node->value = value;
    // Records whether the value was written in the source or counted.
    node->hasData = explicitValue ? 1 : 0;
    ctx.NumberVariable(node, member->fileIndex);
    memberSymbol->kind = zasmsym::kConstant;
    memberSymbol->object = node;
    // The symbol owns the node for now; ownership passes to the ".data" section when the top level
    // moves the constants there.
    memberSymbol->ownsObject = 1;
    if (type) type->AddEnumMember(memberSymbol);
    running = value + 1;
  }
}

// Gives an existing type a second name. The cursor must be on the existing type's name.
bool ParseTypeAlias(CLexWordList& list) {
  CAsmContext& ctx = Ctx();
  CClassDefine* type = FindType(GetToken(list));
  CLexWord* t = NextToken(list);
  if (!t || t->code != kAliasWord) {
    ctx.Record(46, t);
    SkipLine(list);
    return false;
  }
  CLexWord* name = NextToken(list);
  CAsmSymbol* symbol = DeclareNewSymbol(name);
  if (!symbol) {
    SkipLine(list);
    return false;
  }
  symbol->kind = zasmsym::kType;
  symbol->object = type;
  // Both symbols point to one type object, which stays with its first symbol; owning it here too
  // would delete it twice.
  symbol->ownsObject = 0;
  list.MoveNext();
  return ExpectLineEnd(list, 46);
}

// --- Layout --------------------------------------------------------------------

int32_t TypeAlignment(const CClassDefine* type) {
  if (!type) return 0;
  if (type->classKind == CClassDefine::kStruct || type->classKind == CClassDefine::kUnion) {
    // A finished type answers from its stored value instead of walking its members again.
    if (type->alignment > 0) return type->alignment;
    int32_t best = 1;
    if (type->members)
      for (CLinkNode* n = type->members->GetFirst(); n; n = n->next)
        best = std::max(best, TypeAlignment(static_cast<CClassDefine::CVar*>(n->item)->type));
    return best;
  }
  return type->size;
}

namespace {

// The largest type or section a 32-bit object holds: offsets and sizes are
// 32-bit signed values in the object, the debug data and the types.
constexpr int64_t kMaxObjectBytes = 0x7FFFFFFF;

// count x size, or kMaxObjectBytes + 1 when that is past it (the count may
// be far above 32 bits: dimensions multiply).
int64_t BoundedBytes(int64_t count, int64_t size) {
  if (size <= 0 || count <= 0) return 0;
  if (count > kMaxObjectBytes / size) return kMaxObjectBytes + 1;
  return count * size;
}

}  // namespace

// Sets member offsets and the type's size and alignment. False means the type was too large and
// the error has been recorded. A type without members is left as it is.
bool LayoutType(CClassDefine* type) {
  if (!type || !type->members || type->members->IsEmpty()) return true;
  // Cleared so that the TypeAlignment call at the end computes a new value instead of returning an
  // old one.
  type->alignment = 0;
  const int64_t cap = GetAsmContext().maxAlignment;
  if (type->classKind == CClassDefine::kEnum) {
    int32_t w = GetStackSlotSize();
    int32_t i = 0;
    // Members are one slot apart: three members with 4-byte slots get offsets 0, 4 and 8, and the
    // size is 12.
    for (CLinkNode* n = type->members->GetFirst(); n; n = n->next, ++i)
      static_cast<CClassDefine::CVar*>(n->item)->offset = i * w;
    type->size = i * w;
    return true;
  }
  // Computed in 64 bits; a type past what an object can hold is refused at
  // its name, and keeps no size, so that its variables add nothing more.
  int64_t end = 0, largest = 0, widest = 0;
  bool tooLarge = false;
  for (CLinkNode* n = type->members->GetFirst(); n && !tooLarge; n = n->next) {
    auto* m = static_cast<CClassDefine::CVar*>(n->item);
    int64_t count = MemberCount(m);
    // A member whose type was not resolved counts as zero bytes.
    int64_t size = BoundedBytes(count, m->type ? m->type->size : 0);
    int64_t a = TypeAlignment(m->type);
    // An array is aligned by its whole length up to the cap: four 2-byte elements ask for 8.
    // Comparing the count with the cap first keeps a huge count out of the multiplication.
    if (count > 1 && a > 0) a = count > cap ? cap : a * count;
    a = std::min(a, cap);
    largest = std::max(largest, a);
    if (type->classKind == CClassDefine::kUnion) {
      // Union members share offset 0, and the widest one decides the size.
      m->offset = 0;
      widest = std::max(widest, size);
      tooLarge = widest > kMaxObjectBytes;
    } else {
      int64_t offset = PlaceAfter(end, a);
      end = offset + size;
      tooLarge = end > kMaxObjectBytes;
      // Narrowed to 32 bits only once the end is known to fit.
      if (!tooLarge) m->offset = static_cast<int32_t>(offset);
    }
  }
  int64_t total = type->classKind == CClassDefine::kUnion ? widest : end;
  int64_t a = std::min(largest, cap);
  total = a < 1 ? total : total + total % a;
  if (tooLarge || total > kMaxObjectBytes) {
    Ctx().Record(178, type->symbol ? type->symbol->token : nullptr);
    type->size = 0;
    type->alignment = 1;
    return false;
  }
  type->size = static_cast<int32_t>(total);
  // Each member's alignment is known by now (its own type was laid out
  // before), so this walks one level only.
  type->alignment = TypeAlignment(type);
  return true;
}

// Places the variables in chain order and sets the section's size. False means it was too large,
// with the error recorded and the size set to 0.
bool LayoutSection(CSectionNode* section) {
  if (!section) return true;
  const int64_t cap = GetAsmContext().maxAlignment;
  int64_t end = 0, largest = 0;
  const CLexWord* last = nullptr;
  for (CTreeNode* c = section->GetChild(); c; c = c->GetNext()) {
    auto* v = static_cast<CVarDeclareNode*>(c);
    last = v->decl.token;
    // An offset of -1 marks a variable not yet placed. One that has an offset keeps it, and the
    // next variable follows its end.
    if (v->decl.offset == -1) {
      int64_t a;
      // An empty type name marks an enumeration constant, which is aligned by its own data size.
      if (v->decl.typeName.IsEmpty()) {
        a = v->dataSize;
      } else {
        a = TypeAlignment(v->decl.type);
        int64_t count = v->decl.ElementCount();
        // Same array rule as in LayoutType: the element alignment times the count, held to the
        // cap.
        if (count > 1 && a > 0) a = count > cap ? cap : a * count;
      }
      a = std::min(a, cap);
      largest = std::max(largest, a);
      int64_t offset = PlaceAfter(end, a);
      if (offset + v->dataSize > kMaxObjectBytes) {
        // The section would end past what an object holds: refused at the
        // variable that crosses the limit; the rest stays unplaced.
        Ctx().Record(179, v->decl.token);
        section->size = 0;
        return false;
      }
      v->decl.offset = static_cast<int32_t>(offset);
    }
    end = static_cast<int64_t>(v->decl.offset) + v->dataSize;
  }
  int64_t a = std::min(largest, cap);
  int64_t size = a < 1 ? end : end + end % a;
  // The last variable may fit while the final size does not; the error is then put at that last
  // variable.
  if (size > kMaxObjectBytes) {
    Ctx().Record(179, last);
    section->size = 0;
    return false;
  }
  section->size = static_cast<int32_t>(size);
  return true;
}

// Appends one slot per elementary element, in memory order for a structure, and never grows the
// list to more than limit entries. A structure with a 4-byte member at 0 and two 2-byte elements
// at 4 gives slots at 0, 4 and 6. A null type adds nothing.
void FlattenType(const CClassDefine* type, std::vector<CSlot>& slots, int64_t base, int64_t count,
                 size_t limit) {
  if (!type) return;
  for (int64_t i = 0; i < count && slots.size() < limit; ++i) {
    int64_t at = base + i * type->size;
    if (type->classKind == CClassDefine::kStruct && type->members) {
      for (CLinkNode* n = type->members->GetFirst(); n && slots.size() < limit; n = n->next) {
        auto* m = static_cast<CClassDefine::CVar*>(n->item);
        FlattenType(m->type, slots, at + m->offset, MemberCount(m), limit);
      }
    } else if (type->classKind == CClassDefine::kUnion && type->members) {
      // A union is represented by its largest member alone; on equal sizes the first one wins,
      // because the comparison is strict.
      const CClassDefine::CVar* best = nullptr;
      int64_t bestSize = -1;
      for (CLinkNode* n = type->members->GetFirst(); n; n = n->next) {
        auto* m = static_cast<CClassDefine::CVar*>(n->item);
        int64_t size = (m->type ? m->type->size : 0) * MemberCount(m);
        if (size > bestSize) {
          best = m;
          bestSize = size;
        }
      }
      if (best) FlattenType(best->type, slots, at + best->offset, MemberCount(best), limit);
    } else {
      // Enumerations also end up here and give one slot of their full size, not marked as float.
      bool isFloat = type->classKind == CClassDefine::kBuiltin && type->typeNumber >= 10;
      slots.push_back(CSlot{at, type->size, isFloat});
    }
  }
}
