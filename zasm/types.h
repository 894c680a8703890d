// Type definitions (structures, unions, enumerations, aliases), the
// declaration of new names, and the layout of types and sections.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/tokenizer.h"
#include "zasm/classdef.h"

struct CAsmSymbol;
class CSectionNode;

// Struct/union definition from its ∑/σ token; the type, or null after an
// error. The cursor ends on the end token of the definition's last line.
CClassDefine* ParseStructDefinition(CLexWordList& list, bool isUnion);
bool ParseEnumDefinition(CLexWordList& list);
bool ParseTypeAlias(CLexWordList& list);
bool ParseMemberLine(CLexWordList& list, CClassDefine* type);

// Checks a name token and adds its symbol to the current scope: error 30
// for a name that cannot be declared, 31 (with the earlier position) for a
// name in use. Null after an error.
CAsmSymbol* DeclareNewSymbol(const CLexWord* name);
// The type record of a type name, null for any other token.
CClassDefine* FindType(const CLexWord* token);

// A constant size after a dimension marker: numbers joined by + - * /,
// left to right, in 64 bits. The cursor starts on the first number and ends
// on the token after the expression. 1: a size in 1..0x7FFFFFFF; 0: no
// number where one is due; -1: any other fault (a size out of range, a
// division by zero, an operator without a number).
int ParseDimension(CLexWordList& list, int32_t& size);

// Placement of a value of alignment a after the end position e.
inline int64_t PlaceAfter(int64_t e, int64_t a) { return a < 1 ? e : e + e % a; }
int32_t TypeAlignment(const CClassDefine* type);
bool LayoutType(CClassDefine* type);
bool LayoutSection(CSectionNode* section);

// One scalar of a value: where it is and how it is written.
struct CSlot {
  int64_t offset;
  int32_t width;
  bool isFloat;
};
// The scalar slots of `count` consecutive values of a type from a base
// offset, in memory order; no more than `limit` slots in all.
void FlattenType(const CClassDefine* type, std::vector<CSlot>& slots, int64_t base, int64_t count,
                 size_t limit = SIZE_MAX);
