/*
 * Turns a source file and the files it includes into one flat word list, with macros expanded.
 * ReadSource loads the file; Preprocess gathers its lines and hands each to ProcessLine, which
 * carries out a macro directive, follows an include by re-entering Preprocess, or expands the line
 * in passes and appends the result. The files of one run share the macro table, the lexer list and
 * the list of included paths, while m_currentFile tells which file new words and errors belong to.
 * The folders must be set before ReadSource, since that also sets up the shared tokenizer. Errors
 * go to g_zmlErrors.
 */
#include "zml/source.h"

#include <memory>
#include <vector>

#include "foundation/includestatement.h"
#include "foundation/literals.h"
#include "zml/errors.h"
#include "zml/language.h"

namespace {

bool IsBlankCode(int32_t code) { return code == kZmlSpace || code == kZmlTab; }
// The range test relies on the white-space codes being numbered in a row from kZmlSpace to kZmlLf.
bool IsWhiteCode(int32_t code) { return code >= kZmlSpace && code <= kZmlLf; }

CLexWord* WordOf(CLinkNode* node) { return static_cast<CLexWord*>(node->item); }

// A name may be introduced only by a word that is no keyword or known symbol, so its code is 0 or
// kZmlUnknownSymbol, and that does not start with a digit.
bool IsNewName(const CLexWord* word) {
  if (word->code != 0 && word->code != kZmlUnknownSymbol) return false;
  char16_t c = word->text.GetAt(0);
  return !word->text.IsEmpty() && !(c >= u'0' && c <= u'9');
}

// Removes "." segments and "name\.." pairs from a relative '\' path; leading
// ".." segments stay for the caller to apply to its base folder.
CWString NormalizeRelative(const CWString& path) {
  std::vector<std::u16string> parts;
  std::u16string segment;
  // A leading "." is kept, and ".." removes a name but not another ".." or that leading ".". So
  // `.\a\..\b` becomes `.\b`, while `..\..\x` and `.\..\x` stay as they are. An empty segment is
  // dropped at the end of the path only.
  auto flush = [&](bool last) {
    if (segment == u"." && !parts.empty()) {
      // dropped
    } else if (segment == u".." && !parts.empty() && parts.back() != u".." &&
               parts.back() != u".") {
      parts.pop_back();
    } else if (!segment.empty() || !last) {
      parts.push_back(segment);
    }
    segment.clear();
  };
  for (int i = 0; i < path.GetLength(); ++i) {
    if (path.GetAt(i) == u'\\') flush(false);
    else segment.push_back(path.GetAt(i));
  }
  flush(true);
  std::u16string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out.push_back(u'\\');
    out += parts[i];
  }
  return CWString(out.c_str());
}

}  // namespace

bool IsEllipsis(const CWString& text) { return text.Equals(u"..."); }

int CountSignificantTokens(CLexWordList& line) {
  int count = 0;
  for (CLinkNode* n = line.GetFirst(); n; n = n->next)
    if (!IsBlankCode(WordOf(n)->code)) ++count;
  return count;
}

// Only the first word that is not blank decides, so a macro keyword further along the line does
// not make it a directive.
int32_t FirstDirectiveCode(CLexWordList& line) {
  for (CLinkNode* n = line.GetFirst(); n; n = n->next) {
    int32_t code = WordOf(n)->code;
    if (IsBlankCode(code)) continue;
    return (code == kZmlKeyMacro || code == kZmlKeyUnmacro) ? code : 0;
  }
  return 0;
}

bool IsSingleToken(CLexWordList& line, int32_t code, CLexWord** first) {
  int count = 0;
  CLexWord* firstWord = nullptr;
  for (CLinkNode* n = line.GetFirst(); n; n = n->next) {
    if (IsBlankCode(WordOf(n)->code)) continue;
    if (!firstWord) firstWord = WordOf(n);
    ++count;
  }
  // Set even when the answer is false, so that the caller can report the word found in place of
  // the expected one. It is null for a line of blanks.
  if (first) *first = firstWord;
  return count == 1 && firstWord->code == code;
}

// ---------------------------------------------------------------------------

CSourceContext::CSourceContext() = default;

CSourceContext::~CSourceContext() = default;

void CSourceContext::SetFolders(const std::u16string& programFolder) {
  std::u16string include = programFolder + u"\\Include\\";
  std::u16string library = programFolder + u"\\lib\\";
  SetFolderPaths(CWString(include.c_str()), CWString(library.c_str()));
}

void CSourceContext::SetFolderPaths(const CWString& includeFolder, const CWString& libraryFolder) {
  m_includeFolder = includeFolder;
  m_libraryFolder = libraryFolder;
  // Sources keep their blanks as words; '\' escapes; the scanner is the
  // lexer's own, so the shared delimiter list is not used.
  CWStringTokenizer::SetSkipBlanks(false);
  // These settings are static in the tokenizer and therefore outlive this object and apply to its
  // other users too.
  CWStringTokenizer::SetEscapeChar(u'\\');
  CWStringTokenizer::EnableComments(true);
  CWStringTokenizer::ClearDelimiters();
}

void CSourceContext::Record(int32_t code, const CLexWord* word) {
  if (word)
    g_zmlErrors.Add(word->text, code, m_currentFile, word->line, word->column);
  else
    g_zmlErrors.Add(CWString(), code, m_currentFile, -1, -1);
}

// Code 0 means both "not classified yet" and "classified, but no keyword or symbol". A plain name
// is therefore looked up again on each call, with the same result while the keyword table stays
// the same.
int32_t CSourceContext::ClassifyCode(CLexWord* word) {
  if (word->code == 0)
    word->code = ZmlClassifyText(word->text.GetText(), word->text.GetLength(), m_keywordTable);
  return word->code;
}

// The position in m_lexers is the file index stored in words and errors, and GetFileName maps it
// back to a path. Removing or reordering lexers would make those stored indexes point to other
// files.
int32_t CSourceContext::IndexOfLexer(CZMLLex* lexer) {
  int32_t index = 0;
  for (CLinkNode* n = m_lexers.GetFirst(); n; n = n->next, ++index)
    if (n->item == lexer) return index;
  return -1;
}

bool CSourceContext::GetFileName(int32_t index, CWString& path) {
  path = CWString();
  if (index < 0) return false;
  int32_t i = 0;
  for (CLinkNode* n = m_lexers.GetFirst(); n; n = n->next, ++i) {
    if (i == index) {
      path = static_cast<CZMLLex*>(n->item)->GetPath();
      return true;
    }
  }
  return false;
}

CZMLLex* CSourceContext::FindLexer(const CWString& path) {
  for (CLinkNode* n = m_lexers.GetFirst(); n; n = n->next) {
    auto* lexer = static_cast<CZMLLex*>(n->item);
    if (lexer->GetPath().Equals(path)) return lexer;
  }
  return nullptr;
}

CZMLLex* CSourceContext::LoadLexer(const CWString& path) {
  // The file is read now; Preprocess cuts and classifies it line by line.
  if (CZMLLex* lexer = FindLexer(path)) {
    lexer->SetContext(this);
    lexer->OpenFile(path);
    return lexer;
  }
  auto* lexer = new (std::nothrow) CZMLLex(this);
  if (!lexer) return nullptr;
  if (!lexer->OpenFile(path)) {
    delete lexer;
    return nullptr;
  }
  // The lexer joins the list only after its file could be opened, so a file that cannot be read
  // takes up no index. From here on the list holds the pointer, and a failed Append leaves it to
  // be deleted here.
  if (!m_lexers.Append(lexer)) {
    delete lexer;
    return nullptr;
  }
  return lexer;
}

bool CSourceContext::IsIncluded(const CWString& path) {
  for (CLinkNode* n = m_included.GetFirst(); n; n = n->next)
    if (static_cast<CWString*>(n->item)->Equals(path)) return true;
  return false;
}

bool CSourceContext::ReadSource(const CWString& path, CLexWordList& list) {
  CZMLLex* lexer = LoadLexer(path);
  if (!lexer) {
    g_zmlErrors.Add(path, 188, -1, -1, -1);
    return false;
  }
  if (!m_macros.Create(CMacroTable::kDefaultExpected)) {
    g_zmlErrors.AddCode(187);
    EndPreprocess();
    return false;
  }
  // The main source counts as included: a directive naming it is skipped
  // like any second include of a file.
  if (!IsIncluded(path)) m_included.Add(path);
  m_includeDepth = 0;

  bool ok = Preprocess(lexer, list);
  // The closing semicolon ends a last statement that the source left open. It takes the position
  // of the last word, so an error reported at it points into the text. It is added after a failed
  // run as well.
  if (!list.IsEmpty()) {
    auto* last = static_cast<CLexWord*>(list.GetTailItem());
    list.AddSemicolon(last->line, last->column, last->fileIndex);
  }
  EndPreprocess();
  return ok;
}

// Frees the lines and the macros but leaves the lexers in their list, because file indexes in the
// finished words must still resolve to paths.
void CSourceContext::EndPreprocess() {
  for (CLinkNode* n = m_lexers.GetFirst(); n; n = n->next)
    static_cast<CZMLLex*>(n->item)->RemoveAll();
  m_macros.RemoveAll();
  CWStringTokenizer::ClearDelimiters();
}

bool CSourceContext::Preprocess(CZMLLex* lexer, CLexWordList& list) {
  m_currentFile = IndexOfLexer(lexer);
  bool formMode = false;
  // Collects one logical line, which may span several lines of the file: `a = b ...` followed by
  // `+ c` reaches ProcessLine as a single line.
  CLexWordList pending;
  // 0 is ordinary text, 1 and 2 wait for the "{" after a lone macro or unmacro keyword, and 3 and
  // 4 are inside such a block. The state is local to one file, so a block must close in the file
  // that opened it.
  int32_t state = 0;
  int32_t previousLine = 0;
  CLexWord lastWord;  // the last word of the file, for a block left open
  bool haveLastWord = false;

  // One line of the file is held at a time: its words are copied (their
  // texts shared) into the token list, and the next line frees them.
  while (CWStringLine* line = lexer->NextClassifiedLine()) {
    if (formMode) {
      for (int32_t n = previousLine; n < line->lineNumber; ++n)
        list.Add(CWString(u"\n"), m_currentFile, line->lineNumber, 0, kZmlLf);
    }
    previousLine = line->lineNumber;

    for (CLinkNode* w = line->GetFirst(); w; w = w->next) {
      auto* word = static_cast<CZMLLexWord*>(w->item);
      bool isLast = w->next == nullptr;
      if (isLast) {  // only the file's last word is wanted
        lastWord.text = word->text;
        lastWord.line = line->lineNumber;
        lastWord.column = word->column;
        lastWord.code = word->code;
        lastWord.fileIndex = m_currentFile;
        haveLastWord = true;
      }

      // A form block is recognised only outside macro blocks. From its keyword to the opening
      // brace the words go straight to the token list, blanks included and without macro
      // expansion.
      if (state == 0 && word->code == kZmlKeyFormBlock) {
        list.Add(word->text, m_currentFile, line->lineNumber, word->column, word->code);
        formMode = true;
        continue;
      }
      if (formMode) {
        list.Add(word->text, m_currentFile, line->lineNumber, word->column, word->code);
        if (word->code != kZmlOpenBrace) continue;
        // The block's body follows the form description's lexical rules, not
        // the language's: the lexer hands it over as one word (a quoted
        // caption may hold braces, comment marks and line breaks) and goes
        // on after the closing brace; the rest of this line is not used.
        std::u16string body;
        bool closed = false;
        int32_t endLine = 0, endColumn = 0;
        if (lexer->TakeFormBody(word->column, body, closed, endLine, endColumn)) {
          list.Add(CWString(body.c_str()), m_currentFile, line->lineNumber, word->column + 1, kZmlFormBody);
          if (closed) list.Add(CWString(u"}"), m_currentFile, endLine, endColumn, kZmlCloseBrace);
        }
        formMode = false;
        break;
      }
      if (isLast && IsEllipsis(word->text)) continue;  // the line goes on
      pending.Add(word->text, m_currentFile, line->lineNumber, word->column, word->code);
      if (isLast) {
        // Lines of blanks are skipped here, so an empty line between a lone macro keyword and its
        // brace does no harm. ProcessLine can count on at least one significant word.
        if (CountSignificantTokens(pending) > 0 && !ProcessLine(list, lexer, pending, state))
          return false;
        pending.RemoveAll();
      }
    }
  }
  lexer->RemoveAll();
  // NextClassifiedLine returns null both at the end of the file and on failure, so the two are
  // told apart here.
  if (lexer->LinesFailed()) {
    g_zmlErrors.Add(lexer->GetPath(), 188, -1, -1, -1);
    return false;
  }

  // The file ended inside a macro or unmacro block, or before its brace. The saved last word gives
  // the position when pending is empty, as its line has been freed by then.
  if (state != 0) {
    const CLexWord* at = pending.IsEmpty() ? (haveLastWord ? &lastWord : nullptr)
                                           : static_cast<CLexWord*>(pending.GetTailItem());
    Record(208, at);
    return false;
  }
  return true;
}

bool CSourceContext::ProcessLine(CLexWordList& list, CZMLLex* lexer, CLexWordList& line,
                                 int32_t& state) {
  (void)lexer;
  CLexWord* first = nullptr;
  switch (state) {
    case 1:
    case 2:
      if (IsSingleToken(line, kZmlOpenBrace, &first)) {
        state = state == 1 ? 3 : 4;
        return true;
      }
      Record(state == 1 ? 197 : 198, first);
      return false;
    case 3:
      if (IsSingleToken(line, kZmlCloseBrace, nullptr)) {
        state = 0;
        return true;
      }
      // Inside a block each line is a definition of its own without the keyword, as in `NAME
      // body`.
      return DefineMacro(line, false);
    case 4:
      if (IsSingleToken(line, kZmlCloseBrace, nullptr)) {
        state = 0;
        return true;
      }
      return UndefineMacro(line, false);
    default:
      break;
  }
  // Directives come before expansion, so the names in them are taken as written. A macro body is
  // stored unexpanded, and macros it names are looked up when it is used.
  int32_t directive = FirstDirectiveCode(line);
  if (directive == kZmlKeyMacro || directive == kZmlKeyUnmacro) {
    bool define = directive == kZmlKeyMacro;
    if (CountSignificantTokens(line) == 1) {
      state = define ? 1 : 2;
      return true;
    }
    return define ? DefineMacro(line, true) : UndefineMacro(line, true);
  }

  // An include or library statement names a file by the source text
  // between its marks, blanks and all: it is read before macro expansion,
  // which drops the blanks.
  if (MayBeIncludeStatement(line, false)) {
    IncludeStatement direct = ReadIncludeStatement(line, false);
    if (direct.kind != IncludeStatement::kNone) return Directive(direct, list);
  }

  // Expand macro references until none is left.
  std::unique_ptr<CLexWordList> current;
  CLexWordList* input = &line;
  for (int pass = 0;; ++pass) {
    auto out = std::make_unique<CLexWordList>();
    CLexWord* macroWord = nullptr;
    // Each pass replaces the macro names it meets by their bodies and leaves names inside those
    // bodies to the next pass. If A stands for B and B for 1, the first pass gives B, the second
    // gives 1 and the third finds nothing and ends the loop.
    if (!ExpandLine(*input, *out, &macroWord)) return false;
    if (!macroWord) {
      current = std::move(out);
      break;
    }
    // Must come before current is replaced: macroWord still lies in the input line, which that
    // assignment may free.
    if (pass + 1 >= kMaxExpansionPasses) {
      // A macro that names itself (directly or through others).
      Record(196, macroWord);
      return false;
    }
    current = std::move(out);
    input = current.get();
  }
  CLexWordList& expansion = *current;

  // A statement a macro made.
  if (MayBeIncludeStatement(expansion, false)) {
    IncludeStatement made = ReadIncludeStatement(expansion, false);
    if (made.kind != IncludeStatement::kNone) return Directive(made, list);
  }
  AppendFinished(expansion, list);
  return true;
}

// Preprocess switches m_currentFile to the included file; without restoring it, the rest of the
// including file would be recorded under the wrong index.
bool CSourceContext::Directive(const IncludeStatement& statement, CLexWordList& list) {
  int32_t saved = m_currentFile;
  bool ok = true;
  if (statement.kind == IncludeStatement::kInclude)
    ok = IncludeText(statement, list);
  else
    IncludeLibrary(statement, list);
  m_currentFile = saved;
  return ok;
}

// Makes one pass over the line. White space is left behind, quoted text becomes one literal word,
// macro names are replaced and other words move to out. `expanded` gets the first macro name
// replaced, or null when the line is finished.
bool CSourceContext::ExpandLine(CLexWordList& line, CLexWordList& out, CLexWord** expanded) {
  *expanded = nullptr;
  CLinkNode* prev = line.GetHead();
  if (!prev) return true;
  for (CLinkNode* n = prev->next; n; prev = n, n = n->next) {
    CLexWord* word = WordOf(n);
    int32_t code = ClassifyCode(word);
    if (IsWhiteCode(code)) continue;
    if (code == kZmlSingleQuote || code == kZmlDoubleQuote) {
      if (!ReadLiteral(line, n, out)) return false;
      continue;
    }
    // Only words without a keyword or symbol code can be macro names. Finished literals carry
    // their own code, so text inside quotes is not expanded on later passes.
    if (code == 0 && m_macros.IsCreated()) {
      if (CMacroEntry* macro = m_macros.FindMacro(word->text)) {
        if (!ExpandMacro(macro, word, n, out)) return false;
        if (!*expanded) *expanded = word;
        // Limits growth within the permitted number of passes: a body that names the next macro
        // twice doubles the line each time.
        if (out.GetCount() > kMaxExpandedTokens) {
          Record(196, word);
          return false;
        }
        continue;
      }
    }
    // The word moves on with its node: the line it came from is dropped
    // after this pass and looks only at words after it. The walk goes on
    // from the node before it.
    word->fileIndex = m_currentFile;
    line.MoveNextTo(prev, out);
    n = prev;
  }
  return true;
}

// Joins the words from the opening to the matching closing quote, blanks included, and leaves node
// on the closing quote so that the caller goes on after it. The other kind of quote is plain text
// inside.
bool CSourceContext::ReadLiteral(CLexWordList& line, CLinkNode*& node, CLexWordList& out) {
  CLexWord* open = WordOf(node);
  int32_t kind = open->code;
  CWString text;
  bool escaped = false;
  for (CLinkNode* n = node->next; n; n = n->next) {
    CLexWord* word = WordOf(n);
    ClassifyCode(word);
    int r = ApplyEscape(escaped, word, text);
    if (r < 0) return false;
    if (r == 1) {
      escaped = false;
      continue;
    }
    if (word->code == kind) {
      node = n;
      if (kind == kZmlSingleQuote) {
        // A character literal holds exactly one character with a code up to 255, counted after
        // escapes are applied. A string may be empty.
        if (text.GetLength() != 1 || text.GetAt(0) > 255) {
          Record(204, open);
          return false;
        }
        out.Add(text, m_currentFile, open->line, open->column, kZmlCharLiteral);
      } else {
        out.Add(text, m_currentFile, open->line, open->column, kZmlStringLiteral);
      }
      return true;
    }
    text += word->text;
    // The backslash is already in text at this point. The next word decides whether it stays, is
    // replaced or makes the escape invalid.
    escaped = word->text.EqualsChar(u'\\');
  }
  Record(kind == kZmlSingleQuote ? 204 : 206, open);
  return false;
}

// Returns 1 when the word was used up as an escape, 0 when it is ordinary text, and -1 after
// recording an error.
int CSourceContext::ApplyEscape(bool escaped, CLexWord* word, CWString& text) {
  int32_t code = word->code;
  if (!escaped) {
    if (code == kZmlEscapeLf) text += u'\n';
    else if (code == kZmlEscapeCr) text += u'\r';
    else if (code == kZmlEscapeTab) text += u'\t';
    else return 0;
    return 1;
  }
  // Takes back the backslash that ReadLiteral appended, so a backslash and a quote leave just the
  // quote, which does not end the literal.
  auto replaceBackslash = [&](const CWString& with) {
    text = text.Left(text.GetLength() - 1);
    text += with;
  };
  if (word->text.EqualsChar(u'\\')) return 1;  // two backslashes give one
  // The backslash before this word pairs with the word's own. One is already in text and the
  // letter follows, so `\\n` gives a backslash and an n, not a line feed.
  if (code == kZmlEscapeLf) text += u'n';
  else if (code == kZmlEscapeCr) text += u'r';
  else if (code == kZmlEscapeTab) text += u't';
  else if (code == kZmlSingleQuote || code == kZmlDoubleQuote) replaceBackslash(word->text);
  else if (word->text.Equals(u"//") || word->text.Equals(u"/*") ||
           word->text.Equals(CWStringTokenizer::GetLineCommentMark()) ||
           word->text.Equals(CWStringTokenizer::GetBlockCommentStart())) {
    if (word->text.IsEmpty()) {
      Record(203, word);
      return -1;
    }
    replaceBackslash(word->text);
  } else {
    Record(203, word);
    return -1;
  }
  return 1;
}

bool CSourceContext::ExpandMacro(CMacroEntry* macro, CLexWord* word, CLinkNode*& node,
                                 CLexWordList& out) {
  int params = macro->m_params.GetCount();
  std::vector<std::vector<CLexWord*>> args;
  if (params > 0) {
    CLinkNode* n = node->next;
    // The parenthesis must be the very next word; a blank between the name and "(" is an error for
    // a macro with parameters. One without parameters leaves a following "(" alone.
    if (!n || ClassifyCode(WordOf(n)) != kZmlOpenParen) {
      Record(196, word);
      return false;
    }
    // Starting with one empty argument lets `F()` match a macro with one parameter, which is then
    // replaced by nothing. Each comma opens another, so `F(a,b)` gives two.
    args.emplace_back();
    bool closed = false;
    // The first ")" ends the list; nested parentheses are not counted.
    for (n = n->next; n; n = n->next) {
      int32_t code = ClassifyCode(WordOf(n));
      if (code == kZmlCloseParen) {
        closed = true;
        break;
      }
      if (code == kZmlComma) args.emplace_back();
      else args.back().push_back(WordOf(n));
    }
    if (!closed || static_cast<int>(args.size()) != params) {
      Record(196, word);
      return false;
    }
    // Moves the caller's walk to the ")", so that the arguments are not also copied as ordinary
    // words.
    node = n;
  }
  for (CLinkNode* b = macro->m_body.GetFirst(); b; b = b->next) {
    const CWString& bodyWord = *static_cast<CWString*>(b->item);
    int index = params > 0 ? macro->IndexOfParam(bodyWord) : -1;
    if (index >= 0) {
      for (CLexWord* arg : args[index]) {
        // Finished literals keep their code; every other word is classified
        // again on the next pass.
        int32_t code = (arg->code == kZmlCharLiteral || arg->code == kZmlStringLiteral) ? arg->code : 0;
        // Words take the position of the macro name, so later errors point to the place of use and
        // not to the definition.
        out.Add(arg->text, m_currentFile, word->line, word->column, code);
      }
    } else {
      out.Add(bodyWord, m_currentFile, word->line, word->column, 0);
    }
  }
  return true;
}

bool CSourceContext::DefineMacro(CLexWordList& line, bool withKeyword) {
  CLinkNode* n = line.GetFirst();
  while (n && IsBlankCode(WordOf(n)->code)) n = n->next;
  if (withKeyword && n) {
    n = n->next;
    while (n && IsBlankCode(WordOf(n)->code)) n = n->next;
  }
  if (!n) {
    Record(191, line.GetFirst() ? WordOf(line.GetFirst()) : nullptr);
    return false;
  }
  CLexWord* name = WordOf(n);
  if (!IsNewName(name)) {
    Record(191, name);
    return false;
  }
  // A name must be removed by an unmacro directive before it can be defined again.
  if (m_macros.FindMacro(name->text)) {
    Record(193, name);
    return false;
  }
  auto entry = std::make_unique<CMacroEntry>();
  entry->m_name = name->text;
  entry->m_fileIndex = m_currentFile;
  entry->m_line = name->line;
  entry->m_column = name->column;

  n = n->next;
  while (n && IsBlankCode(WordOf(n)->code)) n = n->next;
  // A "(" after the name opens a parameter list even when blanks stand between. A macro without
  // parameters whose body starts with "(" therefore needs an empty list first, as in `A () (1+2)`.
  if (n && WordOf(n)->code == kZmlOpenParen) {
    n = n->next;
    if (n && WordOf(n)->code == kZmlCloseParen) {
      n = n->next;
    } else {
      // Each round takes a name and the separator after it. For `(a,b)` the first round takes a
      // and the comma, the second b and ")", which leaves n on the first word of the body. A line
      // that ends earlier is reported at the macro's name.
      for (;;) {
        if (!n) {
          Record(194, name);
          return false;
        }
        CLexWord* param = WordOf(n);
        if (!IsNewName(param)) {
          Record(194, param);
          return false;
        }
        if (entry->IndexOfParam(param->text) >= 0) {
          Record(195, param);
          return false;
        }
        entry->m_params.Add(param->text);
        n = n->next;
        if (!n) {
          Record(194, name);
          return false;
        }
        CLexWord* separator = WordOf(n);
        n = n->next;
        if (separator->code == kZmlCloseParen) break;
        if (separator->code != kZmlComma) {
          Record(194, separator);
          return false;
        }
      }
    }
  }
  // Only the texts are stored, blanks among them, because quoted text in the body needs its
  // spaces. Nothing after the name or list gives an empty body, and the macro then expands to
  // nothing.
  for (; n; n = n->next) entry->m_body.Add(WordOf(n)->text);
  if (!m_macros.Add(entry.get())) {
    g_zmlErrors.AddCode(187);
    return false;
  }
  // The table holds the entry now. On the failure path above, the unique_ptr still frees it.
  entry.release();
  return true;
}

bool CSourceContext::UndefineMacro(CLexWordList& line, bool withKeyword) {
  CLinkNode* n = line.GetFirst();
  while (n && IsBlankCode(WordOf(n)->code)) n = n->next;
  if (withKeyword && n) {
    n = n->next;
    while (n && IsBlankCode(WordOf(n)->code)) n = n->next;
  }
  if (!n) {
    Record(191, line.GetFirst() ? WordOf(line.GetFirst()) : nullptr);
    return false;
  }
  CLexWord* name = WordOf(n);
  if (!IsNewName(name)) {
    Record(191, name);
    return false;
  }
  if (!m_macros.RemoveByName(name->text)) {
    Record(192, name);
    return false;
  }
  return true;
}

// Moves the finished words to the token list and joins the pieces of floating-point numbers, which
// arrive as separate words: 3, "." and 14 become 3.14.
void CSourceContext::AppendFinished(CLexWordList& expansion, CLexWordList& list) {
  CLinkNode* prev = expansion.GetHead();
  if (!prev) return;
  for (CLinkNode* n = prev->next; n; prev = n, n = n->next) {
    CLexWord* m = WordOf(n);
    CLinkNode* dot = n->next;
    CLinkNode* wn = dot ? dot->next : nullptr;
    if (m->code == kZmlDecimal && dot && wn && WordOf(dot)->code == kZmlDot) {
      CLexWord* w = WordOf(wn);
      CLinkNode* sign = wn->next;
      CLinkNode* digits = sign ? sign->next : nullptr;
      // This is just a candidate: `1.5+3` passes the test as well. ClassifyFraction also gets the
      // text after the dot, and the sign and digits are joined only when it reports a signed
      // exponent.
      bool signedExponent = sign && digits &&
                            (WordOf(sign)->code == kZmlPlus || WordOf(sign)->code == kZmlMinus) &&
                            WordOf(digits)->code == kZmlDecimal;
      FractionForm form = ClassifyFraction(w->text, w->code == kZmlDecimal, signedExponent);
      if (form != FractionForm::kNone) {
        CWString joined = m->text + CWString(u".") + w->text;
        int32_t code = kZmlFloatExponent;
        if (form == FractionForm::kFraction) code = kZmlFloat;
        else if (form == FractionForm::kSuffix) code = kZmlFloatSuffix;
        if (form == FractionForm::kSignedExponent) {
          joined += WordOf(sign)->text + WordOf(digits)->text;
          wn = digits;
        }
        list.Add(joined, m->fileIndex, m->line, m->column, code);
        // Skips the words that were joined; they stay in the expansion and go away with it.
        n = wn;
        continue;
      }
    }
    // The word moves to the list with its node; the expansion is dropped.
    expansion.MoveNextTo(prev, list);
    n = prev;
  }
}

bool CSourceContext::ResolveDirectivePath(const IncludeStatement& statement, CWString& out) {
  out = CWString();
  bool library = statement.kind == IncludeStatement::kLibrary;
  switch (statement.fault) {
    case IncludeStatement::kNoOpenMark:
      Record(199, statement.at);
      return false;
    case IncludeStatement::kNoCloseMark:
      Record(library ? 201 : 200, statement.at);
      return false;
    case IncludeStatement::kEmptyName:
      Record(library ? 343 : 342, statement.at);
      return false;
    case IncludeStatement::kFine:
      break;
  }
  bool system = statement.toolFolder;
  CWString path = statement.name;
  path.SlashesToBackslashes();
  // The name is brought into a form that starts with a dot: both `\x` and `x` become `.\x`, while
  // `..\x` stays. A leading backslash thus does not mean the root of the drive.
  if (path.GetAt(0) == u'\\') {
    path = CWString(u".") + path;
  } else if (path.GetAt(0) != u'.') {
    path = CWString(u".\\") + path;
  }
  CWString base;
  // A statement marked for the tool folder starts from the include or library folder, any other
  // from the folder of the file that contains it.
  if (system) {
    base = library ? m_libraryFolder : m_includeFolder;
  } else {
    CWString current;
    GetFileName(m_currentFile, current);
    base = FolderOf(current);
  }
  out = JoinRelativePath(base, NormalizeRelative(path));
  return true;
}

bool CSourceContext::IncludeText(const IncludeStatement& statement, CLexWordList& list) {
  CWString path;
  // A faulty statement or a file that cannot be loaded is recorded but still returns true, so that
  // the rest of the source is read and its errors are found too. Callers must check the error list
  // as well as the result.
  if (!ResolveDirectivePath(statement, path)) return true;
  if (IsIncluded(path)) return true;
  // Logged before the file is opened, so the log also names files that turn out to be missing.
  if (m_includeLog) m_includeLog->emplace_back(path.GetText(), path.GetLength());
  if (m_includeDepth >= kMaxIncludeDepth) {
    g_zmlErrors.Add(path, 188, -1, -1, -1);
    return false;
  }
  CZMLLex* lexer = LoadLexer(path);
  if (!lexer) {
    g_zmlErrors.Add(path, 188, -1, -1, -1);
    return true;
  }
  // Marked before its text is processed; otherwise a file that includes itself, directly or
  // through others, would be entered again.
  m_included.Add(path);
  int32_t saved = m_currentFile;
  ++m_includeDepth;
  bool ok = Preprocess(lexer, list);
  --m_includeDepth;
  m_currentFile = saved;
  return ok;
}

void CSourceContext::IncludeLibrary(const IncludeStatement& statement, CLexWordList& list) {
  CWString path;
  if (!ResolveDirectivePath(statement, path)) return;
  const CLexWord* first = statement.first;
  // The library is not opened here; its path goes into the token list as one word at the position
  // of the statement.
  list.Add(path, m_currentFile, first->line, first->column, kZmlLibraryPath);
}

bool CZmlIncludeReader::LoadLanguageFile(const CWString& path) {
  bool ok = LoadLanguageFileForRun(path, m_keywords, IsLanguageCode, true, g_zmlErrors, 189);
  // Errors are dropped here and the result alone tells of a failure, so nothing is left over in
  // the global list for a later run.
  g_zmlErrors.Reset();
  return ok;
}

// Runs the whole preprocessing just for its include log and discards the words. LoadLanguageFile
// comes first, since the source is classified with m_keywords. New paths are added to `includes`
// without clearing it.
bool CZmlIncludeReader::ReadIncludes(const CWString& source, const std::u16string& programFolder,
                                     std::vector<std::u16string>& includes) {
  // The tokenizer as a compile leaves it: the language file's settings,
  // then the source settings.
  CLanguageFileLex::Configure(true);
  CWStringTokenizer::ClearDelimiters();
  CWStringTokenizer::SetAcceptEmptyText(true);
  CSourceContext context;
  context.ShareKeywords(&m_keywords);
  context.SetFolders(programFolder);
  context.SetIncludeLog(&includes);
  CLexWordList tokens;
  bool ok = context.ReadSource(source, tokens);
  g_zmlErrors.Reset();
  return ok;
}
