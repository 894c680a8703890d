#include "zasm/toplevel.h"

#include "zasm/context.h"

namespace {

constexpr int32_t kKeyBitMode = 16465;
constexpr int32_t kKeyInstructionSets = 16468;

void SkipStatement(CLexWordList& list) { list.FindCode(zasm::kEndOfStatement, false); }

void ParseLibraryLine(CLexWordList& list, CCodeRootNode& root) {
  CLexWord* token = list.GetCurrent();
  if (!root.AddIncludeLib(token->text)) GetAsmContext().Record(2, token);
  list.MoveNext();
  SkipStatement(list);
}

void ParseDotLine(CLexWordList& list, CCodeRootNode& root) {
  CAsmContext& ctx = GetAsmContext();
  CLexWord* key = NextToken(list);
  if (!key || key->code == zasm::kEndOfStatement) return;
  if (key->code == kKeyBitMode) {
    CLexWord* value = NextToken(list);
    if (!value || value->code == zasm::kEndOfStatement) {
      ctx.Record(170, key);
      SkipStatement(list);
      return;
    }
    uint32_t mode = 0;
    bool overflow = false;
    bool number = value->code == zasm::kDecimalNumber && ZasmNumberValue(value, mode, &overflow);
    if (!number || overflow || (mode != 16 && mode != 32 && mode != 64)) {
      ctx.Record(26, value);
      SkipStatement(list);
      return;
    }
    root.bitMode = static_cast<int32_t>(mode);
    list.MoveNext();
    ExpectLineEnd(list, 27);
    return;
  }
  if (key->code == kKeyInstructionSets) {
    for (CLexWord* t = NextToken(list); t && t->code != zasm::kEndOfStatement; t = NextToken(list)) {
      if (t->code == 8228 || t->code == zasm::kComma) continue;
      if (!ZasmIsInstructionSet(t->code)) {
        ctx.Record(28, t);
        SkipStatement(list);
        return;
      }
      if (!root.AddInstructionSet(t->code)) ctx.Record(2, t);
    }
    return;
  }
  // Any other word: the loop moves on from here.
  SkipStatement(list);
}

}  // namespace

int32_t ParseTopLevel(CLexWordList& list, CCodeRootNode& root) {
  CAsmContext& ctx = GetAsmContext();
  root.Init();
  list.MoveFirst();
  while (CLexWord* token = GetToken(list)) {
    switch (token->code) {
      case zasm::kEndOfStatement:
        break;
      case zasm::kLibraryPath:
        ParseLibraryLine(list, root);
        break;
      case zasm::kDot:
        ParseDotLine(list, root);
        break;
      case 8280: case 8288: case 8290:  // ︵ ︹ ︿: passed over
        break;
      case 8300:  // 【: the statement is skipped
        SkipStatement(list);
        break;
      default:
        ctx.Record(25, token);
        SkipStatement(list);
        break;
    }
    if (!list.GetCurrent()) break;
    list.MoveNext();
  }
  if (ctx.errors.GetErrorCount() > 0) return ctx.errors.GetErrorCount();
  if (root.IsEmpty()) ctx.Record(5, nullptr);
  return ctx.errors.GetErrorCount();
}
