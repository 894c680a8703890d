// Version information (RT_VERSION): the fixed part and the string blocks,
// held as the item list the property grid shows (portable data here), read
// from and written to VS_VERSION_INFO and written as the VERSIONINFO
// statement.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "dlgsmith/model/resource.h"

namespace dlg {

enum class VersionItemKind { kCategory, kVersionNumber, kChoice, kText, kRemoveBlock, kAddBlock };

struct VersionItem {
  VersionItemKind kind = VersionItemKind::kText;
  std::u16string name;   // key name, or the title of a category
  std::u16string value;  // text value (version numbers as "1,2,3,4")
  std::u16string help;   // empty for non-standard keys
  bool standard = true;
  int choice = 0;
  uint32_t blockKey = 0;  // block items: language << 16 | code page
  // The key was given (read or set), so it is written even with an empty
  // value; the pre-filled standard keys of a new block are not.
  bool present = false;
  bool wide = false;  // the value is written L"..." (as the script wrote it)
};

// A block while it is built: the key and its values by key name, pre-filled
// with the 12 standard keys.
struct VersionStringBlock {
  VersionStringBlock();
  void SetValue(const std::u16string& name, const std::u16string& text, bool wideText = false) {
    values[name] = text;
    if (present.insert(name).second) order.push_back(name);
    if (wideText) wide.insert(name);
    else wide.erase(name);
  }
  void SetKey(uint16_t language, uint16_t codePage) { key = static_cast<uint32_t>(language) << 16 | codePage; }
  uint32_t key = 0;
  // The key as the script or the data wrote it ("040904B0"); empty: the
  // key's lower-case digits.
  std::u16string keyText;
  std::map<std::u16string, std::u16string> values;
  std::set<std::u16string> present;  // keys given through SetValue
  std::vector<std::u16string> order;  // the same, in the order they were given
  std::set<std::u16string> wide;     // values the script wrote L"..."
};

extern const char16_t* const kStandardVersionKeys[12];
// The help text of a standard key, or null.
const char16_t* VersionKeyHelp(std::u16string_view key);

// The Operating System choice (0-8) that names a FILEOS value.
int FileOsChoice(uint32_t value);
// The File Type choices: the FILETYPE names and values (VFT_UNKNOWN 0,
// VFT_APP 1, VFT_DLL 2, VFT_DRV 3, VFT_FONT 4, VFT_VXD 5, VFT_STATIC_LIB 7).
constexpr int kFileTypeChoices = 7;
extern const char16_t* const kFileTypeNames[kFileTypeChoices];
extern const uint32_t kFileTypeValues[kFileTypeChoices];
// The choice of a FILETYPE value, -1 for a value without a name.
int FileTypeChoice(uint32_t value);

class VersionResource : public Resource {
 public:
  VersionResource();
  ~VersionResource() override;
  int GetKind() const override { return kKindVersion; }
  ResType GetType() const override { return ResType::Number(16); }
  std::u16string GetKeyword() const override { return u"VERSIONINFO"; }
  std::u16string GetDefaultIdPrefix() const override { return u"1"; }
  void WriteScript(TextStream& stream) override;
  int64_t Serialise(BinaryBuffer& buffer) override;

  void SetName(const std::u16string* name);
  void SetFileVersion(uint16_t a, uint16_t b, uint16_t c, uint16_t d);
  void SetProductVersion(uint16_t a, uint16_t b, uint16_t c, uint16_t d);
  // Store the value and select the choice that names it.
  void SetFileOs(uint32_t value);
  void SetFileType(uint32_t value);
  // false when a block with that key exists already.
  bool AddStringBlock(const VersionStringBlock& block);
  void RemoveStringBlock(uint32_t key);
  bool HasBlock(uint32_t key) const { return blocks_.count(key) != 0; }
  size_t BlockCount() const { return blocks_.size(); }
  static std::u16string BlockTitle(uint32_t key);
  // The eight digits a block is written under: as read, in the case the
  // script or the data gave them, else in lower case.
  std::u16string BlockKeyText(uint32_t key) const;

  const std::vector<VersionItem>& Items() const { return items_; }
  std::vector<VersionItem>& Items() { return items_; }

  // What the editor changes (numbers, choices, the items and the blocks),
  // kept by undo steps and put back as it was.
  struct State {
    uint16_t fileVersion[4] = {};
    uint16_t productVersion[4] = {};
    uint32_t fileOs = 0;
    uint32_t fileType = 0;
    std::vector<VersionItem> items;
    std::map<uint32_t, std::u16string> titles;
    std::map<uint32_t, std::u16string> keyTexts;
    std::vector<uint16_t> translation;
    bool translationGiven = false;
  };
  State SaveState() const;
  void RestoreState(const State& state);

  // The VarFileInfo block's Translation list as the script or the data gave
  // it (language and code page words, in their order, pairs without a
  // string block of their own included). Until one is given, the list is
  // the blocks' keys.
  void SetTranslation(std::vector<uint16_t> words);
  bool TranslationGiven() const { return translationGiven_; }
  // The words written: the given list, or the blocks' keys.
  std::vector<uint16_t> TranslationWords() const;

  uint16_t fileVersion[4] = {};
  uint16_t productVersion[4] = {};
  uint32_t fileOs = 0;
  uint32_t fileType = 0;
  // The fixed fields the editor does not show, kept as read so that a
  // resource written back unchanged carries them.
  uint32_t fileFlagsMask = 0;
  uint32_t fileFlags = 0;
  uint32_t fileSubtype = 0;
  uint32_t fileDateMs = 0;
  uint32_t fileDateLs = 0;

 private:
  struct BlockInfo {
    std::u16string title;
    std::u16string keyText;  // empty: lower-case digits
  };
  std::map<uint32_t, BlockInfo> blocks_;
  std::vector<VersionItem> items_;
  std::vector<uint16_t> translation_;
  bool translationGiven_ = false;
};

// Version-number text: up to four comma-separated numbers (decimal or 0x
// hex, a trailing L skipped, blanks after a number), each 0 to 65535.
// false for anything else (the edit is refused with UI text 786); a number
// that does not fit is refused with its own message in why.
bool ParseVersionNumber(std::u16string_view text, uint16_t out[4], std::u16string* why = nullptr);
// Applies an edit of the File Version (product: false) item; shows the
// error and keeps the old value when the text is refused.
bool EditVersionNumber(VersionResource& resource, bool file, std::u16string_view text);

// Parsed binary form before anything is registered. A value keeps the
// U+0000 characters that end it beyond its terminator (written "\0"); one
// followed by other characters makes the data refused (ReadPastEnd), so
// that it is kept as it is.
struct VersionData {
  uint16_t fileVersion[4] = {};
  uint16_t productVersion[4] = {};
  uint32_t fileOs = 0;
  uint32_t fileType = 0;
  uint32_t fileFlagsMask = 0;
  uint32_t fileFlags = 0;
  uint32_t fileSubtype = 0;
  uint32_t fileDateMs = 0;
  uint32_t fileDateLs = 0;
  std::vector<VersionStringBlock> blocks;
  // VarFileInfo's Translation words, when the data holds them.
  std::vector<uint16_t> translation;
  bool translationGiven = false;
};
VersionData ParseVersionData(const uint8_t* data, size_t size);

// Adds a block to a list of blocks; one whose key is already there gives
// its values to that block instead (*merged set). False, with the value's
// name in *clash, when the two give one value different texts: one of them
// would be lost.
bool MergeStringBlock(std::vector<VersionStringBlock>& blocks, const VersionStringBlock& block, bool* merged,
                      std::u16string* clash);
// The message that refuses a value given twice with different texts.
std::u16string DuplicateVersionValueMessage(const std::u16string& blockKey, const std::u16string& name);

std::unique_ptr<VersionResource> CreateVersionResource(const uint8_t* data, size_t size, const std::u16string& name,
                                                       bool nameIsString, uint32_t language);

}  // namespace dlg
