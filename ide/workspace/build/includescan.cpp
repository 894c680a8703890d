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

namespace {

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
  // A reader per language file, loaded again when the file changes, so
  // that a build loads each language file once. Readers stay as long as
  // the program: a reader handed out is never destroyed under its user by
  // another language file's turn (only a changed file's old reader goes).
  struct Loaded {
    std::u16string version;
    std::unique_ptr<SourceIncludeReader> reader;
  };
  static std::map<std::u16string, Loaded> cache;
  std::u16string key = (assembler ? u"a|" : u"m|") + languageFile;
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

bool ListedInputs(const std::u16string& inputPath, const std::u16string& outputPath,
                  std::vector<std::u16string>& inputs) {
  std::string bytes;
  std::vector<std::u16string> listed;
  if (!port::ReadWholeFile(InputListPath(outputPath), bytes) || !ReadInputList(bytes, listed)) return false;
  const std::u16string input = port::FullPath(inputPath);
  for (const std::u16string& path : listed) {
    std::u16string full = port::FullPath(path);
    if (full != input) inputs.push_back(std::move(full));
  }
  return true;
}
