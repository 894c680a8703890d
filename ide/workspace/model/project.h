// The project model and its file (.zpr): the wide-text model CProjectInfo
// that the solution tree, the build driver and the debugger use, the
// narrow-text record CProjectFileData through which the file is read and
// written, and the build record of the incremental build.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/diskchange.h"

// What the incremental build knows of the files it produced or checked:
// three parallel lists (file name, its time text, the time text of the
// object made from it), in the order the entries were added. An index on
// the file names finds an entry without scanning.
class CBuildRecord {
 public:
  size_t Count() const { return fileNames_.size(); }
  const std::u16string& FileName(size_t i) const { return fileNames_[i]; }
  const std::u16string& SourceTime(size_t i) const { return sourceTimes_[i]; }
  const std::u16string& ObjectTime(size_t i) const { return objectTimes_[i]; }

  // Index of the first entry whose file name equals name exactly, or -1.
  int FindEntry(const std::u16string& name) const;
  // Appends an entry; answers its index.
  size_t Append(const std::u16string& name, const std::u16string& sourceTime, const std::u16string& objectTime);
  // Overwrites entry i.
  void SetEntry(size_t i, const std::u16string& name, const std::u16string& sourceTime,
                const std::u16string& objectTime);
  void SetTimes(size_t i, const std::u16string& sourceTime, const std::u16string& objectTime);
  // Removes entry i; later entries move up.
  void Remove(size_t i);
  void Clear();

 private:
  void Reindex();

  std::vector<std::u16string> fileNames_;
  std::vector<std::u16string> sourceTimes_;
  std::vector<std::u16string> objectTimes_;
  std::unordered_map<std::u16string, size_t> firstIndex_;
};

// True for a full path: a drive letter with a separator, a UNC name, or a
// path rooted at a separator (the native form of a full path).
bool IsAbsoluteStoredPath(const std::u16string& path);

// Kinds of new project (the new-project page's choices and a library).
enum ProjectKind {
  kProjectWindowsApp = 101,
  kProjectConsoleApp = 102,
  kProjectDll = 103,
  kProjectStaticLib = 104
};

// A project as the file holds it: system-code-page texts of fixed size.
struct CProjectFileData {
  char name[100] = {};
  char codeDir[260] = {};
  char resourceDir[260] = {};
  int programType = 0;
  int subsystem = 0;
  char debugIntermediateDir[260] = {};
  char debugTargetPath[260] = {};
  char releaseIntermediateDir[260] = {};
  char releaseTargetPath[260] = {};
  CBuildRecord* buildRecord = nullptr;  // borrowed
  CBuildRecord* releaseBuildRecord = nullptr;  // borrowed; null: not read or written
};

// The project model of one project item.
struct CProjectInfo {
  std::u16string name;
  std::u16string projectFilePath;
  std::u16string codeDir;
  std::u16string resourceDir;
  int programType = 0;  // 0 executable, 1 dynamic library, 2 static library
  int subsystem = 0;    // 0 console, non-zero Windows
  std::u16string debugIntermediateDir;
  std::u16string debugTargetPath;
  std::u16string releaseIntermediateDir;
  std::u16string releaseTargetPath;
  std::u16string defFiles;  // set by the build, never stored
  // Each build mode keeps its own record, so that a switch between them
  // builds only what changed since that mode's last build: the debug build's
  // and the release build's. The build driver makes one that is missing.
  std::unique_ptr<CBuildRecord> buildRecord;
  std::unique_ptr<CBuildRecord> releaseBuildRecord;
  int formCompiled = 0;     // set by the build, never stored
  std::u16string placeholder = u"<工程>";  // the project file's folder
  // The project file as this model read or last wrote it; none for a model
  // that did not come from its file (a new project). A save compares the
  // file with it (SaveProjectOnRoad).
  std::optional<FileStamp> diskStamp;

  // Fills the model of a new project (kind: ProjectKind).
  void SetDefaults(const std::u16string& path, const std::u16string& newName, int kind);

  // A stored folder or file resolved against the project file's folder
  // ("<工程>.\…", "<工程>..\…"); a full path ("C:\…", "\\…", with or
  // without the placeholder) is itself; anything else (a relative path
  // without the placeholder, one that climbs past the top folder) resolves
  // to an empty path.
  std::u16string ResolvePath(const std::u16string& stored) const;
  std::u16string GetCodeDir() const { return ResolvePath(codeDir); }
  std::u16string GetResourceDir() const { return ResolvePath(resourceDir); }
  std::u16string GetIntermediateDir(bool debug) const {
    return ResolvePath(debug ? debugIntermediateDir : releaseIntermediateDir);
  }
  std::u16string GetTargetPath(bool debug) const { return ResolvePath(debug ? debugTargetPath : releaseTargetPath); }
  // The name, file and stored settings of `from` (not what a build sets,
  // nor the build record).
  void CopySettingsFrom(const CProjectInfo& from);
};

// Writes a project file holding only the envelope; the result of the save.
bool CreateProjectFile(const char* path);
// Stores the record into an existing project file; false (nothing written)
// when the file is missing, unreadable or of another type, or cannot be
// written, with the reason as a sentence in *why (when given). With
// onlyWhenChanged a file of the same content is not written
// (xmlfields::StoreXmlFile).
bool WriteProjectFile(const char* path, const CProjectFileData& data, std::u16string* why = nullptr,
                      bool onlyWhenChanged = false);
// Fills the record from a project file and appends its build-record
// entries to data.buildRecord and data.releaseBuildRecord (when set).
bool ReadProjectFile(const char* path, CProjectFileData& data);

// Why SaveProjectFile wrote nothing.
enum class ProjectSaveProblem {
  None,
  PathTooLong,      // a folder or output path does not fit in the file's 259 bytes
  TextNotStorable,  // the name is over 99 bytes, or a text holds a character outside the system code page
  WriteFailed       // the file is missing, of another type, or cannot be saved
};
// Converts the model and stores it into the project file at path. A text
// the file cannot hold is never written cut or with '?': nothing is written
// and *problem says why (with the field's element name in *field, system
// code page). Build-record entries whose file name the file cannot hold are
// kept in memory only, so that the file does not gain an entry per build.
// A failed write's reason goes to *why; onlyWhenChanged as for
// WriteProjectFile.
bool SaveProjectFile(const CProjectInfo& info, const std::u16string& path, ProjectSaveProblem* problem = nullptr,
                     std::string* field = nullptr, std::u16string* why = nullptr, bool onlyWhenChanged = false);
// The first text of the model the project file cannot hold, as a message
// for the user; empty when every text fits.
std::u16string ProjectStoreRefusal(const CProjectInfo& info);
// SaveProjectFile with its failure told as a message for the user; empty
// when the file was saved.
std::u16string SaveProjectFileReport(const CProjectInfo& info, const std::u16string& path,
                                     bool onlyWhenChanged = false);
// ZLIDE's save of a project's file. First the question of another
// program's change on disk since the model read or last wrote the file
// (DiskChangeStepOfSave): with ask (a save the user asked for) the user
// decides, and a file deleted or renamed away is made again when the user
// says so; without it (a save made in the background) the other program's
// file is kept. Then SaveProjectFileReport. Empty when the file was saved
// (the model then holds its new stamp); the message for the user otherwise,
// or empty with *declined set when the user chose to keep the other
// program's file.
// onlyWhenChanged: a save nobody asked for, which writes nothing when the
// file holds the same content (WriteProjectFile).
std::u16string SaveProjectOnRoad(CProjectInfo& info, const DiskChangeAsk& ask, bool* declined = nullptr,
                                 bool onlyWhenChanged = false);
// Reads the project file at path into a model with a new build record.
// false, model unchanged, when ReadProjectFile fails.
bool LoadProjectInfo(const std::u16string& path, CProjectInfo& info);
