/*
 * Turns a solution record into its XML file and back. Writing loads the file already on disk,
 * replaces the parts the record covers and stores the document again, so a new file needs
 * CreateSolutionFile before WriteSolutionFile. Texts reach the fixed byte fields in two ways:
 * those set by the program are stored whole or refused, while those read from a file are cut to
 * fit. The two refusal functions only word the reason why a path does not fit and change no
 * record.
 */
#include "ide/workspace/model/solution.h"

#include <cstring>

#include "foundation/savetext.h"
#include "foundation/xmlenvelope.h"
#include "ide/workspace/model/paths.h"
#include "ide/workspace/model/storedtext.h"
#include "ide/workspace/model/xmlfields.h"
#include "ide/workspace/model/xmlnames.h"
#include "port/fs.h"
#include "port/port.h"

using namespace xmlnames;

namespace {

template <size_t N>
void CopyField(char (&field)[N], const char* text) {
  // The cut leaves one byte for the terminator, so path[260] takes at most 259 bytes; the copy
  // below has no bounds check of its own and relies on it.
  std::string cut = port::CutAtCharacter(text ? text : "", N - 1);
  std::memcpy(field, cut.data(), cut.size());
  field[cut.size()] = '\0';
}

}  // namespace

namespace {

// Copies a text the field holds whole; false, field unchanged, otherwise.
template <size_t N>
bool StoreWhole(char (&field)[N], const std::u16string& text) {
  // A text that passes has at most N - 1 bytes and no NUL inside, so the copy and its terminator
  // fit and a reader of the field gets the whole text.
  if (CheckStoredText(text, N - 1).problem != StoredTextProblem::None) return false;
  std::string bytes = port::ToSystemCodePage(text);
  std::memcpy(field, bytes.data(), bytes.size());
  field[bytes.size()] = '\0';
  return true;
}

}  // namespace

bool CSolutionProjectEntry::SetPath(const std::u16string& projectPath) { return StoreWhole(path, projectPath); }

std::u16string ProjectEntryRefusal(const std::u16string& solutionPath, const std::u16string& projectPath) {
  std::u16string rel = projectPath;
  // The length is measured on the relative form, since that is what an entry holds; a long full
  // path can still be accepted.
  MakeRelativePath(solutionPath, rel);
  return StoredTextRefusal(rel, kStoredPathBytes, u"工程文件在方案中的路径 " + rel + u" ");
}

std::u16string FilePathRefusal(const std::u16string& path, const std::u16string& label) {
  return StoredTextRefusal(path, kStoredPathBytes, label + u" " + path + u" ");
}

bool CSolutionFileData::PopProject(CSolutionProjectEntry& entry) {
  if (projects.empty()) return false;
  entry = projects.front();
  projects.pop_front();
  return true;
}

bool CSolutionFileData::SetName(const std::u16string& newName) { return StoreWhole(name, newName); }

CSolutionFileData* NewSolutionFileData() { return new CSolutionFileData(); }

void DeleteSolutionFileData(CSolutionFileData** data) {
  if (!data) return;
  // Clearing the pointer turns a second call with the same variable into a delete of null, which
  // does nothing.
  delete *data;
  *data = nullptr;
}

bool CreateSolutionFile(const char* path) {
  TiXmlDocument doc;
  InitXmlDocument(path, &doc, kXmlTypeSolution, false);
  return SaveXmlFile(&doc, path);
}

bool WriteSolutionFile(const char* path, const CSolutionFileData& data, std::u16string* why, bool onlyWhenChanged) {
  TiXmlDocument doc;
  XmlLoadError error = XmlLoadError::kNone;
  if (LoadXmlFile(&doc, path, &error) != kXmlTypeSolution) {
    if (why)
      *why = error == XmlLoadError::kCannotOpen ? CannotReadFileSentence(port::FromSystemCodePage(path))
                                                : u"文件不是 Z 语言方案文件。";
    return false;
  }
  TiXmlElement* root = FindXmlRoot(&doc);
  if (TiXmlElement* name = xmlfields::First(root, kSolutionNameTag)) {
    xmlfields::SetText(name, data.name);
  } else {
    xmlfields::AppendText(root, kSolutionNameTag, data.name);
  }
  TiXmlElement* files = xmlfields::First(root, kProjectFilesTag);
  if (!files) files = xmlfields::Append(root, kProjectFilesTag);
  // The list is rebuilt from empty, so projects no longer in the record disappear and the file
  // takes the record's order. Elements that this function does not touch stay as they were loaded.
  xmlfields::ClearChildren(files);
  for (const CSolutionProjectEntry& entry : data.projects) {
    TiXmlElement* project = xmlfields::Append(files, kProjectTag);
    xmlfields::AppendText(project, kProjectPathTag, entry.path);
    xmlfields::AppendText(project, kProjectExpandedTag, entry.expanded ? "1" : "0");
  }
  TiXmlElement* startup = xmlfields::First(root, kStartupProjectTag);
  if (!startup) startup = xmlfields::Append(root, kStartupProjectTag);
  xmlfields::SetText(startup, xmlfields::Decimal(data.startupIndex));
  return xmlfields::StoreXmlFile(&doc, path, why, onlyWhenChanged);
}

bool ReadSolutionFile(const char* path, CSolutionFileData& data, std::u16string* why) {
  TiXmlDocument doc;
  XmlLoadError error = XmlLoadError::kNone;
  int type = LoadXmlFile(&doc, path, &error);
  if (type != kXmlTypeSolution) {
    if (why) {
      switch (error) {
        case XmlLoadError::kCannotOpen: *why = CannotReadFileSentence(port::FromSystemCodePage(path)); break;
        case XmlLoadError::kTooDeep: *why = u"文件中的元素嵌套过深。"; break;
        case XmlLoadError::kCannotParse: *why = u"文件不是完整的 XML（可能已被截断或损坏）。"; break;
        // Also takes a file that loads without an error but has another type.
        default: *why = u"文件不是 Z 语言方案文件。"; break;
      }
    }
    return false;
  }
  TiXmlElement* root = FindXmlRoot(&doc);
  // The name is copied before the project section is looked for, so a false result can leave it
  // changed, and the loop below appends to the entries already in the list. A new record avoids
  // both effects.
  if (const char* name = xmlfields::FirstText(xmlfields::First(root, kSolutionNameTag))) CopyField(data.name, name);
  TiXmlElement* files = xmlfields::First(root, kProjectFilesTag);
  if (!files) {
    if (why) *why = u"文件中没有“工程文件”一节（文件已损坏）。";
    return false;
  }
  for (TiXmlElement* project = files->FirstChildElement(kProjectTag); project;
       project = project->NextSiblingElement(kProjectTag)) {
    CSolutionProjectEntry entry;
    CopyField(entry.path, xmlfields::ChildText(project, kProjectPathTag).c_str());
    const char* flag = xmlfields::FirstText(xmlfields::First(project, kProjectExpandedTag));
    // A missing flag means collapsed, and so does exactly "0"; "1" and even "00" mean expanded.
    entry.expanded = flag && std::strcmp(flag, "0") != 0;
    data.projects.push_back(entry);
  }
  // Without this element startupIndex keeps its value, which in a new record is 0, the first
  // project.
  if (const char* index = xmlfields::FirstText(xmlfields::First(root, kStartupProjectTag)))
    data.startupIndex = ParseXmlInt(index);
  return true;
}
