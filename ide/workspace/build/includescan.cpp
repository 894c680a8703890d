#include "ide/workspace/build/includescan.h"

#include <cstdint>
#include <map>
#include <memory>

#include "foundation/inputlist.h"
#include "foundation/linklist.h"
#include "foundation/tokenizer.h"
#include "ide/workspace/build/toolpaths.h"
#include "ide/workspace/model/paths.h"
#include "ide/workspace/model/project.h"
#include "port/fs.h"
#include "port/port.h"
#include "zasm/macro.h"
#include "zml/source.h"

struct SourceIncludeReader::Readers {
  CZmlIncludeReader zml;
  CZasmIncludeReader zasm;
};

SourceIncludeReader::SourceIncludeReader(const std::u16string& languageFile, bool assembler)
    : readers_(std::make_unique<Readers>()), assembler_(assembler) {
  CTokenizerSettingsScope keep;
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
    CTokenizerSettingsScope keep;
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
