// The solution model and its file (.zsl): a name, the projects in tree
// order with their expanded state, and the start-up project's position.
#pragma once

#include <list>
#include <string>

struct CSolutionProjectEntry {
  char path[260] = {};  // relative to the solution's folder, or absolute
  bool expanded = false;

  // Stores a project path. A path that does not fit in 259 bytes or holds
  // a character outside the system code page is not stored cut or with
  // '?': the entry stays unchanged and the result is false.
  bool SetPath(const std::u16string& projectPath);
};

struct CSolutionFileData {
  char name[100] = {};
  // Position of the start-up project; the number of projects or more means
  // that there is none.
  int startupIndex = 0;
  std::list<CSolutionProjectEntry> projects;

  // Moves the first entry out; false when there is none.
  bool PopProject(CSolutionProjectEntry& entry);
  void AppendProject(const CSolutionProjectEntry& entry) { projects.push_back(entry); }
  // Stores the solution name. A name the file cannot hold (over 99 bytes,
  // or a character outside the system code page) leaves the field
  // unchanged and the result is false.
  bool SetName(const std::u16string& newName);
};

// Why a project at projectPath cannot be an entry of the solution at
// solutionPath (its path relative to the solution's folder does not fit the
// entry); empty when it can.
std::u16string ProjectEntryRefusal(const std::u16string& solutionPath, const std::u16string& projectPath);
// Why a solution or project file cannot be at path (the files name each
// other by system-code-page paths of at most 259 bytes); empty when it can.
std::u16string FilePathRefusal(const std::u16string& path, const std::u16string& label);

CSolutionFileData* NewSolutionFileData();
// Frees the record and clears the caller's pointer.
void DeleteSolutionFileData(CSolutionFileData** data);

// Writes a solution file holding only the envelope; the result of the save.
bool CreateSolutionFile(const char* path);
// Stores the record into an existing solution file; false (nothing
// written) when the file is missing, unreadable or of another type, or
// cannot be written, with the reason as a sentence in *why (when given).
// With onlyWhenChanged a file of the same content is not written
// (xmlfields::StoreXmlFile).
bool WriteSolutionFile(const char* path, const CSolutionFileData& data, std::u16string* why = nullptr,
                       bool onlyWhenChanged = false);
// Fills the record (which should be new) from a solution file; false for a
// missing, unreadable or foreign file and for one without "工程文件"; why
// (when given) then receives the reason in a sentence for the user.
bool ReadSolutionFile(const char* path, CSolutionFileData& data, std::u16string* why = nullptr);
