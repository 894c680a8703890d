// Editor configuration files (.zhc) and code templates (.zat): the keyword
// lists of both languages, the quick-input lists and template folders, and
// the completion-word and tip tables. All files are system-code-page text,
// read line by line; lines end with CR LF or LF.
#pragma once

#include <string>
#include <vector>

struct CSystemOptions;

// Reads the configuration lines of a file: each line converted to wide
// text, trimmed at both ends; empty lines and lines starting with ';' are
// skipped.
class ConfigLineReader {
 public:
  // false when the file cannot be read.
  bool Open(const std::u16string& path);
  void OpenText(std::string bytes);
  // The next line of the file as it stands (without its line end); false at
  // the end.
  bool ReadRawLine(std::u16string& line);
  // The next configuration line; false when no line is left.
  bool ReadConfigLine(std::u16string& line);
  // A configuration line joined with the lines that follow while it ends
  // in a backslash (the backslashes dropped).
  bool ReadContinuedLines(std::u16string& line);

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

// Twelve keyword lists: 0 to 7 for ZASM, 8 to 11 for ZML lists 0 to 3;
// words separated by blanks.
struct CSyntaxWordLists {
  std::u16string lists[12];
};

// Both return true when at least one valid list header was read.
bool LoadAsmSyntaxWords(const std::u16string& path, CSyntaxWordLists& words);
bool LoadZmlSyntaxWords(const std::u16string& path, CSyntaxWordLists& words);

// The "<刷新模板列表>" entry that heads every template list.
extern const char16_t kRefreshTemplates[];

struct CQuickInputConfig {
  std::u16string zasmQuickInputPath;
  // Each group: entry 0 names the group, the others are its entries.
  std::vector<std::vector<std::u16string>> zasmGroups;
  std::u16string zasmTemplateFolder;
  std::vector<std::u16string> zasmTemplateNames;
  std::u16string zmlQuickInputPath;
  std::vector<std::u16string> zmlEntries;
  std::u16string zmlTemplateFolder;
  std::vector<std::u16string> zmlTemplateNames;

  void SetZasmTemplateFolder(const std::u16string& folder);
  void SetZmlTemplateFolder(const std::u16string& folder);
  // Index 0 rescans the folder and answers -1; index i reads template i
  // into text and answers its length (-1 for an index past the list).
  int PickZasmTemplate(int index, std::u16string& text);
  int PickZmlTemplate(int index, std::u16string& text);

  // Adds the templates below folder to names, depth first in file-system
  // order: each ".zat" file as its path below the first rootLength
  // characters (and the backslash after them), without ".zat". Linked
  // folders (reparse points) are not entered.
  static void ScanTemplateFolder(const std::u16string& folder, std::vector<std::u16string>& names,
                                 size_t rootLength);
};

bool LoadZasmQuickInput(const std::u16string& path, CQuickInputConfig& config);
bool LoadZmlQuickInput(const std::u16string& path, CQuickInputConfig& config);

// Splits a quick-input entry into its text, its comment (from the first
// "∥" on) and its accelerator (0 for none).
void ParseQuickInputEntry(const std::u16string& entry, std::u16string& text, std::u16string& comment,
                          char16_t& accelerator);
// ParseQuickInputEntry of group[n]; false when n is outside the group.
bool GetQuickInputEntry(const std::vector<std::u16string>& group, size_t n, std::u16string& text,
                        std::u16string& comment, char16_t& accelerator);

// Every line of the file, unchanged, joined with CR LF; false when the file
// cannot be read.
bool ReadTemplateText(const std::u16string& path, std::u16string& text);

struct CWordTipEntry {
  std::u16string word;
  std::u16string text;
  std::string wordUtf8;
};

struct CWordTipTable {
  std::vector<CWordTipEntry> entries;
  std::u16string path;  // what the entries were read from
};

// Tables 1 ZASM completion words, 2 ZASM tips, 3 ZML completion words,
// 4 ZML tips.
class CWordTipTables {
 public:
  // (Re)reads every table whose path differs from the one it was read from.
  void Load(const std::u16string (&paths)[4]);
  size_t Count(int table) const;
  // Entry i's word in UTF-8, or nullptr for a table outside 1 to 4 or an
  // index past the table.
  const std::string* GetWord(size_t i, int table) const;
  const std::u16string* GetText(size_t i, int table) const;
  const CWordTipTable* Table(int table) const;

 private:
  CWordTipTable tables_[4];
};

// Reads the entries of one word table file (false when it cannot be read).
bool LoadWordTable(const std::u16string& path, std::vector<CWordTipEntry>& entries);

// A configured path made usable: one that begins with '.' is taken from the
// program folder.
std::u16string ResolveConfigPath(const std::u16string& programFolder, const std::u16string& path);

// Reads every configuration file and template folder that the options
// name, in the order the main frame reads them.
void LoadEditorConfiguration(const CSystemOptions& options, const std::u16string& programFolder,
                             CSyntaxWordLists& words, CQuickInputConfig& quickInput, CWordTipTables& tips);
