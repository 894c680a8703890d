/*
 * Builds resources and hands them to the document, which takes ownership; callers get back plain
 * pointers to what was filed. Each Add function first swaps the language in effect for the one
 * chosen for new resources, then names and fills the object, and files it through one common
 * helper while that swap still holds. Resources made from a file are checked before they are
 * named, and a failure after naming gives the name back. An empty result means that nothing was
 * filed.
 */
#include "dlgsmith/shell/newresource.h"

#include <cstdio>
#include <cstring>

#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/edit/filepaths.h"
#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/kinds/accelerator.h"
#include "dlgsmith/kinds/images.h"
#include "dlgsmith/kinds/menu.h"
#include "dlgsmith/kinds/stringtable.h"
#include "dlgsmith/kinds/toolbar.h"
#include "dlgsmith/kinds/version.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/symbols.h"
#include "port/fs.h"
#include "port/port.h"

namespace dlg {

// The old language is saved before the overwrite, and the destructor puts it back on every return
// path. Functions that return FileOne(...) file the resource before their scope ends, so filing
// still sees the new language.
NewResourceScope::NewResourceScope() : saved_(LanguageInEffect()) { LanguageInEffect() = NewResourceLanguage(); }
NewResourceScope::~NewResourceScope() { LanguageInEffect() = saved_; }

namespace {

// Files one resource; a refused duplicate leaves the result empty.
AddedResources FileOne(std::unique_ptr<Resource> resource, bool activate = true) {
  AddedResources result;
  if (!resource) return result;
  // Ownership moves into the call, so only the returned pointer may be used afterwards; null means
  // the resource was not filed.
  if (Resource* kept = AddResourceToDocument(std::move(resource), false)) {
    result.filed.push_back(kept);
    if (activate) result.activate = kept;
  }
  return result;
}

uint16_t Get16(const std::string& b, size_t at) {
  // Low byte first: bytes 28 00 (hex) give 40. The casts to uint8_t keep bytes from 0x80 up from
  // being sign-extended into the high half. The caller must make sure that at + 1 lies inside the
  // string.
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

bool IsBmpFile(const std::string& bytes) {
  // The size test comes first, so the reads at 14 and 16 stay in range: 14 bytes of file header
  // and 40 of info header. The two reads are the low and high halves of the info header's 32-bit
  // size, which must be 40; files with other header sizes are refused.
  return bytes.size() >= 14 + 40 && bytes[0] == 'B' && bytes[1] == 'M' && Get16(bytes, 14) == 40 &&
         Get16(bytes, 16) == 0;
}

}  // namespace

AddedResources AddNewDialog() {
  NewResourceScope scope;
  auto dialog = std::make_unique<DialogResource>();
  dialog->Init(nullptr, u"");
  return FileOne(std::move(dialog));
}

AddedResources AddNewMenu() {
  NewResourceScope scope;
  auto menu = std::make_unique<MenuResource>();
  menu->InitNew();
  return FileOne(std::move(menu));
}

AddedResources AddNewAccelerators() {
  NewResourceScope scope;
  auto table = std::make_unique<AcceleratorTable>();
  table->InitNew();
  return FileOne(std::move(table));
}

AddedResources AddNewVersion() {
  NewResourceScope scope;
  auto version = std::make_unique<VersionResource>();
  version->SetName(nullptr);
  return FileOne(std::move(version));
}

AddedResources AddNewToolbar() {
  NewResourceScope scope;
  AddedResources result;
  auto toolbar = std::make_unique<ToolbarResource>(16, 15);
  toolbar->InitNew();
  if (!toolbar->GetBitmap()) {
    // The toolbar's pictures: a blank strip of one button under its name.
    auto bitmap = std::make_unique<BitmapResource>();
    bitmap->InitNew(u"");
    bitmap->CreateBlank(16, 15, 24);
    bitmap->Rename(toolbar->GetName(), false);
    // The bitmap goes into filed but not into activate, so only the toolbar's editor can open.
    if (Resource* kept = AddResourceToDocument(std::move(bitmap), false)) result.filed.push_back(kept);
    // Runs after the bitmap has its size, its name and its place in the document.
    toolbar->SyncWithBitmap();
  }
  AddedResources filed = FileOne(std::move(toolbar));
  // Keeps filing order, the bitmap before the toolbar. If the toolbar is refused, the bitmap is
  // still reported and activate stays null.
  result.filed.insert(result.filed.end(), filed.filed.begin(), filed.filed.end());
  result.activate = filed.activate;
  return result;
}

AddedResources AddNewStringTable(uint32_t language) {
  // Set before the scope is built, because its constructor reads this value. The choice also stays
  // changed when the language already has a table and nothing is filed.
  NewResourceLanguage() = language;
  if (FindStringTable(language)) return {};
  NewResourceScope scope;
  return FileOne(std::make_unique<StringTable>());
}

AddedResources AddNewImageGroup(bool cursor) {
  NewResourceScope scope;
  std::unique_ptr<ImageGroupResource> group;
  if (cursor) group = std::make_unique<CursorGroupResource>();
  else group = std::make_unique<IconGroupResource>();
  group->InitNew(u"");
  group->AddBlankImage(32, 32, 32);
  // Called once the blank image is in the group, so that the notice covers it.
  group->OnDataChanged();
  return FileOne(std::move(group));
}

AddedResources AddNewBitmap(int width, int height, int bitCount) {
  NewResourceScope scope;
  auto bitmap = std::make_unique<BitmapResource>();
  bitmap->InitNew(u"");
  // The sides are narrowed to 16 bits, so they must not exceed 65535; the upper limit of
  // ClampBitmapSide, 10000, fits.
  bitmap->CreateBlank(static_cast<uint16_t>(width), static_cast<uint16_t>(height), static_cast<uint16_t>(bitCount));
  return FileOne(std::move(bitmap));
}

Resource* FindManifest() {
  for (auto& r : GetDocument().resources)
    if (r->GetKind() == kKindManifest) return r.get();
  return nullptr;
}

AddedResources AddBuiltInManifest(const std::u16string& path) {
  NewResourceScope scope;
  auto manifest = std::make_unique<ManifestResource>();
  // The payload ends before the terminating zero, which is stored neither in memory nor in the
  // file.
  const size_t size = std::strlen(kBuiltInManifest);
  // A binary document leaves path unused and writes no file.
  if (IsBinaryDocument()) {
    manifest->InitNew(u"");
    manifest->Memory().TakeData(std::vector<uint8_t>(kBuiltInManifest, kBuiltInManifest + size));
  } else {
    // The file is written before the manifest is named, so a failed write has no name to release.
    if (port::WriteFileWhole(path, std::string_view(kBuiltInManifest, size)) != port::WholeWrite::Ok) {
      ShowMessage(u"The file cannot be written: " + path, u"Error", kMbIconError);
      return {};
    }
    manifest->SetIdName(manifest->GetDefaultIdPrefix(), true);
    manifest->TakeChosenFile(path, AskRelativePath(PayloadFolder(), path), false);
  }
  return FileOne(std::move(manifest));
}

std::unique_ptr<FileResource> NewFileBackedResource(int kind) {
  switch (kind) {
    case kKindBitmap: return std::make_unique<BitmapResource>();
    case kKindIconGroup: return std::make_unique<IconGroupResource>();
    case kKindCursorGroup: return std::make_unique<CursorGroupResource>();
    case kKindManifest: return std::make_unique<ManifestResource>();
    case kKindHtml: return std::make_unique<HtmlResource>();
  }
  // Other kinds give null, which AddResourceFromFile accepts and answers with an empty result.
  return nullptr;
}

std::unique_ptr<FileResource> NewResourceOfType(const std::u16string& text, bool ordinal) {
  if (text.empty()) return nullptr;
  NewResourceScope scope;
  if (ordinal) {
    uint32_t value = 0;
    for (char16_t c : text) {
      if (c < u'0' || c > u'9') return nullptr;
      value = value * 10 + static_cast<uint32_t>(c - u'0');
      // Testing after each digit keeps the value from overflowing however long the text is: it is
      // at most 65535 before the next multiplication. "65536" gives null, "007" gives type 7.
      if (value > 0xFFFF) return nullptr;
    }
    if (value == 0) return nullptr;
    auto user = std::make_unique<UserResource>(static_cast<uint16_t>(value));
    user->language = LanguageInEffect();  // where a later release finds the name's use
    user->SetType(static_cast<uint16_t>(value));
    return user;
  }
  auto custom = std::make_unique<CustomResource>();
  custom->language = LanguageInEffect();
  custom->SetTypeName(text);
  return custom;
}

AddedResources AddResourceFromFile(std::unique_ptr<FileResource> resource, const std::u16string& path) {
  if (!resource) return {};
  NewResourceScope scope;
  const bool binary = IsBinaryDocument();
  const int kind = resource->GetKind();
  std::string bytes;
  // Reading and the bitmap test come before naming, so these early returns can drop the resource
  // without releasing a name.
  if (!port::ReadWholeFile(path, bytes)) {
    ShowMessage(u"The file cannot be read: " + path, u"Error", kMbIconError);
    return {};
  }
  if (kind == kKindBitmap && !IsBmpFile(bytes)) {
    ShowMessage(u"The file is not a bitmap.", u"Error", kMbIconError);
    return {};
  }
  // A resource that already has a symbol keeps it and its language.
  if (!resource->GetSymbol()) {
    resource->language = LanguageInEffect();
    resource->SetIdName(resource->GetDefaultIdPrefix(), true);
  }
  const std::u16string scriptPath = binary ? path : AskRelativePath(PayloadFolder(), path);
  // From here on the resource has a name, so each failure must release it before the object is
  // destroyed.
  if (!resource->TakeChosenFile(path, scriptPath, binary)) {
    resource->ReleaseName();
    return {};
  }
  if (kind == kKindBitmap && binary) {
    // A bitmap keeps its DIB in memory, without the file header.
    static_cast<BitmapResource*>(resource.get())->StoreDib(std::vector<uint8_t>(bytes.begin() + 14, bytes.end()));
  }
  if (!resource->Reload()) {
    ShowMessage(u"Invalid file structure", u"Error", kMbIconError);
    resource->ReleaseName();
    return {};
  }
  // An HTML page is filed without being activated.
  return FileOne(std::move(resource), kind != kKindHtml);
}

}  // namespace dlg
