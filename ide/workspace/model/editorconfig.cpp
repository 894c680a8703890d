/*
 * Reads the editor's configuration files and template folders into keyword lists, quick-input
 * groups and word tables. ConfigLineReader holds a whole file in memory and hands out its lines
 * raw, trimmed or joined; the loaders differ in which of these they use and how they split the
 * result. Template lists keep only names, and a template's text is read from disk each time it is
 * picked. LoadEditorConfiguration runs all the loaders once, resolving each path first.
 */
#include "ide/workspace/model/editorconfig.h"

#include "ide/workspace/model/options.h"
#include "ide/workspace/model/paths.h"
#include "port/fs.h"
#include "port/port.h"

const char16_t kRefreshTemplates[] = u"<刷新模板列表>";

namespace {

// Besides ASCII white space this takes the ideographic space U+3000, which Chinese text uses for
// indentation.
bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r') || c == u'\u3000'; }

std::u16string Trim(const std::u16string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// The search goes on behind the inserted text, so a replacement is not scanned again. from must
// not be empty, as an empty string matches at every position.
void ReplaceAll(std::u16string& s, const std::u16string& from, const std::u16string& to) {
  for (size_t p = 0; (p = s.find(from, p)) != std::u16string::npos; p += to.size()) s.replace(p, from.size(), to);
}

// Fills listCount lists starting at firstList. Words are appended and nothing is cleared here, so
// a caller that wants only this file's words passes empty lists.
bool LoadSyntaxWords(const std::u16string& path, CSyntaxWordLists& words, int listCount, int firstList) {
  ConfigLineReader reader;
  if (!reader.Open(path)) return false;
  bool anyHeader = false;
  int current = -1;
  std::u16string line;
  while (reader.ReadConfigLine(line)) {
    if (line.compare(0, 2, u"%%") == 0) {
      // A line of percent signs alone must become an empty rest; passing npos to substr would
      // throw.
      std::u16string rest = Trim(line.substr(line.find_first_not_of(u'%') == std::u16string::npos
                                                 ? line.size()
                                                 : line.find_first_not_of(u'%')));
      // A header with no valid digit leaves current at -1, so the lines below it are dropped until
      // the next valid header.
      current = -1;
      // Only the first character after the percent signs counts. With listCount 4 and firstList 8,
      // "%%2" selects list 10 and "%%5" selects none.
      if (!rest.empty() && rest[0] >= u'0' && rest[0] < u'0' + listCount) {
        current = firstList + (rest[0] - u'0');
        anyHeader = true;
      }
      continue;
    }
    // The added blank keeps the last word of this line apart from the first word of the next.
    if (current >= 0) words.lists[current] += line + u" ";
  }
  return anyHeader;
}

void SetTemplateFolder(const std::u16string& folder, std::u16string& stored, std::vector<std::u16string>& names) {
  stored = folder;
  // The scan and PickTemplate put their own backslash after the folder, and the scan cuts names at
  // the folder's length plus one, so a trailing backslash must not stay in stored.
  if (!stored.empty() && stored.back() == u'\\') stored.pop_back();
  if (stored.empty()) return;
  names.assign(1, kRefreshTemplates);
  CQuickInputConfig::ScanTemplateFolder(stored, names, stored.size());
}

// The refresh entry takes index 0, so names[index] is the template itself without any shift.
int PickTemplate(int index, const std::u16string& folder, std::vector<std::u16string>& names, std::u16string& text) {
  if (index == 0) {
    if (!folder.empty()) {
      names.assign(1, kRefreshTemplates);
      CQuickInputConfig::ScanTemplateFolder(folder, names, folder.size());
    }
    return -1;
  }
  if (index < 0 || static_cast<size_t>(index) >= names.size()) return -1;
  // ReadTemplateText leaves text alone when the file cannot be opened; clearing it first makes
  // that case answer 0 instead of the length of old text.
  text.clear();
  ReadTemplateText(folder + u"\\" + names[index] + u".zat", text);
  return static_cast<int>(text.size());
}

}  // namespace

// --- Lines ----------------------------------------------------------------------

bool ConfigLineReader::Open(const std::u16string& path) {
  bytes_.clear();
  pos_ = 0;
  return !path.empty() && port::ReadWholeFile(path, bytes_);
}

void ConfigLineReader::OpenText(std::string bytes) {
  bytes_ = std::move(bytes);
  pos_ = 0;
}

// A last line without a line end is still delivered, while a line end at the very end of the file
// adds no empty line. For "a", CR, LF, "b" the first call answers "a" and moves pos_ to 3, the
// second answers "b".
bool ConfigLineReader::ReadRawLine(std::u16string& line) {
  if (pos_ >= bytes_.size()) return false;
  size_t end = bytes_.find('\n', pos_);
  size_t next = end == std::string::npos ? bytes_.size() : end + 1;
  if (end == std::string::npos) end = bytes_.size();
  // The size test limits this to a CR that stands before an LF; a CR as the file's last byte stays
  // in the line.
  if (end > pos_ && bytes_[end - 1] == '\r' && end < bytes_.size()) --end;  // CR LF reads as LF
  line = port::FromSystemCodePage(std::string_view(bytes_).substr(pos_, end - pos_));
  pos_ = next;
  return true;
}

bool ConfigLineReader::ReadConfigLine(std::u16string& line) {
  std::u16string raw;
  while (ReadRawLine(raw)) {
    line = Trim(raw);
    if (line.empty() || line[0] == u';') continue;
    return true;
  }
  return false;
}

// The pieces are joined without a separator, and each is already trimmed, so indentation of a
// continuation line is lost. Empty and ';' lines between them are skipped. When the file ends
// after a backslash, what was gathered so far still counts as a line.
bool ConfigLineReader::ReadContinuedLines(std::u16string& line) {
  if (!ReadConfigLine(line)) return false;
  std::u16string next;
  while (!line.empty() && line.back() == u'\\') {
    while (!line.empty() && line.back() == u'\\') line.pop_back();
    if (!ReadConfigLine(next)) break;
    line += next;
  }
  return true;
}

// --- Syntax words ----------------------------------------------------------------

bool LoadAsmSyntaxWords(const std::u16string& path, CSyntaxWordLists& words) {
  return LoadSyntaxWords(path, words, 8, 0);
}

bool LoadZmlSyntaxWords(const std::u16string& path, CSyntaxWordLists& words) {
  // The file numbers its lists from 0 as the ZASM file does; the offset 8 puts them behind the
  // eight ZASM lists in the same structure.
  return LoadSyntaxWords(path, words, 4, 8);
}

// --- Quick input -------------------------------------------------------------------

bool LoadZasmQuickInput(const std::u16string& path, CQuickInputConfig& config) {
  // Path and groups are reset before the file is opened, so an unreadable file leaves no groups of
  // an earlier one behind.
  config.zasmQuickInputPath = path;
  config.zasmGroups.clear();
  ConfigLineReader reader;
  if (!reader.Open(path)) return false;
  std::vector<std::u16string> group;
  std::u16string line;
  while (reader.ReadConfigLine(line)) {
    // Here the separator must be the whole line. Separators in a row, or one at the top, create no
    // empty group, so entry 0 exists in each stored group.
    if (line == u"%%") {
      if (!group.empty()) config.zasmGroups.push_back(std::move(group));
      // A moved-from vector has no specified content, so it is cleared before it collects the next
      // group.
      group.clear();
      continue;
    }
    group.push_back(line);
  }
  // The last group has no separator after it and is stored here.
  if (!group.empty()) config.zasmGroups.push_back(std::move(group));
  return true;
}

// This list has no groups: a "%%" line would become an ordinary entry.
bool LoadZmlQuickInput(const std::u16string& path, CQuickInputConfig& config) {
  config.zmlQuickInputPath = path;
  config.zmlEntries.clear();
  ConfigLineReader reader;
  if (!reader.Open(path)) return false;
  std::u16string line;
  while (reader.ReadConfigLine(line)) config.zmlEntries.push_back(line);
  return true;
}

// "&Mmov∥copy" gives the text "mov", the comment "∥copy" and the accelerator 'm'. A bar at
// position 0 does not split, so the entry then stays whole as text.
void ParseQuickInputEntry(const std::u16string& entry, std::u16string& text, std::u16string& comment,
                          char16_t& accelerator) {
  size_t bar = entry.find(u'∥');
  if (bar != std::u16string::npos && bar >= 1) {
    text = entry.substr(0, bar);
    comment = entry.substr(bar);
  } else {
    text = entry;
    comment.clear();
  }
  text = Trim(text);
  accelerator = 0;
  if (text.size() >= 2 && text[0] == u'&' && text[1] >= 0x21 && text[1] <= 0x7E) {
    // A doubled ampersand stands for a literal one: "&&x" becomes "&x" without an accelerator.
    if (text[1] == u'&') {
      text.erase(0, 1);
    } else {
      char16_t c = text[1];
      accelerator = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
      text.erase(0, 2);
    }
  }
  // The escapes are replaced after trimming, so line breaks written at the ends of the text
  // survive.
  ReplaceAll(text, u"\\r", u"\r");
  ReplaceAll(text, u"\\n", u"\n");
}

bool GetQuickInputEntry(const std::vector<std::u16string>& group, size_t n, std::u16string& text,
                        std::u16string& comment, char16_t& accelerator) {
  if (n >= group.size()) return false;
  ParseQuickInputEntry(group[n], text, comment, accelerator);
  return true;
}

// --- Templates -------------------------------------------------------------------

void CQuickInputConfig::SetZasmTemplateFolder(const std::u16string& folder) {
  SetTemplateFolder(folder, zasmTemplateFolder, zasmTemplateNames);
}

void CQuickInputConfig::SetZmlTemplateFolder(const std::u16string& folder) {
  SetTemplateFolder(folder, zmlTemplateFolder, zmlTemplateNames);
}

int CQuickInputConfig::PickZasmTemplate(int index, std::u16string& text) {
  return PickTemplate(index, zasmTemplateFolder, zasmTemplateNames, text);
}

int CQuickInputConfig::PickZmlTemplate(int index, std::u16string& text) {
  return PickTemplate(index, zmlTemplateFolder, zmlTemplateNames, text);
}

// rootLength stays the same through the recursion, so names are relative to the root: with root
// "C:\t" (length 4), "C:\t\a\b.zat" is cut at 5 and stored as "a\b". Names are appended, so
// callers reset the list first; a folder that cannot be listed adds nothing.
void CQuickInputConfig::ScanTemplateFolder(const std::u16string& folder, std::vector<std::u16string>& names,
                                           size_t rootLength) {
  std::vector<port::FolderEntry> entries;
  if (!port::ListFolder(folder, entries)) return;
  static const std::u16string kExtension = u".zat";
  for (const port::FolderEntry& entry : entries) {
    std::u16string full = folder + u"\\" + entry.name;
    if (entry.facts.isFolder) {
      // A junction or link could lead back up the tree.
      if (!entry.facts.isReparsePoint) ScanTemplateFolder(full, names, rootLength);
      continue;
    }
    // The extension is compared with case, so "x.ZAT" is not listed.
    const std::u16string& name = entry.name;
    if (name.size() < kExtension.size() ||
        name.compare(name.size() - kExtension.size(), kExtension.size(), kExtension) != 0)
      continue;
    std::u16string relative = full.substr(rootLength + 1);
    names.push_back(relative.substr(0, relative.size() - kExtension.size()));
  }
}

// Raw lines are used so that indentation, empty lines and lines starting with ';' stay in the
// template. CR LF goes only between lines, so a line end closing the file is not carried over.
bool ReadTemplateText(const std::u16string& path, std::u16string& text) {
  ConfigLineReader reader;
  if (!reader.Open(path)) return false;
  text.clear();
  std::u16string line;
  bool first = true;
  while (reader.ReadRawLine(line)) {
    if (!first) text += u"\r\n";
    text += line;
    first = false;
  }
  return true;
}

// --- Word tables ------------------------------------------------------------------

bool LoadWordTable(const std::u16string& path, std::vector<CWordTipEntry>& entries) {
  ConfigLineReader reader;
  if (!reader.Open(path)) return false;
  std::u16string line;
  // Each joined line yields an entry, even when its quotes are missing; the word or text is then
  // empty.
  while (reader.ReadContinuedLines(line)) {
    CWordTipEntry entry;
    size_t q1 = line.find(u'\'');
    size_t q2 = q1 == std::u16string::npos ? q1 : line.find(u'\'', q1 + 1);
    if (q2 != std::u16string::npos) entry.word = line.substr(q1 + 1, q2 - q1 - 1);
    size_t d1 = line.find(u'"');
    size_t d2 = d1;
    if (d1 != std::u16string::npos) {
      // A quote after a backslash belongs to the text, so the search goes on to the next one. The
      // line 'mov' "a \"b\"" gives the word mov and the text a "b".
      do {
        d2 = line.find(u'"', d2 + 1);
      } while (d2 != std::u16string::npos && line[d2 - 1] == u'\\');
    }
    if (d1 != std::u16string::npos && d2 != std::u16string::npos) {
      entry.text = line.substr(d1 + 1, d2 - d1 - 1);
      ReplaceAll(entry.text, u"\\\"", u"\"");
      ReplaceAll(entry.text, u"\\n", u"\n");
      ReplaceAll(entry.text, u"\\r", u"\r");
    }
    entry.wordUtf8 = port::ToUtf8(entry.word);
    entries.push_back(std::move(entry));
  }
  return true;
}

// Only a changed path causes a read, so a file edited under the same path keeps its old entries.
// The path is stored before reading, so a failed read is not repeated until the path changes; an
// empty path just empties the table.
void CWordTipTables::Load(const std::u16string (&paths)[4]) {
  for (int t = 0; t < 4; ++t) {
    if (paths[t] == tables_[t].path) continue;
    tables_[t].entries.clear();
    tables_[t].path = paths[t];
    if (!paths[t].empty()) LoadWordTable(paths[t], tables_[t].entries);
  }
}

const CWordTipTable* CWordTipTables::Table(int table) const {
  return table >= 1 && table <= 4 ? &tables_[table - 1] : nullptr;
}

size_t CWordTipTables::Count(int table) const {
  const CWordTipTable* t = Table(table);
  return t ? t->entries.size() : 0;
}

// The pointer leads into the table's own entry and holds only until Load replaces that table.
const std::string* CWordTipTables::GetWord(size_t i, int table) const {
  const CWordTipTable* t = Table(table);
  return t && i < t->entries.size() ? &t->entries[i].wordUtf8 : nullptr;
}

const std::u16string* CWordTipTables::GetText(size_t i, int table) const {
  const CWordTipTable* t = Table(table);
  return t && i < t->entries.size() ? &t->entries[i].text : nullptr;
}

// --- All at once ---------------------------------------------------------------------

std::u16string ResolveConfigPath(const std::u16string& programFolder, const std::u16string& path) {
  std::u16string resolved = path;
  if (!resolved.empty() && resolved[0] == u'.') ResolveFromDirectory(programFolder, resolved);
  return resolved;
}

void LoadEditorConfiguration(const CSystemOptions& options, const std::u16string& programFolder,
                             CSyntaxWordLists& words, CQuickInputConfig& quickInput, CWordTipTables& tips) {
  auto resolve = [&](const std::u16string& p) { return ResolveConfigPath(programFolder, p); };
  // The loaders' results are ignored, so one unreadable file does not keep the others from
  // loading.
  LoadAsmSyntaxWords(resolve(options.zasmSyntaxWordFile), words);
  LoadZasmQuickInput(resolve(options.zasmSelectListFile), quickInput);
  quickInput.SetZasmTemplateFolder(resolve(options.zasmTemplateDir));
  LoadZmlSyntaxWords(resolve(options.zmlSyntaxWordFile), words);
  LoadZmlQuickInput(resolve(options.zmlSelectListFile), quickInput);
  quickInput.SetZmlTemplateFolder(resolve(options.zmlTemplateDir));
  // The order here fixes the table numbers: paths[0] becomes table 1 and paths[3] table 4.
  const std::u16string paths[4] = {resolve(options.zasmAutoCompleteFile), resolve(options.zasmTipFile),
                                   resolve(options.zmlAutoCompleteFile), resolve(options.zmlTipFile)};
  tips.Load(paths);
}
