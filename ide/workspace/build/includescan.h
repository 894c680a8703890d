// The files a source or a resource script reads besides itself: the
// include lines of both source languages in the vocabulary of their
// language files, found as the compilers find them, and the files the
// resource compiler listed as read for a script.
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

// What the resource compiler read to make a script's compiled resources:
// the list of files it left beside its output at its last run (the script
// itself left out), appended to inputs in its order. false, with nothing
// appended, when there is no whole list: a compiler that lists nothing, or
// an output of an earlier release; the script then compiles again.
bool ScriptInputs(const std::u16string& scriptPath, const std::u16string& outputPath,
                  std::vector<std::u16string>& inputs);
