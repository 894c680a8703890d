// The include and library statements of both source languages, read from a
// statement's words as the source lexers cut them (blanks kept as words):
// ".keyword <name>" with the language file's include-text or library
// keyword, and the assembler's mark forms 《name》 and 〈name〉. The name is
// the source text between the marks, trimmed at both ends; a leading '*'
// names the tool's own Include or lib folder. Both compilers take every
// include and library name from here.
#pragma once

#include <cstdint>

#include "foundation/tokenizer.h"

// Token codes the two source languages share for these statements.
namespace includecode {
constexpr int32_t kSpace = 4098;  // space, tab, CR and LF are 4098..4101
constexpr int32_t kLf = 4101;
constexpr int32_t kGreater = 8219;
constexpr int32_t kLess = 8220;
constexpr int32_t kDot = 8235;
constexpr int32_t kIncludeOpen = 8296;   // 《
constexpr int32_t kIncludeClose = 8297;  // 》
constexpr int32_t kLibraryOpen = 8298;   // 〈
constexpr int32_t kLibraryClose = 8299;  // 〉
constexpr int32_t kKeyIncludeText = 16466;
constexpr int32_t kKeyLibrary = 16467;
}  // namespace includecode

struct IncludeStatement {
  enum Kind { kNone, kInclude, kLibrary };
  enum Fault { kFine, kNoOpenMark, kNoCloseMark, kEmptyName };
  Kind kind = kNone;
  bool markForm = false;    // 《name》 or 〈name〉
  Fault fault = kFine;
  const CLexWord* first = nullptr;  // the statement's first word that is not a blank
  const CLexWord* last = nullptr;   // its last word that is not a blank
  const CLexWord* at = nullptr;     // where a fault is told
  bool toolFolder = false;  // the name began with '*'
  CWString name;            // without the '*', trimmed
};

// Whether a statement can be an include or library statement at all: its
// first word that is not a blank opens a mark form (markForms), or it is a
// dot followed by the include-text or library keyword. Every statement of
// a source passes here before it is read, so this looks at no more than
// its first two words and makes nothing.
inline bool MayBeIncludeStatement(const CLexWordList& statement, bool markForms) {
  auto code = [](const CLinkNode* n) { return static_cast<const CLexWord*>(n->item)->code; };
  auto blank = [](int32_t c) { return c >= includecode::kSpace && c <= includecode::kLf; };
  const CLinkNode* n = statement.GetFirst();
  while (n && blank(code(n))) n = n->next;
  if (!n) return false;
  int32_t first = code(n);
  if (markForms && (first == includecode::kIncludeOpen || first == includecode::kLibraryOpen)) return true;
  if (first != includecode::kDot) return false;
  for (n = n->next; n && blank(code(n));) n = n->next;
  return n && (code(n) == includecode::kKeyIncludeText || code(n) == includecode::kKeyLibrary);
}

// Reads a statement whose words carry their token codes. markForms: the
// assembler's 《》 and 〈〉 forms count. kind is kNone for any other
// statement.
IncludeStatement ReadIncludeStatement(CLexWordList& statement, bool markForms);
