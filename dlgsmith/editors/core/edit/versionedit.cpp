#include "dlgsmith/editors/core/edit/versionedit.h"

#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/textfile.h"

namespace dlg {

uint32_t FileOsOfChoice(int choice) {
  static const uint32_t kValues[9] = {0, 0x10000, 0x40000, 1, 4, 0x20000, 0x30000, 2, 3};
  return choice >= 0 && choice < 9 ? kValues[choice] : 0;
}

uint32_t FileTypeOfChoice(int choice) {
  static const uint32_t kValues[5] = {0x1, 0x4, 0x2, 0x8, 0x20};
  return choice >= 0 && choice < 5 ? kValues[choice] : 0x1;
}

bool VersionEditor::SetVersionText(bool file, const std::u16string& text) {
  if (!EditVersionNumber(version_, file, text)) return false;
  SetDocumentModified(true);
  return true;
}

bool VersionEditor::ChooseOperatingSystem(int choice) {
  if (choice < 0 || choice >= 9) return false;
  version_.SetFileOs(FileOsOfChoice(choice));
  SetDocumentModified(true);
  return true;
}

bool VersionEditor::ChooseFileType(int choice) {
  if (choice < 0 || choice >= 5) return false;
  version_.SetFileType(FileTypeOfChoice(choice));
  SetDocumentModified(true);
  return true;
}

bool VersionEditor::SetValue(uint32_t blockKey, const std::u16string& key, const std::u16string& text) {
  for (VersionItem& item : version_.Items()) {
    if (item.kind != VersionItemKind::kText || item.blockKey != blockKey || item.name != key) continue;
    if (item.value == text && item.present) return false;
    item.value = text;
    item.present = true;
    SetDocumentModified(true);
    return true;
  }
  return false;
}

bool VersionEditor::AddBlock(uint16_t language, uint16_t codePage) {
  VersionStringBlock block;
  block.SetKey(language, codePage);
  if (version_.HasBlock(block.key)) {
    ShowMessage(GetUiString(787), u"Dlgsmith", kMbIconError);
    return false;
  }
  version_.AddStringBlock(block);
  SetDocumentModified(true);
  return true;
}

bool VersionEditor::RemoveBlock(uint32_t blockKey) {
  if (!version_.HasBlock(blockKey)) return false;
  if (ShowMessage(GetUiString(788), u"Dlgsmith", kMbYesNo | kMbIconQuestion) != kIdYes) return false;
  version_.RemoveStringBlock(blockKey);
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
      default: out += item.name + u" = " + item.value + u"\n"; break;
    }
  }
  return out;
}

}  // namespace dlg
