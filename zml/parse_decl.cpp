// Variable declarations: globals, externals and locals, array dimensions,
// initial data, and the anonymous globals of constants and string literals.
#include <cmath>
#include <cstring>
#include <string>

#include "port/port.h"
#include "zml/errors.h"
#include "zml/lexer.h"
#include "zml/parse_walk.h"

using namespace zp;

namespace {

// Writes a double as an 80-bit x87 extended value (little endian).
void WriteFloat80(double d, uint8_t* out) {
  // The sign, exponent and fraction are taken apart, the exponent bias is moved from 1023 to
  // 16383, and the fraction is shifted up by 11 bits. Unlike a double, the extended format stores
  // the leading 1 of the mantissa, in bit 63. For 1.0 the exponent field is 1023 and the fraction
  // 0, which gives the mantissa 0x8000000000000000 and the exponent 16383.
  std::memset(out, 0, 10);
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  uint16_t sign = static_cast<uint16_t>((bits >> 63) & 1);
  int exp = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t frac = bits & 0xFFFFFFFFFFFFFull;
  uint64_t mant;
  uint16_t e80;
  if (exp == 0 && frac == 0) {
    mant = 0;
    e80 = 0;
  } else if (exp == 0x7FF) {
    // Infinity and NaN keep the all-ones exponent. The fraction is carried over, so a NaN stays a
    // NaN and an infinity, whose fraction is 0, stays an infinity.
    mant = 0x8000000000000000ull | (frac << 11);
    e80 = 0x7FFF;
  } else if (exp == 0) {  // subnormal double: normalise
    int shift = 0;
    // Shifts the highest set bit up to bit 52, where a normal double has its implied 1. The loop
    // ends because a zero fraction was handled above. The smallest subnormal has frac 1 and takes
    // 52 shifts, so its exponent becomes 1 - 1023 - 52 + 16383 = 15309, which stands for 2^-1074.
    while (!(frac & (1ull << 52))) {
      frac <<= 1;
      ++shift;
    }
    // Bit 52 is set by now and lands in bit 63, so the leading 1 needs no separate OR here.
    mant = frac << 11;
    e80 = static_cast<uint16_t>(1 - 1023 - shift + 16383);
  } else {
    mant = 0x8000000000000000ull | (frac << 11);
    e80 = static_cast<uint16_t>(exp - 1023 + 16383);
  }
  std::memcpy(out, &mant, 8);
  // The sign goes in bit 15 above the 15-bit exponent. Since it is added for zero too, -0.0 keeps
  // its sign.
  uint16_t top = static_cast<uint16_t>(e80 | (sign << 15));
  std::memcpy(out + 8, &top, 2);
}

// The fewest bytes of 1, 2, 4 or 8 that hold m as an unsigned number: 255 takes one, 256 takes two
// and 65536 takes four.
int32_t WidthOfMagnitude(uint64_t m) { return m <= 0xFF ? 1 : m <= 0xFFFF ? 2 : m <= 0xFFFFFFFFull ? 4 : 8; }

// The bytes a negative value -m needs in two's complement: -128 fits one,
// -129 takes two. Beyond 64 bits it takes 9, which no element holds.
int32_t WidthOfNegative(uint64_t m) {
  return m <= 0x80 ? 1 : m <= 0x8000 ? 2 : m <= 0x80000000ull ? 4 : m <= 0x8000000000000000ull ? 8 : 9;
}

}  // namespace

// Reads the value of a floating-point literal ("1.5", "1.5f", "1.5e+3").
double zp::FloatLiteralValue(const CLexWord* word) {
  // Characters outside ASCII are dropped while the text is narrowed. strtod stops at the first
  // character that can't continue the number, so the suffix of "1.5f" is ignored.
  std::string s;
  for (int i = 0; i < word->text.GetLength(); ++i) {
    char16_t c = word->text.GetAt(i);
    if (c < 128) s += static_cast<char>(c);
  }
  return std::strtod(s.c_str(), nullptr);
}

// Reads the optional "<type>" after an address type. Without a "<" nothing is consumed, pointee
// stays null and the result is still true. After a successful read the current word is the ">".
bool CZMLParseWalk::ParsePointeeType(CClassDefine*& pointee) {
  pointee = nullptr;
  if (Peek()->code != kLess) return true;
  Next();
  CLexWord* w = Next();
  if (!IsTypeToken(w)) return Error(228, w);
  pointee = TypeOfWord(w);
  if (!pointee) return Error(228, w);
  w = Next();
  if (w->code != kGreater) return Error(229, w);
  return true;
}

// Folds a constant expression by running the ordinary expression parser without an owner node and
// accepting the result if it is a plain integer or float. Callers have already moved to the first
// word of the expression.
bool CZMLParseWalk::EvaluateConstant(int32_t& value) {
  ExprPtr item;
  P.continueHere = true;
  if (!ParseSum(nullptr, item)) return false;
  if (item->kind == CExprItem::kInt) {
    value = item->ivalue;
  } else if (item->kind == CExprItem::kFloat) {
    // A float constant is cut towards zero, so 3.9 gives 3.
    value = static_cast<int32_t>(item->fvalue);
  } else {
    return Error(329, item->word);
  }
  return true;
}

// Reads the dimensions after a "[" that the caller has consumed, either as [2,3] or as [2][3];
// both push 2 and 3 and give the count 6. An empty "[]" reports count 0 with nothing pushed, which
// callers take as the sign of an array sized by its data. Errors in the dimensions use the
// caller's message number.
bool CZMLParseWalk::ParseDimensions(CIntStack& dims, int32_t& count, int32_t message, CClassDefine* element) {
  count = 1;
  int64_t limit = INT32_MAX;
  // Dividing the limit by the element size keeps count * size within int32 as well, which
  // NewVarNode relies on when it multiplies them. For a 4-byte element the limit is 536870911
  // elements.
  if (element && element->size > 1) limit /= element->size;
  CLexWord* w = Next();
  if (w->code == kRBracket) {
    count = 0;
    return true;
  }
  bool single = true;
  for (;;) {
    int32_t v = 0;
    CLexWord* first = w;
    if (!EvaluateConstant(v)) return false;
    // Zero and negative sizes are refused, so count 0 keeps its single meaning of "[]". The
    // product is formed in 64 bits because the int32 one could overflow before the test.
    if (v <= 0 || static_cast<int64_t>(count) * v > limit) return Error(message, first);
    dims.Push(v);
    count *= v;
    w = Next();
    if (w->code == kComma) {
      single = false;
      w = Next();
      continue;
    }
    if (w->code == kRBracket) break;
    return Error(message, w);
  }
  // The comma form is complete at its "]". Further bracket pairs are read after a single dimension
  // alone, so the two forms don't mix.
  if (!single) return true;
  while (Peek()->code == kLBracket) {
    Next();
    w = Next();
    // An empty pair is allowed in first place alone: "[2][]" ends here with an error.
    if (w->code == kRBracket) return Error(message, w);
    int32_t v = 0;
    CLexWord* first = w;
    if (!EvaluateConstant(v)) return false;
    if (v <= 0 || static_cast<int64_t>(count) * v > limit) return Error(message, first);
    dims.Push(v);
    count *= v;
    w = Next();
    if (w->code != kRBracket) return Error(message, w);
  }
  return true;
}

// Builds a declaration node without mounting it, so until it is mounted the caller must delete it
// on failure. The caller must also have checked that count * type->size fits int32. Without a
// typeWord the type name is left unset, and DeclareDataConstant fills it in itself.
CVarDeclareNode* CZMLParseWalk::NewVarNode(CClassDefine* type, const CLexWord* typeWord, CClassDefine* pointee,
                                           CIntStack* dims, const CWString& name, int32_t count) {
  auto* node = static_cast<CVarDeclareNode*>(zmount_interface_NewMountObject(ZM_OBJ_VAR_DECLARE));
  if (!node) return nullptr;
  node->type = type;
  if (typeWord) SetString(&node->typeName, type ? type->name : typeWord->text);
  SetString(&node->name, name);
  node->pointeeType = pointee;
  if (dims && dims->GetCount() > 0) zmount_interface_SetVarDeclareArray(node, dims);
  node->dataSize = type ? count * type->size : 0;
  return node;
}

// --- Globals -------------------------------------------------------------------

bool CZMLParseWalk::OpenArrayFits(const CClassDefine* type, size_t count, const CLexWord* name) {
  // An array sized by its data has skipped the limit in ParseDimensions, so its size is checked
  // here, in 64 bits, before the count is narrowed to int32.
  if (static_cast<uint64_t>(count) * static_cast<uint64_t>(type->size) <= INT32_MAX) return true;
  return Error(kZmlTooLargeError, name);
}

// The library lays the section out when it generates code, placing each
// variable at most 3 bytes behind the previous end and closing the section
// the same way: the bound counted with this slack is never below the real
// size.
constexpr int64_t kPlacementSlack = 3;

// Tests whether the node would fit without reserving anything. The slack counts twice, once for
// placing the variable and once for closing the section: with nothing reserved yet the largest
// size accepted is 2147483647 - 6 = 2147483641. A null name, as for an anonymous constant, reports
// the error without a word to point at.
bool CZMLParseWalk::GlobalDataFits(const CVarDeclareNode* node, const CLexWord* name) {
  if (P.globalDataBound + static_cast<int64_t>(node->dataSize) + 2 * kPlacementSlack <= INT32_MAX) return true;
  return name ? Error(kZmlTooLargeError, name) : ErrorCode(kZmlTooLargeError);
}

// Applies the same bound as GlobalDataFits but keeps the sum. If the node doesn't fit, its share
// is taken off again, so the running bound is unchanged by a refused variable.
bool CZMLParseWalk::ReserveGlobalData(const CVarDeclareNode* node, const CLexWord* name) {
  P.globalDataBound += static_cast<int64_t>(node->dataSize) + kPlacementSlack;
  if (P.globalDataBound + kPlacementSlack <= INT32_MAX) return true;
  P.globalDataBound -= static_cast<int64_t>(node->dataSize) + kPlacementSlack;
  return name ? Error(kZmlTooLargeError, name) : ErrorCode(kZmlTooLargeError);
}

// Expects the type as the current word and reads up to and including the semicolon. The names in a
// comma list share one type, pointee and set of dimensions, since these are written before the
// first name.
bool CZMLParseWalk::ParseGlobalDeclaration(int mode) {
  CLexWord* typeWord = CurC();
  CClassDefine* type = TypeOfWord(typeWord);
  if (!type) return Error(212, typeWord);
  CClassDefine* pointee = nullptr;
  if (IsAddr(type, true) && !ParsePointeeType(pointee)) return false;
  CIntStack dims;
  int32_t count = 1;
  if (Peek()->code == kLBracket) {
    Next();
    if (!ParseDimensions(dims, count, 230, type)) return false;
    // An array without a size takes its length from its own data, so it leaves the comma loop and
    // handles its single name and its semicolon there.
    if (count == 0) return ParseOpenGlobalArray(mode, type, typeWord, pointee);
  }
  for (;;) {
    if (!ParseGlobalName(mode, type, typeWord, pointee, dims, count)) return false;
    CLexWord* w = Next();
    if (w->code == kComma) continue;
    if (w->code == kSemicolon) return true;
    return Error(211, w);
  }
}

bool CZMLParseWalk::ParseGlobalName(int mode, CClassDefine* type, CLexWord* typeWord, CClassDefine* pointee,
                                    CIntStack& dims, int32_t count) {
  CLexWord* name = Next();
  if (!CheckNewName(name, true, false)) return false;
  CVarDeclareNode* node = NewVarNode(type, typeWord, pointee, &dims, name->text, count);
  if (!node) return ErrorCode(187);
  // The common last step of the three ways a declaration can end. Room is reserved before
  // mounting, and the node is deleted if either step fails; after a successful mount this code no
  // longer deletes it.
  auto mount = [&]() {
    if (!ReserveGlobalData(node, name)) {
      zmount_interface_DeleteMountObject(ZM_OBJ_VAR_DECLARE, node);
      return false;
    }
    NumberDeclaration(node, name);
    if (!zmount_interface_MountGlobalVar(ctx, node, false)) {
      zmount_interface_DeleteMountObject(ZM_OBJ_VAR_DECLARE, node);
      return Error(213, name);
    }
    return true;
  };
  if (mode == kModeExternal) {
    // An external declaration can't have an initial value. The node isn't mounted yet, so it has
    // to be deleted here.
    if (Peek()->code == kAssign) {
      zmount_interface_DeleteMountObject(ZM_OBJ_VAR_DECLARE, node);
      return Error(263, Next());
    }
    node->isExtern = 1;
    return mount();
  }
  // A global past the section's 2 GB is refused before any of its bytes are
  // made.
  if (!GlobalDataFits(node, name)) {
    zmount_interface_DeleteMountObject(ZM_OBJ_VAR_DECLARE, node);
    return false;
  }
  // Without an initial value the global holds zeros: the object writer
  // starts its data section from zeros, so no bytes are kept for it here.
  if (Peek()->code != kAssign) return mount();
  Next();  // "="
  if (Peek()->code == kSemicolon) {
    zmount_interface_DeleteMountObject(ZM_OBJ_VAR_DECLARE, node);
    return Error(235, Peek());
  }
  // ParseInitialData starts at the current word, so the cursor moves onto the first value. That
  // word is also kept as the place to report too many values.
  CLexWord* first = Next();
  std::vector<CInitValue> values;
  std::vector<CDataElement> elements;
  if (!ParseInitialData(values, false)) {
    zmount_interface_DeleteMountObject(ZM_OBJ_VAR_DECLARE, node);
    return false;
  }
  // The limit stops the list at as many elements as there are values, so a huge array with one
  // value costs one entry. The test below still works: int32[3] with four values yields three
  // elements, and 4 > 3 is refused.
  FlattenType(type, elements, 0, count, values.size());
  if (values.size() > elements.size()) {
    zmount_interface_DeleteMountObject(ZM_OBJ_VAR_DECLARE, node);
    return Error(239, first);
  }
  if (!FillInitialData(node, elements, values, name)) {
    zmount_interface_DeleteMountObject(ZM_OBJ_VAR_DECLARE, node);
    return ErrorCode(187);
  }
  return mount();
}

// Handles "type[] name = data;". The values are read before the node is made, because their number
// decides the array's length and therefore its size.
bool CZMLParseWalk::ParseOpenGlobalArray(int mode, CClassDefine* type, CLexWord* typeWord, CClassDefine* pointee) {
  CLexWord* name = Next();
  if (!CheckNewName(name, true, false)) return false;
  if (mode == kModeExternal) return Error(230, name);
  CLexWord* w = Next();
  if (w->code != kAssign) return Error(234, w);
  if (Peek()->code == kSemicolon) return Error(235, Peek());
  Next();
  std::vector<CInitValue> values;
  if (!ParseInitialData(values, false)) return false;
  if (values.empty()) return Error(235, name);
  std::vector<CDataElement> one;
  // Flattens a single array element to learn how many values it takes: with 2 per element, 6
  // values make 3 elements and 5 values are refused. The limit is one above the number of values
  // on purpose. With 3 values and a struct of 5 fields the list stops at 4, and 3 % 4 isn't 0; a
  // limit of 3 would let the part-filled struct pass as a whole one.
  FlattenType(type, one, 0, 1, values.size() + 1);
  if (one.empty() || values.size() % one.size() != 0) return Error(240, name);
  if (!OpenArrayFits(type, values.size() / one.size(), name)) return false;
  int32_t count = static_cast<int32_t>(values.size() / one.size());
  CIntStack dims;
  dims.Push(count);
  CVarDeclareNode* node = NewVarNode(type, typeWord, pointee, &dims, name->text, count);
  if (!node) return ErrorCode(187);
  std::vector<CDataElement> elements;
  FlattenType(type, elements, 0, count, values.size());
  if (!FillInitialData(node, elements, values, name)) {
    zmount_interface_DeleteMountObject(ZM_OBJ_VAR_DECLARE, node);
    return ErrorCode(187);
  }
  if (!ReserveGlobalData(node, name)) {
    zmount_interface_DeleteMountObject(ZM_OBJ_VAR_DECLARE, node);
    return false;
  }
  NumberDeclaration(node, name);
  if (!zmount_interface_MountGlobalVar(ctx, node, false)) {
    zmount_interface_DeleteMountObject(ZM_OBJ_VAR_DECLARE, node);
    return Error(213, name);
  }
  if (Next()->code != kSemicolon) return Error(211, Cur());
  return true;
}

// --- Locals --------------------------------------------------------------------

bool CZMLParseWalk::ParseLocalDeclaration(CTreeNode* owner, bool endFlag) {
  // Expects the type as the current word. endFlag tells whether the closing semicolon is consumed
  // here or left for the caller.
  CLexWord* typeWord = CurC();
  CClassDefine* type = TypeOfWord(typeWord);
  if (!type) return Error(267, typeWord);
  CClassDefine* pointee = nullptr;
  if (IsAddr(type, true) && !ParsePointeeType(pointee)) return false;
  CIntStack dims;
  int32_t count = 1;
  if (Peek()->code == kLBracket) {
    Next();
    if (!ParseDimensions(dims, count, 230, type)) return false;
    if (count == 0) {
      CLexWord* name = Next();
      if (!CheckNewName(name, true, false)) return false;
      CLexWord* w = Next();
      if (w->code != kAssign) return Error(234, w);
      if (Peek()->code == kSemicolon) return Error(235, Peek());
      Next();
      std::vector<CInitValue> values;
      // A braced list ends at its own "}", while one without braces, such as a string literal,
      // runs up to the semicolon. ParseInitialData has to be told which of the two it is reading.
      bool braced = Cur()->code == kLBrace;
      if (!ParseInitialData(values, braced)) return false;
      if (values.empty()) return Error(235, name);
      std::vector<CDataElement> one;
      FlattenType(type, one, 0, 1, values.size() + 1);
      if (one.empty() || values.size() % one.size() != 0) return Error(240, name);
      if (!OpenArrayFits(type, values.size() / one.size(), name)) return false;
      count = static_cast<int32_t>(values.size() / one.size());
      CIntStack single;
      single.Push(count);
      CVarDeclareNode* node = NewVarNode(type, typeWord, pointee, &single, name->text, count);
      if (!node) return ErrorCode(187);
      node->number = 0;
      std::vector<CDataElement> elements;
      FlattenType(type, elements, 0, count, values.size());
      if (!FillInitialData(node, elements, values, name)) {
        zmount_interface_DeleteMountObject(ZM_OBJ_VAR_DECLARE, node);
        return ErrorCode(187);
      }
      CSentenceNode* s = NewSentenceAt(name, ZM_SENT_LOCAL_VAR, owner);
      if (!s) {
        zmount_interface_DeleteMountObject(ZM_OBJ_VAR_DECLARE, node);
        return ErrorCode(187);
      }
      // The sentence carries the variable into the tree. The offset tested below is read after
      // MountChild, and StoreInitialDataHere looks the variable up by name, so both depend on the
      // mount coming first.
      s->var = node;
      if (!MountChild(owner, s, true)) return Error(213, name);
      // The frame would pass 2 GB: the variable found no place in it.
      if (node->offset < 0) return Error(kZmlTooLargeError, name);
      // Reached again, it starts each pass from its data, as a sized array does.
      if (DeclarationReachedAgain() && !StoreInitialDataHere(owner, node, name)) return false;
      if (endFlag && Next()->code != kSemicolon) return Error(211, typeWord);
      return true;
    }
  }
  for (;;) {
    if (!ParseLocalName(owner, type, typeWord, dims, count, pointee)) return false;
    // The word after the last name is only peeked at, so that with endFlag false the caller finds
    // it unread.
    if (Peek()->code != kComma) break;
    Next();
  }
  if (endFlag && Next()->code != kSemicolon) return Error(211, typeWord);
  return true;
}

bool CZMLParseWalk::ParseLocalName(CTreeNode* owner, CClassDefine* type, CLexWord* typeWord, CIntStack& dims,
                                   int32_t count, CClassDefine* pointee) {
  CLexWord* name = Next();
  if (!CheckNewName(name, true, false)) return false;
  // Keeps the position of the name, so that an ordinary initialiser can be parsed again from there
  // as the assignment "name = expression".
  CLinkNode* nameNode = L->GetCursor();
  CVarDeclareNode* node = NewVarNode(type, typeWord, pointee, &dims, name->text, count);
  if (!node) return ErrorCode(187);
  node->number = 0;
  CSentenceNode* s = NewSentenceAt(name, ZM_SENT_LOCAL_VAR, owner);
  if (!s) {
    zmount_interface_DeleteMountObject(ZM_OBJ_VAR_DECLARE, node);
    return ErrorCode(187);
  }
  s->var = node;
  if (!MountChild(owner, s, true)) return Error(213, name);
  // The frame would pass 2 GB: the variable found no place in it.
  if (node->offset < 0) return Error(kZmlTooLargeError, name);
  if (Peek()->code != kAssign) return true;
  Next();
  // A sized integer array whose initial data are a string literal takes them
  // as initial data, one value per element, as braces, a global and an array
  // without a size do: the elements past the string are zero, and each pass
  // over the declaration sets the whole array again. A string longer than
  // the array (its ending zero or more finding no element) is still taken
  // one value per element as far as the array reaches; a byte array takes it
  // as the copy of the string's bytes, which is the same. Integers of every
  // width alike: 8-byte elements too.
  CLexWord* literal = nullptr;
  // 8-byte integers are added by hand: a builtin type of size 8 that isn't a float counts as an
  // integer too.
  const bool integer = IsInt(type) || (type && type->classKind == ZM_CLASS_BUILTIN && type->size == 8 && !IsFloat(type));
  if ((Peek()->code == kString || Peek()->code == kWideString) && dims.GetTop() && integer) {
    // The literal is read on trial. The cursor is kept on the "=" so that reading can start over
    // if the literal turns out not to be the whole initialiser.
    CLinkNode* before = L->GetCursor();
    literal = Next();
    const int32_t after = Peek()->code;
    std::vector<CInitValue> values;
    StringDataValues(literal, values);
    std::vector<CDataElement> elements;
    FlattenType(type, elements, 0, count, values.size() + 1);
    // The trial is undone when more text follows the literal, since it is then part of an
    // expression, or when a byte array is too short. "abc" gives 4 values with its ending zero, so
    // int8[3] goes back to the assignment below, while int16[3] stays here and is cut to 3 values.
    if ((after != kSemicolon && after != kComma) || (values.size() > elements.size() && type->size == 1)) {
      L->SetCursor(before);
      literal = nullptr;
    }
  }
  if (literal || Peek()->code == kLBrace) {
    CLexWord* open = literal ? literal : Next();
    std::vector<CInitValue> values;
    if (literal)
      StringDataValues(literal, values);
    else if (!ParseInitialData(values, true))
      return false;
    std::vector<CDataElement> elements;
    FlattenType(type, elements, 0, count, values.size());
    // The surplus of a string is cut before the count is tested, so error 239 is left to braced
    // lists.
    if (literal && values.size() > elements.size()) values.resize(elements.size());
    if (values.size() > elements.size()) return Error(239, open);
    if (!FillInitialData(node, elements, values, name)) return ErrorCode(187);
    // A declaration inside a loop (or after a label a goto may return to)
    // is reached again, and a scalar's initialiser is assigned there each
    // time: braced data are too, rather than once in the prologue, so that
    // each pass starts from them.
    if (DeclarationReachedAgain()) return StoreInitialDataHere(owner, node, name);
    return true;
  }
  // The value is assigned by generated code: name = expression.
  L->SetCursor(nameNode);
  CSentenceNode* assign = ParseInstruction(owner, false);
  if (!assign) return false;
  // A constant wider than the variable keeps its low bytes, with the
  // warning a global's initial data get.
  const CMountExpr* e = assign->sentenceType == ZM_SENT_INSN ? assign->expr : nullptr;
  CClassDefine* dt = e && e->op == 1 && e->form == 3 ? GetOperandType(e->left) : nullptr;
  if (dt && IsInt(dt) && (dt->size == 1 || dt->size == 2)) {
    // A uint32 constant of 0xFFFFFFFF held as -1 would seem to fit one byte. Taken through
    // uint32_t it is 4294967295 and counts as four.
    const bool asUnsigned = e->right.type && e->right.type->name.Equals(u"uint32");
    const int64_t v = asUnsigned ? static_cast<int64_t>(static_cast<uint32_t>(e->right.value)) : e->right.value;
    // For an int8 variable, 200 has width 1 and passes silently, while 300 and -129 have width 2
    // and get the warning.
    const int32_t width = v < 0 ? WidthOfNegative(static_cast<uint64_t>(-v)) : WidthOfMagnitude(static_cast<uint64_t>(v));
    // This is a warning, so its result is ignored and the declaration still succeeds.
    if (width > dt->size) Error(kZmlDataTruncatedWarning, name);
  }
  return true;
}

// Errs on the side of true: one label seen is enough, whether or not a goto returns to it. Frames
// in loops_ that aren't loops don't count by themselves.
bool CZMLParseWalk::DeclarationReachedAgain() const {
  if (labelSeen_) return true;
  for (const CLoopFrame& f : loops_)
    if (f.isLoop) return true;
  return false;
}

// Turns the node's initial bytes into store instructions at the place of the declaration. The
// variable must already be mounted, for the symbol lookup, and filled by FillInitialData. The
// widest store that still fits is used: 7 bytes become stores of 4, 2 and 1 at offsets 0, 4 and 6.
bool CZMLParseWalk::StoreInitialDataHere(CTreeNode* owner, CVarDeclareNode* node, const CLexWord* name) {
  CSymbol* sym = zmount_interface_SymbolTableSearch(ctx, name->text);
  if (!sym || !node->initData) return ErrorCode(187);
  const auto* bytes = static_cast<const uint8_t*>(node->initData);
  for (int32_t k = 0; k < node->dataSize;) {
    int32_t width = node->dataSize - k >= 4 ? 4 : node->dataSize - k >= 2 ? 2 : 1;
    uint32_t v = 0;
    // Puts the bytes together lowest first, matching the order in which FillInitialData wrote
    // them.
    for (int32_t b = 0; b < width; ++b) v |= static_cast<uint32_t>(bytes[k + b]) << (8 * b);
    // The narrow casts extend the sign to suit the signed type of the store, so a last single byte
    // 0xFF is emitted as -1 to an int8.
    int32_t value = width == 4 ? static_cast<int32_t>(v)
                    : width == 2 ? static_cast<int16_t>(v)
                                 : static_cast<int8_t>(v);
    CMountOperand at{};
    at.symbol = sym;
    at.value = node->offset;
    at.type = BuiltinType(width == 4 ? u"int32" : width == 2 ? u"int16" : u"int8");
    at.byteOffset = k;
    if (!at.type || !EmitInstructionValue(owner, at, 1, value, false, name)) return ErrorCode(187);
    k += width;
  }
  // The prologue has nothing left to write for it.
  node->hasData = 0;
  return true;
}

// --- Initial data --------------------------------------------------------------

bool CZMLParseWalk::ParseInitialData(std::vector<CInitValue>& values, bool bracedOnly) {
  // Starts at the current word. With bracedOnly that is the "{", and reading ends on the matching
  // "}"; otherwise the list runs up to a semicolon, which is left unread. An empty "{}" succeeds
  // with no values, and a failure leaves the list empty.
  if (bracedOnly) {
    CLexWord* open = Cur();
    if (Peek()->code == kRBrace) {
      Next();
      return true;
    }
    Next();
    if (!ParseDataList(values, true, open)) {
      values.clear();
      return false;
    }
    return true;
  }
  if (!ParseDataList(values, false, nullptr)) {
    values.clear();
    return false;
  }
  return true;
}

// Collects the values in reading order and calls itself for inner braces. Braces don't affect
// which element a value goes to: {{1},{2}} for an int32[2][2] gives the values 1 and 2, which fill
// the first two elements, not the start of each row. A nested call ends with its "}" as the
// current word.
bool CZMLParseWalk::ParseDataList(std::vector<CInitValue>& values, bool nested, CLexWord* open) {
  // Counts the depth of the recursion, so that deeply nested braces end in an error and not in an
  // exhausted stack.
  NestingLevel level(nesting_);
  if (level.TooDeep()) return Error(187, open);
  for (;;) {
    CLexWord* w = CurC();
    bool negative = false;
    if (w->code == kPlus || w->code == kMinus) {
      negative = w->code == kMinus;
      w = Next();
    }
    if (w->code == kLBrace) {
      if (Peek()->code == kRBrace) {
        Next();
      } else {
        Next();
        if (!ParseDataList(values, true, w)) return false;
      }
    } else if (w->code == kSemicolon || IsEnd(w)) {
      return Error(nested ? 238 : 236, nested ? open : w);
    } else if (w->code == kChar || w->code == kWideChar) {
      CInitValue v;
      v.ivalue = w->text.IsEmpty() ? 0 : w->text.GetAt(0);
      v.width = w->code == kChar ? 1 : 2;
      values.push_back(v);
    } else if (w->code == kString || w->code == kWideString) {
      StringDataValues(w, values);
    } else if (w->code >= kHex && w->code <= kBinary) {
      // The literal keeps up to 64 bits; an element narrower than the
      // value keeps its low-order bytes with warning 344, and so does an
      // int64 element for a literal beyond 64 bits (width 9). A negative
      // value is as wide as its two's complement needs (-129 takes 2 bytes).
      uint64_t u = 0;
      bool textNegative = false, beyond64 = false;
      GetUInt64Value(w, u, textNegative, beyond64);
      // The literal's text may carry a sign of its own, and two minus signs cancel out.
      if (textNegative) negative = !negative;
      CInitValue v;
      v.width = beyond64 ? 9 : negative && u != 0 ? WidthOfNegative(u) : WidthOfMagnitude(u);
      // The negation is done on the unsigned value, where it wraps by definition. A magnitude of
      // 2^63 therefore gives the smallest int64 without signed overflow.
      v.ivalue = static_cast<int64_t>(negative ? 0 - u : u);
      values.push_back(v);
    } else if (w->code >= kFloat && w->code <= kFloatLast) {
      CInitValue v;
      v.isFloat = true;
      v.fvalue = FloatLiteralValue(w);
      if (negative) v.fvalue = -v.fvalue;
      v.width = std::fabs(v.fvalue) > 3.4028235e38 ? 8 : 4;
      values.push_back(v);
    } else {
      return Error(236, w);
    }
    CLexWord* n = Peek();
    if (nested) {
      if (n->code == kRBrace) {
        Next();
        return true;
      }
      if (n->code == kSemicolon || IsEnd(n)) return Error(238, open);
    } else if (n->code == kSemicolon || IsEnd(n)) {
      return true;
    }
    if (n->code != kComma) return Error(237, n);
    // The first step lands on the comma, the second on the next value, which the loop expects as
    // the current word.
    Next();
    Next();
  }
}

void CZMLParseWalk::StringDataValues(const CLexWord* w, std::vector<CInitValue>& values) {
  if (w->code == kString) {
    // A narrow string is stored in the system code page, so the number of values is the number of
    // converted bytes, which can differ from the number of characters.
    std::string bytes =
        port::ToSystemCodePage(std::u16string(w->text.GetText(), static_cast<size_t>(w->text.GetLength())));
    for (unsigned char c : bytes) {
      CInitValue v;
      v.ivalue = c;
      values.push_back(v);
    }
    values.push_back(CInitValue());
    return;
  }
  // Runs one step past the text to add the ending zero: a wide "ab" gives 97, 98 and 0.
  for (int i = 0; i <= w->text.GetLength(); ++i) {
    CInitValue v;
    v.ivalue = i < w->text.GetLength() ? w->text.GetAt(i) : 0;
    v.width = 2;
    values.push_back(v);
  }
}

// Lists the scalar elements of count items of a type, with their byte offsets from the start of
// the variable, in the order in which initial values are handed out. Three int16 at base 4 give
// the offsets 4, 6 and 8. Structs are entered member by member, and the list stops growing at
// limit, which keeps large arrays cheap.
void CZMLParseWalk::FlattenType(CClassDefine* type, std::vector<CDataElement>& out, int32_t base, int32_t count,
                                size_t limit) {
  if (!type) return;
  switch (type->classKind) {
    case ZM_CLASS_BUILTIN:
    case ZM_CLASS_FUNCTION:
      for (int32_t i = 0; i < count && out.size() < limit; ++i) out.push_back({base + i * type->size, type->size, type});
      break;
    case ZM_CLASS_STRUCT:
    case ZM_CLASS_UNION: {
      if (!type->members) return;
      for (int32_t i = 0; i < count && out.size() < limit; ++i) {
        CClassDefine::CVar* largest = nullptr;
        int32_t largestSize = -1;
        for (CLinkNode* n = type->members->GetFirst(); n; n = n->next) {
          auto* m = static_cast<CClassDefine::CVar*>(n->item);
          int32_t elems = 1;
          // A member array counts as the product of its dimensions; a member without any keeps the
          // 1.
          for (CIntNode* d = m->dims.GetTop(); d; d = d->next) elems *= d->value;
          if (type->classKind == ZM_CLASS_STRUCT) {
            FlattenType(m->type, out, base + i * type->size + m->offset, elems, limit);
          } else {
            int32_t size = (m->type ? m->type->size : 0) * elems;
            // Values for a union go to its largest member. The strict comparison lets the first
            // declared win a tie: with int8[4] before int32, both 4 bytes, the union takes four
            // byte values.
            if (size > largestSize) {
              largestSize = size;
              largest = m;
            }
          }
        }
        if (largest) {
          int32_t elems = 1;
          for (CIntNode* d = largest->dims.GetTop(); d; d = d->next) elems *= d->value;
          FlattenType(largest->type, out, base + i * type->size + largest->offset, elems, limit);
        }
      }
      break;
    }
    default:
      break;
  }
}

bool CZMLParseWalk::FillInitialData(CVarDeclareNode* node, const std::vector<CDataElement>& elements,
                                    const std::vector<CInitValue>& values, const CLexWord* nameWord) {
  // The whole block is cleared first, so elements without a value, and gaps between struct
  // members, are zero. A block the node already has is used again; a new one stays attached to the
  // node.
  if (node->dataSize > 0) {
    if (node->initData) {
      std::memset(node->initData, 0, static_cast<size_t>(node->dataSize));
    } else {
      node->initData = zmount_interface_Malloc(static_cast<size_t>(node->dataSize));
      if (!node->initData) return false;
      std::memset(node->initData, 0, static_cast<size_t>(node->dataSize));
    }
  }
  auto* data = static_cast<uint8_t*>(node->initData);
  size_t n = std::min(elements.size(), values.size());
  bool warned = false;
  for (size_t i = 0; i < n; ++i) {
    const CDataElement& e = elements[i];
    const CInitValue& v = values[i];
    // An element that would reach outside the block is skipped. This also covers a node of size 0,
    // which may have no block at all.
    if (e.offset < 0 || e.offset + e.width > node->dataSize) continue;
    uint8_t* at = data + e.offset;
    // The value is converted to the element's own type.
    if (IsFloat(e.type)) {
      double d = v.isFloat ? v.fvalue : static_cast<double>(v.ivalue);
      if (e.width == 4) {
        float f = static_cast<float>(d);
        std::memcpy(at, &f, 4);
      } else if (e.width == 8) {
        std::memcpy(at, &d, 8);
      } else if (e.width == 10) {
        WriteFloat80(d, at);
      }
      continue;
    }
    // A float given to an integer element loses its fraction towards zero: 2.9 gives 2 and -2.9
    // gives -2.
    int64_t x = v.isFloat ? static_cast<int64_t>(std::trunc(v.fvalue)) : v.ivalue;
    // One declaration gets this warning once, however many values are cut, and float values don't
    // raise it. Storing 300 in an int8 has width 2 against 1, warns, and keeps the low byte 0x2C,
    // which is 44.
    if (!v.isFloat && v.width > e.width && !warned) {
      warned = true;
      Error(344, nameWord);
    }
    // Written lowest byte first. The loop stops at 8 because shifting a 64-bit value by 64 or more
    // is undefined; a wider element gets its remaining bytes from the sign below.
    for (int32_t b = 0; b < e.width && b < 8; ++b) at[b] = static_cast<uint8_t>(static_cast<uint64_t>(x) >> (8 * b));
    for (int32_t b = 8; b < e.width; ++b) at[b] = x < 0 ? 0xFF : 0;
  }
  node->hasData = 1;
  return true;
}

// --- Anonymous globals -------------------------------------------------------------

bool CZMLParseWalk::DeclareDataConstant(CClassDefine* type, const void* bytes, CMountOperand& out) {
  // Mounts a global under a generated name and describes it in out. bytes must hold at least
  // type->size bytes, which are copied; a null pointer leaves the node without data of its own. On
  // failure out is left as it was.
  if (!type) return ErrorCode(187);
  CVarDeclareNode* node = NewVarNode(type, nullptr, nullptr, nullptr, MakeTempName(), 1);
  if (!node) return ErrorCode(187);
  // NewVarNode was given no type word and so left the type name unset.
  SetString(&node->typeName, type->name);
  if (bytes && type->size > 0) {
    node->initData = zmount_interface_Malloc(static_cast<size_t>(type->size));
    if (!node->initData) {
      zmount_interface_DeleteMountObject(ZM_OBJ_VAR_DECLARE, node);
      return ErrorCode(187);
    }
    std::memcpy(node->initData, bytes, static_cast<size_t>(type->size));
    node->hasData = 1;
  }
  if (!ReserveGlobalData(node, nullptr)) {
    zmount_interface_DeleteMountObject(ZM_OBJ_VAR_DECLARE, node);
    return false;
  }
  CSymbol* sym = zmount_interface_MountGlobalVar(ctx, node, false);
  if (!sym) {
    zmount_interface_DeleteMountObject(ZM_OBJ_VAR_DECLARE, node);
    return ErrorCode(187);
  }
  // Resetting the operand first clears any block size, index or byte offset left from an earlier
  // use.
  out = CMountOperand{};
  out.symbol = sym;
  out.value = node->offset;
  out.type = type;
  return true;
}

bool CZMLParseWalk::DeclareFloatConstantAs(double value, CClassDefine* type, CMountOperand& out) {
  uint8_t bytes[10];
  CClassDefine* t = type;
  // Without a float type to follow, the range of the value decides: 1e39 is beyond a float32 and
  // becomes a float64, while 1e10 becomes a float32, rounded to its precision.
  if (!t || !IsFloat(t)) t = BuiltinType(std::fabs(value) > 3.4028235e38 ? u"float64" : u"float32");
  if (!t) return ErrorCode(325);
  if (t->size == 4) {
    float f = static_cast<float>(value);
    std::memcpy(bytes, &f, 4);
  } else if (t->size == 8) {
    std::memcpy(bytes, &value, 8);
  } else {
    WriteFloat80(value, bytes);
  }
  return DeclareDataConstant(t, bytes, out);
}

bool CZMLParseWalk::DeclareFloatConstant(double value, CMountOperand& out) {
  return DeclareFloatConstantAs(value, nullptr, out);
}

// Changes an operand that stands for a whole string block into the address of that block. It
// applies to a global with a generated name, used without index or byte offset; other operands are
// left alone. StringLiteralAsArray goes the other way.
void CZMLParseWalk::StringLiteralAsAddress(CMountOperand& op) {
  if (op.mode != ZM_MODE_OBJECT || op.blockSize <= 0 || !op.symbol || op.byteOffset || op.indexSymbol ||
      zmount_interface_GetSymbolClass(op.symbol) != ZM_SYM_GLOBAL_VAR ||
      !IsTempName(*zmount_interface_GetSymbolName(op.symbol)))
    return;
  op.mode = ZM_MODE_ADDRESS;
  op.blockSize = 0;
}

void CZMLParseWalk::StringLiteralAsArray(CMountOperand& op) {
  if (op.mode != ZM_MODE_ADDRESS || !op.symbol || op.byteOffset || op.indexSymbol ||
      zmount_interface_GetSymbolClass(op.symbol) != ZM_SYM_GLOBAL_VAR ||
      !IsTempName(*zmount_interface_GetSymbolName(op.symbol)) || !op.symbol->var || op.symbol->var->dataSize <= 0)
    return;
  op.mode = ZM_MODE_OBJECT;
  // The block size was dropped when the operand became an address, so it is taken again from the
  // variable. A narrow "ab" gives 3 bytes with its ending zero.
  op.blockSize = op.symbol->var->dataSize;
}

// Stores a string literal by writing a small declaration, int8[] temp = "text"; and parsing it as
// a normal global, so the length, the ending zero and the size checks come from
// ParseOpenGlobalArray. The words all carry the literal's position, so that errors point to it.
bool CZMLParseWalk::DeclareStringLiteral(CLexWord* literal) {
  if (literal->code != kString && literal->code != kWideString) return false;
  auto list = std::make_unique<CLexWordList>();
  int32_t f = literal->fileIndex, ln = literal->line, col = literal->column;
  CWString temp = MakeTempName();
  list->Add(CWString(literal->code == kWideString ? u"int16" : u"int8"), f, ln, col, kTypeName);
  list->Add(CWString(u"["), f, ln, col, kLBracket);
  list->Add(CWString(u"]"), f, ln, col, kRBracket);
  list->Add(temp, f, ln, col, kUnknown);
  list->Add(CWString(u"="), f, ln, col, kAssign);
  list->Add(literal->text, f, ln, col, literal->code);
  list->AddSemicolon(ln, col, f);
  CLexWordList* saved = L;
  L = list.get();
  L->MoveFirst();
  bool ok = ParseGlobalDeclaration(kModeNormal);
  // The parser must return to its own list before anything else happens, on failure too, because
  // the temporary list is destroyed when this method returns.
  L = saved;
  if (!ok) return false;
  // The literal's word is turned into the name of the new global, so later parsing reads it as a
  // variable. A second call on the same word returns false, as it is no longer a string.
  literal->text = temp;
  literal->code = kGlobalVar;
  return true;
}
