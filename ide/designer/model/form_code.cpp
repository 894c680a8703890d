// The companion code as ZML reads it (see form_code.h).
#include "ide/designer/model/form_code.h"

#include <climits>
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/savetext.h"
#include "foundation/tokenizer.h"
#include "ide/designer/model/form_names.h"
#include "port/fs.h"
#include "port/port.h"
#include "zml/language.h"
#include "zml/lexer.h"
#include "zml/source.h"

const char16_t kFormRegistrationFunction[] = u"添加界面描述事件处理函数";
const char16_t kFormRegisterCall[] = u"界面_添加函数";
const char16_t kFormUserRegistrationMark[] = u" // 用户自己写的注册行";

namespace {

// Token codes of the language file's keywords the reader acts on.
constexpr int32_t kKeyIncludeText = 0x4052;
constexpr int32_t kKeyMacro = 0x4056;
constexpr int32_t kKeyRedefine = 0x4055;
constexpr int32_t kKeyStruct = 0x4057;
constexpr int32_t kKeyUnion = 0x4058;
constexpr int32_t kKeyEnum = 0x4059;
constexpr int32_t kKeyExternBlock = 0x4065;
constexpr int32_t kKeyEntry = 0x4070;
constexpr int32_t kKeyFunction = 0x4071;
constexpr int32_t kKeyCdecl = 0x100005;
constexpr int32_t kKeyStdcall = 0x100006;
constexpr int32_t kKeyDefaultCall = 0x100007;
constexpr int32_t kKeyFuncType = 0x10000E;
constexpr int32_t kKeyForm = 0x10000F;
constexpr int32_t kKeyLabel = 0x407B;
constexpr int32_t kKeyCase = 0x10000C;
constexpr int32_t kKeyDefault = 0x10000D;
constexpr int32_t kKeyFor = 0x100009;

// The built-in type keywords' codes (整数32, 地址, ...).
bool IsBuiltinType(int32_t code) { return code >= 0x101000 && code <= 0x10100B; }
constexpr int32_t kKeyAddress = 0x10100B;

// The tokenizer's settings are shared by the whole program: they are set
// as ZML sets them for sources (blanks kept as words, '\' escaping the next
// delimiter, comments on) while the code is cut, and given back after.
class SourceSettings {
 public:
  SourceSettings()
      : escape_(CWStringTokenizer::GetEscapeChar()),
        comments_(CWStringTokenizer::CommentsEnabled()),
        skipBlanks_(CWStringTokenizer::SkipBlanks()),
        acceptEmpty_(CWStringTokenizer::AcceptsEmptyText()) {
    CWStringTokenizer::SetSkipBlanks(false);
    CWStringTokenizer::SetEscapeChar(u'\\');
    CWStringTokenizer::EnableComments(true);
    CWStringTokenizer::SetAcceptEmptyText(true);
  }
  ~SourceSettings() {
    CWStringTokenizer::SetSkipBlanks(skipBlanks_);
    CWStringTokenizer::SetEscapeChar(escape_);
    CWStringTokenizer::EnableComments(comments_);
    CWStringTokenizer::SetAcceptEmptyText(acceptEmpty_);
  }

 private:
  char16_t escape_;
  bool comments_, skipBlanks_, acceptEmpty_;
};

bool IsWhite(int32_t code) { return code >= kZmlSpace && code <= kZmlLf; }

bool IsName(const FormCodeWord& w) {
  return (w.code == 0 || w.code == kZmlUnknownSymbol) && !w.text.empty() && !(w.text[0] >= u'0' && w.text[0] <= u'9');
}

bool IsConvention(int32_t code) { return code == kKeyCdecl || code == kKeyStdcall || code == kKeyDefaultCall; }

// The index just past a quoted text that opens at i: ZML reads a literal
// up to the next quote of its kind on the same line, a '\' escaping the
// word after it.
size_t SkipLiteral(const std::vector<FormCodeWord>& w, size_t i) {
  const int32_t kind = w[i].code;
  bool escaped = false;
  for (size_t k = i + 1; k < w.size(); ++k) {
    if (w[k].line != w[i].line) return k;
    if (escaped) {
      escaped = false;
      continue;
    }
    if (w[k].code == kind) return k + 1;
    escaped = w[k].text == u"\\";
  }
  return w.size();
}

bool IsQuote(int32_t code) { return code == kZmlDoubleQuote || code == kZmlSingleQuote; }

// The index of the brace that closes the one at i (npos when none does).
size_t ClosingBrace(const std::vector<FormCodeWord>& w, size_t i) {
  int depth = 0;
  for (size_t k = i; k < w.size();) {
    if (IsQuote(w[k].code)) {
      k = SkipLiteral(w, k);
      continue;
    }
    if (w[k].code == kZmlOpenBrace) ++depth;
    if (w[k].code == kZmlCloseBrace && --depth == 0) return k;
    ++k;
  }
  return std::string::npos;
}

// The offset of the brace that closes a form block's body opening at
// `open`, by the rules ZML's lexer reads the body with; npos when none does.
size_t FormBodyEnd(const std::u16string& t, size_t open) {
  if (t.size() > static_cast<size_t>(INT_MAX)) return std::u16string::npos;
  const int len = static_cast<int>(t.size());
  const int end = ZmlFormBodyEnd(t.data(), len, static_cast<int>(open) + 1);
  return end < len ? static_cast<size_t>(end) : std::u16string::npos;
}

CFormCodeWords*& ProgramWords() {
  static CFormCodeWords* words = nullptr;
  return words;
}

}  // namespace

CFormCodeWords::CFormCodeWords() = default;
CFormCodeWords::~CFormCodeWords() = default;

bool CFormCodeWords::LoadLanguageFile(const std::u16string& path) {
  languageFile_ = path;
  ready_ = false;
  CErrorList errors(16);
  // The loader sets the shared tokenizer settings for language files; the
  // source settings come back after it.
  SourceSettings restore;
  if (!LoadLanguageFileForRun(CWString(path.c_str()), keywords_, IsLanguageCode, true, errors, 1)) return false;
  ready_ = Classify(u"函数") == kKeyFunction;
  // ZML's preprocessor, for what sources include; "<*name>" from the
  // Include folder beside the language file's folder until a ZML folder is
  // given.
  includeReader_ = std::make_unique<CZmlIncludeReader>();
  {
    CTokenizerSettingsScope keep;
    if (!includeReader_->LoadLanguageFile(CWString(path.c_str()))) includeReader_.reset();
  }
  const size_t slash = path.find_last_of(u"\\/");
  const std::u16string languageFolder = slash == std::u16string::npos ? u"." : path.substr(0, slash);
  const size_t up = languageFolder.find_last_of(u"\\/");
  zmlFolder_ = up == std::u16string::npos ? u"." : languageFolder.substr(0, up);
  return ready_;
}

int32_t CFormCodeWords::Classify(const std::u16string& word) const {
  return ZmlClassifyText(word.c_str(), static_cast<int>(word.size()), &keywords_);
}

bool CutFormCode(const std::u16string& text, const CFormCodeWords& words, std::vector<FormCodeWord>& out,
                 bool* inComment) {
  out.clear();
  SourceSettings settings;
  CZMLLex lex;
  // The text may hold a NUL: CWString stops there, and so does ZML.
  const std::u16string_view t(text.c_str());
  // A last line holding one word of its own tells whether the text ends in
  // a block comment (the tokenizer forgets that state at the end).
  const char16_t kProbe = 0xE000;
  std::u16string probed(t);
  probed += u"\n";
  probed += kProbe;
  if (!lex.BeginLines(CWString(probed.c_str()))) return false;
  bool probeSeen = false;
  while (CWStringLine* line = lex.NextLine()) {
    // A word's place from its display column: a tab counts 4, every other
    // character 1, from the start of its line.
    size_t pos = static_cast<size_t>(lex.LineStart());
    int32_t column = 1;
    for (CLinkNode* n = line->GetFirst(); n; n = n->next) {
      auto* w = static_cast<CLineWord*>(n->item);
      while (pos < probed.size() && column < w->column) column += probed[pos++] == u'\t' ? 4 : 1;
      if (pos >= t.size()) {
        probeSeen = probeSeen || (w->text.GetLength() == 1 && w->text.GetAt(0) == kProbe);
        continue;
      }
      std::u16string s(w->text.GetText(), static_cast<size_t>(w->text.GetLength()));
      int32_t code = words.Classify(s);
      if (IsWhite(code)) continue;
      out.push_back({std::move(s), code, pos, line->lineNumber});
    }
  }
  if (inComment) *inComment = !probeSeen;
  return !lex.LinesFailed();
}

std::vector<FormCodeFunction> FindFormCodeFunctions(const std::u16string& text, const CFormCodeWords& words,
                                                    bool* open) {
  std::vector<FormCodeFunction> out;
  std::vector<FormCodeWord> w;
  bool inComment = false;
  if (open) *open = true;
  if (!CutFormCode(text, words, w, &inComment)) return out;
  // ZML reads a file up to its first NUL: text after it is never read.
  if (open) *open = inComment || text.find(u'\0') != std::u16string::npos;
  auto lineBegin = [&](size_t offset) {
    size_t p = offset;
    while (p > 0 && (text[p - 1] == u' ' || text[p - 1] == u'\t')) --p;
    return p == 0 || text[p - 1] == u'\n' || text[p - 1] == u'\r' ? p : offset;
  };
  auto lineEnd = [&](size_t offset) {
    size_t p = offset;
    while (p < text.size() && (text[p] == u' ' || text[p] == u'\t')) ++p;
    if (p < text.size() && text[p] == u'\r') ++p;
    if (p < text.size() && text[p] == u'\n') ++p;
    return p == text.size() || text[p - 1] == u'\n' || text[p - 1] == u'\r' ? p : offset;
  };
  for (size_t i = 0; i < w.size();) {
    if (IsQuote(w[i].code)) {
      i = SkipLiteral(w, i);
      continue;
    }
    if (w[i].code == kZmlOpenBrace) {  // a structure, an extern block, a form block: not a function
      if (i >= 2 && w[i - 2].code == kKeyForm) {
        // A form block's body has lexical rules of its own (a quoted text
        // and a /* */ comment are one piece each, "" stands for a quote);
        // ZML cuts the text afresh after its closing brace, and so does
        // this reader.
        size_t close = FormBodyEnd(text, w[i].offset);
        if (close == std::string::npos) {
          if (open) *open = true;
          break;
        }
        std::vector<FormCodeWord> rest;
        bool restInComment = false;
        if (!CutFormCode(text.substr(close + 1), words, rest, &restInComment)) break;
        for (FormCodeWord& r : rest) r.offset += close + 1;
        w.resize(i + 1);
        w.insert(w.end(), rest.begin(), rest.end());
        if (open) *open = restInComment || text.find(u'\0') != std::u16string::npos;
        ++i;
        continue;
      }
      size_t close = ClosingBrace(w, i);
      if (close == std::string::npos) {
        if (open) *open = true;
        break;
      }
      i = close + 1;
      continue;
    }
    if (w[i].code != kKeyFunction && w[i].code != kKeyEntry) {
      ++i;
      continue;
    }
    size_t k = i + 1;
    if (k < w.size() && IsConvention(w[k].code)) ++k;
    if (k >= w.size() || !IsName(w[k])) {
      ++i;
      continue;
    }
    size_t nameAt = k;
    // The body's brace, or a ';' that ends a declaration.
    while (k < w.size() && w[k].code != kZmlOpenBrace && w[k].code != kZmlSemicolon && w[k].code != kKeyFunction &&
           w[k].code != kKeyEntry)
      ++k;
    if (k >= w.size() || w[k].code != kZmlOpenBrace) {
      i = k;
      continue;
    }
    size_t close = ClosingBrace(w, k);
    if (close == std::string::npos) {
      if (open) *open = true;
      break;
    }
    FormCodeFunction f;
    f.name = w[nameAt].text;
    f.begin = lineBegin(w[i].offset);
    f.bodyEnd = w[close].offset + 1;
    f.end = lineEnd(f.bodyEnd);
    out.push_back(std::move(f));
    i = close + 1;
  }
  return out;
}

namespace {

// The members of the enumeration whose brace opens at `open`: ZML declares
// them as constants of the whole program, beside every function. Answers
// the closing brace (npos when none closes it).
size_t CollectEnumMembers(const std::vector<FormCodeWord>& w, size_t open, std::set<std::u16string>& declared) {
  size_t close = ClosingBrace(w, open);
  if (close == std::string::npos) return close;
  bool memberStart = true;
  for (size_t k = open + 1; k < close; ++k) {
    if (IsQuote(w[k].code)) {
      k = SkipLiteral(w, k) - 1;
      memberStart = false;
      continue;
    }
    if (memberStart && IsName(w[k])) declared.insert(w[k].text);
    memberStart = w[k].code == kZmlSemicolon;
  }
  return close;
}

// The index just past the bracketed run that opens at k (its kind of
// bracket counted in depth), or w.size().
size_t SkipBracketed(const std::vector<FormCodeWord>& w, size_t k, std::u16string_view open,
                     std::u16string_view close) {
  int depth = 0;
  for (; k < w.size(); ++k) {
    if (w[k].text == open) ++depth;
    if (w[k].text == close && --depth == 0) return k + 1;
  }
  return w.size();
}

// The locals (in every block of the body) and the labels of the function
// body between the braces at open and close. ZML declares every function
// before it reads any body, and a local or a label never hides a name
// declared before it: a function named like one would make that body fail.
// A local is declared by a statement that starts with a type (a built-in
// type keyword, with its "<type>" and "[size]", or a name followed by
// another name or a "[size]" and a name); parameters may hide the
// program's names and are not counted.
void CollectBodyNames(const std::vector<FormCodeWord>& w, size_t open, size_t close,
                      std::set<std::u16string>& declared) {
  // A case ("选择分支 1:"), the default ("选择分支默认:") and a label ("标签 名:")
  // are statements of their own, ended by their colon: ZML reads the next
  // statement right after it, a declaration too.
  size_t headColon = std::string::npos;  // the colon that ends such a statement
  for (size_t k = open + 1; k < close; ++k) {
    if (IsQuote(w[k].code)) {
      k = SkipLiteral(w, k) - 1;
      continue;
    }
    const int32_t before = w[k - 1].code;
    const bool statementStart = before == kZmlOpenBrace || before == kZmlSemicolon || before == kZmlCloseBrace ||
                                before == kZmlOpenParen || k - 1 == headColon;
    if (statementStart && (w[k].code == kKeyCase || w[k].code == kKeyDefault || w[k].code == kKeyLabel)) {
      if (w[k].code == kKeyLabel && k + 1 < close && IsName(w[k + 1])) declared.insert(w[k + 1].text);
      int depth = 0;
      size_t m = k + 1;
      for (; m < close; ++m) {
        if (IsQuote(w[m].code)) {
          m = SkipLiteral(w, m) - 1;
          continue;
        }
        if (w[m].code == kZmlOpenParen) ++depth;
        if (w[m].code == kZmlCloseParen) --depth;
        if (depth <= 0 && (w[m].code == kZmlColon || w[m].code == kZmlSemicolon || w[m].code == kZmlOpenBrace ||
                           w[m].code == kZmlCloseBrace))
          break;
      }
      if (m < close && w[m].code == kZmlColon) headColon = m;
      k = m < close && w[m].code == kZmlColon ? m : k;
      continue;
    }
    if (!statementStart) continue;
    // A loop's header "设 (类型 名 = …; …)" declares its locals as a
    // statement does; after any other "(" only a built-in type starts a
    // declaration (a name there is an expression's).
    const bool forHeader = before == kZmlOpenParen && k >= 2 && w[k - 2].code == kKeyFor;
    size_t n = k + 1;
    if (IsBuiltinType(w[k].code)) {
      if (w[k].code == kKeyAddress && n < close && w[n].code == kZmlLess) n = SkipBracketed(w, n, u"<", u">");
    } else if (!IsName(w[k]) || (before == kZmlOpenParen && !forHeader)) {
      continue;
    }
    if (n < close && w[n].text == u"[") n = SkipBracketed(w, n, u"[", u"]");
    if (n >= close || !IsName(w[n])) continue;
    // The names of the declaration, each after the type or a ",", up to
    // its ";" (an initial value may hold parentheses and braces).
    for (;;) {
      declared.insert(w[n].text);
      int depth = 0;
      size_t m = n + 1;
      for (; m < close; ++m) {
        int32_t c = w[m].code;
        if (IsQuote(c)) {
          m = SkipLiteral(w, m) - 1;
          continue;
        }
        if (c == kZmlOpenParen || c == kZmlOpenBrace || w[m].text == u"[") ++depth;
        if (c == kZmlCloseParen || c == kZmlCloseBrace || w[m].text == u"]") --depth;
        if (depth <= 0 && (c == kZmlSemicolon || c == kZmlComma)) break;
      }
      if (m >= close || w[m].code != kZmlComma || m + 1 >= close || !IsName(w[m + 1])) {
        k = m < close ? m : close - 1;
        break;
      }
      n = m + 1;
    }
  }
}

// The names a text declares where a handler stands (the top level of the
// program) as ZML reads it: type aliases, structures, unions,
// enumerations and their members (a structure's own enumerations stay
// inside it), function types, form description blocks, macros, functions
// (with or without a body; an extern block's declarations count), the
// locals (a loop header's too) and labels of function bodies, which
// cannot take a name the program has, and with `variables` also global
// variables and arrays ("整数32 确定;", "uint32 全局 = 5;", "整数32 [10]
// 表;"). What the text includes is read by ZML's preprocessor
// (CFormCodeWords::IncludedFiles), not here.
void CollectDeclarations(const std::vector<FormCodeWord>& w, bool variables, std::set<std::u16string>& declared) {
  int parens = 0;
  // What the next brace opens: an enumeration's members or a function's
  // body (kNone: something else, such as a structure's fields, whose
  // names, an enumeration's among them, stay inside it).
  enum { kNone, kEnumBrace, kBodyBrace } braceOpens = kNone;
  for (size_t i = 0; i < w.size(); ++i) {
    int32_t code = w[i].code;
    auto next = [&](size_t k) -> const FormCodeWord* { return k < w.size() ? &w[k] : nullptr; };
    if (IsQuote(code)) {
      i = SkipLiteral(w, i) - 1;
    } else if (code == kKeyIncludeText && i > 0 && w[i - 1].code == kZmlDot) {
      // The statement's line names a file, no declaration.
      while (i + 1 < w.size() && w[i + 1].line == w[i].line) ++i;
    } else if (code == kKeyRedefine) {
      size_t k = i + 1;
      for (; k < w.size() && w[k].code != kZmlCloseParen && w[k].code != kZmlSemicolon; ++k)
        if (IsName(w[k])) declared.insert(w[k].text);
      i = k;
    } else if (code == kKeyMacro || code == kKeyStruct || code == kKeyUnion || code == kKeyEnum ||
               code == kKeyFuncType || code == kKeyForm) {
      if (const FormCodeWord* n = next(i + 1); n && IsName(*n)) declared.insert(n->text);
      if (code == kKeyMacro) {  // the rest of the line is the macro's body
        while (i + 1 < w.size() && w[i + 1].line == w[i].line) ++i;
      }
      braceOpens = code == kKeyEnum ? kEnumBrace : kNone;
    } else if (code == kKeyFunction || code == kKeyEntry) {
      size_t k = i + 1;
      if (k < w.size() && IsConvention(w[k].code)) ++k;
      if (k < w.size() && IsName(w[k])) declared.insert(w[k].text);
      braceOpens = kBodyBrace;
    } else if (code == kZmlOpenBrace && !(i > 0 && w[i - 1].code == kKeyExternBlock)) {
      // A structure's fields declare nothing outside (an enumeration
      // among them neither), a body only its locals and labels, an
      // enumeration its members; an extern block's declarations count.
      size_t close = ClosingBrace(w, i);
      if (close == std::string::npos) break;
      if (braceOpens == kEnumBrace) CollectEnumMembers(w, i, declared);
      else if (braceOpens == kBodyBrace && !(i >= 2 && w[i - 2].code == kKeyForm)) CollectBodyNames(w, i, close, declared);
      braceOpens = kNone;
      i = close;
    } else if (code == kZmlSemicolon && parens == 0) {
      braceOpens = kNone;
    } else if (code == kZmlOpenParen) {
      ++parens;
    } else if (code == kZmlCloseParen) {
      parens = parens > 0 ? parens - 1 : 0;
    } else if (variables && parens == 0 && IsName(w[i]) && i > 0) {
      // A global: a name after its type (or an array's "]") and before
      // ";", "=", "," or "[".
      const FormCodeWord* after = next(i + 1);
      bool ends = after && (after->code == kZmlSemicolon || after->code == kZmlComma || after->text == u"=" ||
                            after->text == u"[");
      const FormCodeWord& before = w[i - 1];
      bool typed = IsName(before) || before.text == u"]" || before.text == u"*" || before.text == u">" ||
                   (before.code != 0 && before.code != kZmlSemicolon && before.code != kZmlCloseBrace &&
                    before.code != kZmlComma && before.code != kZmlOpenBrace && before.text != u"=");
      if (ends && typed) declared.insert(w[i].text);
    }
  }
}

// The words of the text as its declarations are read: a form block's
// body, which ZML cuts by rules of its own (a quoted text and a /* */
// comment are one piece each), stands as its two braces, and the text
// after its closing brace is cut afresh, as ZML does. A body that never
// closes ends the words. False when a line cannot be cut.
bool CutDeclarationWords(const std::u16string& text, const CFormCodeWords& words, std::vector<FormCodeWord>& w) {
  if (!CutFormCode(text, words, w)) return false;
  for (size_t i = 0; i < w.size(); ++i) {
    if (IsQuote(w[i].code)) {
      i = SkipLiteral(w, i) - 1;
      continue;
    }
    if (w[i].code != kZmlOpenBrace || i < 2 || w[i - 2].code != kKeyForm) continue;
    const size_t close = FormBodyEnd(text, w[i].offset);
    std::vector<FormCodeWord> rest;
    if (close == std::u16string::npos || !CutFormCode(text.substr(close + 1), words, rest)) {
      w.resize(i + 1);
      return true;
    }
    for (FormCodeWord& r : rest) r.offset += close + 1;
    const int32_t line = w[i].line;
    w.resize(i + 1);
    w.push_back({u"}", kZmlCloseBrace, close, line});
    w.insert(w.end(), rest.begin(), rest.end());
    ++i;
  }
  return true;
}

}  // namespace

bool CFormCodeWords::IncludedFiles(const std::u16string& source, std::vector<std::u16string>& files) const {
  if (!includeReader_) return false;
  std::vector<std::u16string> found;
  bool ok;
  {
    // The preprocessor sets the tokenizer as a compile does; the
    // designer's settings come back after it.
    CTokenizerSettingsScope keep;
    ok = includeReader_->ReadIncludes(CWString(source.c_str()), zmlFolder_, found);
  }
  for (const std::u16string& name : found) {
    std::u16string path = port::FullPath(name);
    bool known = false;
    for (const std::u16string& f : files) known = known || f == path;
    if (!known) files.push_back(std::move(path));
  }
  return ok;
}

bool CFormCodeWords::LoadIncludeFile(const std::u16string& path) {
  std::vector<std::u16string> files{port::FullPath(path)};
  bool ok = IncludedFiles(path, files);
  for (const std::u16string& file : files) {
    std::string bytes;
    std::vector<FormCodeWord> w;
    if (!port::ReadWholeFile(file, bytes) || !CutDeclarationWords(port::FromSystemCodePage(bytes), *this, w)) {
      ok = false;
      continue;
    }
    CollectDeclarations(w, false, declared_);
  }
  return ok;
}

std::vector<CompanionInclude> CompanionIncludedFiles(const std::u16string& companionPath,
                                                     const CFormCodeWords& words) {
  std::vector<CompanionInclude> out;
  std::vector<std::u16string> files;
  if (companionPath.empty()) return out;
  const std::u16string self = port::FullPath(companionPath);
  words.IncludedFiles(companionPath, files);
  for (const std::u16string& file : files) {
    if (file == self) continue;
    CompanionInclude inc;
    inc.path = file;
    std::string bytes;
    if (port::ReadWholeFile(file, bytes)) {
      inc.text = port::FromSystemCodePage(bytes);
    } else {
      inc.unreadable = UnreadableFileText(file);
      if (inc.unreadable.empty()) inc.unreadable = u"文件不存在";
    }
    out.push_back(std::move(inc));
  }
  return out;
}

std::set<std::u16string> CompanionDeclarations(const std::u16string& text, const std::u16string& companionPath,
                                               const CFormCodeWords& words,
                                               std::vector<CompanionInclude>* unreadable) {
  std::set<std::u16string> declared;
  std::vector<FormCodeWord> w;
  if (CutDeclarationWords(text, words, w)) CollectDeclarations(w, true, declared);
  for (CompanionInclude& inc : CompanionIncludedFiles(companionPath, words)) {
    if (!inc.unreadable.empty()) {
      if (unreadable) unreadable->push_back(std::move(inc));
      continue;
    }
    if (CutDeclarationWords(inc.text, words, w)) CollectDeclarations(w, true, declared);
  }
  return declared;
}

std::vector<size_t> FormCodeNameUses(const std::u16string& text, const std::u16string& name,
                                     const CFormCodeWords& words) {
  std::vector<size_t> out;
  std::vector<FormCodeWord> w;
  if (name.empty() || !CutDeclarationWords(text, words, w)) return out;
  for (size_t i = 0; i < w.size(); ++i) {
    if (IsQuote(w[i].code)) {
      i = SkipLiteral(w, i) - 1;
      continue;
    }
    if (w[i].text == name && IsName(w[i])) out.push_back(w[i].offset);
  }
  return out;
}

bool CompanionIncludesUse(const std::vector<CompanionInclude>& includes, const std::u16string& name,
                          const CFormCodeWords& words) {
  for (const CompanionInclude& inc : includes)
    if (!inc.unreadable.empty() || !FormCodeNameUses(inc.text, name, words).empty()) return true;
  return false;
}

bool CompanionIncludesUse(const std::u16string&, const std::u16string& companionPath, const std::u16string& name,
                          const CFormCodeWords& words) {
  return CompanionIncludesUse(CompanionIncludedFiles(companionPath, words), name, words);
}

bool CFormCodeWords::LoadFromZmlFolder(const std::u16string& zmlFolder) {
  std::u16string folder = zmlFolder;
  if (!folder.empty() && folder.back() != u'\\' && folder.back() != u'/') folder += u'/';
  if (!LoadLanguageFile(folder + u"language/default.zic")) return false;
  zmlFolder_ = zmlFolder;
  while (!zmlFolder_.empty() && (zmlFolder_.back() == u'\\' || zmlFolder_.back() == u'/')) zmlFolder_.pop_back();
  LoadIncludeFile(folder + u"Include/windows.zmh");
  return true;
}

std::u16string FormHandlerNameFault(const std::u16string& name, const CFormCodeWords& words) {
  if (name.empty()) return u"名称不能为空";
  if (name[0] >= u'0' && name[0] <= u'9') return u"名称不能以数字开头";
  if (name.find(u'\0') != std::u16string::npos) return u"名称中不能有空字符";
  int delimiterLength = 0;
  int at = ZmlFindDelimiter(name.c_str(), static_cast<int>(name.size()), 0, &delimiterLength);
  if (at < static_cast<int>(name.size()))
    return u"名称中不能有 \"" + name.substr(static_cast<size_t>(at), static_cast<size_t>(delimiterLength)) +
           u"\": Z中间语言在这里把名称分开";
  for (char16_t c : name)
    if (c < 0x20 || c == 0x7F || FormNameSeparator(c)) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
      return u"名称中不能有字符 " + std::u16string(buf, buf + std::char_traits<char>::length(buf)) +
             u": 界面描述文件在这里把名称分开";
    }
  if (name == kFormRegistrationFunction || name == kFormRegisterCall)
    return u"\"" + name + u"\" 是事件代码文件自己的函数, 不能做事件处理函数的名称";
  int32_t code = words.Classify(name);
  if (code != 0 && code != kZmlUnknownSymbol)
    return u"\"" + name + u"\" 是Z中间语言的关键字或运算符, 不能做函数名称";
  if (words.Declared().count(name))
    return u"\"" + name + u"\" 已经由Z中间语言的头文件定义 (类型、函数或宏), 不能做函数名称";
  return FormTextFault(name);
}

std::u16string FormHandlerParameterName(const std::u16string& owner, const CFormCodeWords* words) {
  std::u16string plain = owner + u"地址";
  if (!words || !words->Ready()) return plain;
  auto free = [words](const std::u16string& name) {
    int32_t code = words->Classify(name);
    return (code == 0 || code == kZmlUnknownSymbol) && !words->Declared().count(name);
  };
  for (const std::u16string& name : {plain, owner + u"_地址", u"地址_" + owner})
    if (free(name)) return name;
  for (int n = 1;; ++n) {
    std::u16string name = u"对象地址";
    for (char c : std::to_string(n)) name += static_cast<char16_t>(c);
    if (free(name)) return name;
  }
}

void SetFormCodeZmlFolder(const std::u16string& zmlFolder) {
  auto words = std::make_unique<CFormCodeWords>();
  words->LoadFromZmlFolder(zmlFolder);
  delete ProgramWords();
  ProgramWords() = words.release();
}

const CFormCodeWords* FormCodeWordsOfProgram() { return ProgramWords(); }
