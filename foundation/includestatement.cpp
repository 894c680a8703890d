/*
 * Recognizes an include or library statement in a list of lexed words and extracts the file name
 * between its marks. One pass records all words and the places of the non-blank ones; the syntax
 * is checked on the latter, while the name is joined from the former so inner blanks survive. The
 * result points into the given list, which must outlive it.
 */
#include "foundation/includestatement.h"

#include <vector>

namespace {

// Relies on the blank codes forming one unbroken range from kSpace to kLf.
bool IsBlankCode(int32_t code) { return code >= includecode::kSpace && code <= includecode::kLf; }

}  // namespace

IncludeStatement ReadIncludeStatement(CLexWordList& statement, bool markForms) {
  IncludeStatement s;
  if (!MayBeIncludeStatement(statement, markForms)) return s;
  std::vector<const CLexWord*> words;  // every word, blanks included
  std::vector<size_t> marked;          // the places of the words that are not blanks
  for (CLinkNode* n = statement.GetFirst(); n; n = n->next) {
    const auto* w = static_cast<const CLexWord*>(n->item);
    if (!IsBlankCode(w->code)) marked.push_back(words.size());
    words.push_back(w);
  }
  if (marked.empty()) return s;
  const CLexWord* first = words[marked[0]];
  const CLexWord* last = words[marked.back()];
  s.first = first;
  s.last = last;
  size_t from = 0;  // the first word of the name
  int32_t close = 0;
  if (markForms && (first->code == includecode::kIncludeOpen || first->code == includecode::kLibraryOpen)) {
    s.kind = first->code == includecode::kIncludeOpen ? IncludeStatement::kInclude : IncludeStatement::kLibrary;
    s.markForm = true;
    close = s.kind == IncludeStatement::kInclude ? includecode::kIncludeClose : includecode::kLibraryClose;
    // An opening mark alone is also the last word, so the fault then points at it.
    if (marked.size() < 2 || last->code != close) {
      s.fault = IncludeStatement::kNoCloseMark;
      s.at = last;
      return s;
    }
    from = marked[0] + 1;
  } else {
    if (first->code != includecode::kDot || marked.size() < 2) {
      // Returns a fresh result, dropping the first and last already set, since this is no include
      // statement.
      return IncludeStatement();
    }
    int32_t keyword = words[marked[1]]->code;
    if (keyword != includecode::kKeyIncludeText && keyword != includecode::kKeyLibrary) {
      return IncludeStatement();
    }
    s.kind = keyword == includecode::kKeyIncludeText ? IncludeStatement::kInclude : IncludeStatement::kLibrary;
    if (marked.size() < 3 || words[marked[2]]->code != includecode::kLess) {
      s.fault = IncludeStatement::kNoOpenMark;
      // With nothing after the keyword there is no wrong word to point at, so the fault goes to
      // the dot.
      s.at = marked.size() < 3 ? first : words[marked[2]];
      return s;
    }
    close = includecode::kGreater;
    // Only the last non-blank word counts as the closing mark; an earlier one becomes part of the
    // name.
    if (marked.size() < 4 || last->code != close) {
      s.fault = IncludeStatement::kNoCloseMark;
      s.at = last;
      return s;
    }
    from = marked[2] + 1;
  }
  // The source text between the marks, blanks inside it kept.
  for (size_t i = from; i < marked.back(); ++i) s.name += words[i]->text;
  s.name.Trim();
  // A leading star is a flag and not part of the name: "* a.inc" sets toolFolder and leaves
  // "a.inc". A star alone ends as an empty name below.
  if (!s.name.IsEmpty() && s.name.GetAt(0) == u'*') {
    s.toolFolder = true;
    s.name = s.name.MidToEnd(1);
    s.name.Trim();
  }
  if (s.name.IsEmpty()) {
    s.fault = IncludeStatement::kEmptyName;
    s.at = first;
  }
  return s;
}
