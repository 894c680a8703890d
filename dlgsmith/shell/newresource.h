// What the Add commands make: a new resource of each kind as it starts, and
// the step that files it in the document under the current language. The
// questions (where from, which language, which type, which file) are asked
// by the window side; these functions take the answers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dlgsmith/model/resource.h"

namespace dlg {

class FileResource;

// While it lives, new identifiers and filed resources take the current
// language (the resource tree's choice) instead of the loader's.
class NewResourceScope {
 public:
  NewResourceScope();
  ~NewResourceScope();
  NewResourceScope(const NewResourceScope&) = delete;
  NewResourceScope& operator=(const NewResourceScope&) = delete;

 private:
  uint32_t saved_;
};

// The resources one Add command filed, in filing order, and the one whose
// editor opens (null: none).
struct AddedResources {
  std::vector<Resource*> filed;
  Resource* activate = nullptr;
};

// The kinds made without a question.
AddedResources AddNewDialog();       // the default dialog, named IDD_DIALOG<n>
AddedResources AddNewMenu();         // a menu bar with its placeholder item
AddedResources AddNewAccelerators();  // an empty accelerator table
AddedResources AddNewVersion();      // version information with a new number
// A toolbar of 16 x 15 buttons; when no bitmap has its ID, a blank
// 16 x 15, 24-bit bitmap of the same name is filed first (not activated).
AddedResources AddNewToolbar();
// A string table for a language; nothing when the language has one.
AddedResources AddNewStringTable(uint32_t language);
// A blank icon or cursor group: one 32 x 32, 32-bit image.
AddedResources AddNewImageGroup(bool cursor);
// A blank bitmap of that size and bit count.
AddedResources AddNewBitmap(int width, int height, int bitCount);

// The document's manifest, or null (a document holds at most one).
Resource* FindManifest();
// A manifest holding the built-in text: in memory for a binary document,
// else written to the file (path as the user chose it). Nothing (message
// shown) when the file cannot be written.
AddedResources AddBuiltInManifest(const std::u16string& path);

// A new file-backed resource of a kind that takes a file (bitmap, icon
// group, cursor group, manifest, HTML page), not yet named.
std::unique_ptr<FileResource> NewFileBackedResource(int kind);
// The custom-type question's answer: a resource of a numbered type (an
// ordinal 1..65535 written in digits) or of a named type (registered).
// Null for an empty text or an ordinal that is not such a number.
std::unique_ptr<FileResource> NewResourceOfType(const std::u16string& text, bool ordinal);
// Names a new file-backed resource (its default name), gives it the file's
// payload and files it. Nothing (message shown) when the file cannot be
// read or is not of the resource's form.
AddedResources AddResourceFromFile(std::unique_ptr<FileResource> resource, const std::u16string& path);

}  // namespace dlg
