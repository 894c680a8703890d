// The assembler's type record: built-in types, structures, unions and
// enumerations, with their member records. The member record is also the
// declaration part of parameter and variable nodes (tree.h).
#pragma once

#include <cstdint>

#include "foundation/linklist.h"
#include "foundation/tokenizer.h"
#include "foundation/wstring.h"

struct CAsmSymbol;

// Copies the values of one integer stack into another (emptied first),
// keeping their order.
void CopyIntStack(const CIntStack& from, CIntStack& to);

class CClassDefine {
 public:
  // Class kinds.
  static constexpr int32_t kBuiltin = 1;
  static constexpr int32_t kStruct = 2;
  static constexpr int32_t kUnion = 3;
  static constexpr int32_t kEnum = 4;

  // A member (and the declaration record of parameters and variables).
  struct CVar {
    CWString typeName;
    CClassDefine* type = nullptr;
    CWString name;
    int32_t offset = -1;  // -1 until laid out
    // Element counts, pushed outermost first (the top is the innermost).
    CIntStack dimensions;
    const CLexWord* token = nullptr;  // the name's token
    CAsmSymbol* symbol = nullptr;     // an enumeration member's symbol

    bool HasDimensions() const { return dimensions.GetCount() > 0; }
    // Product of the dimensions (1 without), in 64 bits.
    int64_t ElementCount() const;
  };

  class CVarList final : public CLinkOper {
   public:
    ~CVarList() { RemoveAll(); }
    void FreeItem(void* item) override { delete static_cast<CVar*>(item); }
  };

  CClassDefine() = default;
  ~CClassDefine();
  CClassDefine(const CClassDefine&) = delete;
  CClassDefine& operator=(const CClassDefine&) = delete;

  // Sets the symbol and kind; compound kinds get an (empty) member list.
  // False when out of memory.
  bool Init(CAsmSymbol* owner, int32_t kind);
  CVar* FindMember(const CWString& name) const;
  // Appends a member (dimensions copied); nullptr when out of memory.
  CVar* AddMember(CClassDefine* memberType, const CWString& memberTypeName, const CWString& memberName,
                  const CIntStack* dims);
  CVar* AddEnumMember(CAsmSymbol* memberSymbol);
  bool IsCompound() const { return classKind >= kStruct && classKind <= kEnum; }

  CAsmSymbol* symbol = nullptr;
  int32_t size = 0;
  int32_t classKind = 0;
  int32_t fileIndex = -1;
  int32_t typeNumber = -1;
  CVarList* members = nullptr;
  // A structure's or union's alignment (its widest member's), kept when it
  // is laid out so that types built on it need not walk it again; 0 before.
  int32_t alignment = 0;
};
