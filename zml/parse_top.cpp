// Parser framework: cursor and word classification, messages, temporary
// names, declaration numbering, the top level and the extern block.
#include <cstdlib>

#include "zml/errors.h"
#include "zml/parse_program.h"
#include "zml/parse_walk.h"

using namespace zp;

// Runs the two passes over one token list: ParseProgramFull calls ParseTopLevel for the
// declarations, then ParseFunctionBodies for the functions found in ctx. Words are classified
// against the symbol table as they are read, so a name's meaning depends on what has been mounted
// by then. The routines share the cursor in L, the end_ sentinel and the counters in P, which is
// held by reference. Messages go to g_zmlErrors, while a false result only tells the caller to
// stop.
CExprItem::~CExprItem() {
  if (call) zmount_interface_DeleteMountObject(ZM_OBJ_CALL, call);
}

CZMLParseWalk::CZMLParseWalk(CZMLParser& parser, CLexWordList& list)
    : P(parser), L(&list), ctx(parser.mount) {
  // Reads past the list hand out this one object, so IsEnd compares addresses, and its code of -1
  // matches none of the token codes tested.
  end_.code = kEndOfList;
}

CZMLParseWalk::~CZMLParseWalk() = default;

// --- Cursor and classification -------------------------------------------------

CLexWord* CZMLParseWalk::ClassifyWord(CLexWord* word) {
  if (!word || IsEnd(word)) return word;
  // A code already set is kept. Only 0 and kUnknown are looked up, so a name that was unknown when
  // peeked can still be resolved after its symbol is mounted.
  if (word->code != 0 && word->code != kUnknown) return word;
  CSymbol* sym = zmount_interface_SymbolTableSearch(ctx, word->text);
  if (!sym) {
    word->code = kUnknown;
    return word;
  }
  // The mark is set on classification, so merely peeking at a name counts as a use.
  zmount_interface_SetSymbolUsed(sym, true);
  switch (zmount_interface_GetSymbolClass(sym)) {
    case ZM_SYM_TYPE: word->code = kTypeName; break;
    case ZM_SYM_CONSTANT: word->code = kConstant; break;
    case ZM_SYM_SECTION: word->code = kSection; break;
    case ZM_SYM_FUNCTION: word->code = kFunction; break;
    case ZM_SYM_FUNCTION_DECL: word->code = kFunctionDecl; break;
    case ZM_SYM_EXTERN: word->code = kExternRef; break;
    case ZM_SYM_GLOBAL_VAR: word->code = kGlobalVar; break;
    case ZM_SYM_LOCAL_VAR: word->code = kLocalVar; break;
    case ZM_SYM_PARAM: word->code = kParam; break;
    case ZM_SYM_LABEL: word->code = kLabel; break;
    default: word->code = kUnknown; break;
  }
  return word;
}

CLexWord* CZMLParseWalk::Cur() {
  CLexWord* w = L->GetCurrent();
  // An absent current word becomes the sentinel, so callers can read its code without a null test.
  return w ? w : &end_;
}

CLexWord* CZMLParseWalk::NextWord(bool peek) {
  if (L->IsEnd()) return &end_;
  CLexWord* w = L->Next(peek);
  return w ? ClassifyWord(w) : &end_;
}

// Leaves the code as it is and marks no symbol used, which suits skipping over words that will be
// discarded.
CLexWord* CZMLParseWalk::NextRaw() {
  if (L->IsEnd()) return &end_;
  CLexWord* w = L->Next(false);
  return w ? w : &end_;
}

bool CZMLParseWalk::IsNewName(const CLexWord* word) const {
  if (!word || (word->code != 0 && word->code != kUnknown)) return false;
  if (word->text.IsEmpty()) return false;
  char16_t c = word->text.GetAt(0);
  // A leading digit rules a name out: 2ab is refused, while ab2 passes if its code is 0 or
  // kUnknown.
  return !(c >= u'0' && c <= u'9');
}

// Known names (codes 4211 to 4219) pass with allowKnown and otherwise record 213, even when report
// is false. A type name (4209) lies outside that range and fails either way: 213 without
// allowKnown, else 212 if report is set.
bool CZMLParseWalk::CheckNewName(CLexWord* word, bool report, bool allowKnown) {
  if (IsNewName(word)) return true;
  if (IsKnownClass(word->code)) {
    if (allowKnown) return true;
    Error(213, word);
    return false;
  }
  if (word->code == kTypeName) {
    if (!allowKnown)
      Error(213, word);
    else if (report)
      Error(212, word);
    return false;
  }
  if (report) Error(212, word);
  return false;
}

// Answers false on every path, so a routine can record and fail in one return statement.
bool CZMLParseWalk::Error(int32_t code, const CLexWord* word) {
  // A construct that runs into the end of the source is reported as such.
  if (!word || AtListEnd(word)) return ErrorCode(209);
  g_zmlErrors.Add(word->text, code, word->fileIndex, word->line, word->column);
  return false;
}

bool CZMLParseWalk::ErrorCode(int32_t code) {
  // Several routines may run into the end of the list while a failure
  // unwinds; the end of the source is reported once.
  if (code == 209) {
    // The answer is still false, so the failure keeps passing up although nothing new is recorded.
    if (endReported_) return false;
    endReported_ = true;
  }
  g_zmlErrors.AddCode(code);
  return false;
}

CSentenceNode* CZMLParseWalk::NewSentenceAt(const CLexWord* word, int32_t type, CTreeNode* owner) {
  bool real = word && !IsEnd(word);
  // Without a real word, file and line become -1 and the column is not touched.
  CSentenceNode* s =
      zmount_interface_GetMountSentence(ctx, owner, type, real ? word->fileIndex : -1, real ? word->line : -1);
  if (s && real) s->column = word->column;
  return s;
}

CWString CZMLParseWalk::MakeTempName() {
  CWString name = P.tempPrefix;
  char16_t digits[9];
  uint32_t n = P.tempCounter;
  // Writes the counter high byte first as eight hex digits, so 0x1234 ends the name with 00001234.
  for (int i = 0; i < 4; ++i) FormatHexByte(static_cast<uint8_t>(n >> (24 - 8 * i)), digits + 2 * i);
  digits[8] = 0;
  name.AppendText(digits);
  ++P.tempCounter;
  // Before the counter can wrap, the prefix grows by one character. Later names are then longer
  // than earlier ones and cannot repeat them, although counting restarts at 1.
  if (P.tempCounter == 0xFFFFFFFFu) {
    P.tempPrefix.AppendChar(u'@');
    P.tempCounter = 1;
  }
  return name;
}

bool CZMLParseWalk::IsTempName(const CWString& text) {
  static const char16_t kPrefix[] = u"_$AddVar@";
  if (text.GetLength() < 9) return false;
  // Only the first nine characters count, so text appended to the prefix by MakeTempName does not
  // affect the match.
  for (int i = 0; i < 9; ++i)
    if (text.GetAt(i) != kPrefix[i]) return false;
  return true;
}

void CZMLParseWalk::NumberDeclaration(CVarDeclareNode* node, const CLexWord* word) {
  // Temporaries take no number, so making one does not shift the numbers of the declarations after
  // it.
  if (!node || IsTempName(node->name)) return;
  node->fileIndex = word->fileIndex;
  node->number = P.ordinals[word->fileIndex].declarations++;
}

void CZMLParseWalk::NumberType(CClassDefine* type, const CLexWord* word) {
  type->fileIndex = word->fileIndex;
  // Types count separately from declarations, and each source file has its own pair of counters.
  type->typeNumber = P.ordinals[word->fileIndex].types++;
}

void CZMLParseWalk::SetString(CWString* dest, const CWString& text) { zmount_interface_CopyWString(dest, &text); }

// --- Types ------------------------------------------------------------------------

CClassDefine* CZMLParseWalk::BuiltinType(const char16_t* name) {
  return zmount_interface_GetClassDefine(ctx, CWString(name));
}

CClassDefine* CZMLParseWalk::TypeOfWord(const CLexWord* word) {
  if (!word || IsEnd(word)) return nullptr;
  // A built-in type is found by its token code; other words are looked up by their text, and the
  // result may be null.
  if (const char16_t* builtin = ZMountBuiltinTypeName(static_cast<uint32_t>(word->code)))
    return BuiltinType(builtin);
  return zmount_interface_GetClassDefine(ctx, word->text);
}

bool CZMLParseWalk::IsInt(CClassDefine* t) { return t && zmount_interface_isIntClass(ctx, t); }
bool CZMLParseWalk::IsAddr(CClassDefine* t, bool strict) { return t && zmount_interface_isAddrClass(ctx, t, strict); }
bool CZMLParseWalk::IsFloat(CClassDefine* t) { return t && zmount_interface_isFloatClass(ctx, t); }

// --- Top level ------------------------------------------------------------------

bool CZMLParseWalk::ParseTopLevel() {
  L->MoveFirst();
  while (!L->IsEnd()) {
    // The step at the foot of the loop does not classify, so it happens here, after the previous
    // declaration has been mounted.
    CLexWord* w = CurC();
    switch (w->code) {
      case kLibraryPath:
        if (!zmount_interface_MountIncludeLib(ctx, w->text)) ErrorCode(187);
        break;
      case kTypeName:
        // Peeking keeps the cursor on the type name, where both routines expect to start.
        if (Peek()->code == kKwRedefine) {
          if (!ParseTypeDefinition()) return false;
        } else if (!ParseGlobalDeclaration(kModeNormal)) {
          return false;
        }
        break;
      case kKwRedefine:
      case kKwStruct:
      case kKwUnion:
      case kKwEnum:
      case kKwFuncType:
        if (!ParseTypeDefinition()) return false;
        break;
      case kSemicolon:
        break;
      case kKwExternBlock:
        if (!ParseExternBlock()) return false;
        break;
      case kKwEntry:
      case kKwFunction:
        if (!ParseFunction(w->code == kKwEntry, kModeDefine)) return false;
        break;
      // The prefix only selects the mode; the cursor must first move on to the type name or
      // function keyword.
      case kKwExtern: {
        CLexWord* n = Next();
        if (n->code == kTypeName) {
          if (!ParseGlobalDeclaration(kModeExternal)) return false;
        } else if (n->code == kKwFunction) {
          if (!ParseFunction(false, kModeDeclare)) return false;
        } else if (IsEnd(n)) {
          return ErrorCode(209);
        }
        break;
      }
      case kKwForm:
        if (!ParseFormBlock()) return false;
        break;
      default:
        // An unexpected word is recorded but does not end the pass, so later declarations are
        // still read and the result can still be true.
        Error(210, w);
        break;
    }
    if (L->IsEnd()) break;
    // Each routine stops on the last word it consumed, so one step reaches the next construct.
    L->Next(false);
  }
  return true;
}

bool CZMLParseWalk::ParseExternBlock() {
  CLexWord* w = Next();
  if (w->code != kLBrace) return Error(241, w);
  for (;;) {
    w = Next();
    if (AtListEnd(w)) return ErrorCode(209);
    if (w->code == kRBrace) return true;
    if (w->code == kTypeName) {
      if (!ParseGlobalDeclaration(kModeExternal)) return false;
    } else if (w->code == kKwFunction) {
      if (!ParseFunction(false, kModeDeclare)) return false;
    } else {
      // A stray semicolon is refused here, unlike at the top level, where it is passed over.
      return Error(264, w);
    }
  }
}

bool CZMLParseWalk::ParseFunctionBodies() {
  bool ok = true;
  for (CFunctionNode* f = zmount_interface_GetFirstFunction(ctx); f;
       f = static_cast<CFunctionNode*>(f->nextSibling)) {
    if (f->declaredOnly) continue;
    // The once-only guard for 209 is reopened, so each body can report running into the end.
    endReported_ = false;
    // A failed body does not stop the loop, so one run can report messages from several functions.
    if (!ParseFunctionBody(f)) ok = false;
  }
  return ok;
}

bool ParseProgramFull(CZMLParser& parser, CLexWordList& tokens) {
  if (!parser.mount) return false;
  CZMLParseWalk walk(parser, tokens);
  if (!walk.ParseTopLevel()) return false;
  // Bodies wait until the whole top level has been read, so a body can use names declared after
  // it.
  return walk.ParseFunctionBodies();
}
