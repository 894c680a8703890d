// The IDE's settings and their file "option.xml": tool and language-file
// paths, the editor settings of both languages and the build mode.
#pragma once

#include <string>

#include "ide/workspace/model/look.h"

struct CSystemOptions {
  bool updateAtStart = false;
  std::u16string zmlPath;
  std::u16string zmlLanguageFile;
  std::u16string zasmPath;
  std::u16string zasmLanguageFile;
  std::u16string linkerPath;
  bool debugBuild = false;  // never stored

  std::u16string zasmSyntaxWordFile;
  std::u16string zasmSelectListFile;
  std::u16string zasmTemplateDir;
  std::u16string zasmAutoCompleteFile;
  std::u16string zasmTipFile;
  ColorRef zasmColors[21] = {};
  LogFont zasmFont;
  int32_t zasmShowLineNumbers = 0;
  int32_t zasmShowBookmarks = 0;
  int32_t zasmShowFolding = 0;
  int32_t zasmAutoSave = 0;

  std::u16string zmlSyntaxWordFile;
  std::u16string zmlSelectListFile;
  std::u16string zmlTemplateDir;
  std::u16string zmlAutoCompleteFile;
  std::u16string zmlTipFile;
  ColorRef zmlColors[10] = {};
  LogFont zmlFont;
  int32_t zmlShowLineNumbers = 0;
  int32_t zmlShowBookmarks = 0;
  int32_t zmlShowFolding = 0;
  int32_t zmlAutoSave = 0;

  std::u16string dzasmPath;
  std::u16string dzasmLanguageFile;

  // Every field to its default; colours and fonts from GetSystemLook().
  void SetDefaults();
  // Fills the record from the file; a missing, unreadable or foreign file
  // gives the defaults. Groups missing from a valid file leave their fields
  // as they are.
  void Load(const std::u16string& path);
  // The first text the file cannot hold (a text over 255 bytes or a font
  // name over 31, in the system code page, or a character outside it), as
  // a message for the user; empty when every text fits.
  std::u16string StoreRefusal() const;
  // Writes the record into the file, replacing a foreign file and creating
  // a missing folder above it. The result of the save; nothing is written
  // (false) when StoreRefusal names a text.
  bool Save(const std::u16string& path) const;
};
