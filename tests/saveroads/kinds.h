// The rows of the table of save roads: every kind of file ZLIDE and
// Dlgsmith save, each with the file as another program left it and the
// program's own save over it. The native table (test_saveroads) and the
// table run under wine (wine_saveroads) take their rows from here, so both
// judge the same saves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CFormCodeWords;
struct FormTexts;

namespace saveroads {

// One kind of document: the file as another program left it, and the
// program's save of its text over it (false, with the reason, when the
// save is refused). `path` is the name the save is given.
struct Kind {
  std::string name;
  std::u16string ending;
  std::string old;  // the bytes on disk before the save
  std::function<bool(const std::u16string& path, std::u16string* why)> save;
  // The files laid beside the one a save is given (none when null).
  std::function<void(const std::u16string& path)> beside;
  // How many files the save leaves in the folder.
  size_t files = 1;
  // The save is given the file's own path (not one it derives others'
  // names from, as a companion's save takes its form's).
  bool direct = true;
};

// Every kind: ZLIDE's code, form, companion, project and solution files;
// Dlgsmith's script, header and payloads (a bitmap, an icon, a cursor, a
// toolbar's strip, raw data). `form` is a form with handlers as the
// designer builds its texts; `words` the form code's words of ZML's
// language file. Both must outlive the rows.
std::vector<Kind> Kinds(const FormTexts& form, const CFormCodeWords& words);

std::u16string WithEnding(const std::u16string& path, const std::u16string& ending);

// Payload files: little-endian fields, a bitmap file of 24 bits, and an
// icon (type 1) or cursor (type 2) file of one 16 x 16 image of 32 bits.
std::string Le(uint32_t v, int bytes);
std::string BmpFile(uint32_t width, uint32_t height);
std::string IconFile(uint16_t type);

}  // namespace saveroads
