#include "ide/workspace/model/solution.h"

#include <cstring>

#include "foundation/xmlenvelope.h"
#include "ide/workspace/model/paths.h"
#include "ide/workspace/model/xmlfields.h"
#include "ide/workspace/model/xmlnames.h"
#include "port/fs.h"

using namespace xmlnames;

namespace {

template <size_t N>
void CopyField(char (&field)[N], const char* text) {
  std::string cut = port::CutAtCharacter(text ? text : "", N - 1);
  std::memcpy(field, cut.data(), cut.size());
  field[cut.size()] = '\0';
}

}  // namespace

bool CSolutionProjectEntry::SetPath(const std::u16string& projectPath) {
  char buffer[sizeof path];
  bool cut = false;
  CopyToAnsiBuffer(sizeof buffer, projectPath, buffer, &cut);
  if (cut) return false;
  std::memcpy(path, buffer, sizeof path);
  return true;
}

bool CSolutionFileData::PopProject(CSolutionProjectEntry& entry) {
  if (projects.empty()) return false;
  entry = projects.front();
  projects.pop_front();
  return true;
}

void CSolutionFileData::SetName(const std::u16string& newName) { CopyToAnsiBuffer(sizeof name, newName, name); }

CSolutionFileData* NewSolutionFileData() { return new CSolutionFileData(); }

void DeleteSolutionFileData(CSolutionFileData** data) {
  if (!data) return;
  delete *data;
  *data = nullptr;
}

bool CreateSolutionFile(const char* path) {
  TiXmlDocument doc;
  InitXmlDocument(path, &doc, kXmlTypeSolution, false);
  return SaveXmlFile(&doc, path);
}

bool WriteSolutionFile(const char* path, const CSolutionFileData& data) {
  TiXmlDocument doc;
  if (LoadXmlFile(&doc, path) != kXmlTypeSolution) return false;
  TiXmlElement* root = FindXmlRoot(&doc);
  if (TiXmlElement* name = xmlfields::First(root, kSolutionNameTag)) {
    xmlfields::SetText(name, data.name);
  } else {
    xmlfields::AppendText(root, kSolutionNameTag, data.name);
  }
  TiXmlElement* files = xmlfields::First(root, kProjectFilesTag);
  if (!files) files = xmlfields::Append(root, kProjectFilesTag);
  xmlfields::ClearChildren(files);
  for (const CSolutionProjectEntry& entry : data.projects) {
    TiXmlElement* project = xmlfields::Append(files, kProjectTag);
    xmlfields::AppendText(project, kProjectPathTag, entry.path);
    xmlfields::AppendText(project, kProjectExpandedTag, entry.expanded ? "1" : "0");
  }
  TiXmlElement* startup = xmlfields::First(root, kStartupProjectTag);
  if (!startup) startup = xmlfields::Append(root, kStartupProjectTag);
  xmlfields::SetText(startup, xmlfields::Decimal(data.startupIndex));
  return SaveXmlFile(&doc, path);
}

bool ReadSolutionFile(const char* path, CSolutionFileData& data) {
  TiXmlDocument doc;
  if (LoadXmlFile(&doc, path) != kXmlTypeSolution) return false;
  TiXmlElement* root = FindXmlRoot(&doc);
  if (const char* name = xmlfields::FirstText(xmlfields::First(root, kSolutionNameTag))) CopyField(data.name, name);
  TiXmlElement* files = xmlfields::First(root, kProjectFilesTag);
  if (!files) return false;
  for (TiXmlElement* project = files->FirstChildElement(kProjectTag); project;
       project = project->NextSiblingElement(kProjectTag)) {
    CSolutionProjectEntry entry;
    CopyField(entry.path, xmlfields::ChildText(project, kProjectPathTag).c_str());
    const char* flag = xmlfields::FirstText(xmlfields::First(project, kProjectExpandedTag));
    entry.expanded = flag && std::strcmp(flag, "0") != 0;
    data.projects.push_back(entry);
  }
  if (const char* index = xmlfields::FirstText(xmlfields::First(root, kStartupProjectTag)))
    data.startupIndex = ParseXmlInt(index);
  return true;
}
