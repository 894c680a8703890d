// The compiler object of one run: source context, parser state and mount
// context; and the program's entry.
#pragma once

#include <string>

#include "zml/parser.h"
#include "zml/source.h"

class CMountContext;

class CCompiler {
 public:
  CCompiler();
  // Clears the mount context (when one was made).
  ~CCompiler();
  CCompiler(const CCompiler&) = delete;
  CCompiler& operator=(const CCompiler&) = delete;

  void SetProgramFolder(const std::u16string* folder) { programFolder_ = folder; }

  // Loads the language file (system-code-page path) into the keyword table.
  // On failure records 189 with the path and answers false.
  bool LoadLanguageFile(const char* path);
  // Reads, preprocesses and parses the source. True on success.
  bool Compile(const char* sourcePath, bool debug);
  // Hands every loaded source path, in load order, to ZMount.
  void AddDebugFileNames();
  // Prints the collected messages; answers the list's error count.
  int PrintMessages();
  // Prints the warnings of a compile that succeeded (data or literals that
  // kept only their low-order bytes), so that no value changes silently.
  void PrintWarnings();
  // Prints why code generation failed, at the sentence it concerns.
  void PrintGenerateError();

  CSourceContext& Source() { return source_; }
  CZMLParser& Parser() { return parser_; }
  CMountContext* Mount() const { return mount_; }
  const std::u16string& ProgramFolder() const;

 private:
  const std::u16string* programFolder_ = nullptr;
  CSourceContext source_;
  CZMLParser parser_;
  CMountContext* mount_ = nullptr;
};

// The form library a form block is compiled through (beside the program).
std::u16string FormLibraryPath();

// The program: command line to exit code.
int ZmlMain(int argc, const char* const* argv);
