// An independent .res reader for the tests: lists each entry's type, name,
// language, memory flags and data, written apart from Dlgsmith's reader so
// that the two check each other.
#pragma once

#include <string>
#include <vector>

namespace reslist {

struct Entry {
  std::string type;  // "#5" for a number, else the name (UTF-8)
  std::string name;  // "#101" for a number, else the name
  unsigned language = 0;
  unsigned memoryFlags = 0;
  std::string data;
};

// false (with a reason) when the file is not a well-formed .res file.
bool List(const std::string& bytes, std::vector<Entry>& entries, std::string& why);
// "type name language size" lines, sorted, with upper-case names: the form
// in which two compilers' outputs are compared.
std::string Normalised(const std::vector<Entry>& entries, bool withData);
// Gives the RT_ICON and RT_CURSOR images new ids 1, 2, ... in the order
// the groups (taken by type, name and language) list them, in the groups
// and in the images' names: for outputs of compilers that number images
// their own way.
void RenumberImages(std::vector<Entry>& entries);

}  // namespace reslist
