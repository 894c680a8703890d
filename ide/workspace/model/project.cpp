/*
 * Holds a project's settings and build records and moves them to and from its XML project file.
 * Saving runs from CProjectInfo through CProjectFileData, a record of fixed code-page fields, into
 * the document; loading takes the same way back. The texts are checked before they are copied into
 * the fixed fields, so that a text that does not fit is refused and not cut. SaveProjectOnRoad
 * adds the question of whether the file changed on disk, using the stamp that LoadProjectInfo or
 * the last successful save left in the info.
 */
#include "ide/workspace/model/project.h"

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

// --- Build record ---------------------------------------------------------------

int CBuildRecord::FindEntry(const std::u16string& name) const {
  // Looks the name up in an index instead of searching the list, and answers the first entry of
  // that name or -1. The comparison is exact, letter case included.
  auto it = firstIndex_.find(name);
  return it == firstIndex_.end() ? -1 : static_cast<int>(it->second);
}

// The three lists run in parallel: index i in each belongs to the same entry. Duplicates are
// allowed, so adding "a", "b", "a" gives three entries while the index keeps "a" at 0.
size_t CBuildRecord::Append(const std::u16string& name, const std::u16string& sourceTime,
                            const std::u16string& objectTime) {
  size_t i = fileNames_.size();
  fileNames_.push_back(name);
  sourceTimes_.push_back(sourceTime);
  objectTimes_.push_back(objectTime);
  firstIndex_.emplace(name, i);  // keeps an earlier entry of the same name
  return i;
}

void CBuildRecord::SetEntry(size_t i, const std::u16string& name, const std::u16string& sourceTime,
                            const std::u16string& objectTime) {
  // Compared before the name is overwritten. The index is rebuilt only for a new name, as changed
  // times do not affect it.
  bool renamed = fileNames_[i] != name;
  fileNames_[i] = name;
  SetTimes(i, sourceTime, objectTime);
  if (renamed) Reindex();
}

// Needs an existing index i, as does SetEntry; neither checks the range. The name index stays
// valid because no name or position changes.
void CBuildRecord::SetTimes(size_t i, const std::u16string& sourceTime, const std::u16string& objectTime) {
  sourceTimes_[i] = sourceTime;
  objectTimes_[i] = objectTime;
}

// An index past the end is ignored. Later entries move down by one, so the name index has to be
// rebuilt: removing entry 0 of "a", "b", "a" leaves "b" at 0 and "a" at 1.
void CBuildRecord::Remove(size_t i) {
  if (i >= fileNames_.size()) return;
  fileNames_.erase(fileNames_.begin() + static_cast<std::ptrdiff_t>(i));
  sourceTimes_.erase(sourceTimes_.begin() + static_cast<std::ptrdiff_t>(i));
  objectTimes_.erase(objectTimes_.begin() + static_cast<std::ptrdiff_t>(i));
  Reindex();
}

void CBuildRecord::Clear() {
  fileNames_.clear();
  sourceTimes_.clear();
  objectTimes_.clear();
  firstIndex_.clear();
}

void CBuildRecord::Reindex() {
  firstIndex_.clear();
  // emplace does not replace an existing key, so walking upwards keeps the lowest index for a
  // repeated name, the same rule that Append follows.
  for (size_t i = 0; i < fileNames_.size(); ++i) firstIndex_.emplace(fileNames_[i], i);
}

// --- Project model ----------------------------------------------------------------

void CProjectInfo::SetDefaults(const std::u16string& path, const std::u16string& newName, int kind) {
  name = newName;
  projectFilePath = path;
  codeDir = placeholder + u".\\代码\\";
  resourceDir = placeholder + u".\\资源\\";
  subsystem = 1;
  debugIntermediateDir = placeholder + u".\\输出\\调试\\";
  // The target is put together in two steps: folder and name here, the extension after the switch.
  // A console project "demo" ends in "demo.exe", a static library in "demo.lib".
  debugTargetPath = debugIntermediateDir + newName;
  releaseIntermediateDir = placeholder + u".\\输出\\纯净\\";
  releaseTargetPath = releaseIntermediateDir + newName;
  const char16_t* extension = u"";
  switch (kind) {
    case kProjectWindowsApp: programType = 0; subsystem = 1; extension = u".exe"; break;
    case kProjectConsoleApp: programType = 0; subsystem = 0; extension = u".exe"; break;
    case kProjectDll: programType = 1; subsystem = 1; extension = u".dll"; break;
    case kProjectStaticLib: programType = 2; subsystem = 1; extension = u".lib"; break;
    // An unknown kind keeps subsystem 1 and the programType the record already had, and its
    // targets get no extension.
    default: break;
  }
  debugTargetPath += extension;
  releaseTargetPath += extension;
  // Replaces any records held before; their entries are gone and earlier pointers to them are no
  // longer valid.
  buildRecord = std::make_unique<CBuildRecord>();
  releaseBuildRecord = std::make_unique<CBuildRecord>();
}

// A drive letter counts only with a separator behind it: "C:\x" and "C:/x" are absolute, "C:x" is
// not.
bool IsAbsoluteStoredPath(const std::u16string& path) {
  // "C:\…", "\\server\…" and a rooted "\…" (the native form of a full path).
  if (path.size() >= 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/') &&
      ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z')))
    return true;
  return !path.empty() && (path[0] == u'\\' || path[0] == u'/');
}

// Copies the plain settings field by field. The build records and the disk stamp are left out, so
// the target keeps its own. A new setting has to be added here by hand.
void CProjectInfo::CopySettingsFrom(const CProjectInfo& from) {
  name = from.name;
  projectFilePath = from.projectFilePath;
  codeDir = from.codeDir;
  resourceDir = from.resourceDir;
  programType = from.programType;
  subsystem = from.subsystem;
  debugIntermediateDir = from.debugIntermediateDir;
  debugTargetPath = from.debugTargetPath;
  releaseIntermediateDir = from.releaseIntermediateDir;
  releaseTargetPath = from.releaseTargetPath;
  placeholder = from.placeholder;
}

// Turns a stored path into a usable one, or an empty string when it names no file. With the
// project at "D:\p\demo.x", the placeholder followed by ".\out\" gives "D:\p\out\".
std::u16string CProjectInfo::ResolvePath(const std::u16string& stored) const {
  if (stored.empty()) return std::u16string();
  // A full path names its file wherever the project lies.
  if (IsAbsoluteStoredPath(stored)) return stored;
  // A relative text without the placeholder is not resolved. This test also guarantees that the
  // substr below starts within the string.
  if (stored.compare(0, placeholder.size(), placeholder) != 0) return std::u16string();
  std::u16string rest = stored.substr(placeholder.size());
  if (IsAbsoluteStoredPath(rest)) return rest;
  // A relative rest that cannot be joined (it climbs past the top folder)
  // names no file: taking it from the current folder would write elsewhere.
  if (!MakeAbsolutePath(projectFilePath, rest)) return std::u16string();
  return rest;
}

// --- Project file -------------------------------------------------------------------

namespace {

// Copies a stored text into a fixed field, cut at a character boundary.
void CopyField(char* field, size_t size, const char* text) {
  // Reserves one byte for the terminator, so size must be at least 1. A null text gives an empty
  // field.
  std::string cut = port::CutAtCharacter(text ? text : "", size - 1);
  std::memcpy(field, cut.data(), cut.size());
  field[cut.size()] = '\0';
}

template <size_t N>
void CopyField(char (&field)[N], const char* text) {
  // Takes the size from the array type, which works only for a real array, not for the pointer
  // that TextSlot returns.
  CopyField(field, N, text);
}

// The eight value elements of "链接器", in file order.
enum LinkerSlot { kSlotCode, kSlotResource, kSlotType, kSlotSubsystem, kSlotDebugDir, kSlotDebugTarget,
                  // kSlotCount is the number of slots and also serves in ProjectText as the mark
                  // for the project name, which is no linker element.
                  kSlotReleaseDir, kSlotReleaseTarget, kSlotCount };
// Indexed by LinkerSlot, so the two must keep the same order.
const char* const kLinkerTags[kSlotCount] = {kCodeDirTag,           kResourceDirTag, kProgramTypeTag,
                                            kSubsystemTag,         kDebugIntermediateTag, kDebugTargetTag,
                                            kReleaseIntermediateTag, kReleaseTargetTag};

// The text field of a slot; nullptr for the two numbers.
template <typename Data>
auto TextSlot(Data& d, int slot) -> decltype(&d.codeDir[0]) {
  // The return type follows the constness of Data: the writer gets const char* from its const
  // record, the reader and SaveProjectFile get char* to write through.
  switch (slot) {
    case kSlotCode: return d.codeDir;
    case kSlotResource: return d.resourceDir;
    case kSlotDebugDir: return d.debugIntermediateDir;
    case kSlotDebugTarget: return d.debugTargetPath;
    case kSlotReleaseDir: return d.releaseIntermediateDir;
    case kSlotReleaseTarget: return d.releaseTargetPath;
    default: return nullptr;
  }
}

// True when the file can hold the build-record entry whole. An entry is
// element text of any length: a path longer than the settings' fields is
// kept, or its file would compile again on every build.
bool StorableRecordEntry(const CBuildRecord& br, size_t i) {
  for (const std::u16string* text : {&br.FileName(i), &br.SourceTime(i), &br.ObjectTime(i)}) {
    // TooLong is accepted on purpose: the limit belongs to the fixed settings fields, and record
    // entries never pass through them.
    StoredTextProblem problem = CheckStoredText(*text, kStoredPathBytes).problem;
    if (problem != StoredTextProblem::None && problem != StoredTextProblem::TooLong) return false;
  }
  return true;
}

// Adds one item with three texts per storable entry, in list order. A skipped entry stays in
// memory and is only missing from the file.
void AppendRecord(TiXmlElement* record, const CBuildRecord& br) {
  for (size_t i = 0; i < br.Count(); ++i) {
    // An entry stored with '?' would never match its file again: the file
    // would gain one such entry per build.
    if (!StorableRecordEntry(br, i)) continue;
    TiXmlElement* item = xmlfields::Append(record, kBuildRecordItemTag);
    xmlfields::AppendText(item, kBuildFileNameTag, port::ToSystemCodePage(br.FileName(i)));
    xmlfields::AppendText(item, kBuildFileTimeTag, port::ToSystemCodePage(br.SourceTime(i)));
    xmlfields::AppendText(item, kBuildObjectTimeTag, port::ToSystemCodePage(br.ObjectTime(i)));
  }
}

void ReadRecord(TiXmlElement* record, CBuildRecord& br) {
  // Null when the file has no such record, which is normal for the release record, as the writer
  // leaves an empty one out.
  if (!record) return;
  for (TiXmlElement* item = record->FirstChildElement(kBuildRecordItemTag); item;
       item = item->NextSiblingElement(kBuildRecordItemTag)) {
    // Adds to whatever br already holds, so the caller passes a new record to get just the file's
    // entries. File order is kept and repeated names are not merged.
    br.Append(ToWideString(xmlfields::ChildText(item, kBuildFileNameTag).c_str()),
              ToWideString(xmlfields::ChildText(item, kBuildFileTimeTag).c_str()),
              ToWideString(xmlfields::ChildText(item, kBuildObjectTimeTag).c_str()));
  }
}

// The model's texts with the file's limits and the labels of the messages.
struct ProjectText {
  int slot;  // kSlotCount for the name
  const std::u16string* text;
  size_t limit;
  const char16_t* label;
};
// The one list of texts that SaveProjectFile and ProjectStoreRefusal both check, so they agree on
// limits and order. It points into info and must not outlive it.
std::vector<ProjectText> ProjectTexts(const CProjectInfo& info) {
  return {{kSlotCount, &info.name, kStoredNameBytes, u"工程名称"},
          {kSlotCode, &info.codeDir, kStoredPathBytes, u"代码目录"},
          {kSlotResource, &info.resourceDir, kStoredPathBytes, u"资源目录"},
          {kSlotDebugDir, &info.debugIntermediateDir, kStoredPathBytes, u"调试中间文件输出目录"},
          {kSlotDebugTarget, &info.debugTargetPath, kStoredPathBytes, u"调试执行文件路径"},
          {kSlotReleaseDir, &info.releaseIntermediateDir, kStoredPathBytes, u"纯净中间文件输出目录"},
          {kSlotReleaseTarget, &info.releaseTargetPath, kStoredPathBytes, u"纯净执行文件路径"}};
}

}  // namespace

// Writes a bare project envelope without settings. WriteProjectFile needs such a file to exist,
// because it loads the file before changing it.
bool CreateProjectFile(const char* path) {
  TiXmlDocument doc;
  InitXmlDocument(path, &doc, kXmlTypeProject, false);
  return SaveXmlFile(&doc, path);
}

// Loads the existing file, replaces the name and the properties element, and stores the document,
// so other content under the root is carried over. It does not create a missing file.
bool WriteProjectFile(const char* path, const CProjectFileData& data, std::u16string* why, bool onlyWhenChanged) {
  TiXmlDocument doc;
  XmlLoadError error = XmlLoadError::kNone;
  if (LoadXmlFile(&doc, path, &error) != kXmlTypeProject) {
    if (why)
      *why = error == XmlLoadError::kCannotOpen ? CannotReadFileSentence(port::FromSystemCodePage(path))
                                                : u"文件不是 Z 语言工程文件。";
    return false;
  }
  TiXmlElement* root = FindXmlRoot(&doc);

  // Built apart from the document and handed over only when complete; until then props owns the
  // whole subtree.
  auto props = std::make_unique<TiXmlElement>(kProjectPropsTag);
  TiXmlElement* linker = xmlfields::Append(props.get(), kLinkerTag);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    std::string text;
    // Two slots are numbers and go out as decimal text. The other six come from TextSlot, which
    // would answer null for those two.
    if (slot == kSlotType) text = xmlfields::Decimal(data.programType);
    else if (slot == kSlotSubsystem) text = xmlfields::Decimal(data.subsystem);
    else text = TextSlot(data, slot);
    xmlfields::AppendText(linker, kLinkerTags[slot], text);
  }
  // Appended even when there is no record, whereas the release record's element appears only when
  // it has entries.
  TiXmlElement* record = xmlfields::Append(props.get(), kBuildRecordTag);
  if (CBuildRecord* br = data.buildRecord) AppendRecord(record, *br);
  // Only a release build fills the release record: a file no release build
  // touched is written as it was read.
  if (CBuildRecord* br = data.releaseBuildRecord; br && br->Count() > 0)
    AppendRecord(xmlfields::Append(props.get(), kReleaseBuildRecordTag), *br);

  if (TiXmlElement* nameElement = xmlfields::First(root, kProjectNameTag)) {
    // Only the text of an existing name element is replaced, so the element keeps its place in the
    // file.
    xmlfields::SetText(nameElement, data.name);
  } else {
    xmlfields::AppendText(root, kProjectNameTag, data.name);
  }
  // The properties take the place of the first element of theirs, the one
  // ReadProjectFile reads.
  if (!xmlfields::PlaceFirst(root, std::move(props))) {
    // props has been moved from at this point, so nothing more can be done with it but report.
    if (why) *why = u"文件不是 Z 语言工程文件。";
    return false;
  }
  return xmlfields::StoreXmlFile(&doc, path, why, onlyWhenChanged);
}

// Missing elements leave their fields in data as the caller set them. On false, data may already
// hold the name, so its content should be used only after true.
bool ReadProjectFile(const char* path, CProjectFileData& data) {
  TiXmlDocument doc;
  if (LoadXmlFile(&doc, path) != kXmlTypeProject) return false;
  TiXmlElement* root = FindXmlRoot(&doc);
  if (const char* name = xmlfields::FirstText(xmlfields::First(root, kProjectNameTag))) CopyField(data.name, name);
  TiXmlElement* props = xmlfields::First(root, kProjectPropsTag);
  if (!props) return false;
  if (TiXmlElement* linker = xmlfields::First(props, kLinkerTag)) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
      const char* text = xmlfields::FirstText(xmlfields::First(linker, kLinkerTags[slot]));
      if (!text) continue;
      if (slot == kSlotType) data.programType = ParseXmlInt(text);
      else if (slot == kSlotSubsystem) data.subsystem = ParseXmlInt(text);
      else CopyField(TextSlot(data, slot), 260, text);
    }
  }
  if (data.buildRecord) ReadRecord(xmlfields::First(props, kBuildRecordTag), *data.buildRecord);
  if (data.releaseBuildRecord) ReadRecord(xmlfields::First(props, kReleaseBuildRecordTag), *data.releaseBuildRecord);
  return true;
}

// Checks all texts before copying the first one, so a refusal touches neither the file nor its
// folder. A failed check sets problem and field but not why; why comes only from the write itself.
bool SaveProjectFile(const CProjectInfo& info, const std::u16string& path, ProjectSaveProblem* problem,
                     std::string* field, std::u16string* why, bool onlyWhenChanged) {
  if (problem) *problem = ProjectSaveProblem::None;
  CProjectFileData data;
  for (const ProjectText& t : ProjectTexts(info)) {
    StoredTextCheck check = CheckStoredText(*t.text, t.limit);
    if (check.problem == StoredTextProblem::None) continue;
    // A cut folder would point somewhere else, a '?' names no file: store nothing.
    if (problem)
      *problem = check.problem == StoredTextProblem::TooLong && t.slot != kSlotCount ? ProjectSaveProblem::PathTooLong
                                                                                     : ProjectSaveProblem::TextNotStorable;
    // Gives the XML name of the element, not a label for the user; ProjectStoreRefusal supplies
    // the readable sentence.
    if (field) *field = t.slot == kSlotCount ? kProjectNameTag : kLinkerTags[t.slot];
    return false;
  }
  CopyToAnsiBuffer(sizeof data.name, info.name, data.name);
  for (const ProjectText& t : ProjectTexts(info))
    if (t.slot != kSlotCount) CopyToAnsiBuffer(260, *t.text, TextSlot(data, t.slot));
  data.programType = info.programType;
  data.subsystem = info.subsystem;
  // data only borrows the records; info keeps owning them and must live until the write has ended.
  data.buildRecord = info.buildRecord.get();
  data.releaseBuildRecord = info.releaseBuildRecord.get();
  // The file path is passed whole: a cut path would name another file.
  bool ok = WriteProjectFile(port::ToSystemCodePage(path).c_str(), data, why, onlyWhenChanged);
  if (!ok && problem) *problem = ProjectSaveProblem::WriteFailed;
  return ok;
}

// The same checks as in SaveProjectFile, but answered as a sentence with the text's label. Empty
// means that every text fits.
std::u16string ProjectStoreRefusal(const CProjectInfo& info) {
  for (const ProjectText& t : ProjectTexts(info)) {
    std::u16string why = StoredTextRefusal(*t.text, t.limit, t.label);
    if (!why.empty()) return why;
  }
  return {};
}

std::u16string SaveProjectFileReport(const CProjectInfo& info, const std::u16string& path, bool onlyWhenChanged) {
  // Asked first because SaveProjectFile explains a refused text only by code and element name,
  // which is not given to the user here.
  std::u16string why = ProjectStoreRefusal(info);
  if (why.empty() && SaveProjectFile(info, path, nullptr, nullptr, &why, onlyWhenChanged)) return {};
  // Reached when the write failed without naming a reason.
  if (why.empty()) why = u"文件无法写入。";
  return u"工程文件 " + path + u" 没有保存：" + why;
}

// Saves to the project's own path, asking first when the file on disk no longer matches the stamp.
// An empty answer means either saved or declined, so a caller that must tell them apart has to
// pass declined.
std::u16string SaveProjectOnRoad(CProjectInfo& info, const DiskChangeAsk& ask, bool* declined, bool onlyWhenChanged) {
  if (declined) *declined = false;
  const std::u16string& path = info.projectFilePath;
  // Without a stamp there is no known state to compare with, so the save goes straight to the
  // write.
  if (info.diskStamp) {
    DiskChangeStep step = DiskChangeStepOfSave(*info.diskStamp, path, ask);
    if (step.declined) {
      if (declined) *declined = true;
      return {};
    }
    if (!step.write) return u"工程文件 " + path + u" 没有保存：" + step.refusal;
    // The user chose to make the file again: the writer fills the envelope.
    if (step.change == DiskChange::kGone && ProjectStoreRefusal(info).empty() &&
        !CreateProjectFile(port::ToSystemCodePage(path).c_str()))
      return u"工程文件 " + path + u" 没有保存：文件无法重新创建。";
  }
  std::u16string why = SaveProjectFileReport(info, path, onlyWhenChanged);
  // Stamped again after a successful save; with the old stamp the next save would take this one
  // for a foreign change. A failed save keeps the old stamp.
  if (why.empty()) info.diskStamp = StampOfFile(path);
  return why;
}

// Reads into local objects and fills info only after the read succeeded, so on false info is
// exactly as before. The placeholder does not come from the file and keeps its value.
bool LoadProjectInfo(const std::u16string& path, CProjectInfo& info) {
  CProjectFileData data;
  // Taken before the read: a change made while it reads is a change since.
  FileStamp stamp = StampOfFile(path);
  auto record = std::make_unique<CBuildRecord>();
  auto releaseRecord = std::make_unique<CBuildRecord>();
  // The reader fills the records through these borrowed pointers; ownership passes to info by the
  // moves further down.
  data.buildRecord = record.get();
  data.releaseBuildRecord = releaseRecord.get();
  if (!ReadProjectFile(port::ToSystemCodePage(path).c_str(), data)) return false;
  info.name = ToWideString(data.name);
  info.codeDir = ToWideString(data.codeDir);
  info.resourceDir = ToWideString(data.resourceDir);
  info.programType = data.programType;
  info.subsystem = data.subsystem;
  info.debugIntermediateDir = ToWideString(data.debugIntermediateDir);
  info.debugTargetPath = ToWideString(data.debugTargetPath);
  info.releaseIntermediateDir = ToWideString(data.releaseIntermediateDir);
  info.releaseTargetPath = ToWideString(data.releaseTargetPath);
  info.projectFilePath = path;
  info.buildRecord = std::move(record);
  info.releaseBuildRecord = std::move(releaseRecord);
  // The stamp taken before the read, not a new one: if the file changed in between, the next save
  // will notice the difference.
  info.diskStamp = stamp;
  return true;
}
