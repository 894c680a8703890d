// The error list every tool collects its messages in while it works; the
// program prints it at the end with its own message table.
//
// Each entry carries a message code, the text of the offending token (or a
// file path, or nothing) and its position in the sources. The list counts
// the entries whose code is an error of the program: 2 up to the program's
// error limit (kZmlErrorLimit in the compiler, kZasmErrorLimit in the
// assembler). Higher codes are warnings; they are kept but not counted,
// except the program's later errors (the assembler's errors numbered after
// its warnings, kZasmLaterErrorsFirst to kZasmLaterErrorsLast).
#pragma once

#include <cstdint>

#include "foundation/linklist.h"
#include "foundation/wstring.h"

// Highest error code of each program; codes above it are warnings.
constexpr int kZmlErrorLimit = 173;
constexpr int kZasmErrorLimit = 165;
// The assembler's errors numbered after its warnings (168..176).
constexpr int kZasmLaterErrorsFirst = 177;
constexpr int kZasmLaterErrorsLast = 180;

struct CErrorEntry {
  int32_t code = 0;
  // Token spelling, file path for the file messages, or empty.
  CWString text;
  // Position of the file in the program's list of loaded files; -1 when the
  // entry concerns no file position.
  int32_t fileIndex = -1;
  // From 1; -1 or 0 when the entry has no position.
  int32_t line = -1;
  // Display column from 1; -1 or 0 when the entry has no position.
  int32_t column = -1;
  // A second position, the earlier definition of a name that the message is
  // about (the assembler sets it for redefinitions); never printed.
  int32_t secondFileIndex = -1;
  int32_t secondLine = -1;
  int32_t secondColumn = -1;
  bool hasSecondPosition = false;

  CErrorEntry() = default;
  CErrorEntry(const CWString& text, int32_t code, int32_t fileIndex, int32_t line, int32_t column)
      : code(code), text(text), fileIndex(fileIndex), line(line), column(column) {}

  void SetSecondPosition(int32_t file, int32_t lineNo, int32_t col) {
    secondFileIndex = file;
    secondLine = lineNo;
    secondColumn = col;
    hasSecondPosition = true;
  }
  bool HasSecondPosition() const { return hasSecondPosition; }
};

class CErrorList : public CLinkOper {
 public:
  // errorLimit: kZmlErrorLimit or kZasmErrorLimit; the codes laterFirst to
  // laterLast count as errors too (none by default).
  explicit CErrorList(int32_t errorLimit, int32_t laterFirst = 0, int32_t laterLast = -1);
  ~CErrorList();

  // Releases the entry's text and deletes the entry.
  void FreeItem(void* item) override;

  // Appends an entry holding a shared copy of the text; it becomes the
  // cursor. Answers the entry, or nullptr (nothing counted) when out of
  // memory.
  CErrorEntry* Add(const CWString& text, int32_t code, int32_t fileIndex, int32_t line,
                   int32_t column);
  // Appends a copy of a prepared entry (text shared, second position kept).
  CErrorEntry* AddEntry(const CErrorEntry& entry);
  // Appends an entry with the code only: empty text, file index, line and
  // column 0.
  CErrorEntry* AddCode(int32_t code);

  // Empties the list and sets the error count to 0.
  void Reset();

  // Entries added since the last reset whose code is 2..error limit or one
  // of the later errors.
  int32_t GetErrorCount() const { return m_errorCount; }
  int32_t GetErrorLimit() const { return m_errorLimit; }
  bool IsErrorCode(int32_t code) const {
    return (code >= 2 && code <= m_errorLimit) || (code >= m_laterFirst && code <= m_laterLast);
  }

  CErrorEntry* GetCurrent() const { return static_cast<CErrorEntry*>(CLinkOper::GetCurrent()); }

 private:
  CErrorEntry* AppendEntry(CErrorEntry* entry);

  int32_t m_errorCount = 0;
  int32_t m_errorLimit;
  int32_t m_laterFirst;
  int32_t m_laterLast;
};

// Extra message texts for codes beyond the built-in table (above
// kBaseCode). Texts are narrow GBK, copied into the list.
class CErrorStringList : public CLinkOper {
 public:
  static constexpr int32_t kBaseCode = 346;

  CErrorStringList() = default;
  ~CErrorStringList();

  void FreeItem(void* item) override;

  // False when out of memory.
  bool Add(int32_t code, const char* text);
  // The text of the first item with the code, nullptr when none.
  const char* Find(int32_t code) const;
  int32_t GetBaseCode() const { return kBaseCode; }
};
