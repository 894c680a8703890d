/*
 * Cuts source files into lines of words and gives each word its token code, in two steps:
 * FindDelimiter decides where words end, and ClassifyLine then codes the finished words. A file is
 * read whole (Load) or cut a line at a time (Begin); NextClassifiedLine serves both and frees the
 * line it gave before. The list owns its lexers, and since tokens name files by list position,
 * reopening a path refills the existing entry.
 */
#include "zasm/lexer.h"

#include <new>
#include <string>
#include <vector>

// ClassifyLine casts each word to CZASMLexWord to set its code, so lines must allocate that type.
CLineWord* CZASMLexLine::NewWord() { return new (std::nothrow) CZASMLexWord(); }

CZASMLex::~CZASMLex() { RemoveAll(); }

CWStringLine* CZASMLex::NewLine() { return new (std::nothrow) CZASMLexLine(); }

// A negative start counts as 0. With "a+=b" from 0 the answer is 1 and the delimiter "+="; with
// none left it is the length and an empty delimiter.
int32_t CZASMLex::FindDelimiter(const CWString& text, int32_t start, CWString& delimiter) {
  const char16_t* s = text.GetText();
  const int len = text.GetLength();
  for (int pos = start < 0 ? 0 : start; pos < len; ++pos) {
    int n = ZasmDelimiterLength(s, len, pos);
    if (n > 0) {
      m_lastDelimiter = CSourceTokenizer::DelimiterText(s + pos, n);
      delimiter = m_lastDelimiter;
      return pos;
    }
  }
  m_lastDelimiter.Release();
  delimiter.Release();
  return len;
}

int32_t CZASMLex::ClassifyWord(const CWString& word) const {
  return ZasmClassifyText(word.GetText(), word.GetLength(), m_keywords);
}

void CZASMLex::ClassifyLine(CWStringLine* line) {
  for (CLinkNode* w = line->GetFirst(); w; w = w->next) {
    auto* word = static_cast<CZASMLexWord*>(w->item);
    word->code = ClassifyWord(word->text);
  }
}

void CZASMLex::ClassifyAll() {
  for (CLinkNode* l = GetFirst(); l; l = l->next) ClassifyLine(static_cast<CWStringLine*>(l->item));
}

bool CZASMLex::Load(const CWString& path) {
  RemoveAll();
  m_streamed = false;
  m_handedOut = false;
  if (!LoadFile(path)) {
    RemoveAll();
    return false;
  }
  ClassifyAll();
  return true;
}

bool CZASMLex::Begin(const CWString& path) {
  RemoveAll();
  m_streamed = true;
  m_handedOut = false;
  CWString text;
  if (!ReadWideTextFile(path, text)) return false;
  m_path = path;
  return BeginLines(text);
}

CWStringLine* CZASMLex::NextClassifiedLine() {
  if (!m_streamed) {
    // The first call only marks the head line as handed out. Later calls free that head, so its
    // successor becomes the head, and a line pointer dies at the next call.
    if (m_handedOut && GetFirst()) RemoveItem(GetFirst()->item);
    m_handedOut = true;
    return GetFirst() ? static_cast<CWStringLine*>(GetFirst()->item) : nullptr;
  }
  CWStringLine* line = NextLine();
  if (line) ClassifyLine(line);
  return line;
}

// Must run here: in a base destructor the FreeItem override is no longer reached.
CZASMLexList::~CZASMLexList() { RemoveAll(); }

void CZASMLexList::FreeItem(void* item) { delete static_cast<CZASMLex*>(item); }

CZASMLex* CZASMLexList::FindByPath(const CWString& path) const {
  for (CLinkNode* n = GetFirst(); n; n = n->next) {
    auto* lexer = static_cast<CZASMLex*>(n->item);
    if (lexer->GetPath().Equals(path)) return lexer;
  }
  return nullptr;
}

CZASMLex* CZASMLexList::Open(const CWString& path, bool streamed) {
  auto read = [&](CZASMLex* lexer) { return streamed ? lexer->Begin(path) : lexer->Load(path); };
  if (CZASMLex* lexer = FindByPath(path)) {
    // Read again from disk; the file keeps its place (its file index).
    if (!read(lexer)) {
      // Keeps the entry findable by FindByPath after a failed read.
      lexer->SetPath(path);
      return nullptr;
    }
    return lexer;
  }
  auto* lexer = new (std::nothrow) CZASMLex(m_keywords);
  if (!lexer) return nullptr;
  // A lexer that was not appended has no owner, so it is deleted here.
  if (!read(lexer) || !Append(lexer)) {
    delete lexer;
    return nullptr;
  }
  return lexer;
}

int32_t CZASMLexList::IndexOf(const CZASMLex* lexer) const {
  int32_t index = 0;
  for (CLinkNode* n = GetFirst(); n; n = n->next, ++index)
    if (n->item == lexer) return index;
  return -1;
}

bool CZASMLexList::GetFileName(int32_t index, CWString& path) const {
  path.Release();
  if (index < 0) return false;
  int32_t i = 0;
  for (CLinkNode* n = GetFirst(); n; n = n->next, ++i) {
    if (i == index) {
      path = static_cast<CZASMLex*>(n->item)->GetPath();
      return true;
    }
  }
  return false;
}

void CZASMLexList::FreeLines() {
  for (CLinkNode* n = GetFirst(); n; n = n->next) static_cast<CZASMLex*>(n->item)->RemoveAll();
}

// These settings are static, not per lexer, so they must be in place before a source is read.
void ConfigureSourceTokenizer() {
  CWStringTokenizer::SetSkipBlanks(false);
  CWStringTokenizer::EnableComments(true);
  CWStringTokenizer::SetLineCommentMark(u'\u2225');
  CWStringTokenizer::SetCommentMarks(u'\u300C', u'\u300D');
  CWStringTokenizer::SetEscapeChar(u'\\');
  // An empty source reads as a file without lines.
  CWStringTokenizer::SetAcceptEmptyText(true);
}
