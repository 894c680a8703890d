/*
 * Moves the IDE's settings between a CSystemOptions record and its XML file. Reading and writing
 * walk the same tables: TextGroup pairs element names with member pointers, and EditorFields gives
 * both languages one view of their fields, so a change to a table reaches both directions. Load
 * falls back to SetDefaults when the file is not an options file. Save first asks StoreRefusal
 * whether the texts fit, then ensures that a valid file exists, replaces the options element in it
 * and stores the document.
 */
#include "ide/workspace/model/options.h"

#include <cstring>

#include "foundation/xmlenvelope.h"
#include "ide/workspace/model/paths.h"
#include "ide/workspace/model/storedtext.h"
#include "ide/workspace/model/xmlfields.h"
#include "ide/workspace/model/xmlnames.h"
#include "port/fs.h"
#include "port/port.h"

using namespace xmlnames;

namespace {

// Both limits count bytes in the system code page, not wide characters. Loading cuts a longer text
// at the limit, while saving refuses it through StoreRefusal.
const size_t kTextLimit = kOptionTextBytes;
const size_t kFaceLimit = kOptionFaceBytes;

// Indexed like kZasmColorSuffixes, in 0x00BBGGRR form: 0xFF8000 is blue 255, green 128, red 0. The
// zeros in entries 0 and 1 do not last, since SetDefaults overwrites them with the system's window
// and text colours.
const ColorRef kZasmColorDefaults[21] = {0,        0,        0x008000, 0x008000, 0xFF8000, 0xFF8000, 0x4000BB,
                                         0x4000BB, 0x4000BB, 0x4000BB, 0x4000BB, 0x808000, 0xF60783, 0xF60783,
                                         0xA6AC0F, 0x0020C0, 0x0020C0, 0xF30925, 0x390080, 0x008080, 0x008080};
// Agrees with the ZASM table only up to entry 3: entry 4 is 0x808000 here and 0xFF8000 there, so
// an index cannot be carried from one language to the other.
const ColorRef kZmlColorDefaults[10] = {0,        0,        0x008000, 0x008000, 0x808000,
                                        0x0020C0, 0x0020C0, 0xF30925, 0x390080, 0x008080};

// The font attributes after the language prefix, in LOGFONT order; the
// italic flag is spelled without "lf".
const char* const kFontAttributes[13] = {"lfHeight",      "lfWidth",         "lfEscapement",
                                         "lfOrientation", "lfWeight",        "Italic",
                                         "lfUnderline",   "lfStrikeOut",     "lfCharSet",
                                         "lfOutPrecision", "lfClipPrecision", "lfQuality",
                                         "lfPitchAndFamily"};

// Maps an index of kFontAttributes to its 32-bit field. The first five attributes are of this
// kind; from index 5 on it answers null, which tells the callers to use FontByte instead.
int32_t* FontInt(LogFont& f, int i) {
  int32_t* ints[5] = {&f.lfHeight, &f.lfWidth, &f.lfEscapement, &f.lfOrientation, &f.lfWeight};
  return i < 5 ? ints[i] : nullptr;
}
// The counterpart for the one-byte fields, indexes 5 to 12: 5 gives lfItalic and 12 gives
// lfPitchAndFamily. The order of both arrays has to follow kFontAttributes, or values land in the
// wrong field.
uint8_t* FontByte(LogFont& f, int i) {
  uint8_t* bytes[8] = {&f.lfItalic,       &f.lfUnderline,     &f.lfStrikeOut, &f.lfCharSet,
                       &f.lfOutPrecision, &f.lfClipPrecision, &f.lfQuality,   &f.lfPitchAndFamily};
  return i >= 5 ? bytes[i - 5] : nullptr;
}

// One language's editor settings, seen through pointers into the record.
struct EditorFields {
  const char* prefix;  // "ZASM" or "ZML"
  // The order is shared with kFileSuffixes, which supplies the element names by the same index.
  std::u16string* files[5];  // syntax words, quick input, templates, completion, tips
  ColorRef* colors;
  // The length of both colors and colorSuffixes: 21 for ZASM, 10 for ZML.
  int colorCount;
  const char* const* colorSuffixes;
  LogFont* font;
  int32_t* margins[3];  // line numbers, bookmarks, folding
  int32_t* autoSave;
};

// Builds the view for one language. It holds pointers into o, so it must not outlive the record,
// and writing through it changes the record itself.
EditorFields Editor(CSystemOptions& o, bool zasm) {
  if (zasm)
    return {"ZASM", {&o.zasmSyntaxWordFile, &o.zasmSelectListFile, &o.zasmTemplateDir, &o.zasmAutoCompleteFile,
                     &o.zasmTipFile},
            o.zasmColors, 21, kZasmColorSuffixes, &o.zasmFont,
            {&o.zasmShowLineNumbers, &o.zasmShowBookmarks, &o.zasmShowFolding}, &o.zasmAutoSave};
  return {"ZML", {&o.zmlSyntaxWordFile, &o.zmlSelectListFile, &o.zmlTemplateDir, &o.zmlAutoCompleteFile,
                  &o.zmlTipFile},
          o.zmlColors, 10, kZmlColorSuffixes, &o.zmlFont,
          {&o.zmlShowLineNumbers, &o.zmlShowBookmarks, &o.zmlShowFolding}, &o.zmlAutoSave};
}

const char* const kFileSuffixes[5] = {kSyntaxWordFileSuffix, kSelectListFileSuffix, kTemplateDirSuffix,
                                      kAutoCompleteFileSuffix, kTipFileSuffix};
// Paired by index with EditorFields::margins.
const char* const kMarginSuffixes[3] = {kLineNumbersSuffix, kBookmarksSuffix, kFoldingSuffix};

// Joins the language prefix and a suffix into an XML name. The result is a temporary, so its
// c_str() may be used only within the calling expression.
std::string Name(const char* prefix, const char* suffix) { return std::string(prefix) + suffix; }

// The groups that hold plain texts: group element, then (element, field).
struct TextGroup {
  const char* group;
  // A null second tag ends the loops over the group early, as for the linker, which has one text.
  const char* tags[2];
  std::u16string CSystemOptions::*fields[2];
};
const TextGroup kAssemblerGroup = {kAssemblerTag, {kAssemblerPathTag, kLanguagePathTag},
                                   {&CSystemOptions::zasmPath, &CSystemOptions::zasmLanguageFile}};
const TextGroup kZmlGroup = {kZmlCompilerTag, {kZmlCompilerPathTag, kZmlLanguagePathTag},
                             {&CSystemOptions::zmlPath, &CSystemOptions::zmlLanguageFile}};
const TextGroup kLinkerGroup = {kLinkerTag, {kLinkerPathTag, nullptr}, {&CSystemOptions::linkerPath, nullptr}};
const TextGroup kDisassemblerGroup = {kDisassemblerTag, {kDisassemblerPathTag, kDisassemblerLanguageTag},
                                      {&CSystemOptions::dzasmPath, &CSystemOptions::dzasmLanguageFile}};

// A missing element leaves the field as it is; an empty one empties it.
std::u16string ReadText(TiXmlElement* element, const std::u16string& old) {
  if (!element) return old;
  // An element without text yields null here, which becomes an empty string. That differs from a
  // missing element, handled above by returning the old value.
  const char* text = xmlfields::FirstText(element);
  return ToWideString(port::CutAtCharacter(text ? text : "", kTextLimit).c_str());
}

// Save refuses a text that does not fit before anything is written.
std::string StoredText(const std::u16string& text) { return port::ToSystemCodePage(text); }

// Reads up to two texts of a group through the member pointers. When the whole group is missing,
// both fields keep what they held.
void LoadTextGroup(TiXmlElement* options, const TextGroup& g, CSystemOptions& o) {
  TiXmlElement* group = xmlfields::First(options, g.group);
  if (!group) return;
  for (int i = 0; i < 2 && g.tags[i]; ++i)
    o.*g.fields[i] = ReadText(xmlfields::First(group, g.tags[i]), o.*g.fields[i]);
}

// Writes an element even for an empty text. Leaving it out would make the next LoadTextGroup keep
// the field's old value instead of emptying it.
void SaveTextGroup(TiXmlElement* options, const TextGroup& g, const CSystemOptions& o) {
  TiXmlElement* group = xmlfields::Append(options, g.group);
  for (int i = 0; i < 2 && g.tags[i]; ++i) xmlfields::AppendText(group, g.tags[i], StoredText(o.*g.fields[i]));
}

void SetFaceName(LogFont& font, const std::u16string& face) {
  // Takes at most 31 of the 32 units, so the last one stays zero after the memset and the name is
  // always terminated.
  size_t n = face.size() < 31 ? face.size() : 31;
  std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
  std::memcpy(font.lfFaceName, face.data(), n * sizeof(char16_t));
}

std::u16string FaceName(const LogFont& font) {
  std::u16string face;
  // Stops at the terminator, or after 32 units when an outside font record has none.
  for (size_t i = 0; i < 32 && font.lfFaceName[i]; ++i) face += font.lfFaceName[i];
  return face;
}

// Reads one language's group. Each sub-element is tested on its own, so a file that lacks, say,
// the margins still delivers its colours and font. Must read the same names that SaveEditor
// writes.
void LoadEditor(TiXmlElement* options, EditorFields e) {
  TiXmlElement* group = xmlfields::First(options, Name(e.prefix, kEditorSuffix).c_str());
  if (!group) return;
  for (int i = 0; i < 5; ++i)
    *e.files[i] = ReadText(xmlfields::First(group, Name(e.prefix, kFileSuffixes[i]).c_str()), *e.files[i]);
  if (TiXmlElement* colors = xmlfields::First(group, Name(e.prefix, kSyntaxColorSuffix).c_str())) {
    for (int i = 0; i < e.colorCount; ++i)
      e.colors[i] = static_cast<ColorRef>(GetXmlIntAttribute(colors, Name(e.prefix, e.colorSuffixes[i]).c_str()));
  }
  if (TiXmlElement* font = xmlfields::First(group, Name(e.prefix, kFontSuffix).c_str())) {
    for (int i = 0; i < 13; ++i) {
      // Attributes 0 to 4 are stored as they come, negative heights such as -12 included.
      // Attributes 5 to 12 must fit a byte: 134 is taken, 300 is ignored.
      int value = GetXmlIntAttribute(font, Name(e.prefix, kFontAttributes[i]).c_str());
      if (int32_t* field = FontInt(*e.font, i)) *field = value;
      else if (value >= 0 && value <= 0xFF) *FontByte(*e.font, i) = static_cast<uint8_t>(value);
      // A byte field out of its range keeps its value rather than its low byte.
    }
    // The element is there: its text is the face, an empty one included
    // (the writer writes an empty face as an element without text).
    const char* face = xmlfields::FirstText(font);
    // The face is cut in code-page bytes first and widened afterwards; SetFaceName then applies
    // its own limit of 31 wide units.
    SetFaceName(*e.font, face ? ToWideString(port::CutAtCharacter(face, kFaceLimit).c_str()) : std::u16string());
  }
  if (TiXmlElement* margins = xmlfields::First(group, Name(e.prefix, kMarginsSuffix).c_str())) {
    for (int i = 0; i < 3; ++i) *e.margins[i] = GetXmlIntAttribute(margins, Name(e.prefix, kMarginSuffixes[i]).c_str());
  }
  if (TiXmlElement* save = xmlfields::First(group, Name(e.prefix, kSaveSuffix).c_str()))
    *e.autoSave = GetXmlIntAttribute(save, Name(e.prefix, kAutoSaveSuffix).c_str());
}

// Appends a complete group for one language to a new options element. The texts are expected to
// have passed StoreRefusal, since nothing is checked here.
void SaveEditor(TiXmlElement* options, EditorFields e) {
  TiXmlElement* group = xmlfields::Append(options, Name(e.prefix, kEditorSuffix).c_str());
  for (int i = 0; i < 5; ++i)
    xmlfields::AppendText(group, Name(e.prefix, kFileSuffixes[i]).c_str(), StoredText(*e.files[i]));
  TiXmlElement* colors = xmlfields::Append(group, Name(e.prefix, kSyntaxColorSuffix).c_str());
  // Colours go out as signed integers, so 0x008000 becomes 32768. A value within 0x00BBGGRR never
  // turns negative in the cast.
  for (int i = 0; i < e.colorCount; ++i)
    colors->SetAttribute(Name(e.prefix, e.colorSuffixes[i]).c_str(), static_cast<int>(e.colors[i]));
  std::string face = port::ToSystemCodePage(FaceName(*e.font));
  // The face is the text of the font element and the other 13 values are its attributes, which is
  // how LoadEditor takes them apart.
  TiXmlElement* font = xmlfields::AppendText(group, Name(e.prefix, kFontSuffix).c_str(), face);
  for (int i = 0; i < 13; ++i) {
    // FontInt answers null from index 5 on, so exactly one of the two accessors is dereferenced.
    int value = FontInt(*e.font, i) ? *FontInt(*e.font, i) : *FontByte(*e.font, i);
    font->SetAttribute(Name(e.prefix, kFontAttributes[i]).c_str(), value);
  }
  TiXmlElement* margins = xmlfields::Append(group, Name(e.prefix, kMarginsSuffix).c_str());
  for (int i = 0; i < 3; ++i) margins->SetAttribute(Name(e.prefix, kMarginSuffixes[i]).c_str(), *e.margins[i]);
  TiXmlElement* save = xmlfields::Append(group, Name(e.prefix, kSaveSuffix).c_str());
  save->SetAttribute(Name(e.prefix, kAutoSaveSuffix).c_str(), *e.autoSave);
}

}  // namespace

void CSystemOptions::SetDefaults() {
  const SystemLook& look = GetSystemLook();
  updateAtStart = true;
  // The file has no element for this field, so a successful Load leaves it untouched.
  debugBuild = true;
  zmlPath = u"./zml/ZML.exe";
  zmlLanguageFile = u"./zml/language/default.zic";
  zasmPath = u"./zasm/ZASM.exe";
  zasmLanguageFile = u"./zasm/language/default.zic";
  linkerPath = u"./zasm/link.exe";
  zasmSyntaxWordFile = u"./zasm/config/syntax_word.zhc";
  zasmSelectListFile = u"./zasm/config/zasm.zhc";
  zasmTemplateDir = u"./zasm/Template/";
  zasmAutoCompleteFile = u"./zasm/config/auto_complete.zhc";
  zasmTipFile = u"./zasm/config/tip.zhc";
  zmlSyntaxWordFile = u"./zml/config/syntax_word.zhc";
  zmlSelectListFile = u"./zml/config/zml.zhc";
  zmlTemplateDir = u"./zml/Template/";
  zmlAutoCompleteFile = u"./zml/config/auto_complete.zhc";
  zmlTipFile = u"./zml/config/tip.zhc";
  dzasmPath = u"./zasm/DZASM.exe";
  dzasmLanguageFile = u"./zasm/language/chinese.zic";
  for (int i = 0; i < 21; ++i) zasmColors[i] = kZasmColorDefaults[i];
  for (int i = 0; i < 10; ++i) zmlColors[i] = kZmlColorDefaults[i];
  // Must follow the table copies above, which put zero into entries 0 and 1 of both palettes.
  zasmColors[0] = zmlColors[0] = look.windowColor;
  zasmColors[1] = zmlColors[1] = look.windowTextColor;
  zasmFont = look.guiFont;
  // Only the face is replaced; height, weight and character set stay those of the system look. The
  // ZML font is copied afterwards so that it gets the same face.
  SetFaceName(zasmFont, u"宋体");
  zmlFont = zasmFont;
  zasmShowLineNumbers = zasmShowBookmarks = zasmShowFolding = 1;
  zmlShowLineNumbers = zmlShowBookmarks = zmlShowFolding = 1;
  zasmAutoSave = zmlAutoSave = 0;
}

void CSystemOptions::Load(const std::u16string& path) {
  std::string ansi = port::ToSystemCodePage(path);
  TiXmlDocument doc;
  // Any other result, from a missing file to one of another type, resets the whole record, so no
  // value from an earlier Load survives.
  if (LoadXmlFile(&doc, ansi.c_str()) != kXmlTypeOptions) {
    SetDefaults();
    return;
  }
  TiXmlElement* options = xmlfields::First(FindXmlRoot(&doc), kSystemOptionsTag);
  // A valid envelope without an options element changes nothing. A caller that wants defaults for
  // missing groups has to call SetDefaults before Load.
  if (!options) return;
  if (TiXmlElement* update = xmlfields::First(xmlfields::First(options, kGeneralTag), kUpdateTag))
    updateAtStart = GetXmlIntAttribute(update, kUpdateAtStartAttr) != 0;
  LoadTextGroup(options, kAssemblerGroup, *this);
  LoadTextGroup(options, kZmlGroup, *this);
  LoadTextGroup(options, kLinkerGroup, *this);
  LoadEditor(options, Editor(*this, true));
  LoadEditor(options, Editor(*this, false));
  LoadTextGroup(options, kDisassemblerGroup, *this);
}

// Runs the checks that Save depends on and stops at the first text that does not fit. A text that
// Save learns to write needs a check here too, or it could be stored damaged.
std::u16string CSystemOptions::StoreRefusal() const {
  CSystemOptions& self = const_cast<CSystemOptions&>(*this);  // the field views only read here
  // Turns XML names into message text: "ZASM" plus a suffix for the editors, an empty prefix for
  // the plain groups, whose tags are already complete.
  auto label = [](const char* prefix, const char* suffix) { return ToWideString(Name(prefix, suffix).c_str()); };
  for (const TextGroup* g : {&kAssemblerGroup, &kZmlGroup, &kLinkerGroup, &kDisassemblerGroup})
    for (int i = 0; i < 2 && g->tags[i]; ++i) {
      // The group names the program: "汇编器 语言路径".
      std::u16string why = StoredTextRefusal(this->*g->fields[i], kTextLimit,
                                             label("", g->group) + u" " + label("", g->tags[i]));
      if (!why.empty()) return why;
    }
  // ZASM is checked before ZML, so when both have a bad text the message names the ZASM one.
  for (bool zasm : {true, false}) {
    EditorFields e = Editor(self, zasm);
    for (int i = 0; i < 5; ++i) {
      std::u16string why = StoredTextRefusal(*e.files[i], kTextLimit, label(e.prefix, kFileSuffixes[i]));
      if (!why.empty()) return why;
    }
    // The face is measured against the shorter font limit, in code-page bytes: a name of 16
    // two-byte characters takes 32 bytes and is refused although it has only 16 wide units.
    std::u16string why = StoredTextRefusal(FaceName(*e.font), kFaceLimit, label(e.prefix, kFontSuffix));
    if (!why.empty()) return why;
  }
  return {};
}

bool CSystemOptions::Save(const std::u16string& path) const {
  // Comes before any work on the disk, so a refusal leaves both the folder and the file as they
  // were.
  if (!StoreRefusal().empty()) return false;
  // The path is used whole: a cut path would name another file.
  std::string ansi = port::ToSystemCodePage(path);
  std::u16string folder = GetDirectoryPart(path);
  // For "C:\a\option.xml" the folder part is "C:\a\" and "C:\a" is created. Without a backslash
  // GetDirectoryPart answers the whole path, which the first test catches; a lone "\" is caught by
  // the second.
  if (folder != path && folder.size() > 1) port::CreateFolderPath(folder.substr(0, folder.size() - 1));
  TiXmlDocument doc;
  // An existing options file is loaded and kept as the base, so content outside the replaced
  // element is carried over. Otherwise a new envelope is put in its place and read back into doc,
  // which also proves that the file can be opened.
  if (LoadXmlFile(&doc, ansi.c_str()) != kXmlTypeOptions) {
    TiXmlDocument fresh;
    if (!InitXmlDocument(ansi.c_str(), &fresh, kXmlTypeOptions, true)) return false;
    if (LoadXmlFile(&doc, ansi.c_str()) != kXmlTypeOptions) return false;
  }
  TiXmlElement* root = FindXmlRoot(&doc);
  // The options take the place of the first element of theirs, the one
  // Load reads.
  TiXmlElement* options = xmlfields::PlaceFirst(root, std::make_unique<TiXmlElement>(kSystemOptionsTag));
  // Without a placed element there is nothing to fill, and the file is left without the new
  // settings.
  if (!options) return false;
  // The element is filled only after it has been placed in the tree; the document reaches the disk
  // with the SaveXmlFile call at the end.
  TiXmlElement* update = xmlfields::Append(xmlfields::Append(options, kGeneralTag), kUpdateTag);
  update->SetAttribute(kUpdateAtStartAttr, updateAtStart ? 1 : 0);
  CSystemOptions& self = const_cast<CSystemOptions&>(*this);  // the field views only read here
  SaveTextGroup(options, kAssemblerGroup, *this);
  SaveTextGroup(options, kZmlGroup, *this);
  SaveTextGroup(options, kLinkerGroup, *this);
  SaveEditor(options, Editor(self, true));
  SaveEditor(options, Editor(self, false));
  SaveTextGroup(options, kDisassemblerGroup, *this);
  return SaveXmlFile(&doc, ansi.c_str());
}
