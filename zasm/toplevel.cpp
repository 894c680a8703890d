/*
 * Turns a token list into a finished code root. ParseTopLevel looks at the first token of a
 * statement and hands the cursor to the parser for it. If nothing was recorded as an error,
 * constants move from their symbols into ".data", the data, constant and reserved sections are
 * laid out, functions are generated and BuildDirectives writes the entry and library names. The
 * steps share the root, the list's cursor and the context's error list, and the error count is
 * tested between stages so that later ones do not work on a broken tree.
 */
#include "zasm/toplevel.h"

#include <new>
#include <string>

#include "port/port.h"
#include "zasm/code.h"
#include "zasm/context.h"
#include "zasm/data.h"
#include "zasm/types.h"

namespace {

constexpr int32_t kKeyBitMode = 16465;
constexpr int32_t kKeyInstructionSets = 16468;
constexpr int32_t kKeyData = 16481;
constexpr int32_t kKeyConst = 16482;
constexpr int32_t kKeyBss = 16483;
constexpr int32_t kKeyCode = 16484;
constexpr int32_t kKeyExtern = 16485;

// Drops the rest of a statement; the main loop's MoveNext then carries on from its end.
void SkipStatement(CLexWordList& list) { list.FindCode(zasm::kEndOfStatement, false); }

// Expects the cursor on the path token. Whatever follows the path in the statement is skipped
// without an error.
void ParseLibraryLine(CLexWordList& list, CCodeRootNode& root) {
  CLexWord* token = list.GetCurrent();
  // A quotation mark would end the path inside the linker directive and let
  // the rest of it pass as directives of its own.
  if (token->text.FindChar(u'"') >= 0)
    GetAsmContext().Record(29, token);
  else if (!root.AddIncludeLib(token->text))
    GetAsmContext().Record(2, token);
  list.MoveNext();
  SkipStatement(list);
}

// Handles the spelling with a leading dot. Block words go to the same parsers as the bracket
// characters in ParseTopLevel, with true as the last argument. A dot with nothing after it is
// accepted silently.
void ParseDotLine(CLexWordList& list, CCodeRootNode& root) {
  CAsmContext& ctx = GetAsmContext();
  CLexWord* key = NextToken(list);
  if (!key || key->code == zasm::kEndOfStatement) return;
  switch (key->code) {
    case kKeyData: ParseDataBlock(list, root, zasmsection::kData, true); return;
    case kKeyConst: ParseDataBlock(list, root, zasmsection::kConst, true); return;
    case kKeyBss: ParseDataBlock(list, root, zasmsection::kBss, true); return;
    case kKeyExtern: ParseExternBlock(list, root, true); return;
    case kKeyCode: ParseCodeBlock(list, root, true); return;
    default: break;
  }
  if (key->code == kKeyBitMode) {
    CLexWord* value = NextToken(list);
    if (!value || value->code == zasm::kEndOfStatement) {
      ctx.Record(170, key);
      SkipStatement(list);
      return;
    }
    uint32_t mode = 0;
    bool overflow = false;
    // The number must be written in decimal: a hexadecimal 20 is refused although its value is 32.
    bool number = value->code == zasm::kDecimalNumber && ZasmNumberValue(value, mode, &overflow);
    if (!number || overflow || (mode != 16 && mode != 32 && mode != 64)) {
      ctx.Record(26, value);
      SkipStatement(list);
      return;
    }
    // Replaces the mode for the root; CFunctionNode keeps a bit mode of its own, so a function is
    // not tied to this value.
    root.bitMode = static_cast<int32_t>(mode);
    list.MoveNext();
    ExpectLineEnd(list, 27);
    return;
  }
  if (key->code == kKeyInstructionSets) {
    // Stops on the end token without stepping past it, which is left to the main loop. Sets named
    // before an unknown word stay added.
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
}

// Every constant (enumeration member) of the scope table into ".data".
void AddConstantsToData(CSectionNode* data) {
  // Must run before LayoutSection, which gives the constants their offsets. Clearing ownsObject
  // keeps the symbol from deleting a node the section now deletes, and makes a second pass skip
  // it.
  CAsmContext& ctx = GetAsmContext();
  ctx.scopes.ForEachSymbol([&](CAsmSymbol* s) {
    if (s->kind != zasmsym::kConstant || !s->object || !s->ownsObject) return;
    data->AppendChild(static_cast<CVarDeclareNode*>(s->object));
    s->ownsObject = 0;  // the section owns the node now
  });
}

}  // namespace

bool BuildDirectives(CCodeRootNode& root) {
  CAsmContext& ctx = GetAsmContext();
  CSectionNode* section = NewSection(zasmsection::kDirectives);
  auto* text = new (std::nothrow) CVarDeclareNode();
  if (!section || !text) {
    // The two nodes are not linked yet, so both are deleted; deleting a null pointer does nothing.
    delete section;
    delete text;
    return false;
  }
  // For a stdcall entry "main" with two parameters in 32-bit code and one library a.lib, the text
  // becomes: /ENTRY:main@8 /DEFAULTLIB:"a.lib", with a space before each directive.
  CWString directives;
  if (root.entry) {
    const CWString& name = root.entry->alias.IsEmpty() ? root.entry->name : root.entry->alias;
    directives += u" /ENTRY:";
    directives += name;
    // The entry is named exactly as its symbol: a C-style one has no "@n".
    if (!(root.entry->attributes & 1)) {
      directives += u"@";
      // Uses the mode the entry itself was written in, since root.bitMode may have changed after
      // it.
      int32_t bytes = root.entry->StackBytes(root.entry->bitMode);
      directives += CWString(port::FromUtf8(std::to_string(bytes)).c_str());
    }
  }
  for (CTreeNode* n = root.libraries; n; n = n->GetNext()) {
    // The quotes keep a path with spaces in one piece; ParseLibraryLine has already refused paths
    // that contain a quote.
    directives += u" /DEFAULTLIB:\"";
    directives += static_cast<CIncludeLibNode*>(n)->path;
    directives += u"\"";
  }
  text->decl.name = directives;
  section->AppendChild(text);
  // A refusal means a section of this name and kind is already there. The new one is still ours,
  // and deleting it deletes the text node too; this counts as success.
  if (!root.AddSection(section)) {
    delete section;
    return true;
  }
  if (CAsmSymbol* s = ctx.AddSymbol(CWString(u".drectve"))) {
    s->kind = zasmsym::kSection;
    s->object = section;
    // The root's child chain owns the section, so the symbol must not delete it.
    s->ownsObject = 0;
    section->symbol = s;
  }
  return true;
}

int32_t ParseTopLevel(CLexWordList& list, CCodeRootNode& root) {
  CAsmContext& ctx = GetAsmContext();
  // Clears the root, including bitMode and sourcePath, so values set before this call are lost.
  root.Init();
  list.MoveFirst();
  while (CLexWord* token = GetToken(list)) {
    switch (token->code) {
      case zasm::kEndOfStatement:
        break;
      case zasm::kLibraryPath:
        ParseLibraryLine(list, root);
        break;
      case zasm::kTypeName:
        ParseTypeAlias(list);
        break;
      case zasm::kDot:
        ParseDotLine(list, root);
        break;
      case 8269:  // ∑
      case 8270:  // σ
        ParseStructDefinition(list, token->code == 8270);
        break;
      case 8271:  // ξ
        ParseEnumDefinition(list);
        break;
      case 8282: ParseDataBlock(list, root, zasmsection::kData, false); break;   // ︻
      case 8284: ParseDataBlock(list, root, zasmsection::kConst, false); break;  // ﹃
      case 8286: ParseDataBlock(list, root, zasmsection::kBss, false); break;    // ﹁
      case 8292: ParseExternBlock(list, root, false); break;                     // ︽
      case 8280: case 8288: case 8290:  // ︵ ︹ ︿: passed over
        break;
      case 8294: ParseCodeBlock(list, root, false); break;                       // ︷
      case 8300:  // 【: the statement is skipped
        SkipStatement(list);
        break;
      default:  // code blocks (︷) are read with the functions
        ctx.Record(25, token);
        SkipStatement(list);
        break;
    }
    // A parser may have run off the end of the list, and then there is no token to move on from.
    if (!list.GetCurrent()) break;
    list.MoveNext();
  }
  if (ctx.errors.GetErrorCount() > 0) return ctx.errors.GetErrorCount();

  // Constants fill ".data", which always exists.
  CSectionNode* data = GetTopSection(root, zasmsection::kData, nullptr);
  if (!data) {
    ctx.Record(2, nullptr);
    return ctx.errors.GetErrorCount();
  }
  // Constants join the chain before layout, so they are placed behind the variables already there.
  AddConstantsToData(data);
  if (ctx.GetDebug()) {
    CSectionNode* debug = GetTopSection(root, zasmsection::kDebug, nullptr);
    if (debug) static_cast<CDebugSectionNode*>(debug)->codeSection = root.CodeSection();
  }
  for (CTreeNode* c = root.GetChild(); c; c = c->GetNext()) {
    auto* s = static_cast<CSectionNode*>(c);
    // Code, directive and debug sections are not laid out here.
    if (s->kind != zasmsection::kData && s->kind != zasmsection::kConst && s->kind != zasmsection::kBss) continue;
    // The result is not tested here: a refusal leaves an error entry, and the count checked after
    // the loop stops the run.
    LayoutSection(s);
    if (CDebugSectionNode* debug = ctx.GetDebug() ? root.DebugSection() : nullptr)
      for (CTreeNode* v = s->GetChild(); v; v = v->GetNext()) {
        auto* var = static_cast<CVarDeclareNode*>(v);
        // The record copies the offset, so it can be made only after LayoutSection has set it.
        debug->AddVarRecord(s, var->fileIndex, var->number, var->decl.offset);
      }
  }
  // A section too large for an object was refused: no code is made for it.
  if (ctx.errors.GetErrorCount() > 0) return ctx.errors.GetErrorCount();
  GenerateFunctions(list, root);
  // Tested after GenerateFunctions so that a source with functions but no data counts as well.
  if (root.IsEmpty()) {
    ctx.Record(5, nullptr);
    return ctx.errors.GetErrorCount();
  }
  if (ctx.errors.GetErrorCount() > 0) return ctx.errors.GetErrorCount();
  if (!BuildDirectives(root)) ctx.Record(2, nullptr);
  return ctx.errors.GetErrorCount();
}
