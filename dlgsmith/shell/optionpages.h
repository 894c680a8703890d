// The Preferences dialog without its windows: the table of option pages
// (title, dialog template, parent page), the page shown last, and the rules
// of the shell's pages (include paths, the Unicode macro, the UI language
// and template lists, the "Force CONTROL Statement" summary, code-page
// names).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dlg {

struct OptionsPage {
  int titleText = -1;  // UI text number of the title; −1 when title is given
  std::u16string title;
  int dialogId = 0;    // the page's template and its key
  int parentKey = 0;   // dialog id of the parent page; 0 at the top
  int parameter = 0;   // handed to the page at creation
};

class OptionsPageTable {
 public:
  // The shell's five pages: General (139) with Include paths (130), Code
  // generation (150) with Files (152) and Resource script template (153).
  OptionsPageTable();
  // Editors add their pages after the shell's, in the order they register.
  void Add(OptionsPage page) { pages_.push_back(std::move(page)); }
  const std::vector<OptionsPage>& Pages() const { return pages_; }
  std::vector<OptionsPage>& Pages() { return pages_; }
  // The nearest earlier page whose dialog id is the page's parent key; −1
  // for a top-level page or a parent that is not listed before it.
  int ParentIndex(int index) const;
  // The first page with that dialog id, else the page shown last.
  int IndexForKey(int key) const;
  int LastShown() const { return lastShown_; }
  void SetLastShown(int index);

 private:
  std::vector<OptionsPage> pages_;
  int lastShown_ = 0;
};

OptionsPageTable& GetOptionsPages();

// "Add" on the include-paths page: the text must name a drive path (second
// character ":"), gets a final backslash, and is appended when the folder
// exists. At most 260 units are taken. False when nothing was added.
bool AddIncludePath(std::vector<std::u16string>& paths, std::u16string text,
                    const std::function<bool(const std::u16string&)>& folderExists);

// The Unicode macro as stored: at most 59 units, cut at the first unit that
// is neither alphanumeric (by the given test) nor "_".
std::u16string SanitiseMacroName(std::u16string_view text, const std::function<bool(char16_t)>& isAlphaNumeric);
bool IsAsciiAlphaNumeric(char16_t c);

// Entries offered for a folder's ".txt" files (in the order listed): the
// file names without their last four characters.
std::vector<std::u16string> TextFileEntries(const std::vector<std::u16string>& fileNames);

// The "Force CONTROL Statement" summary of the control types: 0 unchecked
// (none), 1 checked (all), 2 indeterminate.
int ForceControlSummary(int forcing, int types);

// A code page's name: the system's description, or "      (Unknown)" with
// the number written over its start.
std::u16string CodePageName(uint32_t codePage, const std::u16string& systemName);

}  // namespace dlg
