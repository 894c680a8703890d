/*
 * Reads language files into a CInterCodeTable, following their includes depth first at the place
 * where they stand. LoadLanguageFileForRun sets the tokenizer up, creates the table and starts the
 * load; Load then walks one file line by line and calls itself for an include line that gives a
 * path. The tokenizer settings are shared with the source lexers, so they must be set before a
 * load and put back after it. One chain of open files, passed down the recursion, catches cycles.
 */
#include "foundation/langfile.h"

#include "foundation/paths.h"

namespace {

const char16_t kLineComment = u'\u2225';   // ∥
const char16_t kBlockStart = u'\u300C';    // 「
const char16_t kBlockEnd = u'\u300D';      // 」
const char16_t kIncludeOpen = u'\u300A';   // 《
const char16_t kIncludeClose = u'\u300B';  // 》

}  // namespace

int32_t ParseHexCode(const CWString& text) {
  const char16_t* p = text.GetText();
  bool negative = false;
  if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
  if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) p += 2;
  int64_t value = 0;
  for (;; ++p) {
    int digit;
    if (*p >= u'0' && *p <= u'9') digit = *p - u'0';
    else if (*p >= u'a' && *p <= u'f') digit = *p - u'a' + 10;
    else if (*p >= u'A' && *p <= u'F') digit = *p - u'A' + 10;
    else break;
    // Growth stops once value passes 0x80000000, so further digits are consumed without
    // overflowing 64 bits, while the clamps below still see that the range was left. FFFFFFFF
    // reaches 4294967295 and becomes INT32_MAX; -80000000 is exactly INT32_MIN.
    if (value <= 0x7FFFFFFFLL + 1) value = value * 16 + digit;
  }
  if (negative) value = -value;
  if (value > 0x7FFFFFFFLL) return INT32_MAX;
  if (value < -0x80000000LL) return INT32_MIN;
  return static_cast<int32_t>(value);
}

void CLanguageFileLex::Configure(bool acceptEmpty) {
  SetSkipBlanks(true);
  EnableComments(true);
  SetLineCommentMark(kLineComment);
  SetCommentMarks(kBlockStart, kBlockEnd);
  SetEscapeChar(0);
  SetAcceptEmptyText(acceptEmpty);
  ClearDelimiters();
  for (char16_t c : {u' ', u'\t', u'=', u',', kLineComment, kBlockStart, kBlockEnd, kIncludeOpen,
                     kIncludeClose, u'\r', u'\n'})
    AddDelimiter(c);
}

bool CLanguageFileLex::GetIncludePath(const CWString& includingPath, CWStringLine* line,
                                      CWString& out) {
  out = CWString();
  bool closed = false;
  CLinkNode* node = line->GetFirst();
  if (node) node = node->next;  // past "《"
  for (; node; node = node->next) {
    auto* word = static_cast<CLineWord*>(node->item);
    if (word->text.EqualsChar(kIncludeClose)) {
      closed = true;
      break;
    }
    out += word->text;
  }
  if (!closed || out.IsEmpty()) return false;
  out = ResolveRelativePath(FolderOf(includingPath), out);
  return true;
}

bool CLanguageFileLex::LoadLanguageFile(const CWString& path, CInterCodeTable& table,
                                        KeepCodeFn keep) {
  std::vector<CWString> chain;
  return Load(path, table, keep, chain);
}

bool CLanguageFileLex::Load(const CWString& path, CInterCodeTable& table, KeepCodeFn keep,
                            std::vector<CWString>& chain) {
  // A file that includes itself, directly or through others, would never
  // end: such a load fails like an unreadable file.
  for (const CWString& open : chain)
    if (open.Equals(path)) return false;
  // The starting file counts too, so 32 files may be open at once and a 33rd fails.
  if (static_cast<int>(chain.size()) >= kMaxIncludeDepth) return false;

  // A lexer of its own for this file: the including file's lines are still being walked while the
  // included one loads.
  CLanguageFileLex lex;
  if (!lex.LoadFile(path)) return false;
  chain.push_back(path);
  for (CLinkNode* node = lex.GetFirst(); node; node = node->next) {
    auto* line = static_cast<CWStringLine*>(node->item);
    CLinkNode* first = line->GetFirst();
    if (!first) continue;
    auto* firstWord = static_cast<CLineWord*>(first->item);
    if (firstWord->text.EqualsChar(kIncludeOpen)) {
      CWString included;
      // An include line without a closing mark or a path is passed over; a failed load of the
      // included file fails the whole load.
      if (GetIncludePath(path, line, included) && !Load(included, table, keep, chain)) {
        chain.pop_back();
        return false;
      }
      continue;
    }
    // The count check also guarantees that first->next below is not null.
    if (line->GetCount() != 2) continue;
    auto* codeWord = static_cast<CLineWord*>(first->next->item);
    int32_t code = ParseHexCode(codeWord->text);
    // A code that keep refuses is skipped without failing the load.
    if (keep(code) && !table.Add(firstWord->text, code)) {
      chain.pop_back();
      return false;  // out of memory
    }
  }
  chain.pop_back();
  return true;
}

bool LoadLanguageFileForRun(const CWString& path, CInterCodeTable& table, KeepCodeFn keep,
                            bool acceptEmpty, CErrorList& errors, int32_t failCode) {
  errors.Reset();
  CLanguageFileLex::Configure(acceptEmpty);
  bool ok = table.Create(CInterCodeTable::kDefaultExpected) &&
            CLanguageFileLex::LoadLanguageFile(path, table, keep);
  // The delimiter list is cleared once, after the whole load: the source
  // lexers scan with delimiters of their own.
  CWStringTokenizer::ClearDelimiters();
  CWStringTokenizer::SetAcceptEmptyText(true);
  if (!ok) errors.Add(path, failCode, -1, -1, -1);
  return ok;
}
