/*
 * Cuts text into lines and words under program-wide settings, and keeps the flat token list a
 * parser walks. LoadFile hands converted text to SplitLines; that, or BeginLines followed by
 * NextLine, sends one text line at a time through TokenizeNextTextLine to TokenizeLine, where
 * FindDelimiter and InternWord supply what AddWord appends. Block-comment state and the word table
 * carry over between lines until the text ends. Settings are read while lines are cut, so they
 * must be in place first. CLexWordList stands apart: it owns its tokens, and its searches move its
 * cursor.
 */
#include "foundation/tokenizer.h"

#include <new>
#include <string>

#include "port/port.h"

namespace {

// The settings every tokenizer of the program shares. Built on first use so
// that no static CWString depends on another file's initialisation order.
struct TokenizerSettings {
  // Order counts: FindDelimiter prefers the earlier entry when two match at the same position.
  CWStringList delimiters;
  // An empty mark means none is set. It then matches nothing, because TokenizeLine compares marks
  // only with non-empty delimiters.
  CWString lineComment;
  CWString blockStart;
  CWString blockEnd;
  char16_t escape = 0;
  bool comments = false;
  bool skipBlanks = false;
  bool acceptEmptyText = true;
};

TokenizerSettings& Settings() {
  static TokenizerSettings* settings = new TokenizerSettings;  // lives until exit
  return *settings;
}

}  // namespace

// --- CWStringLine ---------------------------------------------------------------

CWStringLine::~CWStringLine() { RemoveAll(); }

void CWStringLine::FreeItem(void* item) { delete static_cast<CLineWord*>(item); }

CLineWord* CWStringLine::NewWord() { return new (std::nothrow) CLineWord; }

// --- Class-wide settings --------------------------------------------------------------

void CWStringTokenizer::AddDelimiter(char16_t c) {
  CWString d;
  d.AssignChar(c);
  Settings().delimiters.Add(d);
}

void CWStringTokenizer::ClearDelimiters() { Settings().delimiters.RemoveAll(); }

// TokenizeLine compares the marks and the escape character with the delimiters FindDelimiter
// returns, not with every character. With the base scanner, a mark therefore takes effect only if
// the same character was also passed to AddDelimiter.
void CWStringTokenizer::SetLineCommentMark(char16_t c) { Settings().lineComment.AssignChar(c); }

void CWStringTokenizer::SetCommentMarks(char16_t start, char16_t end) {
  Settings().blockStart.AssignChar(start);
  Settings().blockEnd.AssignChar(end);
}

void CWStringTokenizer::SetEscapeChar(char16_t c) { Settings().escape = c; }
void CWStringTokenizer::EnableComments(bool on) { Settings().comments = on; }
void CWStringTokenizer::SetSkipBlanks(bool on) { Settings().skipBlanks = on; }
void CWStringTokenizer::SetAcceptEmptyText(bool accept) { Settings().acceptEmptyText = accept; }

void CWStringTokenizer::ResetSettings() {
  TokenizerSettings& s = Settings();
  s.delimiters.RemoveAll();
  s.lineComment.Release();
  s.blockStart.Release();
  s.blockEnd.Release();
  s.escape = 0;
  s.comments = false;
  s.skipBlanks = false;
  s.acceptEmptyText = true;
}

CTokenizerSettingsScope::CTokenizerSettingsScope()
    : escape_(CWStringTokenizer::GetEscapeChar()),
      comments_(CWStringTokenizer::CommentsEnabled()),
      skipBlanks_(CWStringTokenizer::SkipBlanks()),
      acceptEmpty_(CWStringTokenizer::AcceptsEmptyText()) {
  // The snapshot holds single characters, the form AddDelimiter takes, and keeps list order so
  // that precedence survives the round trip.
  for (CLinkNode* n = CWStringTokenizer::GetDelimiters().GetFirst(); n; n = n->next)
    if (auto* d = static_cast<CWString*>(n->item); d && d->GetLength() == 1) delimiters_.push_back(d->GetAt(0));
  // 0 stands for an unset mark; the destructor tests for it.
  auto one = [](const CWString& s) { return s.GetLength() == 1 ? s.GetAt(0) : char16_t(0); };
  lineComment_ = one(CWStringTokenizer::GetLineCommentMark());
  blockStart_ = one(CWStringTokenizer::GetBlockCommentStart());
  blockEnd_ = one(CWStringTokenizer::GetBlockCommentEnd());
}

CTokenizerSettingsScope::~CTokenizerSettingsScope() {
  // The reset comes first because AddDelimiter only appends, and because marks saved as 0 are not
  // written back below: without it, delimiters and marks set inside the scope would remain.
  CWStringTokenizer::ResetSettings();
  CWStringTokenizer::SetEscapeChar(escape_);
  CWStringTokenizer::EnableComments(comments_);
  CWStringTokenizer::SetSkipBlanks(skipBlanks_);
  CWStringTokenizer::SetAcceptEmptyText(acceptEmpty_);
  if (lineComment_) CWStringTokenizer::SetLineCommentMark(lineComment_);
  if (blockStart_ && blockEnd_) CWStringTokenizer::SetCommentMarks(blockStart_, blockEnd_);
  for (char16_t c : delimiters_) CWStringTokenizer::AddDelimiter(c);
}

CWStringList& CWStringTokenizer::GetDelimiters() { return Settings().delimiters; }
const CWString& CWStringTokenizer::GetLineCommentMark() { return Settings().lineComment; }
const CWString& CWStringTokenizer::GetBlockCommentStart() { return Settings().blockStart; }
const CWString& CWStringTokenizer::GetBlockCommentEnd() { return Settings().blockEnd; }
char16_t CWStringTokenizer::GetEscapeChar() { return Settings().escape; }
bool CWStringTokenizer::CommentsEnabled() { return Settings().comments; }
bool CWStringTokenizer::SkipBlanks() { return Settings().skipBlanks; }
bool CWStringTokenizer::AcceptsEmptyText() { return Settings().acceptEmptyText; }

// --- CWStringTokenizer ---------------------------------------------------------------

CWStringTokenizer::CWStringTokenizer() = default;

// The list is emptied here, while this class's FreeItem is still the active override; a virtual
// call made from the base destructor would no longer reach it.
CWStringTokenizer::~CWStringTokenizer() { RemoveAll(); }

void CWStringTokenizer::FreeItem(void* item) { delete static_cast<CWStringLine*>(item); }

bool CWStringTokenizer::IsLineComment(const CWString& word) {
  return word.Equals(Settings().lineComment);
}

bool CWStringTokenizer::IsBlockCommentStart(const CWString& word) {
  return word.Equals(Settings().blockStart);
}

bool CWStringTokenizer::IsBlockCommentEnd(const CWString& word) {
  return word.Equals(Settings().blockEnd);
}

// With close left empty, TokenizeLine never enters a literal, so comment marks count everywhere
// unless a derived class overrides this.
bool CWStringTokenizer::OpensLiteral(const CWString&, CWString& close) {
  close.Release();
  return false;
}

CWStringLine* CWStringTokenizer::NewLine() { return new (std::nothrow) CWStringLine; }

bool CWStringTokenizer::IsBlank(const CWString& word) {
  if (word.GetLength() != 1) return false;
  char16_t c = word.GetAt(0);
  return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

// The earliest occurrence of any delimiter; of several at one position the
// one added first wins. Each delimiter is only looked for before the best
// position found so far, which gives the same answer as searching the whole
// rest of the text.
int32_t CWStringTokenizer::FindDelimiter(const CWString& text, int32_t start, CWString& delimiter) {
  const int32_t len = text.GetLength();
  const char16_t* s = text.GetText();
  // An out-of-range start searches from the beginning, so the result can lie before the start that
  // was passed.
  if (start < 0 || start >= len) start = 0;
  int32_t best = len;
  delimiter.Release();
  for (CLinkNode* n = Settings().delimiters.GetFirst(); n; n = n->next) {
    const CWString* d = static_cast<const CWString*>(n->item);
    const int32_t dl = d->GetLength();
    if (dl == 0) continue;
    const char16_t* ds = d->GetText();
    const char16_t first = ds[0];
    // The bound p < best makes a later delimiter win only by being strictly earlier. With '='
    // added before ' ' and the text "a b=c", '=' sets best to 3, then ' ' is sought at 0 to 2 and
    // lowers it to 1.
    for (int32_t p = start; p < best && p + dl <= len; ++p) {
      if (s[p] != first) continue;
      int32_t k = 1;
      while (k < dl && s[p + k] == ds[k]) ++k;
      if (k == dl) {
        best = p;
        delimiter = *d;
        break;
      }
    }
    // No match can come before start, so the remaining delimiters need no search.
    if (best == start) break;
  }
  return best;
}

// A tab adds a flat 4 wherever it stands, with no rounding to a tab stop: a tab followed by "ab"
// is 6 wide.
int32_t CWStringTokenizer::GetDisplayWidth(const CWString& text) {
  int32_t width = 0;
  const char16_t* s = text.GetText();
  for (int32_t i = 0, n = text.GetLength(); i < n; ++i) width += s[i] == u'\t' ? 4 : 1;
  return width;
}

bool CWStringTokenizer::AddWord(CWStringLine* line, const CWString& word, int32_t column) {
  // Dropped words answer true because false means out of memory and makes TokenizeLine discard the
  // whole line. The caller still advances its column past them.
  if (word.EqualsChar(u'\r')) return true;
  if (Settings().skipBlanks && IsBlank(word)) return true;
  CLineWord* w = line->NewWord();
  if (!w) return false;
  w->text = word;
  w->column = column;
  if (!line->Append(w)) {
    // A failed Append leaves the word unowned. Freeing it through the line's virtual FreeItem
    // suits lines that make their own word type.
    line->FreeItem(w);
    return false;
  }
  return true;
}

bool CWStringTokenizer::TokenizeLine(const CWString& text) {
  const int32_t len = text.GetLength();
  // The start column set by ResumeLines serves one line only. It goes back to 1 before the
  // empty-line exit, so an empty line uses it up too.
  const int32_t firstColumn = m_nextColumn;
  m_nextColumn = 1;
  if (len == 0) return true;
  CWStringLine* line = NewLine();
  if (!line) return false;
  line->lineNumber = m_lineCounter;

  const TokenizerSettings& settings = Settings();
  int32_t column = firstColumn;
  int32_t pos = 0;
  bool escaped = false;  // the delimiter before was the escape character
  bool ok = true;
  CWString delim;
  CWString word;
  CWString literalClose;  // the close of the quoted literal the scan is in; empty outside one

  // Each pass handles the word before the next delimiter, then the delimiter itself, which is
  // stored as a word of its own. With tab and '=' as delimiters, "a", tab, "=b" gives a at column
  // 1, the tab at 2, '=' at 6 and b at 7.
  while (ok) {
    const int32_t d = FindDelimiter(text, pos, delim);
    // A delimiter before the position (possible only with a derived
    // scanner) would walk backwards: it is taken as none.
    const bool found = d >= pos && d < len && !delim.IsEmpty();
    if (found && d > pos)
      word = InternWord(text, pos, d - pos);
    else
      word.Release();

    // An escape character applies to what follows it at once: a word
    // between them takes it, and the delimiter stands for itself.
    const bool delimEscaped = escaped && word.IsEmpty();

    // A comment mark inside a quoted literal is text.
    if (settings.comments && !m_inBlockComment && found && !delimEscaped && literalClose.IsEmpty()) {
      // The text after the mark goes to line->comment uncut. A line with no word before the mark
      // is still deleted below, and its comment with it.
      if (IsLineComment(delim)) {
        if (!word.IsEmpty()) ok = AddWord(line, word, column);
        line->comment = text.MidToEnd(d + delim.GetLength());
        break;
      }
      if (IsBlockCommentStart(delim)) {
        if (!word.IsEmpty()) {
          ok = AddWord(line, word, column);
          column += GetDisplayWidth(word);
        }
        column += GetDisplayWidth(delim);
        pos = d + delim.GetLength();
        // This is a member, not a local, so that a comment left open here continues on the next
        // line.
        m_inBlockComment = true;
        if (pos >= len) break;
        continue;
      }
    }

    if (!found) {
      // The rest of the line is one word (dropped inside a block comment).
      if (!m_inBlockComment && pos < len) ok = AddWord(line, InternWord(text, pos, len - pos), column);
      break;
    }

    if (!word.IsEmpty()) {
      if (!m_inBlockComment) ok = AddWord(line, word, column);
      // The column advances inside a block comment too, so words after its end keep their true
      // display position.
      column += GetDisplayWidth(word);
    }
    if (!ok) break;

    // Inside a block comment only the end mark matters: delimiters are not stored and neither
    // escapes nor literals are tracked.
    if (m_inBlockComment) {
      if (settings.comments && IsBlockCommentEnd(delim)) m_inBlockComment = false;
    } else {
      // Two escape characters stand for one: the second escapes nothing.
      escaped = !delimEscaped && settings.escape != 0 && delim.EqualsChar(settings.escape);
      // An escaped delimiter neither opens nor closes a literal. Where a derived class makes the
      // double quote a literal and backslash is the escape, in "a\"b" the middle quote follows the
      // backslash directly, so the literal runs on to the last quote.
      if (!delimEscaped) {
        if (literalClose.IsEmpty()) {
          CWString close;
          if (OpensLiteral(delim, close)) literalClose = close;
        } else if (delim.Equals(literalClose)) {
          literalClose.Release();
        }
      }
      ok = AddWord(line, delim, column);
    }
    column += GetDisplayWidth(delim);
    pos = d + delim.GetLength();
    if (pos >= len) break;
  }

  if (!ok) {
    delete line;
    return false;
  }
  // Only lines holding a word enter the list, so line numbers in it may have gaps; lineNumber
  // keeps the position in the text.
  if (line->GetCount() > 0) {
    if (!Append(line)) {
      delete line;
      return false;
    }
  } else {
    delete line;
  }
  return true;
}

namespace {

// Unsigned overflow wraps, as the hash intends. Equal hashes prove nothing by themselves, so
// InternWord also compares length and text.
uint32_t HashChars(const char16_t* s, int32_t count) {
  uint32_t h = 2166136261u;  // FNV-1a over the UTF-16 units
  for (int32_t i = 0; i < count; ++i) h = (h ^ s[i]) * 16777619u;
  return h;
}

}  // namespace

bool CWStringTokenizer::GrowWords() {
  try {
    // The size stays a power of two (256, 512, 1024 and so on), which lets hash & mask stand in
    // for a modulo.
    std::vector<WordSlot> bigger(m_words.empty() ? 256 : m_words.size() * 2);
    const size_t mask = bigger.size() - 1;
    for (WordSlot& slot : m_words) {
      if (slot.word.IsEmpty()) continue;
      // Slots depend on the mask, so each word is placed anew from its stored hash, stepping to
      // the next slot on a collision.
      size_t i = slot.hash & mask;
      while (!bigger[i].word.IsEmpty()) i = (i + 1) & mask;
      bigger[i].hash = slot.hash;
      bigger[i].word = slot.word;
    }
    // The swap comes last: if an allocation throws earlier, the old table is still whole and
    // usable.
    m_words.swap(bigger);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void CWStringTokenizer::ClearWords() {
  // Swapping with a temporary gives the memory back, whereas clear() would keep the capacity.
  std::vector<WordSlot>().swap(m_words);
  m_wordCount = 0;
}

CWString CWStringTokenizer::InternWord(const CWString& text, int32_t start, int32_t count) {
  const char16_t* s = text.GetText() + start;
  // Growing before the table is over half full guarantees a free slot, without which the probe
  // below could loop forever. With 256 slots the 128th word still fits (128 * 2 = 256); the next
  // one forces 512. If growth fails, the word is simply a separate copy.
  if ((m_wordCount + 1) * 2 > m_words.size() && !GrowWords()) return text.Mid(start, count);  // not shared
  const uint32_t h = HashChars(s, count);
  const size_t mask = m_words.size() - 1;
  for (size_t i = h & mask;; i = (i + 1) & mask) {
    WordSlot& slot = m_words[i];
    if (slot.word.IsEmpty()) {
      CWString word = text.Mid(start, count);
      // Only a complete copy is stored. A short one would be filed under the wrong hash, and an
      // empty one would leave the slot looking free while being counted.
      if (word.GetLength() == count && count > 0) {
        slot.hash = h;
        slot.word = word;
        ++m_wordCount;
      }
      return word;
    }
    if (slot.hash == h && slot.word.GetLength() == count &&
        std::char_traits<char16_t>::compare(slot.word.GetText(), s, static_cast<size_t>(count)) == 0)
      return slot.word;
  }
}

bool CWStringTokenizer::BeginLines(const CWString& text) {
  ClearWords();
  m_inBlockComment = false;
  m_lineCounter = 0;
  m_linesFailed = false;
  m_text = text;
  m_textPos = 0;
  m_textDone = false;
  if (text.GetLength() == 0 && !Settings().acceptEmptyText) {
    // Marking the text done makes a later NextLine answer nullptr. LinesFailed stays false, since
    // a refused text is not a failed line.
    m_textDone = true;
    m_text.Release();
    return false;
  }
  return true;
}

void CWStringTokenizer::ResumeLines(const CWString& text, int32_t offset, int32_t lineNumber, int32_t column) {
  m_text = text;
  m_textPos = offset;
  m_textDone = offset >= text.GetLength();
  if (m_textDone) m_text.Release();
  // TokenizeNextTextLine increments the counter before using it: for lineNumber 12 the counter is
  // set to 11.
  m_lineCounter = lineNumber - 1;
  m_nextColumn = column;
  m_inBlockComment = false;
}

bool CWStringTokenizer::TokenizeNextTextLine() {
  if (m_textDone) return false;
  m_lineStart = m_textPos;
  const int32_t len = m_text.GetLength();
  // A line ends at LF, CR LF or a lone CR, as editors and C compilers take
  // them; the line's text holds no line-end character.
  const char16_t* s = m_text.GetText();
  int32_t p = m_textPos;
  while (p < len && s[p] != u'\n' && s[p] != u'\r') ++p;
  CWString line;
  if (p < len) {
    line = m_text.Mid(m_textPos, p - m_textPos);
    // CR LF is skipped as one line end. In "a\r\nb" the scan stops at 1 and the next line starts
    // at 3, so no empty line appears between them.
    m_textPos = p + (s[p] == u'\r' && p + 1 < len && s[p + 1] == u'\n' ? 2 : 1);
    // A line end that closes the text starts no further line: "a\n" is one line.
    if (m_textPos >= len) m_textDone = true;
  } else {
    line = m_text.MidToEnd(m_textPos);
    m_textDone = true;
  }
  ++m_lineCounter;
  if (!TokenizeLine(line)) {
    m_linesFailed = true;
    m_textDone = true;
  }
  // The text and word table are dropped as soon as the last line is cut. Clearing the comment flag
  // keeps an unclosed block comment from swallowing the start of the next text.
  if (m_textDone) {
    m_text.Release();
    ClearWords();
    m_inBlockComment = false;
  }
  // The last line still answers true; the call after it stops at m_textDone.
  return !m_linesFailed;
}

CWStringLine* CWStringTokenizer::NextLine() {
  // The previous line is destroyed here, so pointers to it or its words must not be kept across
  // calls.
  RemoveAll();
  // Text lines without a word leave the list empty, so the loop goes on until one is appended or
  // the text ends or fails.
  while (IsEmpty() && TokenizeNextTextLine()) {
  }
  return IsEmpty() ? nullptr : static_cast<CWStringLine*>(GetFirst()->item);
}

// Lines already in the list stay and the new ones follow them. After a failure, the lines cut
// before it remain.
bool CWStringTokenizer::SplitLines(const CWString& text) {
  if (!BeginLines(text)) return false;
  while (TokenizeNextTextLine()) {
  }
  return !m_linesFailed;
}

bool ReadWideTextFile(const CWString& path, CWString& text) {
  std::string bytes;
  std::u16string_view p(path.GetText(), static_cast<size_t>(path.GetLength()));
  if (!port::ReadWholeFile(p, bytes)) return false;
  try {
    // Like the C runtime's conversion of the whole file, the text ends at
    // the first NUL byte.
    size_t end = bytes.find('\0');
    std::u16string wide = port::FromSystemCodePage(
        std::string_view(bytes.data(), end == std::string::npos ? bytes.size() : end));
    // An empty file, or one starting with a NUL byte, is a success with empty text; SplitLines
    // then decides whether to accept it.
    if (wide.empty()) {
      text.Release();
      return true;
    }
    text.AssignText(wide.c_str());
    // Comparing lengths detects a copy that came out incomplete.
    return text.GetLength() == static_cast<int32_t>(wide.size());
  } catch (const std::bad_alloc&) {
    text.Release();
    return false;
  }
}

bool CWStringTokenizer::LoadFile(const CWString& path) {
  CWString text;
  if (!ReadWideTextFile(path, text)) return false;
  // The path changes only after a successful read, so a failed read keeps the earlier one.
  m_path = path;
  return SplitLines(text);
}

// --- CLexWordList ---------------------------------------------------------------

CLexWordList::~CLexWordList() { RemoveAll(); }

void CLexWordList::FreeItem(void* item) { delete static_cast<CLexWord*>(item); }

// Ownership passes in with the call, even on failure: the caller must not use or delete the word
// after a nullptr answer.
CLexWord* CLexWordList::AppendWord(CLexWord* word) {
  if (!word) return nullptr;
  if (!Append(word)) {
    delete word;
    return nullptr;
  }
  return word;
}

CLexWord* CLexWordList::Add(const CWString& text, int32_t fileIndex, int32_t line, int32_t column,
                            int32_t code) {
  CLexWord* w = new (std::nothrow) CLexWord;
  if (!w) return nullptr;
  w->text = text;
  w->fileIndex = fileIndex;
  w->line = line;
  w->column = column;
  w->code = code;
  return AppendWord(w);
}

CLexWord* CLexWordList::AddCopy(const CLexWord& word) {
  return Add(word.text, word.fileIndex, word.line, word.column, word.code);
}

CLexWord* CLexWordList::AddEndToken(int32_t code, int32_t line, int32_t column, int32_t fileIndex) {
  return Add(CWString(), fileIndex, line, column, code);
}

CLexWord* CLexWordList::Next(bool peek) {
  if (peek) {
    CLinkNode* n = GetCursor();
    return (n && n->next) ? static_cast<CLexWord*>(n->next->item) : nullptr;
  }
  MoveNext();
  return GetCurrent();
}

// The node itself is saved, not a position, so it must stay in the list until it is restored.
void CLexWordList::SaveCursor() { m_saved.Push(GetCursor()); }

void CLexWordList::RestoreCursor(bool discard) {
  // The depth is tested rather than the popped pointer, because a null cursor can itself have been
  // saved.
  if (m_saved.GetDepth() <= 0) return;
  void* node = m_saved.Pop();
  if (!discard) SetCursor(static_cast<CLinkNode*>(node));
}

bool CLexWordList::FindCode(int32_t code, bool stopAtEnd) {
  for (CLexWord* w = GetCurrent(); w; w = Next(false)) {
    // The wanted code is tested before the stop, so a search for kZasmEndTokenCode itself succeeds
    // even with stopAtEnd. After a failure the cursor stays where the walk ended; callers that
    // need the old place must save it first.
    if (w->code == code) return true;
    if (stopAtEnd && w->code == kZasmEndTokenCode) return false;
  }
  return false;
}

bool CLexWordList::SkipToClose(int32_t openCode, int32_t closeCode, int32_t stopCode) {
  int depth = 0;
  for (CLexWord* w = GetCurrent(); w; w = Next(false)) {
    // The stop code is tested first and ends the walk at any nesting depth.
    if (stopCode >= 0 && w->code == stopCode) return false;
    if (w->code == openCode) {
      ++depth;
    } else if (w->code == closeCode) {
      // From a in "a { b } c }", the first pair takes depth to 1 and back to 0, and the last brace
      // ends the walk with the cursor on it. Starting on the opening word instead would count it
      // as a nested level.
      if (depth == 0) return true;
      --depth;
    }
  }
  return false;
}

void CLexWordList::Clear() {
  RemoveAll();
  // Saved cursors point at nodes just removed, so they have to go as well.
  m_saved.Clear(false);
}
