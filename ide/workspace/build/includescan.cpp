#include "ide/workspace/build/includescan.h"

#include <cstdint>
#include <map>
#include <memory>

#include "foundation/errorlist.h"
#include "foundation/hashtable.h"
#include "foundation/inputlist.h"
#include "foundation/langfile.h"
#include "foundation/paths.h"
#include "ide/workspace/build/toolpaths.h"
#include "ide/workspace/model/paths.h"
#include "ide/workspace/model/project.h"
#include "port/fs.h"
#include "port/port.h"

namespace {

// The include-text code of both languages' language files.
constexpr int32_t kIncludeTextCode = 0x4052;

bool KeepIncludeCode(int32_t code) { return code == kIncludeTextCode; }

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == 0x3000 || c == 0xFEFF; }

std::u16string TrimBlanks(const std::u16string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace

SourceIncludeForms::SourceIncludeForms(const std::u16string& languageFile, bool assembler) : assembler_(assembler) {
  // The spellings the language file gives the include code, looked up as
  // the compilers' lexers look up a keyword. A table per file and time, so
  // that a build reads each language file once.
  static std::map<std::u16string, std::vector<std::u16string>> cache;
  std::u16string key = languageFile + u"|" + FileTimeText(languageFile);
  auto it = cache.find(key);
  if (it == cache.end()) {
    std::vector<std::u16string> words;
    CInterCodeTable table;
    CErrorList errors(100);
    if (!languageFile.empty() &&
        LoadLanguageFileForRun(CWString(languageFile.c_str()), table, KeepIncludeCode, true, errors, 1)) {
      // Every spelling the loaded table gives the include code.
      for (int i = 0; i < table.GetBucketCount(); ++i) {
        auto* e = static_cast<const CInterCodeEntry*>(table.GetValueAt(i));
        if (e && e->m_code == kIncludeTextCode)
          words.emplace_back(e->m_keyword.GetText(), e->m_keyword.GetLength());
      }
    }
    if (words.empty()) words = {u"包含文", u"包含文本"};
    if (cache.size() > 16) cache.clear();
    it = cache.emplace(key, words).first;
  }
  keywords_ = it->second;
}

std::u16string SourceIncludeForms::IncludedName(const std::u16string& rawLine) const {
  std::u16string line = TrimBlanks(rawLine);
  std::u16string inner;
  if (assembler_ && !line.empty() && line[0] == u'\u300A') {  // 《path》
    size_t close = line.find(u'\u300B', 1);
    if (close == std::u16string::npos) return std::u16string();
    inner = line.substr(1, close - 1);
  } else {
    if (line.empty() || line[0] != u'.') return std::u16string();
    std::u16string rest = TrimBlanks(line.substr(1));
    size_t open = rest.find(u'<');
    if (open == std::u16string::npos) return std::u16string();
    std::u16string word = TrimBlanks(rest.substr(0, open));
    bool keyword = false;
    for (const std::u16string& k : keywords_) keyword = keyword || k == word;
    size_t close = rest.find(u'>', open + 1);
    if (!keyword || close == std::u16string::npos) return std::u16string();
    inner = rest.substr(open + 1, close - open - 1);
  }
  inner = TrimBlanks(inner);
  if (!inner.empty() && inner[0] == u'*') {
    std::u16string name = TrimBlanks(inner.substr(1));
    return name.empty() ? name : u"*" + name;
  }
  return inner;
}

std::u16string ResolveIncludedName(const std::u16string& includingFile, const std::u16string& includeFolder,
                                   std::u16string name) {
  CWString base;
  if (!name.empty() && name[0] == u'*') {
    name.erase(0, 1);
    base = CWString(includeFolder.c_str());
  } else {
    base = FolderOf(CWString(includingFile.c_str()));
  }
  CWString resolved = ResolveRelativePath(base, CWString(name.c_str()));
  return port::FullPath(std::u16string(resolved.GetText(), resolved.GetLength()));
}

bool ScriptInputs(const std::u16string& scriptPath, const std::u16string& outputPath,
                  std::vector<std::u16string>& inputs) {
  std::string bytes;
  std::vector<std::u16string> listed;
  if (!port::ReadWholeFile(InputListPath(outputPath), bytes) || !ReadInputList(bytes, listed)) return false;
  const std::u16string script = port::FullPath(scriptPath);
  for (const std::u16string& path : listed) {
    std::u16string full = port::FullPath(path);
    if (full != script) inputs.push_back(std::move(full));
  }
  return true;
}
