// Statements of resources kept in files: bitmaps, icons, cursors,
// manifests, HTML pages, numbered and named user types. Each becomes its
// file-backed kind on the file named; bitmaps, icons and cursors are checked
// here so that a file the image kinds cannot read stops the script.
#include <algorithm>
#include <memory>

#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/kinds/dib.h"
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

// An .ico or .cur file the image kinds can read: the directory inside the
// file and every image passing the checks its group makes when it loads.
bool IsValidImageFile(const std::string& file, bool cursor) {
  if (file.size() < 6 || Word(file, 0) != 0 || Word(file, 2) != (cursor ? 2 : 1)) return false;
  uint16_t count = Word(file, 4);
  if (file.size() < 6 + static_cast<size_t>(count) * 16) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  for (uint16_t i = 0; i < count; ++i) {
    size_t e = 6 + static_cast<size_t>(i) * 16;
    uint32_t size = Dword(file, e + 8), offset = Dword(file, e + 12);
    if (offset > file.size() || size > file.size() - offset) return false;
    if (!IsValidImageData(bytes + offset, size, cursor ? 2 : 1)) return false;
  }
  return true;
}

}  // namespace

void ParseFileStatement(ScriptReader& r, Cursor& c, const std::u16string& typeWord, uint32_t typeNumber,
                        bool typeIsNumber, const std::u16string& name, bool nameIsString, int32_t value,
                        bool typeQuoted) {
  LanguageScope scope;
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
  // A relative name is taken as the compilers take it, whichever file of
  // the script names it: from the project's folder (the main script's),
  // then from the include folders; never beside an included file.
  const std::u16string& project = GetDocument().folder;
  std::u16string full = IsAbsolutePath(path) ? path : JoinPath(project, path);
  if (!IsAbsolutePath(path) && !port::FileExists(full)) {
    bool found = false;
    std::u16string name = path;
    std::replace(name.begin(), name.end(), u'/', u'\\');
    for (const std::u16string& folder : r.searchList) {
      const std::u16string candidate = JoinPath(folder, name);
      if (!port::FileExists(candidate)) continue;
      full = candidate;
      found = true;
      break;
    }
    if (!found) full = JoinPath(project, path);
  }
  // The file is an input of the script whether or not it can be read now:
  // its resource is made of it.
  r.filesRead.push_back(port::FullPath(full));

  std::u16string upper = UpperAscii(typeWord);
  if (!typeIsNumber && !typeQuoted) {
    for (const TypeWord& t : kTypeWords)
      if (upper == t.word) {
        typeIsNumber = true;
        typeNumber = t.number;
      }
    if (upper == u"HTML") typeIsNumber = true, typeNumber = 23;
    if (upper == u"RT_MANIFEST") typeIsNumber = true, typeNumber = 24;
  }
  bool image = !typeIsNumber && !typeQuoted && (upper == u"BITMAP" || upper == u"ICON" || upper == u"CURSOR");
  if (image || InConversionMode()) {
    // A file that cannot be read would silently drop the resource.
    if (!port::FileExists(full)) r.Fail(u"Cannot open file " + path);
  }
  std::unique_ptr<FileResource> resource;
  if (image) {
    // The file is read again when binary output needs it; it is checked
    // now so that a conversion stops on it with the script's line.
    std::string bytes;
    if (!port::ReadWholeFile(full, bytes)) r.Fail(u"Cannot open file " + path);
    if (upper == u"BITMAP") {
      if (bytes.size() < 14 || bytes[0] != 'B' || bytes[1] != 'M') r.Fail(path + u" is not a valid bitmap file.");
      resource = std::make_unique<BitmapResource>();
    } else if (upper == u"ICON") {
      if (!IsValidImageFile(bytes, false)) r.Fail(path + u" is not a valid icon file.");
      resource = std::make_unique<IconGroupResource>();
    } else {
      if (!IsValidImageFile(bytes, true)) r.Fail(path + u" is not a valid cursor file.");
      resource = std::make_unique<CursorGroupResource>();
    }
  } else if (typeIsNumber && typeNumber == 24) {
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
  // The path stays as written when it names the file from the document's
  // folder (a script written back keeps it); a file found through the
  // include folders is kept by its full path.
  const bool fromProject = IsAbsolutePath(path) || full == JoinPath(project, path);
  resource->File().SetPath(fromProject ? path : full);
  int kind = resource->GetKind();
  if (kind == kKindManifest) AddManifestResource(std::move(resource), false);
  else if (kind == kKindHtml) AddHtmlResource(std::move(resource));
  else if (image) AddResourceToDocument(std::move(resource), false);
  else AddCustomResource(std::move(resource), false);
}

}  // namespace dlg
