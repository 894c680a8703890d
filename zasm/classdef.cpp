/*
 * Builds and searches the member records of a type. Init gives structures, unions and enumerations
 * an empty list that the record then owns and deletes. AddMember and AddEnumMember append to that
 * list and return nullptr where there is none, as for a built-in type.
 */
#include "zasm/classdef.h"

#include <new>
#include <vector>

#include "zasm/context.h"

void CopyIntStack(const CIntStack& from, CIntStack& to) {
  to.Clear();
  std::vector<int32_t> values;
  // The walk from the top meets the innermost count first, so pushing the values back in reverse
  // restores the order: a stack pushed 2, 3 is read as 3, 2 and pushed again as 2, 3.
  for (CIntNode* n = from.GetTop(); n; n = n->next) values.push_back(n->value);
  for (auto it = values.rbegin(); it != values.rend(); ++it) to.Push(*it);
}

int64_t CClassDefine::CVar::ElementCount() const {
  int64_t count = 1;
  for (CIntNode* n = dimensions.GetTop(); n; n = n->next) {
    // Past any size a section can hold: keep the product from wrapping.
    if (__builtin_mul_overflow(count, static_cast<int64_t>(n->value), &count)) return int64_t{1} << 62;
    if (count > (int64_t{1} << 40) || count < -(int64_t{1} << 40)) return count;
  }
  return count;
}

CClassDefine::~CClassDefine() { delete members; }

bool CClassDefine::Init(CAsmSymbol* owner, int32_t kind) {
  symbol = owner;
  classKind = kind;
  if (kind >= kStruct && kind <= kEnum && !members) {
    members = new (std::nothrow) CVarList();
    if (!members) return false;
  }
  return true;
}

CClassDefine::CVar* CClassDefine::FindMember(const CWString& name) const {
  if (!members) return nullptr;
  for (CLinkNode* n = members->GetFirst(); n; n = n->next) {
    auto* v = static_cast<CVar*>(n->item);
    if (v->name.Equals(name)) return v;
  }
  return nullptr;
}

CClassDefine::CVar* CClassDefine::AddMember(CClassDefine* memberType, const CWString& memberTypeName,
                                            const CWString& memberName, const CIntStack* dims) {
  if (!members) return nullptr;
  auto* v = new (std::nothrow) CVar();
  if (!v) return nullptr;
  v->type = memberType;
  v->typeName = memberTypeName;
  v->name = memberName;
  if (dims) CopyIntStack(*dims, v->dimensions);
  // The list frees its items through FreeItem once they are appended, so the record is deleted
  // here only when Append refuses it.
  if (!members->Append(v)) {
    delete v;
    return nullptr;
  }
  return v;
}

CClassDefine::CVar* CClassDefine::AddEnumMember(CAsmSymbol* memberSymbol) {
  if (!members || !memberSymbol) return nullptr;
  auto* v = new (std::nothrow) CVar();
  if (!v) return nullptr;
  v->name = memberSymbol->name;
  v->symbol = memberSymbol;
  if (!members->Append(v)) {
    delete v;
    return nullptr;
  }
  return v;
}
