// The files a source or a resource script reads besides itself, found as
// the tools find them: the includes of both source languages as their
// compilers read them, and the headers and named files of a resource
// script read in the script's own encoding.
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

// A resource script's text in its own encoding: UTF-16 (either byte order)
// or UTF-8 by its byte-order mark, otherwise the system code page, switched
// by "#pragma code_page(N)" lines as the resource compilers do.
std::u16string DecodeScriptText(const std::string& bytes);

// What a resource script reads: the files its #include lines name (found
// beside it, else in the tool's include folder, else noted missing beside
// it) and the files its resource statements name (ICON, BITMAP, RCDATA, a
// type of the user's, ...), with C escapes taken out of quoted names.
struct ScriptInput {
  std::u16string path;
  bool include = false;  // a header, scanned in turn
  bool exists = false;
};
std::vector<ScriptInput> ScriptInputs(const std::u16string& scriptPath, const std::u16string& text,
                                      const std::u16string& includeFolder);
