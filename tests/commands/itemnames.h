// The names a person may type for a new or renamed item, with a word of
// the reason each refusal must give, shared by every road that takes a
// name (the new-item dialog's three pages, the tree's label edit of a
// solution, project, folder or file).
#pragma once

#include <string>
#include <vector>

namespace itemnames {

struct Refused {
  std::u16string name;
  const char16_t* says;  // a part of the message
};

inline std::vector<Refused> RefusedNames() {
  return {
      {u"", u"不能为空"},
      {u"   ", u"空格"},
      {u"\u3000", u"空格"},
      {u"CON", u"CON"},
      {u"nul", u"NUL"},
      {u"COM1", u"COM1"},
      {u"LPT9.txt", u"LPT9"},
      {u"CONIN$", u"CONIN$"},
      {u"Aux .zmp", u"AUX"},
      {u".", u"点"},
      {u"..", u"点"},
      {u"a?b", u"不能包含"},
      {u"a\"b", u"不能包含"},
      {u"tab\tname", u"控制字符"},
      {u"..\\..\\逃出", u"路径分隔符"},
      {u"a/b", u"路径分隔符"},
      {u"a.", u"结尾"},
      {u"a ", u"结尾"},
      {u"工程\u3000", u"结尾"},  // a full-width blank would not show in the tree
      {u"Nu\u00f1ez", u"U+00F1"},
      {u"\U0001F600", u"U+1F600"},
  };
}

// Names that are fine though they look like the refused ones.
inline std::vector<std::u16string> TakenNames() {
  return {u"CONSOLE", u"COM10", u"LPT", u"nul1", u"a..b", u" lead", u"名称 a.b-c_(1)", u"Léa"};
}

}  // namespace itemnames
