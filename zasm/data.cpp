/*
 * Turns the lines of data, constant, reserved and external blocks into variable nodes and symbols,
 * with initialisers stored as bytes. A block parser checks the framing, walks the lines and passes
 * variable lines to ParseVarDeclaration, which reads type, name and dimensions, collects the
 * initialiser items and writes item i into slot i of the flattened type. The parsers share one
 * token cursor, which a line handler must leave on the line's end token, and the process-wide
 * context, which takes errors and symbols. MakeStringConstant sends a string literal down the same
 * path by building a declaration line for it.
 */
#include "zasm/data.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "port/port.h"
#include "zasm/code.h"
#include "zasm/context.h"
#include "zasm/types.h"

namespace {

// The ".." mark before a dimension: a number after it gives the size, and without one the
// dimension is open.
constexpr int32_t kDimension = 8275;
constexpr int32_t kAssign = 8213;
constexpr int32_t kFunctionWord = 8256;  // ∫

CAsmContext& Ctx() { return GetAsmContext(); }
void SkipLine(CLexWordList& list) { list.FindCode(zasm::kEndOfStatement, false); }
// Running out of tokens counts as an end, so a token that fails this test can be dereferenced.
bool IsEnd(const CLexWord* t) { return !t || t->code == zasm::kEndOfStatement; }

int32_t CloseCode(int32_t kind) {
  switch (kind) {
    case zasmsection::kData: return 8283;   // ︼
    case zasmsection::kConst: return 8285;  // ﹄
    case zasmsection::kBss: return 8287;    // ﹂
    default: return 8293;                   // ︾ (external block)
  }
}

// The framing of a block: the rest of the opening line empty and, in the
// brace form, a line holding "{".
bool OpenBlock(CLexWordList& list, bool braceForm, int32_t code) {
  // The cursor stands on the opening token here; on success it ends on the end token of the last
  // framing line, where WalkBlock expects it.
  list.MoveNext();
  if (!ExpectLineEnd(list, code)) return false;
  if (!braceForm) return true;
  list.MoveNext();
  CLexWord* t = GetToken(list);
  if (!t || t->code != zasm::kOpenBrace) {
    Ctx().Record(code, t);
    SkipLine(list);
    return false;
  }
  list.MoveNext();
  return ExpectLineEnd(list, code);
}

// Walks the lines of a block; `line` handles a line that does not close it.
// True when the block closed properly.
template <class LineFn>
bool WalkBlock(CLexWordList& list, bool braceForm, int32_t closeCode, int32_t code, LineFn line) {
  // Counts inner brace pairs in the brace form, so that only the "}" matching the block's own "{"
  // closes it. Lines inside an inner pair still go to the handler.
  int depth = 0;
  for (;;) {
    // Steps from the end token of the previous line to the first token of the next. A handler that
    // stopped in mid-line would have the rest of its line read as a new one.
    list.MoveNext();
    CLexWord* t = GetToken(list);
    if (!t) {
      // The tokens ran out before the closing mark, so there is no token to place the error at.
      Ctx().Record(24, nullptr);
      return false;
    }
    if (t->code == zasm::kEndOfStatement) continue;
    if (braceForm && t->code == zasm::kOpenBrace) {
      ++depth;
      SkipLine(list);
      continue;
    }
    if ((braceForm && t->code == zasm::kCloseBrace) || (!braceForm && t->code == closeCode)) {
      if (braceForm && depth > 0) {
        --depth;
        SkipLine(list);
        continue;
      }
      // The closing mark must stand alone on its line.
      list.MoveNext();
      return ExpectLineEnd(list, code);
    }
    line(t);
  }
}

// Bytes of a float value in a slot of 4, 8 or 10 bytes.
void WriteFloat(long double value, int32_t width, uint8_t* out) {
  // A width other than 4, 8 or 10 writes nothing.
  if (width == 4) {
    float f = static_cast<float>(value);
    std::memcpy(out, &f, 4);
  } else if (width == 8) {
    double d = static_cast<double>(value);
    std::memcpy(out, &d, 8);
  } else if (width == 10) {
    // The x87 extended format, made from the double's fields (portable to
    // hosts whose long double is not the x87 one).
    double d = static_cast<double>(value);
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    uint16_t sign = static_cast<uint16_t>((bits >> 63) << 15);
    int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t fraction = bits & 0xFFFFFFFFFFFFFull;
    uint64_t mantissa;
    uint16_t e;
    // Zero has no leading 1 bit to make explicit, so it is set apart; the sign is still added
    // below, which keeps -0.0 distinct.
    if (exponent == 0 && fraction == 0) {
      mantissa = 0;
      e = 0;
    } else if (exponent == 0x7FF) {
      mantissa = (1ull << 63) | (fraction << 11);
      e = 0x7FFF;
    } else if (exponent == 0) {  // subnormal double: normalise
      // Shifts the leading 1 up to bit 52 and lowers the exponent by one for each step. The
      // smallest subnormal, fraction 1, takes 52 shifts and gets exponent 1 - 1023 - 52 + 16383 =
      // 15309.
      int shift = 0;
      while (!(fraction & (1ull << 52))) {
        fraction <<= 1;
        ++shift;
      }
      mantissa = fraction << 11;
      e = static_cast<uint16_t>(1 - 1023 - shift + 16383);
    } else {
      // Unlike a double, the extended format stores the leading 1, in bit 63, with the 52 fraction
      // bits moved up right below it. The exponent changes bias from 1023 to 16383: 1.0 gives
      // mantissa 0x8000000000000000 and exponent 0x3FFF.
      mantissa = (1ull << 63) | (fraction << 11);
      e = static_cast<uint16_t>(exponent - 1023 + 16383);
    }
    std::memcpy(out, &mantissa, 8);
    uint16_t se = sign | e;
    std::memcpy(out + 8, &se, 2);
  }
}

}  // namespace

// Fills the node's buffer from the items, slot by slot.
bool ApplyInitialiser(CVarDeclareNode* node, const std::vector<CSlot>& slots, const CLexWord* first,
                      const std::vector<CInitItem>& items) {
  if (!node->SetData(nullptr, node->dataSize)) return false;
  bool warned = false;
  // Stops at the shorter list, so slots without an item are not written.
  for (size_t i = 0; i < slots.size() && i < items.size(); ++i) {
    const CSlot& slot = slots[i];
    const CInitItem& item = items[i];
    if (slot.offset < 0 || slot.offset + slot.width > node->dataSize) continue;
    // Reported once per declaration, however many items are too wide. The value is still stored,
    // cut to its low bytes: 300 (0x12C) in a one-byte slot becomes 0x2C.
    if (item.width > slot.width && !warned) {
      Ctx().Record(171, first);
      warned = true;
    }
    uint8_t* at = node->data + slot.offset;
    if (slot.isFloat) {
      WriteFloat(item.isFloat ? item.real : static_cast<long double>(item.value), slot.width, at);
    } else {
      // A float item in an integer slot drops its fraction towards zero: 2.9 gives 2 and -2.9
      // gives -2.
      int64_t v = item.isFloat ? static_cast<int64_t>(std::trunc(static_cast<double>(item.real))) : item.value;
      uint64_t u = static_cast<uint64_t>(v);
      // Lowest byte first. Bytes past the eighth extend the sign, so -2 in a ten-byte slot is FE
      // followed by nine FF.
      for (int32_t b = 0; b < slot.width; ++b) at[b] = b < 8 ? static_cast<uint8_t>(u >> (8 * b)) : (v < 0 ? 0xFF : 0);
    }
  }
  node->hasData = 1;
  return true;
}

// Starts on the first item and stops on the terminator, or on the token that did not fit, where
// the caller records its error. An empty list and a comma right before the terminator both fail,
// because an item must follow.
bool ParseInitialiserList(CLexWordList& list, std::vector<CInitItem>& items, int32_t terminator) {
  items.clear();
  CLexWord* t = GetToken(list);
  for (;;) {
    bool negative = false;
    if (t && (t->code == zasm::kPlus || t->code == zasm::kMinus)) {
      // Only a minus is remembered, and it is accepted before numbers alone; a plus has no effect.
      negative = t->code == zasm::kMinus;
      t = NextToken(list);
      if (!t || !ZasmIsLiteral(t->code)) return false;
    }
    if (!t) return false;
    if (ZasmIsNumber(t->code)) {
      uint32_t v = 0;
      bool overflow = false;
      ZasmNumberValue(t, v, &overflow);
      if (overflow) return false;
      CInitItem item;
      // The narrowest of 1, 2 or 4 bytes that holds the unsigned value: 255 takes 1, 256 takes 2,
      // 65536 takes 4. The sign is applied afterwards in 64 bits, so negating a large 32-bit value
      // does not wrap.
      item.width = v < 256 ? 1 : (v < 65536 ? 2 : 4);
      item.value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
      items.push_back(item);
    } else if (t->code >= zasm::kFraction && t->code <= zasm::kFractionExponent) {
      std::string text = port::ToUtf8(std::u16string_view(t->text.GetText(), t->text.GetLength()));
      if (!text.empty() && (text.back() == 'f' || text.back() == 'F')) text.pop_back();
      char* end = nullptr;
      double d = std::strtod(text.c_str(), &end);
      CInitItem item;
      item.isFloat = true;
      item.real = negative ? -d : d;
      // Only the magnitude widens a float item: 1e39 exceeds the largest finite float and counts
      // as 8 bytes, while 0.1 stays at 4 although a float rounds it.
      item.width = std::fabs(d) > 3.4028235e38 ? 8 : 4;
      items.push_back(item);
    } else if (negative) {
      return false;
    } else if (t->code == zasm::kCharLiteral) {
      // Only the first byte of the converted text is kept, even if the character takes several in
      // the system code page.
      std::string bytes = port::ToSystemCodePage(std::u16string_view(t->text.GetText(), t->text.GetLength()));
      CInitItem item;
      item.width = 1;
      item.value = bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]);
      items.push_back(item);
    } else if (t->code == zasm::kWideCharLiteral) {
      CInitItem item;
      item.width = 2;
      item.value = t->text.IsEmpty() ? 0 : t->text.GetAt(0);
      items.push_back(item);
    } else if (t->code == zasm::kStringLiteral) {
      std::string bytes = port::ToSystemCodePage(std::u16string_view(t->text.GetText(), t->text.GetLength()));
      // The loop runs one past the end to add the closing zero: "ab" makes three items, 97, 98 and
      // 0.
      for (size_t i = 0; i <= bytes.size(); ++i) {
        CInitItem item;
        item.width = 1;
        item.value = i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0;
        items.push_back(item);
      }
    } else if (t->code == zasm::kWideStringLiteral) {
      // One item per 16-bit unit plus a closing zero, so a character stored as a surrogate pair
      // takes two items.
      for (int i = 0; i <= t->text.GetLength(); ++i) {
        CInitItem item;
        item.width = 2;
        item.value = i < t->text.GetLength() ? t->text.GetAt(i) : 0;
        items.push_back(item);
      }
    } else {
      return false;
    }
    t = NextToken(list);
    if (t && t->code == terminator) return true;
    if (!t || t->code != zasm::kComma) return false;
    t = NextToken(list);
  }
}

// Reads type, name, dimensions and optional initialiser in that order. The symbol is tied to the
// node before the dimensions are read, so after a null result a symbol may still point at the
// node; the caller must clear that pointer before deleting it.
const CLexWord* ParseVarDeclaration(CLexWordList& list, CVarDeclareNode* node, int32_t symbolKind) {
  CAsmContext& ctx = Ctx();
  CLexWord* typeToken = GetToken(list);
  CClassDefine* type = FindType(typeToken);
  if (!type) {
    ctx.Record(48, typeToken);
    SkipLine(list);
    return nullptr;
  }
  node->decl.typeName = typeToken->text;
  node->decl.type = type;
  CLexWord* name = NextToken(list);
  CAsmSymbol* symbol = DeclareNewSymbol(name);
  if (!symbol) {
    SkipLine(list);
    return nullptr;
  }
  symbol->kind = symbolKind;
  symbol->object = node;
  // An external variable joins no section, so its symbol owns the node; otherwise the section it
  // is appended to does, and owning it here too would free it twice.
  symbol->ownsObject = symbolKind == zasmsym::kExternalVariable ? 1 : 0;
  node->decl.name = name->text;
  node->decl.token = name;

  // Dimensions, computed in 64 bits: a size that does not fit is error 49.
  std::vector<int32_t> dims;
  // The index in dims of the open dimension, or -1 when there is none.
  int open = -1;
  int64_t count = 1;
  CLexWord* t = NextToken(list);
  while (t && t->code == kDimension) {
    CLexWord* next = NextToken(list);
    if (next && (next->code == zasm::kDecimalNumber || next->code == zasm::kHexNumber)) {
      int32_t size = 0;
      if (ParseDimension(list, size) <= 0) {
        ctx.Record(49, list.GetCurrent());
        SkipLine(list);
        return nullptr;
      }
      dims.push_back(size);
      // The product cannot overflow 64 bits, since both factors fit in 31 bits and the limit is
      // checked after each step. Two dimensions of 65536 give 4294967296 and are refused.
      count *= size;
      if (count > 0x7FFFFFFF) {
        ctx.Record(49, next);
        SkipLine(list);
        return nullptr;
      }
    } else if (!next || next->code == kDimension || open >= 0) {
      ctx.Record(49, next);
      SkipLine(list);
      return nullptr;
    } else {
      // A 0 holds the place until the item count gives the size. An open dimension can only be the
      // last, as another mark directly after it is an error.
      open = static_cast<int>(dims.size());
      dims.push_back(0);
    }
    t = GetToken(list);
  }
  auto setDimensions = [&]() {
    node->decl.dimensions.Clear();
    for (int32_t d : dims) node->decl.dimensions.Push(d);
  };
  if (symbolKind == zasmsym::kExternalVariable) {
    if (open >= 0) {
      ctx.Record(49, t);
      SkipLine(list);
      return nullptr;
    }
    if (!ExpectLineEnd(list, 71)) return nullptr;
    setDimensions();
    node->dataSize = static_cast<int32_t>(count * type->size);
    return name;
  }
  if (IsEnd(t) || t->code != kAssign) {
    if (open >= 0) {
      ctx.Record(52, t);
      SkipLine(list);
      return nullptr;
    }
    if (!ExpectLineEnd(list, 57)) return nullptr;
    // The element count fits by now, but the byte size may not: 1073741824 elements of 4 bytes are
    // 4294967296 bytes.
    int64_t size = count * type->size;
    if (size > 0x7FFFFFFF) {
      ctx.Record(49, name);
      return nullptr;
    }
    setDimensions();
    // No buffer: the section's bytes start zeroed in the object, and a
    // reserved section has none at all, whatever its size.
    node->dataSize = static_cast<int32_t>(size);
    return name;
  }
  CLexWord* first = NextToken(list);
  if (IsEnd(first)) {
    ctx.Record(53, first);
    return nullptr;
  }
  std::vector<CInitItem> items;
  // Success leaves the cursor on the line's end token, which is why the later errors do not skip
  // the line.
  if (!ParseInitialiserList(list, items, zasm::kEndOfStatement)) {
    ctx.Record(54, list.GetCurrent());
    SkipLine(list);
    return nullptr;
  }
  if (open >= 0) {
    std::vector<CSlot> one;
    FlattenType(type, one, 0, 1);
    // The items one step of the open dimension takes. With a type of 2 slots and a fixed dimension
    // of 3 this is 6, so 12 items give an open size of 2 and raise count from 3 to 6. The test
    // below 1 keeps a type without slots from causing a division by zero.
    int64_t perElement = static_cast<int64_t>(one.size()) * count;
    if (perElement < 1 || static_cast<int64_t>(items.size()) % perElement != 0) {
      ctx.Record(56, first);
      return nullptr;
    }
    int64_t openSize = static_cast<int64_t>(items.size()) / perElement;
    dims[open] = static_cast<int32_t>(openSize);
    count *= openSize;
  }
  int64_t size = count * type->size;
  if (size > 0x7FFFFFFF || count < 1) {
    ctx.Record(49, name);
    return nullptr;
  }
  setDimensions();
  node->dataSize = static_cast<int32_t>(size);
  std::vector<CSlot> slots;
  // One slot more than there are items is enough for the check below and for the fill. Fewer items
  // than slots are accepted.
  FlattenType(type, slots, 0, count, items.size() + 1);
  if (items.size() > slots.size()) {
    ctx.Record(55, first);
    return nullptr;
  }
  if (!ApplyInitialiser(node, slots, typeToken, items)) {
    ctx.Record(2, name);
    return nullptr;
  }
  return name;
}

CSectionNode* GetSectionNode(int32_t kind, const CLexWord* openingToken) {
  CAsmContext& ctx = Ctx();
  CWString name(SectionKindName(kind));
  CAsmSymbol* symbol = ctx.FindSymbol(name);
  if (symbol && symbol->kind == zasmsym::kSection) return static_cast<CSectionNode*>(symbol->object);
  CSectionNode* section = NewSection(kind);
  if (!section) return nullptr;
  symbol = ctx.AddSymbol(name);
  if (symbol) {
    symbol->kind = zasmsym::kSection;
    // Symbol and section refer to each other, but the symbol does not own the section. If no
    // symbol could be added, the section is still returned, with a null symbol.
    symbol->object = section;
    symbol->ownsObject = 0;
    symbol->token = openingToken;
  }
  section->symbol = symbol;
  return section;
}

CSectionNode* GetTopSection(CCodeRootNode& root, int32_t kind, const CLexWord* openingToken) {
  CWString name(SectionKindName(kind));
  if (CSectionNode* s = root.FindSection(name, kind)) return s;
  CSectionNode* section = GetSectionNode(kind, openingToken);
  if (section && !root.AddSection(section) && section->GetOwner() != &root) {
    // A symbol named after the section that is not under the root: keep
    // the root's own.
    return root.FindSection(name, kind);
  }
  return section;
}

bool ParseDataBlock(CLexWordList& list, CCodeRootNode& root, int32_t kind, bool braceForm) {
  CAsmContext& ctx = Ctx();
  // Taken before OpenBlock moves the cursor, since it serves as the section's defining token and
  // as the place of an out-of-memory error.
  const CLexWord* opening = list.GetCurrent();
  if (!OpenBlock(list, braceForm, 47)) return false;
  CSectionNode* section = GetTopSection(root, kind, opening);
  if (!section) {
    ctx.Record(2, opening);
    return false;
  }
  return WalkBlock(list, braceForm, CloseCode(kind), 47, [&](CLexWord* t) {
    if (t->code != zasm::kTypeName) {
      ctx.Record(48, t);
      SkipLine(list);
      return;
    }
    auto* node = new (std::nothrow) CVarDeclareNode();
    if (!node) {
      ctx.Record(2, t);
      SkipLine(list);
      return;
    }
    const CLexWord* name = ParseVarDeclaration(list, node, zasmsym::kGlobalVariable);
    if (!name) {
      // A name declared before the error stays; its symbol no longer points
      // at the node.
      if (node->decl.token) {
        // The name may belong to another declaration's symbol, so the pointer is cleared only if
        // it is this node.
        if (CAsmSymbol* s = ctx.FindSymbol(node->decl.name))
          if (s->object == node) s->object = nullptr;
      }
      delete node;
      SkipLine(list);
      return;
    }
    // Neither this nor the next check drops the declaration: the node is still numbered and
    // appended.
    if (kind == zasmsection::kConst && !node->hasData) ctx.Record(172, name);
    if (kind == zasmsection::kBss && node->hasData) ctx.Record(173, name);
    // Counted in the file of the name token, and only after a successful parse, so failed
    // declarations use up no number.
    ctx.NumberVariable(node, name->fileIndex);
    section->AppendChild(node);
  });
}

bool ParseExternBlock(CLexWordList& list, CCodeRootNode& root, bool braceForm) {
  CAsmContext& ctx = Ctx();
  if (!OpenBlock(list, braceForm, 58)) return false;
  // The block's function heads are read in the bit mode in force where it
  // stands (their parameter slots), not the one the last code block left.
  struct ModeScope {
    int32_t& slot;
    int32_t saved;
    // Puts the earlier mode back on each way out, including a block that did not close properly.
    ~ModeScope() { slot = saved; }
  } mode{ctx.bitMode, ctx.bitMode};
  ctx.bitMode = root.bitMode;
  // Kind 0 matches no section kind and so selects the external block's closing mark.
  return WalkBlock(list, braceForm, CloseCode(0), 58, [&](CLexWord* t) {
    if (t->code == kFunctionWord) {
      auto* fn = new (std::nothrow) CFunctionNode();
      if (!fn) {
        ctx.Record(2, t);
        SkipLine(list);
        return;
      }
      fn->bitMode = root.bitMode;
      // On success the node is not freed here: a declared function's symbol owns it.
      if (!ParseFunctionHeader(list, fn, zasmsym::kDeclaredFunction)) {
        delete fn;
        SkipLine(list);
      }
      return;
    }
    if (t->code != zasm::kTypeName) {
      ctx.Record(72, t);
      SkipLine(list);
      return;
    }
    auto* node = new (std::nothrow) CVarDeclareNode();
    if (!node) {
      ctx.Record(2, t);
      SkipLine(list);
      return;
    }
    if (!ParseVarDeclaration(list, node, zasmsym::kExternalVariable)) {
      // The symbol of an external variable owns its node, so a pointer left in place would lead to
      // a second delete.
      if (CAsmSymbol* s = ctx.FindSymbol(node->decl.name))
        if (s->object == node) s->object = nullptr;
      delete node;
      SkipLine(list);
    }
  });
}

CWString MakeLabelName() {
  char16_t digits[9];
  uint32_t n = Ctx().labelCounter++;
  // Fills the digits from the right, four bits at a time: counter 26 gives "_$Lable@0000001A".
  for (int i = 7; i >= 0; --i, n >>= 4) digits[i] = u"0123456789ABCDEF"[n & 0xF];
  digits[8] = 0;
  CWString name(u"_$Lable@");
  name += digits;
  return name;
}

bool MakeStringConstant(CCodeRootNode& root, CLexWord* literal) {
  CAsmContext& ctx = Ctx();
  if (!literal || (literal->code != zasm::kStringLiteral && literal->code != zasm::kWideStringLiteral))
    return false;
  CSectionNode* section = GetTopSection(root, zasmsection::kConst, literal);
  // Builds the tokens of a declaration with an open dimension, a generated name and the literal as
  // initialiser, so that the usual parse works out size and bytes. The tokens carry the literal's
  // file, line and column, which places errors at the literal.
  auto line = std::make_unique<CLexWordList>();
  auto add = [&](const CWString& text, int32_t code) {
    return line->Add(text, literal->fileIndex, literal->line, literal->column, code) != nullptr;
  };
  bool wide = literal->code == zasm::kWideStringLiteral;
  CWString name = MakeLabelName();
  if (!section || !add(CWString(wide ? u"2\u00B0" : u"1\u00B0"), zasm::kTypeName) ||
      !add(name, zasm::kUnknownName) || !add(CWString(u".."), kDimension) || !add(CWString(u"="), kAssign) ||
      !add(literal->text, literal->code) || !add(literal->text, zasm::kEndOfStatement)) {
    ctx.Record(2, literal);
    return false;
  }
  auto* node = new (std::nothrow) CVarDeclareNode();
  if (!node) {
    ctx.Record(2, literal);
    return false;
  }
  // ParseVarDeclaration starts from the current token, which must be the type name.
  line->MoveFirst();
  if (!ParseVarDeclaration(*line, node, zasmsym::kGlobalVariable)) {
    if (CAsmSymbol* s = ctx.FindSymbol(node->decl.name))
      if (s->object == node) s->object = nullptr;
    delete node;
    return false;
  }
  ctx.NumberVariable(node, literal->fileIndex);
  section->AppendChild(node);
  LayoutSection(section);
  // The node and its symbol point at tokens of this line. Moving the unique_ptr leaves the line
  // where it is in memory, so those pointers stay valid for the run.
  ctx.privateLines.push_back(std::move(line));
  // Rewritten last, so a failure above leaves the literal as it was.
  literal->text = name;
  literal->code = zasmsym::TokenCode(zasmsym::kGlobalVariable);
  return true;
}
