// Data, constant and reserved section bodies: variable declarations,
// initialisers turned into bytes, and the external block's variables.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/tokenizer.h"
#include "foundation/wstring.h"

class CCodeRootNode;
class CSectionNode;
class CVarDeclareNode;

// The section of a kind: found through its symbol, or made with its kind-4
// symbol (the opening token as defining token); null when out of memory.
CSectionNode* GetSectionNode(int32_t kind, const CLexWord* openingToken);
// The section under the root (found among its children first), appended
// when new.
CSectionNode* GetTopSection(CCodeRootNode& root, int32_t kind, const CLexWord* openingToken);

// A data block (kinds 3, 4, 5) from its opening token (the bracket, or the
// keyword after "." in the selector form, braceForm). True when closed
// properly; the cursor ends on the end token of the block's last line.
bool ParseDataBlock(CLexWordList& list, CCodeRootNode& root, int32_t kind, bool braceForm);
// The external block: variable lines (kind 7).
bool ParseExternBlock(CLexWordList& list, CCodeRootNode& root, bool braceForm);
// One declaration line from its type name; the name token, or null after
// an error (recorded, the cursor on the line's end).
const CLexWord* ParseVarDeclaration(CLexWordList& list, CVarDeclareNode* node, int32_t symbolKind);

// An initialiser item: a constant with the width its literal gives it.
struct CInitItem {
  int32_t width = 0;
  bool isFloat = false;
  int64_t value = 0;      // integers (negated when signed)
  long double real = 0;   // floats
};
// Items up to the terminator code; false on a malformed list.
bool ParseInitialiserList(CLexWordList& list, std::vector<CInitItem>& items, int32_t terminator);
struct CSlot;
// Fills the node's buffer (of its data size) from the items, slot by slot;
// warning 171 at `first` for an item wider than its slot.
bool ApplyInitialiser(CVarDeclareNode* node, const std::vector<CSlot>& slots, const CLexWord* first,
                      const std::vector<CInitItem>& items);

// A fresh label name of the run: "_$Lable@" and 8 hexadecimal digits of a
// per-run counter.
CWString MakeLabelName();
// Makes the anonymous constant of a string or wide-string literal in
// ".const" and rewrites the literal token in place into a reference to it
// (its text the generated name, its code 4216). False after an error.
bool MakeStringConstant(CCodeRootNode& root, CLexWord* literal);
