#include "ide/workspace/build/includescan.h"

#include <cstdint>
#include <map>
#include <memory>

#include "foundation/linklist.h"
#include "foundation/tokenizer.h"
#include "ide/workspace/build/toolpaths.h"
#include "ide/workspace/model/paths.h"
#include "ide/workspace/model/project.h"
#include "port/fs.h"
#include "port/port.h"
#include "zasm/macro.h"
#include "zml/source.h"

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == 0x3000 || c == 0xFEFF; }

std::u16string TrimBlanks(const std::u16string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool EqualsNoCase(const std::u16string& a, const char16_t* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char16_t x = a[i] >= u'a' && a[i] <= u'z' ? a[i] - 32 : a[i];
    if (x != b[i]) return false;
  }
  return i == a.size() && !b[i];
}

// The tokenizer's settings are one per program: the compilers' readers set
// their own, and whatever else in the program uses the tokenizer gets its
// settings back afterwards.
class TokenizerSettingsScope {
 public:
  TokenizerSettingsScope()
      : escape_(CWStringTokenizer::GetEscapeChar()),
        comments_(CWStringTokenizer::CommentsEnabled()),
        skipBlanks_(CWStringTokenizer::SkipBlanks()),
        acceptEmpty_(CWStringTokenizer::AcceptsEmptyText()),
        lineComment_(CWStringTokenizer::GetLineCommentMark()),
        blockStart_(CWStringTokenizer::GetBlockCommentStart()),
        blockEnd_(CWStringTokenizer::GetBlockCommentEnd()) {
    CWStringList& list = CWStringTokenizer::GetDelimiters();
    for (CLinkNode* n = list.GetFirst(); n; n = n->next)
      if (auto* d = static_cast<CWString*>(n->item); d && d->GetLength() == 1) delimiters_.push_back(d->GetAt(0));
  }
  ~TokenizerSettingsScope() {
    CWStringTokenizer::ResetSettings();
    CWStringTokenizer::SetEscapeChar(escape_);
    CWStringTokenizer::EnableComments(comments_);
    CWStringTokenizer::SetSkipBlanks(skipBlanks_);
    CWStringTokenizer::SetAcceptEmptyText(acceptEmpty_);
    if (lineComment_.GetLength() == 1) CWStringTokenizer::SetLineCommentMark(lineComment_.GetAt(0));
    if (blockStart_.GetLength() == 1 && blockEnd_.GetLength() == 1)
      CWStringTokenizer::SetCommentMarks(blockStart_.GetAt(0), blockEnd_.GetAt(0));
    for (char16_t c : delimiters_) CWStringTokenizer::AddDelimiter(c);
  }

 private:
  char16_t escape_;
  bool comments_, skipBlanks_, acceptEmpty_;
  CWString lineComment_, blockStart_, blockEnd_;
  std::vector<char16_t> delimiters_;
};

}  // namespace

struct SourceIncludeReader::Readers {
  CZmlIncludeReader zml;
  CZasmIncludeReader zasm;
};

SourceIncludeReader::SourceIncludeReader(const std::u16string& languageFile, bool assembler)
    : readers_(std::make_unique<Readers>()), assembler_(assembler) {
  TokenizerSettingsScope keep;
  CWString path(languageFile.c_str());
  loaded_ = !languageFile.empty() &&
            (assembler ? readers_->zasm.LoadLanguageFile(path) : readers_->zml.LoadLanguageFile(path));
}

SourceIncludeReader::~SourceIncludeReader() = default;

SourceIncludeReader& SourceIncludeReader::For(const std::u16string& languageFile, bool assembler) {
  // A reader per language file and version, so that a build loads each
  // language file once and a changed one is loaded again.
  static std::map<std::u16string, std::unique_ptr<SourceIncludeReader>> cache;
  std::u16string key = (assembler ? u"a|" : u"m|") + languageFile + u"|" + FileVersionText(languageFile);
  auto it = cache.find(key);
  if (it == cache.end()) {
    if (cache.size() > 16) cache.clear();
    it = cache.emplace(key, std::unique_ptr<SourceIncludeReader>(new SourceIncludeReader(languageFile, assembler)))
             .first;
  }
  return *it->second;
}

bool SourceIncludeReader::ReadIncludes(const std::u16string& source, const std::u16string& compiler,
                                       std::vector<std::u16string>& includes) {
  if (!loaded_) return false;
  std::u16string folder = GetDirectoryPart(compiler);
  while (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  std::vector<std::u16string> found;
  bool ok;
  {
    TokenizerSettingsScope keep;
    CWString path(source.c_str());
    ok = assembler_ ? readers_->zasm.ReadIncludes(path, folder, found) : readers_->zml.ReadIncludes(path, folder, found);
  }
  for (const std::u16string& name : found) {
    std::u16string path = port::FullPath(name);
    bool known = false;
    for (const std::u16string& i : includes) known = known || i == path;
    if (!known) includes.push_back(path);
  }
  return ok;
}

std::u16string DecodeScriptText(const std::string& bytes) {
  auto utf16 = [&](size_t from, bool little) {
    std::u16string out;
    for (size_t i = from; i + 1 < bytes.size(); i += 2) {
      auto lo = static_cast<unsigned char>(bytes[i + (little ? 0 : 1)]);
      auto hi = static_cast<unsigned char>(bytes[i + (little ? 1 : 0)]);
      out += static_cast<char16_t>(lo | hi << 8);
    }
    return out;
  };
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
    return utf16(2, true);
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF)
    return utf16(2, false);
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return port::FromUtf8(bytes.substr(3));
  // UTF-16 without a mark: an ASCII first character with a zero after it.
  if (bytes.size() >= 2 && bytes[0] != 0 && static_cast<unsigned char>(bytes[0]) < 0x80 && bytes[1] == 0)
    return utf16(0, true);
  return port::FromSystemCodePage(bytes);
}

namespace {

// One token of a script line: a quoted string (escapes taken out) or a
// bare word; commas are tokens of their own.
struct ScriptToken {
  std::u16string text;
  bool quoted = false;
};

std::vector<ScriptToken> ScriptTokens(const std::u16string& line, bool& inComment) {
  std::vector<ScriptToken> tokens;
  size_t i = 0;
  while (i < line.size()) {
    if (inComment) {
      size_t end = line.find(u"*/", i);
      if (end == std::u16string::npos) return tokens;
      inComment = false;
      i = end + 2;
      continue;
    }
    char16_t c = line[i];
    if (IsBlank(c)) {
      ++i;
    } else if (line.compare(i, 2, u"//") == 0) {
      break;
    } else if (line.compare(i, 2, u"/*") == 0) {
      inComment = true;
      i += 2;
    } else if (c == u',' || c == u'|' || c == u'{' || c == u'}') {
      tokens.push_back({std::u16string(1, c), false});
      ++i;
    } else if (c == u'"' || (c == u'L' && i + 1 < line.size() && line[i + 1] == u'"')) {
      i += c == u'L' ? 2 : 1;
      ScriptToken t{u"", true};
      while (i < line.size()) {
        if (line[i] == u'"') {
          if (i + 1 < line.size() && line[i + 1] == u'"') {  // "" stands for "
            t.text += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if (line[i] == u'\\' && i + 1 < line.size() && line[i + 1] == u'\\') {
          t.text += u'\\';
          i += 2;
          continue;
        }
        t.text += line[i++];
      }
      tokens.push_back(t);
    } else {
      size_t b = i;
      while (i < line.size() && !IsBlank(line[i]) && line[i] != u',' && line[i] != u'"' && line[i] != u'|')
        ++i;
      tokens.push_back({line.substr(b, i - b), false});
    }
  }
  return tokens;
}

// Type words of resources written in blocks or of statements inside them:
// never followed by a file name.
bool IsBlockWord(const std::u16string& w) {
  for (const char16_t* k : {u"DIALOG", u"DIALOGEX", u"MENU", u"MENUEX", u"STRINGTABLE", u"ACCELERATORS",
                            u"VERSIONINFO", u"TOOLBAR", u"DLGINIT", u"TEXTINCLUDE", u"DESIGNINFO", u"LANGUAGE",
                            u"BEGIN", u"END", u"STYLE", u"EXSTYLE", u"CAPTION", u"CLASS", u"FONT_", u"BLOCK",
                            u"VALUE", u"CHARACTERISTICS", u"VERSION", u"POPUP", u"MENUITEM", u"CONTROL"})
    if (EqualsNoCase(w, k)) return true;
  return false;
}

bool IsMemoryOption(const std::u16string& w) {
  for (const char16_t* k : {u"PRELOAD", u"LOADONCALL", u"FIXED", u"MOVEABLE", u"DISCARDABLE", u"PURE", u"IMPURE",
                            u"SHARED", u"NONSHARED"})
    if (EqualsNoCase(w, k)) return true;
  return false;
}

}  // namespace

std::vector<ScriptInput> ScriptInputs(const std::u16string& scriptPath, const std::u16string& text,
                                      const std::u16string& includeFolder) {
  std::vector<ScriptInput> inputs;
  std::u16string folder = GetDirectoryPart(scriptPath);
  bool inComment = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of(u"\r\n", pos);
    if (end == std::u16string::npos) end = text.size();
    std::u16string line = TrimBlanks(text.substr(pos, end - pos));
    pos = end + 1;
    if (!inComment && !line.empty() && line[0] == u'#') {
      std::u16string directive = TrimBlanks(line.substr(1));
      if (directive.compare(0, 7, u"include") != 0) continue;
      std::u16string rest = TrimBlanks(directive.substr(7));
      if (rest.empty() || (rest[0] != u'"' && rest[0] != u'<')) continue;
      size_t close = rest.find(rest[0] == u'"' ? u'"' : u'>', 1);
      if (close == std::u16string::npos) continue;
      std::u16string name = rest.substr(1, close - 1);
      if (name.empty()) continue;
      ScriptInput in{IsAbsoluteStoredPath(name) ? name : folder + name, true, false};
      in.exists = PathExists(in.path, false);
      if (!in.exists && !IsAbsoluteStoredPath(name)) {
        // A header of the resource compiler's own set.
        std::u16string shipped = includeFolder + name;
        if (PathExists(shipped, false)) in = {shipped, true, true};
      }
      inputs.push_back(in);
      continue;
    }
    // name TYPE [memory options] file: a resource kept in a file.
    std::vector<ScriptToken> t = ScriptTokens(line, inComment);
    if (t.size() < 3 || t[0].quoted || IsBlockWord(t[0].text) || IsBlockWord(t[1].text)) continue;
    size_t k = 2;
    while (k < t.size() && !t[k].quoted && IsMemoryOption(t[k].text)) ++k;
    if (k + 1 != t.size()) continue;
    bool comma = false;
    for (const ScriptToken& x : t) comma = comma || (!x.quoted && (x.text == u"," || x.text == u"|"));
    const std::u16string& name = t[k].text;
    if (comma || name.empty() || name.size() > 260 || IsBlockWord(name)) continue;
    // A bare word that names no file is a symbol, not a file name.
    std::u16string path = IsAbsoluteStoredPath(name) ? name : folder + name;
    bool exists = PathExists(path, false);
    if (!t[k].quoted && !exists && name.find(u'.') == std::u16string::npos) continue;
    inputs.push_back({path, false, exists});
  }
  return inputs;
}
