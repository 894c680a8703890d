/*
 * Applies edits to a version resource and builds the choice lists for adding a string block. The
 * operating system, file type and block commands share one order: reject what changes nothing,
 * save the state, change the resource, record the step, mark the document modified. Version
 * numbers and string values skip the recording and only mark the document. The list builders work
 * from names passed in by the caller and do not touch the resource.
 */
#include "dlgsmith/edit/versionedit.h"

#include <algorithm>

#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/textstream.h"
#include "dlgsmith/model/textfile.h"

namespace dlg {

uint32_t FileOsOfChoice(int choice) {
  static const uint32_t kValues[9] = {0, 0x10000, 0x40000, 1, 4, 0x20000, 0x30000, 2, 3};
  // An index out of range gives 0, the same value as choice 0, so callers that must tell them
  // apart check the range first.
  return choice >= 0 && choice < 9 ? kValues[choice] : 0;
}

uint32_t FileTypeOfChoice(int choice) {
  return choice >= 0 && choice < kFileTypeChoices ? kFileTypeValues[choice] : 0;
}

BlockChoices BlockLanguageChoices(const std::function<bool(uint16_t, std::u16string*)>& name) {
  BlockChoices out{{0, u"Neutral"}};
  std::vector<std::pair<uint16_t, std::u16string>> found;
  for (uint16_t primary = 1; primary <= 126; ++primary) {
    for (uint16_t sub = 1; sub <= 20; ++sub) {
      // The primary language fills the low 10 bits and the sublanguage the bits above: primary 9
      // with sublanguage 1 gives 9 + 1024 = 1033.
      const uint16_t id = static_cast<uint16_t>(primary | sub << 10);
      std::u16string text;
      if (name(id, &text) && !text.empty()) found.emplace_back(id, text);
    }
  }
  // The loops run by primary language, which is not id order: primary 1 with sublanguage 2 (2049)
  // is found before primary 2 with sublanguage 1 (1026). Neutral is added outside the sort and
  // stays first.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  out.insert(out.end(), found.begin(), found.end());
  return out;
}

namespace {

// The code pages a string block is commonly keyed by, with the names shown
// when the system gives none: the system lists only the code pages it can
// convert with, which leaves out Unicode (1200), the usual key of a block.
struct CommonCodePage {
  uint16_t page;
  const char16_t* name;
};
constexpr CommonCodePage kCommonCodePages[] = {
    {1200, u"Unicode (UTF-16 little-endian)"},
    {65001, u"Unicode (UTF-8)"},
    {1250, u"ANSI - Central European"},
    {1251, u"ANSI - Cyrillic"},
    {1252, u"ANSI - Latin I"},
    {1253, u"ANSI - Greek"},
    {1254, u"ANSI - Turkish"},
    {1255, u"ANSI - Hebrew"},
    {1256, u"ANSI - Arabic"},
    {1257, u"ANSI - Baltic"},
    {1258, u"ANSI - Vietnamese"},
    {874, u"ANSI/OEM - Thai"},
    {932, u"ANSI/OEM - Japanese Shift-JIS"},
    {936, u"ANSI/OEM - Simplified Chinese GBK"},
    {949, u"ANSI/OEM - Korean"},
    {950, u"ANSI/OEM - Traditional Chinese Big5"},
    {0, u"Neutral"},
};

// "1252  (name)": the number written over the start of six blanks.
std::u16string CodePageText(uint32_t page, const std::u16string& name) {
  std::u16string text = u"      (" + name + u")";
  const std::u16string digits = FormatUnsigned(page);
  for (size_t i = 0; i < digits.size() && i < text.size(); ++i) text[i] = digits[i];
  return text;
}

}  // namespace

BlockChoices BlockCodePageChoices(const std::vector<std::pair<uint32_t, std::u16string>>& pages) {
  BlockChoices out;
  for (const auto& [page, systemName] : pages) {
    // Has to come before the cast below, which would cut a larger number down to some other page.
    if (page > 0xFFFF) continue;
    out.emplace_back(static_cast<uint16_t>(page), systemName.empty() ? CodePageText(page, u"Unknown") : systemName);
  }
  // The common pages are there whatever the system enumerates; a name the
  // system gives is kept.
  for (const CommonCodePage& common : kCommonCodePages) {
    auto known = std::find_if(out.begin(), out.end(), [&](const auto& c) { return c.first == common.page; });
    if (known == out.end())
      out.emplace_back(common.page, CodePageText(common.page, common.name));
    else if (known->second == CodePageText(common.page, u"Unknown"))
      known->second = CodePageText(common.page, common.name);
  }
  // By number, with Unicode first: the list's first entry is the default.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    // When exactly one side is 1200 it sorts first; otherwise the numbers decide.
    if ((a.first == 1200) != (b.first == 1200)) return a.first == 1200;
    return a.first < b.first;
  });
  // Repeats are neighbours after the sort, and because the sort is stable the first one given
  // survives. That is also the entry the search above found and may have renamed.
  out.erase(std::unique(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
            out.end());
  return out;
}

void VersionEditor::Record(const char16_t* name, VersionResource::State before) {
  // While an undo or redo is running nothing is recorded, so replaying a step does not add
  // another. The after state is read from the resource here, so the change must already be made.
  if (!recorder_ || UndoInProgress()) return;
  recorder_->AddAction(std::make_unique<VersionStateAction>(version_, name, std::move(before), version_.SaveState()));
}

bool VersionEditor::SetVersionText(bool file, const std::u16string& text) {
  if (!EditVersionNumber(version_, file, text)) return false;
  SetDocumentModified(true);
  return true;
}

bool VersionEditor::ChooseOperatingSystem(int choice) {
  // The range test comes first because FileOsOfChoice turns a bad index into 0, a value that a
  // real choice stores.
  if (choice < 0 || choice >= 9 || version_.fileOs == FileOsOfChoice(choice)) return false;
  VersionResource::State before = version_.SaveState();
  version_.SetFileOs(FileOsOfChoice(choice));
  Record(u"Operating System", std::move(before));
  SetDocumentModified(true);
  return true;
}

bool VersionEditor::ChooseFileType(int choice) {
  if (choice < 0 || choice >= kFileTypeChoices || version_.fileType == FileTypeOfChoice(choice)) return false;
  VersionResource::State before = version_.SaveState();
  version_.SetFileType(FileTypeOfChoice(choice));
  Record(u"File Type", std::move(before));
  SetDocumentModified(true);
  return true;
}

std::u16string VersionEditor::ShownValue(const VersionItem& item) const {
  // Only text rows are converted for display; SetValue turns the shown text back into the held
  // form.
  if (item.kind != VersionItemKind::kText) return item.value;
  return EditorTextOf(&version_, item.value, item.wide);
}

bool VersionEditor::SetValue(uint32_t blockKey, const std::u16string& key, const std::u16string& shown) {
  for (VersionItem& item : version_.Items()) {
    if (item.kind != VersionItemKind::kText || item.blockKey != blockKey || item.name != key) continue;
    // The held value goes in along with the shown text, and the result is compared in held form,
    // so the test below sees what would really be stored.
    const std::u16string text = HeldTextOfEdit(&version_, shown, item.value, item.wide);
    // The present flag must agree as well: clearing a row that is already empty but still marked
    // present is a change, as it takes the key out.
    if (item.value == text && item.present == !text.empty()) return false;
    item.value = text;
    item.present = !text.empty();
    SetDocumentModified(true);
    return true;
  }
  return false;
}

bool VersionEditor::AddBlock(uint16_t language, uint16_t codePage) {
  VersionStringBlock block;
  block.SetKey(language, codePage);
  // The key combines language and code page, so the same language can have several blocks with
  // different code pages.
  if (version_.HasBlock(block.key)) {
    ShowMessage(GetUiString(787), u"Dlgsmith", kMbIconError);
    return false;
  }
  VersionResource::State before = version_.SaveState();
  version_.AddStringBlock(block);
  Record(u"Add Block", std::move(before));
  SetDocumentModified(true);
  return true;
}

bool VersionEditor::RemoveBlock(uint32_t blockKey) {
  // Tested before the question, so the user is not asked about a block that does not exist.
  if (!version_.HasBlock(blockKey)) return false;
  // Any answer other than Yes leaves the resource and the history untouched.
  if (ShowMessage(GetUiString(788), u"Dlgsmith", kMbYesNo | kMbIconQuestion) != kIdYes) return false;
  VersionResource::State before = version_.SaveState();
  version_.RemoveStringBlock(blockKey);
  Record(u"Remove Block", std::move(before));
  SetDocumentModified(true);
  return true;
}

std::u16string VersionEditor::Dump() const {
  std::u16string out;
  for (const VersionItem& item : version_.Items()) {
    switch (item.kind) {
      case VersionItemKind::kCategory: out += u"[" + item.name + u"]\n"; break;
      case VersionItemKind::kAddBlock: out += u"(add block)\n"; break;
      case VersionItemKind::kRemoveBlock: out += u"(remove block)\n"; break;
      // Prints the held value, not the converted text of ShownValue.
      default: out += item.name + u" = " + item.value + u"\n"; break;
    }
  }
  return out;
}

}  // namespace dlg
