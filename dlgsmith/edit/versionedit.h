// The version information editor without its window: the edits of the
// grid's rows (version numbers, operating system and file type choices, the
// values of the string blocks), adding a block through the language choice
// and removing one after the question.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dlgsmith/kinds/version.h"
#include "dlgsmith/model/undo.h"

namespace dlg {

// The FILEOS value each Operating System choice stores.
uint32_t FileOsOfChoice(int choice);
// The FILETYPE value each File Type choice stores (kFileTypeValues).
uint32_t FileTypeOfChoice(int choice);

// The entries of the block dialog's lists, as (value, name) in list order.
using BlockChoices = std::vector<std::pair<uint16_t, std::u16string>>;
// Languages: "Neutral" (0) first, then every id (primary 1..126 with
// sublanguage 1..20) whose name the source gives, by id.
BlockChoices BlockLanguageChoices(const std::function<bool(uint16_t language, std::u16string* name)>& name);
// Code pages: Unicode (1200) first, then by number. The common pages of
// string blocks are always there besides the ones the system gives; each
// shows the system's name, else a built-in one or "      (Unknown)", with
// the number written over its start. Pages beyond 16 bits cannot key a
// block and are left out, as are repeats.
BlockChoices BlockCodePageChoices(const std::vector<std::pair<uint32_t, std::u16string>>& pages);

// An editor step: the resource's state before and after it.
class VersionStateAction : public Action {
 public:
  VersionStateAction(VersionResource& version, std::u16string name, VersionResource::State before,
                     VersionResource::State after)
      : version_(version), name_(std::move(name)), before_(std::move(before)), after_(std::move(after)) {}
  std::u16string GetName() const override { return name_; }
  void Redo(UndoTarget&) override { version_.RestoreState(after_); }
  void Undo(UndoTarget&) override { version_.RestoreState(before_); }

 private:
  VersionResource& version_;
  std::u16string name_;
  VersionResource::State before_, after_;
};

class VersionEditor {
 public:
  explicit VersionEditor(VersionResource& version) : version_(version) {}
  VersionResource& Version() { return version_; }
  const VersionResource& Version() const { return version_; }
  // Where the choices and the block commands record their steps (the
  // texts are recorded by the grid); null records nothing.
  void SetRecorder(UndoRecorder* recorder) { recorder_ = recorder; }

  // false (with the message) for a text that is no version number.
  bool SetVersionText(bool file, const std::u16string& text);
  // A choice stores the value that selects it (false when that value is
  // stored already); a row left untouched keeps the loaded value.
  bool ChooseOperatingSystem(int choice);
  bool ChooseFileType(int choice);
  // What a row shows: a text value with its escapes of characters as the
  // characters; a version number as it stands.
  std::u16string ShownValue(const VersionItem& item) const;
  // A key's value in a block (the shown text as the user left it); false
  // when the block has no such row or nothing changes. An empty text takes
  // the key out of the saved block.
  bool SetValue(uint32_t blockKey, const std::u16string& key, const std::u16string& text);
  // The language choice's OK: false (with the message, the choice stays
  // open) when the block exists already.
  bool AddBlock(uint16_t language, uint16_t codePage);
  // Removes the block when the question is answered Yes.
  bool RemoveBlock(uint32_t blockKey);

  // One row a line: the name, " = " and the value.
  std::u16string Dump() const;

 private:
  void Record(const char16_t* name, VersionResource::State before);

  VersionResource& version_;
  UndoRecorder* recorder_ = nullptr;
};

}  // namespace dlg
