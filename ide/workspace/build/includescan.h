// The files a source or a resource script reads besides itself, found as
// the tools find them: the include lines of both source languages in the
// vocabulary of their language files, and the headers and named files of
// a resource script read in the script's own encoding.
#pragma once

#include <string>
#include <vector>

// The include-text keyword of a language file (its spellings of the
// include code) and whether the plain form 《path》 counts (the
// assembler's).
class SourceIncludeForms {
 public:
  // Reads the language file's spellings; without a readable file, or one
  // that spells no include, the shipped spellings (包含文, 包含文本) count.
  SourceIncludeForms(const std::u16string& languageFile, bool assembler);
  // The name an include line gives (trimmed, with a leading '*' when it is
  // of the tool's include folder); empty when the line includes nothing.
  std::u16string IncludedName(const std::u16string& line) const;

 private:
  std::vector<std::u16string> keywords_;
  bool assembler_;
};

// The path of an included name as the compilers resolve it: "*name" in the
// tool's include folder, any other name against the including file's
// folder ('/' read as '\', "." and ".." applied).
std::u16string ResolveIncludedName(const std::u16string& includingFile, const std::u16string& includeFolder,
                                   std::u16string name);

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
