// Statements of resources kept in files: bitmaps, icons, cursors,
// manifests, HTML pages, numbered and named user types. Bitmaps, icons and
// cursors become the compiled entries a resource compiler makes of the file
// (RT_BITMAP; RT_ICON/RT_CURSOR members with their RT_GROUP_ICON/
// RT_GROUP_CURSOR directory), kept as generic resources.
#include <cstring>
#include <memory>

#include "dlgsmith/editors/core/fileresource.h"
#include "dlgsmith/kinds/images.h"
#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/symbols.h"
#include "dlgsmith/model/textstream.h"
#include "dlgsmith/script/reader_impl.h"
#include "port/fs.h"
#include "port/port.h"

namespace dlg {

namespace {

// Standard type words and their numbers (user resources of those types).
struct TypeWord {
  const char16_t* word;
  uint16_t number;
};
const TypeWord kTypeWords[] = {
    {u"RCDATA", 10},  {u"MESSAGETABLE", 11}, {u"FONT", 8},     {u"FONTDIR", 7},     {u"DLGINCLUDE", 17},
    {u"PLUGPLAY", 19}, {u"VXD", 20},          {u"ANICURSOR", 21}, {u"ANIICON", 22},
};

uint16_t Word(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t Dword(const std::string& b, size_t at) {
  return static_cast<uint32_t>(Word(b, at)) | static_cast<uint32_t>(Word(b, at + 2)) << 16;
}

// Ordinals of icon and cursor images, shared by the whole script.
uint16_t& NextImageId() {
  static uint16_t next = 1;
  return next;
}

// A user resource whose payload is held in memory from the start.
class CompiledResource : public UserResource {
 public:
  explicit CompiledResource(uint16_t type) : UserResource(type) {}
  void HoldData(const std::string& data) {
    storage_ = &memory_;
    memory_.SetData(data.data(), data.size());
  }
};

void AddGeneric(uint16_t type, const std::string& data, const std::u16string& name, bool isString, int32_t value) {
  auto resource = std::make_unique<CompiledResource>(type);
  resource->HoldData(data);
  NameResource(*resource, name, isString, value);
  AddCustomResource(std::move(resource), false);
}

void PutWord(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void PutDword(std::string& out, uint32_t v) {
  PutWord(out, v & 0xFFFF);
  PutWord(out, v >> 16);
}

// An .ico or .cur file: its images as members and the group directory.
void AddImageGroup(ScriptReader& r, bool cursor, const std::string& file, const std::u16string& path,
                   const std::u16string& name, bool isString, int32_t value) {
  auto bad = [&]() { r.Fail(path + u" is not a valid " + (cursor ? u"cursor" : u"icon") + u" file."); };
  if (file.size() < 6 || Word(file, 0) != 0 || Word(file, 2) != (cursor ? 2 : 1)) bad();
  uint16_t count = Word(file, 4);
  if (file.size() < 6 + static_cast<size_t>(count) * 16) bad();
  std::string group;
  PutWord(group, 0);
  PutWord(group, cursor ? 2 : 1);
  PutWord(group, count);
  for (uint16_t i = 0; i < count; ++i) {
    size_t e = 6 + static_cast<size_t>(i) * 16;
    uint8_t width = static_cast<uint8_t>(file[e]), height = static_cast<uint8_t>(file[e + 1]);
    uint8_t colours = static_cast<uint8_t>(file[e + 2]);
    uint16_t planes = Word(file, e + 4), bits = Word(file, e + 6);
    uint32_t size = Dword(file, e + 8), offset = Dword(file, e + 12);
    if (offset > file.size() || size > file.size() - offset) bad();
    std::string image = file.substr(offset, size);
    // The bits and planes of the image itself (the directory of a cursor
    // file holds its hot spot there).
    bool png = image.size() >= 8 && std::memcmp(image.data(), "\x89PNG", 4) == 0;
    if (!png && image.size() >= 16) {
      planes = Word(image, 12);
      bits = Word(image, 14);
    }
    uint16_t id = NextImageId()++;
    std::string member;
    if (cursor) {
      PutWord(member, Word(file, e + 4));  // hot spot x
      PutWord(member, Word(file, e + 6));  // hot spot y
    }
    member += image;
    AddGeneric(cursor ? 1 : 3, member, FormatUnsigned(id), false, id);
    if (cursor) {
      PutWord(group, width);
      PutWord(group, static_cast<uint32_t>(height) * 2);
      PutWord(group, planes);
      PutWord(group, bits);
      PutDword(group, size + 4);
    } else {
      group += static_cast<char>(width);
      group += static_cast<char>(height);
      group += static_cast<char>(colours);
      group += '\0';
      PutWord(group, planes);
      PutWord(group, bits);
      PutDword(group, size);
    }
    PutWord(group, id);
  }
  AddGeneric(cursor ? 12 : 14, group, name, isString, value);
}

}  // namespace

void ResetScriptImageIds() {
  NextImageId() = 1;
  ResetImageIds();
}

void ParseFileStatement(ScriptReader& r, Cursor& c, const std::u16string& typeWord, uint32_t typeNumber,
                        bool typeIsNumber, const std::u16string& name, bool nameIsString, int32_t value) {
  uint32_t savedLanguage = LanguageInEffect();
  struct Back {
    uint32_t lang;
    ~Back() { LanguageInEffect() = lang; }
  } back{savedLanguage};
  r.ParseLanguageStatements(c);
  // Options of the resource that survive preprocessing.
  for (;;) {
    if (r.TakeWord(c, u"CHARACTERISTICS") || r.TakeWord(c, u"VERSION")) {
      r.Evaluate(c, false, nullptr);
      continue;
    }
    break;
  }
  r.ParseLanguageStatements(c);
  r.SkipSpace(c);
  if (c.Peek() == u'{' || r.IsWord(c, u"BEGIN")) r.Fail(u"Data blocks are not supported: give the data in a file.");
  std::u16string path = r.ReadStringLiteral(c, true);
  std::u16string full = IsAbsolutePath(path) ? path : JoinPath(r.currentFolder, path);

  std::u16string upper = UpperAscii(typeWord);
  if (!typeIsNumber) {
    for (const TypeWord& t : kTypeWords)
      if (upper == t.word) {
        typeIsNumber = true;
        typeNumber = t.number;
      }
    if (upper == u"HTML") typeIsNumber = true, typeNumber = 23;
    if (upper == u"RT_MANIFEST") typeIsNumber = true, typeNumber = 24;
  }
  bool image = !typeIsNumber && (upper == u"BITMAP" || upper == u"ICON" || upper == u"CURSOR");
  if (image || InConversionMode()) {
    // A file that cannot be read would silently drop the resource.
    if (!port::FileExists(full)) r.Fail(u"Cannot open file " + path);
  }
  if (image) {
    std::string bytes;
    if (!port::ReadWholeFile(full, bytes)) r.Fail(u"Cannot open file " + path);
    if (upper == u"BITMAP") {
      if (bytes.size() < 14 || bytes[0] != 'B' || bytes[1] != 'M') r.Fail(path + u" is not a valid bitmap file.");
      AddGeneric(2, bytes.substr(14), name, nameIsString, value);
    } else {
      AddImageGroup(r, upper == u"CURSOR", bytes, path, name, nameIsString, value);
    }
    return;
  }
  std::unique_ptr<FileResource> resource;
  if (typeIsNumber && typeNumber == 24) {
    resource = std::make_unique<ManifestResource>();
  } else if (typeIsNumber && typeNumber == 23) {
    resource = std::make_unique<HtmlResource>();
  } else if (typeIsNumber) {
    resource = std::make_unique<UserResource>(static_cast<uint16_t>(typeNumber));
  } else {
    auto custom = std::make_unique<CustomResource>();
    custom->SetTypeNameOnly(typeWord);
    resource = std::move(custom);
  }
  NameResource(*resource, name, nameIsString, value);
  // The path stays as written when it is relative to the document's folder
  // (a script written back keeps it); a file named from a script in
  // another folder is kept by its full path.
  bool sameFolder = port::FullPath(r.currentFolder) == port::FullPath(GetDocument().folder);
  resource->File().SetPath(sameFolder || IsAbsolutePath(path) ? path : full);
  int kind = resource->GetKind();
  if (kind == kKindManifest) AddManifestResource(std::move(resource), false);
  else if (kind == kKindHtml) AddHtmlResource(std::move(resource));
  else AddCustomResource(std::move(resource), false);
}

}  // namespace dlg
