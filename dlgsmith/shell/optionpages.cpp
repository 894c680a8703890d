/*
 * Keeps the option pages as a flat list whose tree shape comes from parent keys, and applies the
 * text rules of the pages. The page table is shared by the whole process and remembers the page
 * shown last, which also serves as the fallback for an unknown key. Folder and character tests are
 * passed in by the caller.
 */
#include "dlgsmith/shell/optionpages.h"

#include <algorithm>

namespace dlg {

OptionsPageTable::OptionsPageTable() {
  // A parent must stand before its children, because ParentIndex searches only backwards.
  pages_ = {
      {-1, u"General", 139, 0, 0},
      {-1, u"Include paths", 130, 139, 0},
      {-1, u"Code generation", 150, 0, 0},
      {-1, u"Files", 152, 150, 0},
      {-1, u"Resource script template", 153, 150, 0},
  };
}

int OptionsPageTable::ParentIndex(int index) const {
  if (index < 0 || index >= static_cast<int>(pages_.size())) return -1;
  const int key = pages_[static_cast<size_t>(index)].parentKey;
  if (key == 0) return -1;
  // For index 4 the key is 150: index 3 holds 152 and index 2 holds 150, so the result is 2.
  for (int i = index - 1; i >= 0; --i)
    if (pages_[static_cast<size_t>(i)].dialogId == key) return i;
  return -1;
}

int OptionsPageTable::IndexForKey(int key) const {
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i].dialogId == key) return static_cast<int>(i);
  return lastShown_;
}

void OptionsPageTable::SetLastShown(int index) {
  // An index outside the list is ignored and the earlier page stays remembered.
  if (index >= 0 && index < static_cast<int>(pages_.size())) lastShown_ = index;
}

OptionsPageTable& GetOptionsPages() {
  static OptionsPageTable table;
  return table;
}

bool AddIncludePath(std::vector<std::u16string>& paths, std::u16string text,
                    const std::function<bool(const std::u16string&)>& folderExists) {
  if (text.size() > 260) text.resize(260);
  // The length test guards the read of text[1]. "C:" passes and becomes "C:\" before the folder is
  // looked up.
  if (text.size() < 2 || text[1] != u':') return false;
  if (text.back() != u'\\') text += u'\\';
  if (!folderExists(text)) return false;
  paths.push_back(text);
  return true;
}

bool IsAsciiAlphaNumeric(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

std::u16string SanitiseMacroName(std::u16string_view text, const std::function<bool(char16_t)>& isAlphaNumeric) {
  std::u16string out;
  for (char16_t c : text.substr(0, 59)) {
    // The name is cut here, not filtered: "MY_APP-2" gives "MY_APP".
    if (c != u'_' && !isAlphaNumeric(c)) break;
    out += c;
  }
  return out;
}

std::vector<std::u16string> TextFileEntries(const std::vector<std::u16string>& fileNames) {
  std::vector<std::u16string> entries;
  for (const std::u16string& name : fileNames) {
    // Without this test the subtraction below would wrap for short names.
    if (name.size() < 4) continue;
    std::u16string tail = name.substr(name.size() - 4);
    // Only the copied tail is lowered, so "Readme.TXT" matches and yields "Readme" in its own
    // case.
    for (char16_t& c : tail)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (tail == u".txt") entries.push_back(name.substr(0, name.size() - 4));
  }
  return entries;
}

int ForceControlSummary(int forcing, int types) {
  // Tested first so that 0 of 0 types reads as unchecked; 2 of 5 gives 2 and 5 of 5 gives 1.
  if (forcing <= 0) return 0;
  return forcing >= types ? 1 : 2;
}

std::u16string CodePageName(uint32_t codePage, const std::u16string& systemName) {
  if (!systemName.empty()) return systemName;
  std::u16string name = u"      (Unknown)";
  const std::string digits = std::to_string(codePage);
  // The digits replace leading blanks, so 1252 gives "1252  (Unknown)" and 65001 gives "65001
  // (Unknown)", with the bracket in the same column.
  for (size_t i = 0; i < digits.size() && i < name.size(); ++i) name[i] = static_cast<char16_t>(digits[i]);
  return name;
}

}  // namespace dlg
