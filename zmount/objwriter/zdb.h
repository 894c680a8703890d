// The debug-data file (.zdb): XML of TYPE 5 that one project's compiles
// merge into. Each compile adds its file names, adds or rewrites the types
// it uses and replaces the element of its own source file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zmount/objwriter/coff.h"

namespace zobj {

struct ZdbType;

struct ZdbMember {
  uint32_t offset = 0;
  const ZdbType* type = nullptr;
  std::string typeName;  // the declared type name
  std::string name;
  std::string dims;      // "3,4"; empty for a scalar
};

struct ZdbType {
  int fileIndex = -1;  // index in the compile's source-file list; -1 built-in
  int number = 0;
  int kind = 1;        // 1 built-in, 2 struct, 3 union, 4 enumeration, 5 function type
  uint32_t size = 0;
  std::string name;
  std::vector<ZdbMember> members;  // structs and unions
};

struct ZdbVariable {
  const ZdbType* type = nullptr;  // nullptr: an enumeration constant
  std::string typeName;
  std::string name;
  std::string dims;
  // Globals: the key of the global's address record, a file of the
  // compile's source-file list (the compile's own source) and the global's
  // number there; negative numbers (temporaries) are not written.
  int fileIndex = 0;
  int number = -1;
  int32_t frameOffset = 0;  // locals
  uint32_t size = 0;
};

struct ZdbFunction {
  int fileIndex = 0;  // file of the body, in the compile's source-file list
  int number = 0;
  int startLine = 0;
  int endLine = 0;
  std::vector<ZdbVariable> locals;
};

// Everything one compile contributes. Texts are system-code-page bytes.
struct ZdbUnit {
  std::vector<std::string> sourceFiles;  // the compile's source-file list
  std::string sourcePath;
  std::vector<ZdbVariable> globals;
  std::vector<ZdbFunction> functions;
  // The records of the compile's object, file indexes in the compile's own
  // list (the object writer maps them as the merge does): their digest
  // is written into the source's element.
  std::vector<DebugRecord> records;

  // The place of sourcePath in sourceFiles; 0 (a compile lists its own
  // source first) when it is not there.
  int OwnSourceIndex() const {
    for (size_t i = 0; i < sourceFiles.size(); ++i)
      if (sourceFiles[i] == sourcePath) return static_cast<int>(i);
    return 0;
  }
};

// Dimensions joined by ',' in the given order, at most 999 characters.
std::string JoinDimensions(const std::vector<int64_t>& dims);

// Merges the unit into the file at path. False (file unchanged) when the
// file is an envelope of another TYPE or cannot be saved. fileMap, when
// given, receives for each position of the compile's source-file list the
// file's index in the file's merged list: the object's debug records carry
// that index, so that the records of every object linked into one program
// name their files as the one debug-data file does.
bool WriteDebugDataFile(const std::string& path, const ZdbUnit& unit, std::string* error,
                        std::vector<int>* fileMap = nullptr);
// The same merge read and printed over the whole document. WriteDebugDataFile
// takes a file in the form this writer saves apart by its lines instead, so
// that a compile's cost does not grow with the project's file, and writes
// the same bytes; it falls back to this for a new file and any other form.
bool WriteDebugDataFileWhole(const std::string& path, const ZdbUnit& unit, std::string* error,
                             std::vector<int>* fileMap = nullptr);

}  // namespace zobj
