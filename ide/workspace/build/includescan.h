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

// What a tool read to make an output: the list it left beside the output
// at its last run (the resource compiler beside a .res, the compilers
// beside an object), the input itself left out, appended to inputs in its
// order; the list names the places looked at before a file was found too.
// false, with nothing appended, when there is no whole list: a tool that
// lists nothing, or an output of an earlier release.
bool ListedInputs(const std::u16string& inputPath, const std::u16string& outputPath,
                  std::vector<std::u16string>& inputs);
