// Type definitions: structs, unions, enumerations, function types and
// further names for existing types.
#include <cmath>

#include "zml/errors.h"
#include "zml/lexer.h"
#include "zml/parse_walk.h"
#include "zml/parser_support.h"

using namespace zp;

// Turns type definitions into CClassDefine objects mounted in ctx, choosing the routine by the
// word under the cursor. Structs, unions and named enumerations are mounted before their members
// are read and are closed on each way out after that; a function type is mounted only when its
// head is complete. A type object belongs to these routines until its mount succeeds, so a failure
// before then deletes it. After a bad member the cursor is moved towards a closing brace, so that
// parsing does not resume in the middle of a definition.
bool CZMLParseWalk::ParseTypeDefinition() {
  switch (CurC()->code) {
    case kTypeName: return ParseTypeAlias();
    case kKwRedefine: return ParseTypeAliasList();
    case kKwStruct: return ParseStructOrUnion(false) != nullptr;
    case kKwUnion: return ParseStructOrUnion(true) != nullptr;
    case kKwEnum: return ParseEnum();
    case kKwFuncType: return ParseFunctionType();
    default: return true;
  }
}

CClassDefine* CZMLParseWalk::ParseStructOrUnion(bool isUnion) {
  CLexWord* name = Next();
  // Counts this level until the routine returns, nested calls included. The counter is shared with
  // other recursive constructs, and the 201st open level is refused.
  NestingLevel level(nesting_);
  if (level.TooDeep()) {
    Error(187, name);
    return nullptr;
  }
  if (!IsNewName(name)) {
    // 213 means the name already belongs to a type or another symbol; 212 covers words that cannot
    // be a name, such as a brace.
    Error(name->code == kTypeName || IsKnownClass(name->code) ? 213 : 212, name);
    return nullptr;
  }
  CLexWord* w = Next();
  if (w->code != kLBrace) {
    Error(isUnion ? 218 : 217, w);
    return nullptr;
  }
  auto* type = static_cast<CClassDefine*>(zmount_interface_NewMountObject(ZM_OBJ_CLASS_DEFINE));
  if (!type) {
    ErrorCode(187);
    return nullptr;
  }
  SetString(&type->name, name->text);
  zmount_interface_ClassDefine_Init(type, isUnion ? ZM_CLASS_UNION : ZM_CLASS_STRUCT);
  NumberType(type, name);
  // After this succeeds the context holds the type, so later failures close it with
  // MountStructClassEnd instead of deleting it.
  if (!zmount_interface_MountStructClassDefine(ctx, type)) {
    zmount_interface_DeleteMountObject(ZM_OBJ_CLASS_DEFINE, type);
    Error(213, name);
    return nullptr;
  }
  for (;;) {
    w = Next();
    if (AtListEnd(w)) {
      ErrorCode(209);
      zmount_interface_MountStructClassEnd(ctx, type);
      return nullptr;
    }
    bool ok = true;
    if (w->code == kRBrace) {
      zmount_interface_MountStructClassEnd(ctx, type);
      // A type past 2 GB is left without layout: its members keep offset -1.
      CLinkNode* first = type->members ? type->members->GetFirst() : nullptr;
      // Looking at the first member is enough, since an oversized type gives none of them an
      // offset. An empty type has no first member and passes.
      if (first && static_cast<CClassDefine::CVar*>(first->item)->offset < 0) {
        Error(kZmlTooLargeError, name);
        return nullptr;
      }
      return type;
    }
    if (w->code == kSemicolon) continue;
    if (w->code == kKwStruct || w->code == kKwUnion) {
      CClassDefine* nested = ParseStructOrUnion(w->code == kKwUnion);
      if (!nested) {
        ok = false;
      } else {
        // The nested type also becomes a member, named after itself plus an underscore: Inner
        // inside Outer gives Outer a member Inner_.
        CWString memberName = nested->name;
        memberName.AppendChar(u'_');
        if (!zmount_interface_ClassDefine_AddVarNoArray(type, nested, memberName)) ok = ErrorCode(187);
        // The semicolon after a nested definition's brace is optional.
        if (ok && Peek()->code == kSemicolon) Next();
      }
    } else if (w->code == kKwEnum) {
      // An enumeration in a struct adds no member to it; its values become globals.
      ok = ParseEnum();
    } else {
      ok = ParseMemberDeclaration(type);
    }
    if (!ok) {
      // Resume at the brace that closes this definition.
      if (Cur()->code != kRBrace || IsEnd(Cur())) {
        if (!L->IsEnd()) {
          // One raw step leaves the offending word before the search for the brace, without
          // looking names up.
          NextRaw();
          L->SkipToCloseBrace();
        }
      }
      zmount_interface_MountStructClassEnd(ctx, type);
      return nullptr;
    }
  }
}

bool CZMLParseWalk::ParseMemberDeclaration(CClassDefine* type) {
  CLexWord* typeWord = CurC();
  if (!IsTypeToken(typeWord)) return Error(220, typeWord);
  // The enclosing type is already mounted, so the lookup below could find it unfinished. Comparing
  // names first keeps a type from containing itself.
  if (typeWord->text.Equals(type->name)) return Error(219, typeWord);
  CClassDefine* memberType = TypeOfWord(typeWord);
  if (!memberType) return Error(220, typeWord);
  CClassDefine* pointee = nullptr;
  if (IsAddr(memberType, true) && !ParsePointeeType(pointee)) return false;
  CIntStack dims;
  int32_t count = 1;
  // Dimensions follow the type and apply to the whole list: in T[4] a, b; both members are arrays
  // of four.
  if (Peek()->code == kLBracket) {
    Next();
    if (!ParseDimensions(dims, count, 222, memberType)) return false;
    // ParseDimensions can succeed with a count of 0, which is refused for a member.
    if (count == 0) return Error(222, Cur());
  }
  for (;;) {
    CLexWord* name = Next();
    if (IsNewName(name)) {
      // Each name is added before the next is read, so a repeat within one list, as in T a, a; is
      // caught too.
      if (FindMember(type, name)) return Error(221, name);
    } else {
      return Error(name->code == kTypeName || IsKnownClass(name->code) ? 213 : 212, name);
    }
    CClassDefine::CVar* m = zmount_interface_ClassDefine_AddVar(type, memberType, memberType->name, name->text, &dims);
    if (!m) return ErrorCode(187);
    m->pointeeType = pointee;
    CLexWord* n = Next();
    if (n->code == kComma) continue;
    if (n->code == kSemicolon) return true;
    return Error(211, n);
  }
}

bool CZMLParseWalk::ParseEnum() {
  CLexWord* w = Next();
  CClassDefine* type = nullptr;
  // The name is optional. If the brace comes at once, type stays null and only the global
  // constants are made.
  if (IsNewName(w)) {
    CLexWord* open = Next();
    if (open->code != kLBrace) return Error(223, open);
    type = static_cast<CClassDefine*>(zmount_interface_NewMountObject(ZM_OBJ_CLASS_DEFINE));
    if (!type) return ErrorCode(187);
    zmount_interface_ClassDefine_Init(type, ZM_CLASS_ENUM);
    SetString(&type->name, w->text);
    NumberType(type, w);
    if (!zmount_interface_MountEnumClassDefine(ctx, type)) {
      zmount_interface_DeleteMountObject(ZM_OBJ_CLASS_DEFINE, type);
      return Error(213, w);
    }
  } else if (w->code != kLBrace) {
    return Error(w->code == kTypeName || IsKnownClass(w->code) ? 213 : 212, w);
  }
  // Holds the value of the next member: A; B = 5; C; gives 0, 5 and 6.
  int32_t counter = 0;
  bool failed = false;
  auto skip = [&]() {
    // Already on the closing brace, a further search would run on to a brace outside this
    // enumeration.
    if (Cur()->code == kRBrace) return;
    if (!L->IsEnd()) {
      NextRaw();
      L->SkipToCloseBrace();
    }
  };
  for (;;) {
    CLexWord* m = Next();
    if (AtListEnd(m)) {
      ErrorCode(209);
      failed = true;
      break;
    }
    if (m->code == kRBrace) break;
    if (!IsNewName(m)) {
      Error(m->code == kTypeName || IsKnownClass(m->code) ? 213 : 212, m);
      failed = true;
      skip();
      break;
    }
    if (Peek()->code == kAssign) {
      Next();
      // The first step takes the assignment sign, the second puts the cursor on the first word of
      // the value, where ParseSum starts.
      Next();
      ExprPtr item;
      P.continueHere = true;
      // No owner is passed, as no statement encloses the value.
      if (!ParseSum(nullptr, item)) {
        failed = true;
        skip();
        break;
      }
      if (item->kind == CExprItem::kInt)
        counter = item->ivalue;
      else if (item->kind == CExprItem::kFloat)
        counter = static_cast<int32_t>(std::trunc(item->fvalue));
      else
        counter = 0;
    }
    CLexWord* n = Next();
    // Each member needs its own semicolon, the last one included.
    if (n->code != kSemicolon) {
      Error(211, n);
      failed = true;
      skip();
      break;
    }
    if (type && !zmount_interface_ClassDefine_AddEnumMember(type, m->text)) {
      ErrorCode(187);
      failed = true;
      skip();
      break;
    }
    // Besides its entry in the type, a member becomes a global of machine word size that carries
    // its value, so its bare name can be looked up like any other global.
    auto* node = static_cast<CVarDeclareNode*>(zmount_interface_NewMountObject(ZM_OBJ_VAR_DECLARE));
    if (!node) {
      ErrorCode(187);
      failed = true;
      skip();
      break;
    }
    SetString(&node->name, m->text);
    node->type = nullptr;
    node->dataSize = zmount_interface_GetMachineWordLength(ctx);
    node->constValue = counter;
    node->hasData = 1;
    NumberDeclaration(node, m);
    // Space is reserved before mounting, while the node still belongs to this routine and can be
    // deleted on failure.
    if (!ReserveGlobalData(node, m)) {
      zmount_interface_DeleteMountObject(ZM_OBJ_VAR_DECLARE, node);
      failed = true;
      skip();
      break;
    }
    if (!zmount_interface_MountGlobalVar(ctx, node, true)) {
      zmount_interface_DeleteMountObject(ZM_OBJ_VAR_DECLARE, node);
      Error(213, m);
      failed = true;
      skip();
      break;
    }
    ++counter;
  }
  // Runs after a failed member as well, so a mounted enumeration is not left open.
  if (type) zmount_interface_MountEnumClassEnd(ctx, type);
  (void)failed;  // the recorded message fails the compilation
  // Answering true lets the caller go on after the enumeration and find further mistakes; only
  // failures before the first member answer false.
  return true;
}

bool CZMLParseWalk::ParseTypeAlias() {
  CLexWord* typeWord = CurC();
  CLexWord* w = Next();
  if (w->code != kKwRedefine) return Error(226, w);
  CLexWord* name = Next();
  if (!IsNewName(name)) return Error(name->code == kTypeName || IsKnownClass(name->code) ? 213 : 212, name);
  if (Next()->code != kSemicolon) return Error(211, Cur());
  // The type is looked up only after the whole alias has been read, so a syntax message comes
  // before 215.
  CClassDefine* type = TypeOfWord(typeWord);
  if (!type) return Error(215, typeWord);
  return zmount_interface_MountClassReDefine(ctx, type->name, name->text);
}

bool CZMLParseWalk::ParseTypeAliasList() {
  CLexWord* w = Next();
  if (w->code != kLParen) return Error(214, w);
  CLexWord* typeWord = Next();
  if (!IsTypeToken(typeWord)) return Error(215, typeWord);
  CClassDefine* type = TypeOfWord(typeWord);
  if (!type) return Error(215, typeWord);
  // Mounts each name as it is read, so names before a bad one stay mounted and a repeated name is
  // no longer new. A list with no further names, as in (T); is accepted.
  while (Peek()->code == kComma) {
    Next();
    CLexWord* name = Next();
    if (!IsNewName(name)) return Error(name->code == kTypeName || IsKnownClass(name->code) ? 213 : 212, name);
    if (!zmount_interface_MountClassReDefine(ctx, type->name, name->text)) return false;
  }
  if (Next()->code != kRParen) return Error(216, Cur());
  if (Next()->code != kSemicolon) return Error(211, Cur());
  return true;
}

bool CZMLParseWalk::ParseFunctionType() {
  auto* type = static_cast<CClassDefine*>(zmount_interface_NewMountObject(ZM_OBJ_CLASS_DEFINE));
  if (!type) return ErrorCode(187);
  zmount_interface_ClassDefine_Init(type, ZM_CLASS_FUNCTION);
  // The function node comes from the Init call above; ParseFunctionHead fills it in place.
  CFunctionNode* func = type->function;
  CLexWord* name = func ? ParseFunctionHead(func, kModeDeclare, false) : nullptr;
  if (!name) {
    zmount_interface_DeleteMountObject(ZM_OBJ_CLASS_DEFINE, type);
    // A failed head has recorded its own message, so 187 is added only when there was no function
    // node.
    return func ? false : ErrorCode(187);
  }
  // The head may read a second name, which a function type cannot have.
  if (!func->secondName.IsEmpty()) {
    zmount_interface_DeleteMountObject(ZM_OBJ_CLASS_DEFINE, type);
    return Error(227, name);
  }
  // Numbering comes before the mount, so a name clash that ends in 213 still uses up a number.
  NumberType(type, name);
  if (!zmount_interface_MountFunctionClassDefine(ctx, type)) {
    zmount_interface_DeleteMountObject(ZM_OBJ_CLASS_DEFINE, type);
    return Error(213, name);
  }
  return true;
}
