#include "zml/language.h"

namespace {

const char16_t kLineComment = u'\u2225';   // ∥
const char16_t kBlockStart = u'\u300C';    // 「
const char16_t kBlockEnd = u'\u300D';      // 」
const char16_t kIncludeOpen = u'\u300A';   // 《
const char16_t kIncludeClose = u'\u300B';  // 》

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

}  // namespace

bool IsLanguageCode(int32_t code) {
  return code == 0x4052 || code == 0x4053 || (code >= 0x4055 && code <= 0x4059) ||
         code == 0x4065 || (code >= 0x4070 && code <= 0x407B) ||
         (code >= 0x100001 && code <= 0x1FFFFE);
}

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
    if (value <= 0x7FFFFFFFLL + 1) value = value * 16 + digit;
  }
  if (negative) value = -value;
  if (value > 0x7FFFFFFFLL) return INT32_MAX;
  if (value < -0x80000000LL) return INT32_MIN;
  return static_cast<int32_t>(value);
}

CWString FolderOf(const CWString& path) {
  int last = -1;
  for (int i = 0; i < path.GetLength(); ++i)
    if (IsSeparator(path.GetAt(i))) last = i;
  return last < 0 ? CWString() : path.Left(last + 1);
}

void MoveFolderUp(CWString& base) {
  int len = base.GetLength();
  while (len > 0 && IsSeparator(base.GetAt(len - 1))) --len;
  int cut = -1;
  for (int i = 0; i < len; ++i)
    if (IsSeparator(base.GetAt(i))) cut = i;
  base = cut < 0 ? CWString() : base.Left(cut + 1);
}

CWString JoinRelativePath(CWString base, CWString path) {
  if (path.GetLength() >= 2 && path.GetAt(0) == u'.' && path.GetAt(1) == u'\\')
    path = path.MidToEnd(2);
  while (path.GetLength() > 2 && path.GetAt(0) == u'.' && path.GetAt(1) == u'.' &&
         path.GetAt(2) == u'\\') {
    path = path.MidToEnd(3);
    MoveFolderUp(base);
  }
  return base + path;
}

void CZMLInterCodeLex::Configure() {
  SetSkipBlanks(true);
  EnableComments(true);
  SetLineCommentMark(kLineComment);
  SetCommentMarks(kBlockStart, kBlockEnd);
  SetEscapeChar(0);
  ClearDelimiters();
  for (char16_t c : {u' ', u'\t', u'=', u',', kLineComment, kBlockStart, kBlockEnd, kIncludeOpen,
                     kIncludeClose, u'\r', u'\n'})
    AddDelimiter(c);
}

bool CZMLInterCodeLex::GetIncludePath(const CWString& includingPath, CWStringLine* line,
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
  out.SlashesToBackslashes();
  if (out.GetAt(0) == u'\\') {
    out = CWString(u".") + out;
  } else if (out.GetAt(0) != u'.') {
    out = CWString(u".\\") + out;
  }
  out = JoinRelativePath(FolderOf(includingPath), out);
  return true;
}

bool CZMLInterCodeLex::LoadLanguageFile(const CWString& path, CInterCodeTable& table) {
  std::vector<CWString> chain;
  return Load(path, table, chain);
}

bool CZMLInterCodeLex::Load(const CWString& path, CInterCodeTable& table,
                            std::vector<CWString>& chain) {
  // A file that includes itself, directly or through others, would never
  // end: such a load fails like an unreadable file.
  for (const CWString& open : chain)
    if (open.Equals(path)) return false;
  if (static_cast<int>(chain.size()) >= kMaxIncludeDepth) return false;

  CZMLInterCodeLex lex;
  if (!lex.LoadFile(path)) return false;
  chain.push_back(path);
  for (CLinkNode* node = lex.GetFirst(); node; node = node->next) {
    auto* line = static_cast<CWStringLine*>(node->item);
    CLinkNode* first = line->GetFirst();
    if (!first) continue;
    auto* firstWord = static_cast<CLineWord*>(first->item);
    if (firstWord->text.EqualsChar(kIncludeOpen)) {
      CWString included;
      if (GetIncludePath(path, line, included) && !Load(included, table, chain)) {
        chain.pop_back();
        return false;
      }
      continue;
    }
    if (line->GetCount() != 2) continue;
    auto* codeWord = static_cast<CLineWord*>(first->next->item);
    int32_t code = ParseHexCode(codeWord->text);
    if (IsLanguageCode(code)) table.Add(firstWord->text, code);
  }
  chain.pop_back();
  return true;
}
