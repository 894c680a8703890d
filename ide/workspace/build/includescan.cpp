/*
 * Finds the files a compile reads besides its input, either by running the compilers' own include
 * readers over a source or by reading the list a tool left beside its output. A caller gets the
 * shared reader of a language file from For and asks it for a source's includes; ListedInputs
 * needs no reader. Both append full paths to the caller's vector.
 */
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
  // A reader per language file, loaded again when the file changes, so
  // that a build loads each language file once. Readers stay as long as
  // the program: a reader handed out is never destroyed under its user by
  // another language file's turn (only a changed file's old reader goes).
  struct Loaded {
    std::u16string version;
    std::unique_ptr<SourceIncludeReader> reader;
  };
  static std::map<std::u16string, Loaded> cache;
  // The prefix keeps the two languages' readers apart even when both are given the same language
  // file.
  std::u16string key = (assembler ? u"a|" : u"m|") + languageFile;
  // Taken before the load, so a file that changes while it is loaded no longer matches at the next
  // call and is loaded again. A failed load is kept too, until the version changes.
  std::u16string version = FileVersionText(languageFile);
  Loaded& loaded = cache[key];
  if (!loaded.reader || loaded.version != version) {
    loaded.reader.reset(new SourceIncludeReader(languageFile, assembler));
    loaded.version = version;
  }
  return *loaded.reader;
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
  // Runs even when the read failed, so includes may have grown although the answer is false. Paths
  // the caller already had there count as known; the comparison is by exact text.
  for (const std::u16string& name : found) {
    std::u16string path = port::FullPath(name);
    bool known = false;
    for (const std::u16string& i : includes) known = known || i == path;
    if (!known) includes.push_back(path);
  }
  return ok;
}

bool ListedInputs(const std::u16string& inputPath, const std::u16string& outputPath,
                  std::vector<std::u16string>& inputs) {
  std::string bytes;
  std::vector<std::u16string> listed;
  if (!port::ReadWholeFile(InputListPath(outputPath), bytes) || !ReadInputList(bytes, listed)) return false;
  const std::u16string input = port::FullPath(inputPath);
  for (const std::u16string& path : listed) {
    std::u16string full = port::FullPath(path);
    // Unlike ReadIncludes, a path listed twice is appended twice.
    if (full != input) inputs.push_back(std::move(full));
  }
  return true;
}
