#include "dlgsmith/kinds/kinds.h"

#include "dlgsmith/dialog/controls.h"
#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/kinds/accelerator.h"
#include "dlgsmith/kinds/images.h"
#include "dlgsmith/kinds/menu.h"
#include "dlgsmith/kinds/stringtable.h"
#include "dlgsmith/kinds/toolbar.h"
#include "dlgsmith/kinds/version.h"
#include "dlgsmith/kinds/vkeys.h"
#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"

namespace dlg {

namespace {

// A made resource goes into the document; a name already taken by this kind
// and language drops it with the duplicate warning.
void File(std::unique_ptr<Resource> r, uint32_t type, const std::u16string& name) {
  if (!r) {
    LogEntry(kLogWarning, GetUiString(965) + u" (" + TypeDisplayName(ResType::Number(type)) + u", " + name + u")");
    return;
  }
  AddResourceToDocument(std::move(r), false);
}

// A dialog's MENU reference: by identifier value (1 or more), else by name.
SymbolicId* ResolveDialogMenu(int32_t number, const std::u16string& name) {
  std::u16string wanted = UpperAscii(name);
  for (auto& r : GetDocument().resources) {
    if (r->GetKind() != kKindMenu) continue;
    // A name finds a menu of that string name only: "123" is not menu 123.
    if (number > 0 ? r->GetSymbol() && r->GetValue() == number
                   : r->IsStringNamed() && UpperAscii(r->GetName()) == wanted)
      return r.get();
  }
  return nullptr;
}

// A picture names an icon group (Icon type) or a bitmap (Bitmap type) by
// name or by number. Only a resource of that kind can be shown: data of the
// same type that the readers refused is kept as a generic resource and is
// never taken for an image.
void ResolvePictureImage(PictureControl& picture) {
  const bool icon = (picture.style & 0x1F) == 0x3;
  const int kind = icon ? kKindIconGroup : kKindBitmap;
  std::u16string wanted = UpperAscii(picture.imageName.empty() ? FormatUnsigned(picture.imageId) : picture.imageName);
  Resource* found = nullptr;
  for (auto& r : GetDocument().resources)
    if (r->GetKind() == kind && UpperAscii(r->GetName()) == wanted) {
      found = r.get();
      break;
    }
  // A number names the image whose ID has that value (a symbol of the header).
  if (!found && picture.imageName.empty() && picture.imageId != 0) {
    for (auto& r : GetDocument().resources)
      if (r->GetKind() == kind && r->GetSymbol() && r->GetValue() == picture.imageId) {
        found = r.get();
        break;
      }
  }
  if (!found) return;
  picture.imageResource = found;
  static_cast<ImageFileResource*>(found)->AttachUser(&picture);
}

void FinishImageLoad() {
  KeepUnclaimedImages();
  LinkToolbarsToBitmaps();
}

}  // namespace

void RegisterKindResources() {
  CompleteVirtualKeyTables();
  RegisterResourceCreator(4, [](const uint8_t* data, size_t size, const std::u16string& name, bool isString,
                                uint32_t language) {
    File(CreateMenuResource(data, size, name, isString, language), 4, name);
  });
  RegisterResourceCreator(9, [](const uint8_t* data, size_t size, const std::u16string& name, bool isString,
                                uint32_t language) {
    File(CreateAcceleratorTable(data, size, name, isString, language), 9, name);
  });
  RegisterResourceCreator(16, [](const uint8_t* data, size_t size, const std::u16string& name, bool isString,
                                 uint32_t language) {
    File(CreateVersionResource(data, size, name, isString, language), 16, name);
  });
  RegisterResourceCreator(2, [](const uint8_t* data, size_t size, const std::u16string& name, bool isString,
                                uint32_t language) {
    File(CreateBitmapResource(data, size, name, isString, language), 2, name);
  });
  RegisterResourceCreator(3, [](const uint8_t* data, size_t size, const std::u16string& name, bool isString,
                                uint32_t language) {
    if (isString) throw InvalidFileStructure{};  // images are named by number
    CreateIconImage(data, size, static_cast<uint16_t>(ParseInt(name)), language);
  });
  RegisterResourceCreator(1, [](const uint8_t* data, size_t size, const std::u16string& name, bool isString,
                                uint32_t language) {
    if (isString) throw InvalidFileStructure{};
    CreateCursorImage(data, size, static_cast<uint16_t>(ParseInt(name)), language);
  });
  RegisterResourceCreator(14, [](const uint8_t* data, size_t size, const std::u16string& name, bool isString,
                                 uint32_t language) {
    File(CreateIconGroupResource(data, size, name, isString, language), 14, name);
  });
  RegisterResourceCreator(12, [](const uint8_t* data, size_t size, const std::u16string& name, bool isString,
                                 uint32_t language) {
    File(CreateCursorGroupResource(data, size, name, isString, language), 12, name);
  });
  SetDialogMenuResolver(ResolveDialogMenu);
  SetPictureImageResolver(ResolvePictureImage);
  static bool stepAdded = false;
  if (!stepAdded) {
    stepAdded = true;
    GetDocumentHooks().finishLoadSteps.push_back(FinishImageLoad);
  }
  RegisterResourceCreator(6, [](const uint8_t* data, size_t size, const std::u16string& name, bool isString,
                                uint32_t) {
    // Blocks are named by number; anything else stays generic data.
    if (isString || name.empty() || name[0] < u'0' || name[0] > u'9') throw ReadPastEnd{};
    LoadStringTableBlock(data, size, static_cast<uint32_t>(ParseInt(name)));
  });
}

}  // namespace dlg
