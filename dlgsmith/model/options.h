// Process-wide settings that the model's readers and writers consult. The
// shell reads and writes them from the settings file; defaults are those a
// fresh installation has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dlg {

enum OptionBit : uint32_t {
  kOptAutoCheckUpdate = 0x1,
  kOptGenerateDlgFiles = 0x2,
  kOptGenerateLanguageStatements = 0x8,
  kOptPascal = 0x10,
  kOptInsertBom = 0x40,
  kOptAutoSaveLayout = 0x80,
  kOptMaximized = 0x100,
  kOptAsmDefine = 0x200,
  kOptDialogEx = 0x400,
};

extern const char16_t kDefaultScriptTemplate[];

struct Settings {
  std::u16string languageName = u"English";
  std::u16string headerName = u"resource.h";
  std::u16string quotedHeaderName = u"\"resource.h\"";
  std::vector<std::u16string> includePaths;
  uint32_t options = 0x89;
  int encoding = 0;  // 0 ANSI, 1 UTF-16, 2 UTF-8
  std::u16string scriptTemplate = kDefaultScriptTemplate;
  bool unicodeSupport = true;
  std::u16string unicodeMacro;

  bool Has(uint32_t bit) const { return (options & bit) != 0; }
  void Set(uint32_t bit, bool on) { options = on ? (options | bit) : (options & ~bit); }
  // An empty name becomes "resource.h"; keeps the quoted form too.
  void SetHeaderName(const std::u16string& name);
};

Settings& GetSettings();

}  // namespace dlg
