/*
 * Turns classified source lines into one flat token list, with macros expanded, literals and
 * numbers joined, and included files spliced in where they are named. ProcessFile cuts lines into
 * statements, ProcessStatement carries out macro directives or rebuilds the statement until no
 * macro is left, and Emit writes the result with an end token. An include statement re-enters
 * ProcessFile with the same output list and macro table, so definitions carry over between files
 * in reading order. Failures go to the shared context; a false result abandons the rest of the
 * current file, not of the files that include it.
 */
#include "zasm/macro.h"

#include <memory>
#include <new>
#include <vector>

#include "foundation/includestatement.h"
#include "foundation/literals.h"
#include "foundation/paths.h"
#include "port/port.h"
#include "zasm/language.h"

namespace {

// Not owned. While it is null, ZasmProgramFolder falls back to the platform's own folder.
const std::u16string* g_programFolder = nullptr;

// Unchecked cast: the list must hold CLexWord items, and a node emptied by MoveToken must not be
// passed on to code that reads the word.
CLexWord* WordOf(CLinkNode* node) { return static_cast<CLexWord*>(node->item); }

bool IsEllipsisText(const CWString& t) { return t.Equals(u"...") || t.EqualsChar(u'\u2026'); }
bool IsBlockStart(const CWString& t) { return t.Equals(u"|--") || t.EqualsChar(u'\uFE49'); }
bool IsBlockEnd(const CWString& t) { return t.Equals(u"--|") || t.EqualsChar(u'\uFE4D'); }

bool IsBlankWord(const CLineWord* w) {
  return w->text.GetLength() == 1 && ZasmIsBlank(ZasmClassifyBuiltin(w->text.GetText(), 1));
}

// A fresh identifier: code 0 or 4255, not beginning with a decimal digit.
bool IsFreshName(const CLexWord* w) {
  if (!w || (w->code != 0 && w->code != zasm::kUnknownName) || w->text.IsEmpty()) return false;
  char16_t c = w->text.GetAt(0);
  return !(c >= u'0' && c <= u'9');
}

CLinkNode* SkipBlanks(CLinkNode* n) {
  while (n && ZasmIsBlank(WordOf(n)->code)) n = n->next;
  return n;
}

// Blanks stay in a statement until Rebuild, so emptiness is judged by this count and not by the
// list's size. When it returns 0, first is set to null.
int CountNonBlank(CLexWordList& list, CLexWord** first) {
  int count = 0;
  if (first) *first = nullptr;
  for (CLinkNode* n = list.GetFirst(); n; n = n->next) {
    if (ZasmIsBlank(WordOf(n)->code)) continue;
    if (count == 0 && first) *first = WordOf(n);
    ++count;
  }
  return count;
}

bool IsDecimal(const CLexWord* w, const char16_t* text) {
  return w->code == zasm::kDecimalNumber && w->text.Equals(text);
}

// Moves a token from its node into another list (the node keeps no item;
// a list frees an empty item as nothing). Saves a copy per token.
bool MoveToken(CLinkNode* node, CLexWordList& to) {
  // On failure the node still owns the token, so its own list frees it.
  if (!to.Append(node->item)) return false;
  node->item = nullptr;
  return true;
}

}  // namespace

// Stores the address and not a copy: the string must live until another folder or null is set.
void SetZasmProgramFolder(const std::u16string* folder) { g_programFolder = folder; }

std::u16string ZasmProgramFolder() {
  return g_programFolder ? *g_programFolder : port::ProgramFolder();
}

void CZasmMacroPass::Record(int32_t code, const CLexWord* token) { m_ctx.Record(code, token); }

// Looks a word up once and keeps the answer in the token. A word that matches nothing stays 0,
// which is what Rebuild takes as a possible macro name; a finished literal already has a code and
// is left as it is.
int32_t CZasmMacroPass::Classify(CLexWord* word) {
  if (word->code == 0)
    word->code = ZasmClassifyText(word->text.GetText(), word->text.GetLength(), &m_ctx.keywords);
  return word->code;
}

void CZasmMacroPass::Run(CZASMLex* main, CLexWordList& out) {
  if (!m_macros.Create(CMacroTable::kDefaultExpected)) {
    m_ctx.errors.AddCode(2);
    return;
  }
  m_ctx.scopeCounter = -1;
  m_ctx.scopeCounter = 0;
  std::u16string folder = ZasmProgramFolder();
  m_includeFolder = CWString((folder + u"\\Include\\").c_str());
  m_libraryFolder = CWString((folder + u"\\lib\\").c_str());
  // The main source counts as included: a file that includes it again is
  // skipped, as every second include is (reading it again would replace the
  // lines being processed).
  m_included.Clear();
  if (main) {
    // The path goes in before any line is read, so the check in IncludeText also covers the main
    // source.
    m_included.Add(main->GetPath());
    m_depth = 0;
    ProcessFile(main, out);
  }
  m_ctx.files.FreeLines();
  m_macros.RemoveAll();
  m_included.Clear();
  // The delimiters are static state of the tokenizer, not of this pass, so the tokenizer has to be
  // set up again before another run, as ReadIncludes does at its start.
  CWStringTokenizer::ClearDelimiters();
}

// The pending statement, block flag and macro state are locals, so an included file starts fresh
// and cannot close a block its includer opened. Only m_file is shared, and IncludeText puts it
// back after the nested call.
void CZasmMacroPass::ProcessFile(CZASMLex* lexer, CLexWordList& out) {
  m_file = m_ctx.files.IndexOf(lexer);
  int state = 0;
  bool inBlock = false;
  CLexWordList statement;
  CLexWord last;
  bool haveLast = false;

  // One line at a time: each is freed once its words are taken, so the
  // source is never held whole beside the output words.
  while (CWStringLine* line = lexer->NextClassifiedLine()) {
    // The line's last word that is not a blank: a trailing blank does not
    // hide a continuation mark.
    CLinkNode* lastWord = nullptr;
    for (CLinkNode* w = line->GetFirst(); w; w = w->next)
      if (!IsBlankWord(static_cast<CLineWord*>(w->item))) lastWord = w;
    for (CLinkNode* w = line->GetFirst(); w; w = w->next) {
      auto* word = static_cast<CZASMLexWord*>(w->item);
      // A line made only of blanks has no lastWord, so its final blank counts as last. A blank
      // line after a trailing "..." therefore ends the pending statement instead of continuing it.
      const bool isLast = w == lastWord || (!lastWord && !w->next);
      last.text = word->text;
      last.fileIndex = m_file;
      last.line = line->lineNumber;
      last.column = word->column;
      last.code = word->code;
      haveLast = true;
      if (!inBlock) {
        // Words already gathered are kept, so "a |-- b", a new line and "c --|" give the single
        // statement a b c. Inside the block a line end does not finish the statement.
        if (IsBlockStart(word->text)) {
          inBlock = true;
          continue;
        }
        // Skipping the mark also skips the end-of-statement step below, so the next line's words
        // are added to the same statement. An ellipsis elsewhere in the line is an ordinary word.
        if (isLast && IsEllipsisText(word->text)) continue;
        statement.Add(word->text, m_file, line->lineNumber, word->column, word->code);
        if (isLast) {
          // The count test is required: ProcessStatement reads the code of the first word that is
          // not blank and has no check for null.
          if (CountNonBlank(statement, nullptr) > 0 && !ProcessStatement(statement, state, out)) return;
          statement.Clear();
        }
        if (isLast) break;  // trailing blanks end with the statement
      } else {
        if (IsBlockEnd(word->text)) {
          inBlock = false;
          if (CountNonBlank(statement, nullptr) > 0 && !ProcessStatement(statement, state, out)) return;
          statement.Clear();
          // Words after the closing mark on the same line begin a new statement, which then ends
          // with the line as usual.
          continue;
        }
        if (isLast && IsEllipsisText(word->text)) continue;
        statement.Add(word->text, m_file, line->lineNumber, word->column, word->code);
      }
    }
  }
  // A file whose lines could not all be made (out of memory) is not
  // assembled as if it ended there.
  if (lexer->LinesFailed()) m_ctx.errors.AddCode(2);
  // A statement still pending (after a trailing "..." or in an open block)
  // is dropped; an open macro block is an error.
  if (state != 0) Record(23, haveLast ? &last : nullptr);
}

// The state spans statements: 0 is ordinary text, 1 and 2 wait for the open brace after a lone
// define or undefine keyword, 3 and 4 are inside such a block. Within a block each statement is
// one definition or one removal without its keyword. Needs at least one word that is not blank.
bool CZasmMacroPass::ProcessStatement(CLexWordList& statement, int& state, CLexWordList& out) {
  CLexWord* first = nullptr;
  int count = CountNonBlank(statement, &first);
  switch (state) {
    case 1:
    case 2:
      if (count == 1 && first->code == zasm::kOpenBrace) {
        state = state == 1 ? 3 : 4;
        return true;
      }
      Record(state == 1 ? 12 : 13, first);
      return false;
    case 3:
      if (count == 1 && first->code == zasm::kCloseBrace) {
        state = 0;
        return true;
      }
      return DefineMacro(statement, false);
    case 4:
      if (count == 1 && first->code == zasm::kCloseBrace) {
        state = 0;
        return true;
      }
      return UndefineMacro(statement, false);
    default:
      break;
  }
  if (first->code == zasm::kDefine) {
    if (count == 1) {
      state = 1;
      return true;
    }
    return DefineMacro(statement, true);
  }
  if (first->code == zasm::kUndefine) {
    if (count == 1) {
      state = 2;
      return true;
    }
    return UndefineMacro(statement, true);
  }

  // An include or library statement names a file by the source text
  // between its marks, blanks and all: it is read before the rebuild,
  // which drops the blanks.
  if (MayBeIncludeStatement(statement, true)) {
    IncludeStatement direct = ReadIncludeStatement(statement, true);
    if (direct.kind != IncludeStatement::kNone) {
      PathStatement(direct, out);
      // True even when the path is faulty or the file cannot be opened: that error is recorded,
      // and reading goes on with the next statement.
      return true;
    }
  }

  // An ordinary statement: rebuilt until no macro reference is left. The
  // first macro name of the statement is kept (copied, as its list goes)
  // for the message of a macro that expands to itself.
  CLexWord at;
  bool haveAt = false;
  auto rebuild = [&](CLexWordList& in, CLexWordList& rebuilt) {
    const CLexWord* expanded = nullptr;
    if (!Rebuild(in, rebuilt, &expanded)) return -1;
    if (!expanded) return 0;
    // Only the first expansion of the first rebuild that had one is kept. The pointer leads into
    // the input list, which is freed when current is replaced, hence the copy.
    if (!haveAt) at = *expanded;
    haveAt = true;
    return 1;
  };
  auto current = std::make_unique<CLexWordList>();
  int result = rebuild(statement, *current);
  if (result < 0) return false;
  for (int pass = 1; result == 1; ++pass) {
    // The rebuild before the loop counts too, so at most kMaxExpansionPasses rebuilds are made. A
    // macro whose body names itself expands on each of them and ends here with error 11.
    if (pass >= kMaxExpansionPasses) {
      Record(11, &at);
      return false;
    }
    auto next = std::make_unique<CLexWordList>();
    result = rebuild(*current, *next);
    if (result < 0) return false;
    current = std::move(next);
  }
  // A macro with an empty body can leave nothing. Emit reads the tail token without a check, so an
  // empty list must stop here.
  if (current->IsEmpty()) return true;
  return Emit(*current, out);
}

// Stores the body as plain words, blanks included and nothing expanded. Names in it are looked up
// when the macro is used, so a body may mention a macro defined later, and quoted text keeps its
// spacing.
bool CZasmMacroPass::DefineMacro(CLexWordList& statement, bool afterKeyword) {
  CLinkNode* n = SkipBlanks(statement.GetFirst());
  if (afterKeyword && n) n = SkipBlanks(n->next);
  if (!n) {
    Record(6, statement.GetFirst() ? WordOf(statement.GetFirst()) : nullptr);
    return false;
  }
  CLexWord* name = WordOf(n);
  if (!IsFreshName(name)) {
    Record(6, name);
    return false;
  }
  // Redefinition is refused, even with an identical body; the name must be undefined first. The
  // error also carries the place of the earlier definition.
  if (CMacroEntry* earlier = m_macros.FindMacro(name->text)) {
    if (CErrorEntry* e = m_ctx.Record(8, name))
      e->SetSecondPosition(earlier->m_fileIndex, earlier->m_line, earlier->m_column);
    return false;
  }
  auto entry = std::make_unique<CMacroEntry>();
  entry->m_name = name->text;
  entry->m_fileIndex = m_file;
  entry->m_line = name->line;
  entry->m_column = name->column;

  n = SkipBlanks(n->next);
  if (n && WordOf(n)->code == zasm::kOpenParen) {
    // Holds the last "(" or "," passed, so that a list breaking off right after it, as in "(a,",
    // is reported at that mark.
    const CLexWord* at = WordOf(n);
    n = SkipBlanks(n->next);
    if (n && WordOf(n)->code == zasm::kCloseParen) {
      n = n->next;
    } else {
      for (;;) {
        if (!n) {
          Record(9, at);
          return false;
        }
        CLexWord* param = WordOf(n);
        if (!IsFreshName(param)) {
          Record(9, param);
          return false;
        }
        if (entry->IndexOfParam(param->text) >= 0) {
          Record(10, param);
          return false;
        }
        if (!entry->m_params.Add(param->text)) {
          m_ctx.errors.AddCode(2);
          return false;
        }
        n = SkipBlanks(n->next);
        if (!n) {
          Record(9, param);
          return false;
        }
        CLexWord* separator = WordOf(n);
        // Steps on before the separator is checked, so that after a closing parenthesis n already
        // stands at the first word of the body.
        n = SkipBlanks(n->next);
        if (separator->code == zasm::kCloseParen) break;
        if (separator->code != zasm::kComma) {
          Record(9, separator);
          return false;
        }
        at = separator;
      }
    }
  }
  for (; n; n = n->next) entry->m_body.Add(WordOf(n)->text);
  // The table owns the entry only once Add succeeds. Releasing it earlier would leak it on
  // failure, and not releasing it afterwards would free it twice.
  if (!m_macros.Add(entry.get())) {
    m_ctx.errors.AddCode(2);
    return false;
  }
  entry.release();
  return true;
}

// Words after the name are ignored. Removing a name that is not defined is error 7 and stops the
// file.
bool CZasmMacroPass::UndefineMacro(CLexWordList& statement, bool afterKeyword) {
  CLinkNode* n = SkipBlanks(statement.GetFirst());
  if (afterKeyword && n) n = SkipBlanks(n->next);
  if (!n) return true;
  CLexWord* name = WordOf(n);
  if (!IsFreshName(name)) {
    Record(6, name);
    return false;
  }
  if (!m_macros.RemoveByName(name->text)) {
    Record(7, name);
    return false;
  }
  return true;
}

// Makes one pass: drops blanks, joins literals, replaces macro names and moves the other tokens to
// out. Expanded text is not scanned again here; the caller does that with another pass. The input
// list is left partly emptied and must not be rebuilt a second time.
bool CZasmMacroPass::Rebuild(CLexWordList& in, CLexWordList& out, const CLexWord** expanded) {
  *expanded = nullptr;
  for (CLinkNode* n = in.GetFirst(); n; n = n->next) {
    CLexWord* word = WordOf(n);
    int32_t code = Classify(word);
    if (ZasmIsBlank(code)) continue;
    if (code == zasm::kApostrophe || code == zasm::kWideApostropheOpen || code == zasm::kQuote ||
        code == zasm::kWideQuoteOpen) {
      // ReadLiteral and ExpandMacro move n to the last token they used, so the loop's step
      // continues just behind it.
      if (!ReadLiteral(n, out)) return false;
      continue;
    }
    if (code == 0) {
      if (CMacroEntry* macro = m_macros.FindMacro(word->text)) {
        if (!ExpandMacro(macro, word, n, out)) return false;
        // Safe to point at, as a macro name is not moved out of the input list.
        if (!*expanded) *expanded = word;
        // The limit on passes does not bound size: a macro D with the body "D D" gives 2, 4, 8
        // tokens and so on, over a million after 20 passes.
        if (out.GetCount() > kMaxStatementTokens) {
          Record(11, word);
          return false;
        }
        continue;
      }
    }
    if (!MoveToken(n, out)) {
      m_ctx.errors.AddCode(2);
      return false;
    }
  }
  return true;
}

// Joins the words up to the matching close mark into one token placed at the open mark. Words are
// added as text, so macro names inside are not expanded and blanks survive. A statement that ends
// first gives the error of that literal kind, reported at the open mark.
bool CZasmMacroPass::ReadLiteral(CLinkNode*& node, CLexWordList& out) {
  CLexWord* open = WordOf(node);
  int32_t close;
  int32_t literalCode;
  int32_t errorCode;
  switch (open->code) {
    case zasm::kApostrophe: close = zasm::kApostrophe; literalCode = zasm::kCharLiteral; errorCode = 19; break;
    case zasm::kWideApostropheOpen: close = zasm::kWideApostropheClose; literalCode = zasm::kWideCharLiteral; errorCode = 20; break;
    case zasm::kQuote: close = zasm::kQuote; literalCode = zasm::kStringLiteral; errorCode = 21; break;
    default: close = zasm::kWideQuoteClose; literalCode = zasm::kWideStringLiteral; errorCode = 22; break;
  }
  CWString text;
  for (CLinkNode* n = node->next; n; n = n->next) {
    CLexWord* word = WordOf(n);
    int32_t code = Classify(word);
    if (code == close) {
      // The length is taken after escapes are resolved, so an escaped backslash counts as one
      // character. An empty character literal fails; a string may be empty.
      if ((literalCode == zasm::kCharLiteral && (text.GetLength() != 1 || text.GetAt(0) > 255)) ||
          (literalCode == zasm::kWideCharLiteral && text.GetLength() != 1)) {
        Record(errorCode, open);
        return false;
      }
      node = n;
      if (!out.Add(text, open->fileIndex, open->line, open->column, literalCode)) {
        m_ctx.errors.AddCode(2);
        return false;
      }
      return true;
    }
    if (code == zasm::kEscapeLf || code == zasm::kLineBreakArrow) {
      text += u'\n';
    } else if (code == zasm::kEscapeCr) {
      text += u'\r';
    } else if (code == zasm::kEscapeTab) {
      text += u'\t';
    } else if (code == zasm::kBackslash) {
      CLinkNode* next = n->next;
      if (!next) break;  // the statement ends inside the literal
      CLexWord* escaped = WordOf(next);
      int32_t ec = Classify(escaped);
      // The backslash is dropped and the next word taken literally, which lets a close mark or
      // comment mark stand inside a literal. Any other word after it is error 18.
      if (ec == zasm::kBackslash || ec == zasm::kApostrophe || ec == zasm::kWideApostropheClose ||
          ec == zasm::kQuote || ec == zasm::kWideQuoteClose || ec == zasm::kLineBreakArrow ||
          escaped->text.Equals(u"//") || escaped->text.Equals(u"/*") ||
          escaped->text.Equals(CWStringTokenizer::GetLineCommentMark()) ||
          escaped->text.Equals(CWStringTokenizer::GetBlockCommentStart())) {
        text += escaped->text;
        n = next;
      } else {
        Record(18, escaped);
        return false;
      }
    } else {
      text += word->text;
    }
  }
  Record(errorCode, open);
  return false;
}

// Arguments replace parameters word for word, and every new token gets the place of the macro
// name, so later errors point at the use. A macro without parameters leaves a following
// parenthesis alone.
bool CZasmMacroPass::ExpandMacro(CMacroEntry* macro, const CLexWord* name, CLinkNode*& node,
                                 CLexWordList& out) {
  int params = macro->m_params.GetCount();
  std::vector<std::vector<CLexWord*>> args;
  if (params > 0) {
    CLinkNode* n = node->next;
    while (n && ZasmIsBlank(Classify(WordOf(n)))) n = n->next;
    if (!n || WordOf(n)->code != zasm::kOpenParen) {
      Record(11, name);
      return false;
    }
    // One argument exists from the start and each comma adds another: "(x, y+1)" gives two, while
    // "()" gives one empty argument, which a macro with one parameter accepts and replaces by
    // nothing.
    args.emplace_back();
    bool closed = false;
    for (n = n->next; n; n = n->next) {
      int32_t code = Classify(WordOf(n));
      // Nesting is not counted: the first closing parenthesis ends the list.
      if (code == zasm::kCloseParen) {
        closed = true;
        break;
      }
      if (code == zasm::kComma)
        args.emplace_back();
      else
        args.back().push_back(WordOf(n));
    }
    if (!closed || static_cast<int>(args.size()) != params) {
      Record(11, name);
      return false;
    }
    node = n;
  }
  for (CLinkNode* b = macro->m_body.GetFirst(); b; b = b->next) {
    const CWString& bodyWord = *static_cast<CWString*>(b->item);
    int index = params > 0 ? macro->IndexOfParam(bodyWord) : -1;
    if (index >= 0) {
      for (CLexWord* arg : args[index]) {
        // A finished literal keeps its code; every other word is classified
        // again on the next pass.
        int32_t code = (arg->code >= zasm::kCharLiteral && arg->code <= zasm::kWideStringLiteral) ? arg->code : 0;
        if (!out.Add(arg->text, name->fileIndex, name->line, name->column, code)) {
          m_ctx.errors.AddCode(2);
          return false;
        }
      }
    } else if (!out.Add(bodyWord, name->fileIndex, name->line, name->column, 0)) {
      m_ctx.errors.AddCode(2);
      return false;
    }
    // Checked per body word as well, since a single use with long arguments can pass the limit
    // before Rebuild sees the result.
    if (out.GetCount() > kMaxStatementTokens) {
      Record(11, name);
      return false;
    }
  }
  return true;
}

// Works on a statement whose blanks are gone, so parts written apart are joined like parts written
// together. It empties the nodes it moves and must be the last reader of the list.
bool CZasmMacroPass::Emit(CLexWordList& statement, CLexWordList& out) {
  CLinkNode* n1 = statement.GetFirst();
  // A statement a macro made.
  if (MayBeIncludeStatement(statement, true)) {
    IncludeStatement made = ReadIncludeStatement(statement, true);
    if (made.kind != IncludeStatement::kNone) {
      PathStatement(made, out);
      return true;
    }
  }

  // The end token takes the last token's text and place (copied: the
  // tokens move into the output list below).
  const CLexWord last = *static_cast<const CLexWord*>(statement.GetTailItem());
  auto add = [&](const CWString& text, const CLexWord* at, int32_t code) {
    if (out.Add(text, at->fileIndex, at->line, at->column, code)) return true;
    m_ctx.errors.AddCode(2);
    return false;
  };
  for (CLinkNode* n = n1; n; n = n->next) {
    CLexWord* m = WordOf(n);
    CLinkNode* next = n->next;
    CLexWord* nx = next ? WordOf(next) : nullptr;
    // Goes up at each open brace and is not lowered at a closing one here: "{ { }" raises it by 2.
    if (m->code == zasm::kOpenBrace) ++m_ctx.scopeCounter;
    if (m->code == zasm::kDecimalNumber && nx) {
      if (nx->code == zasm::kDegree && (IsDecimal(m, u"1") || IsDecimal(m, u"2") ||
                                        IsDecimal(m, u"4") || IsDecimal(m, u"8"))) {
        if (!add(m->text + nx->text, m, zasm::kTypeName)) return false;
        n = next;
        continue;
      }
      if (nx->code == zasm::kDotDegree &&
          (IsDecimal(m, u"4") || IsDecimal(m, u"8") || IsDecimal(m, u"10"))) {
        if (!add(m->text + nx->text, m, zasm::kTypeName)) return false;
        n = next;
        continue;
      }
      if (nx->code == zasm::kGrave) {
        int radix = 0;
        int32_t code = 0;
        if (IsDecimal(m, u"10")) radix = 10, code = zasm::kDecimalRadixNumber;
        else if (IsDecimal(m, u"16")) radix = 16, code = zasm::kHexRadixNumber;
        else if (IsDecimal(m, u"8")) radix = 8, code = zasm::kOctalNumber;
        else if (IsDecimal(m, u"2")) radix = 2, code = zasm::kBinaryNumber;
        // Only the digits are sent on, with the base kept in the code: 16, the mark and FF become
        // the token FF with kHexRadixNumber. Another number before the mark leaves radix at 0 and
        // is passed through unjoined.
        if (radix) {
          CLinkNode* digits = next->next;
          if (!digits || !ZasmIsRadixDigits(WordOf(digits)->text, radix)) {
            Record(17, digits ? WordOf(digits) : nx);
            return false;
          }
          CLexWord* d = WordOf(digits);
          if (!add(d->text, d, code)) return false;
          n = digits;
          continue;
        }
      }
      CLinkNode* wn = next->next;
      if (nx->code == zasm::kDot && wn) {
        CLexWord* w = WordOf(wn);
        CLinkNode* sign = wn->next;
        CLinkNode* exp = sign ? sign->next : nullptr;
        bool signedExponent = sign && exp &&
                              (WordOf(sign)->code == zasm::kPlus || WordOf(sign)->code == zasm::kMinus) &&
                              WordOf(exp)->code == zasm::kDecimalNumber;
        FractionForm form = ClassifyFraction(w->text, w->code == zasm::kDecimalNumber, signedExponent);
        if (form != FractionForm::kNone) {
          CWString joined = m->text + nx->text + w->text;
          int32_t code = zasm::kFractionExponent;
          if (form == FractionForm::kFraction) code = zasm::kFraction;
          else if (form == FractionForm::kSuffix) code = zasm::kFractionSuffix;
          // Takes five tokens as one: 1 . 5e - 3 becomes "1.5e-3", and wn moves to the exponent so
          // the loop skips it. Relies on this form being given only when signedExponent is true,
          // as sign and exp may otherwise be null.
          if (form == FractionForm::kSignedExponent) {
            joined += WordOf(sign)->text + WordOf(exp)->text;
            wn = exp;
          }
          if (!add(joined, m, code)) return false;
          n = wn;
          continue;
        }
      }
    }
    if (!MoveToken(n, out)) {
      m_ctx.errors.AddCode(2);
      return false;
    }
  }
  return add(last.text, &last, zasm::kEndOfStatement);
}

// Reports a fault found while the statement was read, or builds the full path. Without the tool
// folder, a name is relative to the file that holds the statement, which is why m_file must be
// right at this point.
bool CZasmMacroPass::ResolvePath(const IncludeStatement& statement, CWString& path) {
  bool library = statement.kind == IncludeStatement::kLibrary;
  switch (statement.fault) {
    case IncludeStatement::kNoOpenMark:
      Record(14, statement.at);
      return false;
    case IncludeStatement::kNoCloseMark:
      Record(library ? 16 : 15, statement.at);
      return false;
    case IncludeStatement::kEmptyName:
      Record(library ? 169 : 168, statement.at);
      return false;
    case IncludeStatement::kFine:
      break;
  }
  path = statement.name;
  CWString base;
  if (statement.toolFolder) {
    base = library ? m_libraryFolder : m_includeFolder;
  } else {
    CWString current;
    m_ctx.files.GetFileName(m_file, current);
    base = FolderOf(current);
  }
  path = ResolveRelativePath(base, path);
  return true;
}

void CZasmMacroPass::PathStatement(const IncludeStatement& statement, CLexWordList& out) {
  if (statement.kind == IncludeStatement::kInclude) IncludeText(statement, out);
  else LibraryReference(statement, out);
}

void CZasmMacroPass::IncludeText(const IncludeStatement& statement, CLexWordList& out) {
  CWString path;
  if (!ResolvePath(statement, path)) return;
  if (m_included.IndexOf(path) >= 0) return;
  // Logged before the depth check and the opening, so the log also names files that could not be
  // read. Such a file is not added to m_included, and naming it again logs and reports it again.
  if (m_includeLog) m_includeLog->emplace_back(path.GetText(), path.GetLength());
  if (m_depth >= kMaxIncludeDepth) {
    m_ctx.errors.Add(path, 3, -1, -1, -1);
    return;
  }
  CZASMLex* lexer = m_ctx.files.Open(path, true);
  if (!lexer) {
    m_ctx.errors.Add(path, 3, -1, -1, -1);
    return;
  }
  // Must come before ProcessFile: a file that includes itself, directly or through another, is
  // then skipped instead of read without end.
  m_included.Add(path);
  int32_t saved = m_file;
  ++m_depth;
  ProcessFile(lexer, out);
  --m_depth;
  m_file = saved;
  // An included file is read once per run: its lines are done with (its
  // path and file index stay).
  lexer->RemoveAll();
}

// Writes the path and an end token for a later stage without opening the library. Repeats are not
// filtered, so naming a library twice gives two references.
void CZasmMacroPass::LibraryReference(const IncludeStatement& statement, CLexWordList& out) {
  CWString path;
  if (!ResolvePath(statement, path)) return;
  const CLexWord* first = statement.first;
  if (!out.Add(path, first->fileIndex, first->line, first->column, zasm::kLibraryPath) ||
      !out.Add(statement.last->text, statement.last->fileIndex, statement.last->line, statement.last->column,
               zasm::kEndOfStatement))
    m_ctx.errors.AddCode(2);
}

bool CZasmIncludeReader::LoadLanguageFile(const CWString& path) {
  // Fills the keyword table that Classify consults.
  return LoadLanguageFileForRun(path, m_ctx.keywords, IsZasmLanguageCode, false, m_ctx.errors, 4);
}

// Runs the whole macro pass for its include log and discards the tokens, because an include may
// itself come from a macro. Returns false only if the source cannot be opened; errors met during
// the pass do not change the result.
bool CZasmIncludeReader::ReadIncludes(const CWString& source, const std::u16string& programFolder,
                                      std::vector<std::u16string>& includes) {
  ConfigureSourceTokenizer();
  m_ctx.ClearRun();
  const std::u16string* saved = g_programFolder;
  SetZasmProgramFolder(&programFolder);
  bool ok = false;
  if (CZASMLex* main = m_ctx.files.Open(source, true)) {
    CZasmMacroPass pass(m_ctx);
    pass.SetIncludeLog(&includes);
    CLexWordList tokens;
    pass.Run(main, tokens);
    ok = true;
  }
  // The global points at the caller's string, so the earlier folder must be put back before
  // returning.
  SetZasmProgramFolder(saved);
  m_ctx.ClearRun();
  return ok;
}
