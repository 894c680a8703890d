// The files a source or a resource script reads besides itself: the
// includes of both source languages as their compilers read them, and the
// files the resource compiler listed as read for a script.
#pragma once

#include <memory>
#include <string>
#include <vector>

// What a source of either language includes, asked of its compiler's own
// reader (ZML's preprocessor, ZASM's macro pass) with the language file
// the compiler reads: comments, line ends, statements over lines, macros
// and names as the compile takes them.
class SourceIncludeReader {
 public:
  // One reader per language file and version, kept for the builds after.
  static SourceIncludeReader& For(const std::u16string& languageFile, bool assembler);
  ~SourceIncludeReader();
  // Appends the files the source includes, directly or through a header
  // (full paths, whether or not they exist), each once, in the order met;
  // compiler is the compiler's path (its folder holds the Include folder).
  // False when the source or the language file cannot be read (a compile
  // of it fails too).
  bool ReadIncludes(const std::u16string& source, const std::u16string& compiler,
                    std::vector<std::u16string>& includes);

 private:
  SourceIncludeReader(const std::u16string& languageFile, bool assembler);
  struct Readers;
  std::unique_ptr<Readers> readers_;
  bool loaded_ = false;
  bool assembler_;
};

// What the resource compiler read to make a script's compiled resources:
// the list of files it left beside its output at its last run (the script
// itself left out), appended to inputs in its order. false, with nothing
// appended, when there is no whole list: a compiler that lists nothing, or
// an output of an earlier release; the script then compiles again.
bool ScriptInputs(const std::u16string& scriptPath, const std::u16string& outputPath,
                  std::vector<std::u16string>& inputs);
