/*
 * Loads the program's XML settings file into shared settings objects and writes them back.
 * LoadSettingsFrom rejects unusable input before it touches a setting, then copies section by
 * section into GetSettings and the function-local statics returned by the getters here;
 * SaveSettingsTo builds the same tree from those objects and prints it. Element and attribute
 * names are the contract between the two, so a name changed in one must change in the other.
 * LoadSettings resets part of the dialog editor's state first and remembers whether the read
 * worked, which IncludePathsQuestionDue consults.
 */
#include "dlgsmith/shell/settings.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>

#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"
#include "dlgsmith/shell/updatesettings.h"
#include "port/fs.h"
#include "port/port.h"

namespace dlg {

namespace {

// A null pointer becomes an empty string, so callers can pass what GetText returns for an element
// without text.
std::u16string U16(const char* utf8) { return utf8 ? port::FromUtf8(utf8) : std::u16string(); }
std::string U8(const std::u16string& text) { return port::ToUtf8(text); }

bool EqualsNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  // The loop stops at the first terminator of either string, so this is true only when both end
  // together: "tru" against "true" compares the terminator with 'e' and fails.
  return *a == *b;
}

// Signed decimal: leading blanks and a sign allowed, stops at the first other
// character; a missing attribute or no digits read as 0.
int ReadInt(const TiXmlElement* e, const char* name) {
  // A null element reads like a missing attribute, so a caller can pass on a lookup that found
  // nothing.
  const char* v = e ? e->Attribute(name) : nullptr;
  if (!v) return 0;
  while (*v == ' ' || *v == '\t') ++v;
  bool negative = false;
  if (*v == '-' || *v == '+') negative = *v++ == '-';
  long long value = 0;
  // Digits stop accumulating once the value reaches the int limit, so a long run of them cannot
  // overflow the wider type; the clamp below then gives 2147483647, or its negative after a minus
  // sign.
  for (; *v >= '0' && *v <= '9'; ++v)
    if (value < 0x7FFFFFFF) value = value * 10 + (*v - '0');
  if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  return static_cast<int>(negative ? -value : value);
}

// Unlike ReadBoolSetting this is case-sensitive and has no default: "True" and a missing attribute
// both read as false.
bool VisibleAttribute(const TiXmlElement* e, const char* name) {
  const char* v = e ? e->Attribute(name) : nullptr;
  return v && std::strcmp(v, "true") == 0;
}

// A colour in the script reader's notation (decimal, or hexadecimal after
// 0x); unchanged when missing or not a number.
void ReadColour(const TiXmlElement* e, const char* name, uint32_t& colour) {
  const char* v = e ? e->Attribute(name) : nullptr;
  if (!v || !*v) return;
  char* end = nullptr;
  unsigned long value;
  if (v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) value = std::strtoul(v + 2, &end, 16);
  else value = std::strtoul(v, &end, 10);
  // A trailing character rejects the whole value: "12px" leaves the colour alone, where ReadInt
  // would take 12.
  if (end == v || *end != '\0') return;
  colour = static_cast<uint32_t>(value);
}

// The 0x prefix is needed because ReadColour takes digits without it as decimal.
std::string ColourText(uint32_t colour) { return "0x" + U8(FormatHex32(colour)); }

}  // namespace

DialogEditorSettings& GetDialogEditorSettings() {
  static DialogEditorSettings settings;
  return settings;
}

ImageEditorSettings& GetImageEditorSettings() {
  static ImageEditorSettings settings;
  return settings;
}

// Holds the "default" elements as a run of XML text without a common root. LoadSettingsFrom
// replaces it when the file has a "dialog" element, and SaveSettingsTo parses it again to write
// the elements back.
std::string& DialogDefaultsXml() {
  static std::string text;
  return text;
}

// Leaves autoResizeType and both snap separations as they are.
void ResetDialogEditorSettings() {
  DialogEditorSettings& d = GetDialogEditorSettings();
  d.marginVisible = false;
  d.marginSize = 7;
  d.gridVisible = false;
  d.gridWidth = d.gridHeight = 5;
  d.snapVisible = false;
}

// The default applies only when the element or its "value" is missing. A value that is present but
// not "true", such as "1" or "yes", reads as false even where the default is true.
bool ReadBoolSetting(const TiXmlElement* parent, const char* child, bool defaultValue) {
  const TiXmlElement* e = parent ? parent->FirstChildElement(child) : nullptr;
  const char* v = e ? e->Attribute("value") : nullptr;
  if (!v) return defaultValue;
  return EqualsNoCase(v, "true");
}

void WriteBoolSetting(TiXmlElement* parent, const char* child, bool value) {
  TiXmlElement e(child);
  e.SetAttribute("value", value ? "true" : "false");
  // InsertEndChild adds a copy, so the attribute has to be set before this call.
  parent->InsertEndChild(e);
}

bool LoadSettingsFrom(const std::u16string& path) {
  std::string bytes;
  if (!port::ReadWholeFile(path, bytes)) return false;
  // The parser steps over a whole UTF-8 sequence by its lead byte, so a
  // file ending in a lead byte would make it read past the terminating
  // zero: the zeros after the text keep every such read inside the buffer.
  bytes.append(8, '\0');
  TiXmlDocument doc;
  doc.Parse(bytes.c_str(), nullptr, TIXML_ENCODING_UTF8);
  if (doc.Error()) return false;
  const TiXmlElement* root = doc.FirstChildElement("config");
  if (!root) return false;
  // Keep the checks that can reject the file above this line: from here on settings change one by
  // one and nothing is rolled back.
  Settings& s = GetSettings();

  if (const TiXmlElement* e = root->FirstChildElement("language")) {
    std::u16string name = U16(e->GetText());
    // An empty "language" element keeps the current name.
    if (!name.empty()) s.languageName = name;
    if (!name.empty() && name != u"Default") {
      std::string text;
      std::u16string file = port::ProgramFolder() + u"\\languages\\" + name + u".txt";
      // When the language file cannot be read, the UI texts stay as they are, but the name set
      // above remains and is saved again.
      if (port::ReadWholeFile(file, text)) LoadUiStrings(DecodeText(text, false));
    }
  }
  // Here a missing element clears the setting, unlike "language" or "includes", whose absence
  // leaves the old value.
  const TiXmlElement* header = root->FirstChildElement("headerName");
  s.SetHeaderName(header ? U16(header->GetText()) : std::u16string());

  if (const TiXmlElement* includes = root->FirstChildElement("includes")) {
    // The list is replaced, not extended, so loading twice does not double the paths. An
    // "includes" element without children empties it.
    s.includePaths.clear();
    for (const TiXmlElement* e = includes->FirstChildElement(); e; e = e->NextSiblingElement())
      if (const char* p = e->Attribute("path")) s.includePaths.push_back(U16(p));
  }
  if (const TiXmlElement* display = root->FirstChildElement("display")) {
    // Within a section that is present, a missing child takes the default given here, not the
    // value held before the load.
    s.Set(kOptAutoSaveLayout, ReadBoolSetting(display, "autoSaveLayout", true));
    s.Set(kOptMaximized, ReadBoolSetting(display, "maximized", false));
  }
  if (const TiXmlElement* code = root->FirstChildElement("codeGeneration")) {
    // Set before the lookup so that a "codeGeneration" section without a "unicode" child ends with
    // these values instead of the previous ones.
    s.unicodeSupport = true;
    s.unicodeMacro = u"TEXT";
    if (const TiXmlElement* u = code->FirstChildElement("unicode")) {
      const char* support = u->Attribute("support");
      // Once the "unicode" element exists, a missing "support" attribute means false, although a
      // missing element means true.
      s.unicodeSupport = support && EqualsNoCase(support, "true");
      // Cuts the macro name to at most 60 UTF-16 units.
      if (const char* macro = u->Attribute("macro")) s.unicodeMacro = U16(macro).substr(0, 60);
    }
    if (const TiXmlElement* t = code->FirstChildElement("resourceHeader")) {
      if (const char* text = t->GetText()) s.scriptTemplate = U16(text);
    }
    const TiXmlElement* enc = code->FirstChildElement("encoding");
    int encoding = ReadInt(enc, "value");
    // Only 0 to 2 are accepted; a 3, a negative number or a missing element gives 0.
    s.encoding = encoding >= 0 && encoding <= 2 ? encoding : 0;
    s.Set(kOptInsertBom, ReadBoolSetting(code, "insertBom", false));
    s.Set(kOptGenerateLanguageStatements, ReadBoolSetting(code, "generateLanguageStatements", true));
    s.Set(kOptGenerateDlgFiles, ReadBoolSetting(code, "generateDlgFiles", false));
    s.Set(kOptPascal, ReadBoolSetting(code, "pascal", false));
    s.Set(kOptAsmDefine, ReadBoolSetting(code, "asmDefine", false));
    s.Set(kOptDialogEx, ReadBoolSetting(code, "dialogEx", false));
  }
  // Read from the root, not from a section, so a file without this element turns the check on.
  s.Set(kOptAutoCheckUpdate, ReadBoolSetting(root, "autoCheckUpdate", true));
  ReadUpdateSettings(root);

  if (const TiXmlElement* dialog = root->FirstChildElement("dialog")) {
    DialogEditorSettings& d = GetDialogEditorSettings();
    // The attribute is tested first because ReadInt returns 0 both for "0" and for a missing
    // attribute, and a missing one has to give 1.
    d.autoResizeType = dialog->Attribute("autoResizeType") ? ReadInt(dialog, "autoResizeType") : 1;
    if (const TiXmlElement* g = dialog->FirstChildElement("grid")) {
      d.gridWidth = ReadInt(g, "width");
      d.gridHeight = ReadInt(g, "height");
      d.gridVisible = VisibleAttribute(g, "visible");
      // Grid and snap exclude each other. Whichever is read as visible switches the other off, and
      // as "snap" is read after "grid", a file that marks both visible ends with snap only.
      if (d.gridVisible) d.snapVisible = false;
    }
    if (const TiXmlElement* m = dialog->FirstChildElement("margin")) {
      d.marginSize = ReadInt(m, "size");
      d.marginVisible = VisibleAttribute(m, "visible");
    }
    if (const TiXmlElement* sn = dialog->FirstChildElement("snap")) {
      d.snapSepSize = ReadInt(sn, "sepSize");
      d.snapSmallSepSize = ReadInt(sn, "smallSepSize");
      d.snapVisible = VisibleAttribute(sn, "visible");
      if (d.snapVisible) d.gridVisible = false;
    }
    std::string defaults;
    for (const TiXmlElement* e = dialog->FirstChildElement("default"); e; e = e->NextSiblingElement("default")) {
      TiXmlPrinter printer;
      // Stream printing leaves out indentation and line breaks, so the elements join into one
      // compact text.
      printer.SetStreamPrinting();
      e->Accept(&printer);
      // Added before the type check below, so an element without a type is not applied but still
      // survives the next save.
      defaults += printer.Str();
      // The control type's defaults: text, ID prefix, size, forced CONTROL.
      const char* type = e->Attribute("type");
      if (!type) continue;
      std::u16string name, id;
      const char* text = e->Attribute("name");
      const char* prefix = e->Attribute("id");
      if (text) name = port::FromUtf8(text);
      if (prefix) id = port::FromUtf8(prefix);
      // The size counts only when both attributes are there; with one alone, neither width nor
      // height is passed.
      bool hasSize = e->Attribute("width") && e->Attribute("height");
      int width = ReadInt(e, "width"), height = ReadInt(e, "height");
      const char* forceText = e->Attribute("forceControlStatement");
      bool force = forceText && std::strcmp(forceText, "true") == 0;
      // A null pointer stands for an attribute the file does not have, which keeps a missing
      // "name" distinct from an empty one.
      ApplyControlTypeDefault(port::FromUtf8(type), text ? &name : nullptr, prefix ? &id : nullptr,
                              hasSize ? &width : nullptr, hasSize ? &height : nullptr, forceText ? &force : nullptr);
    }
    // Assigned even when no "default" child was found, so elements from an earlier load do not
    // linger.
    DialogDefaultsXml() = defaults;
  }
  if (const TiXmlElement* image = root->FirstChildElement("imageEditor")) {
    ImageEditorSettings& im = GetImageEditorSettings();
    if (const TiXmlElement* e = image->FirstChildElement("pixelGrid")) im.pixelGrid = VisibleAttribute(e, "value");
    if (const TiXmlElement* e = image->FirstChildElement("textureGrid")) {
      im.textureGrid = VisibleAttribute(e, "value");
      ReadColour(e, "color1", im.textureColor1);
      ReadColour(e, "color2", im.textureColor2);
    }
    // The lookup may return null here; ReadColour then keeps the current colour.
    ReadColour(image->FirstChildElement("background"), "color", im.background);
    ReadColour(image->FirstChildElement("invertBackground"), "color", im.invertBackground);
  }
  return true;
}

// The tree is built from the inside out: InsertEndChild stores a copy, so each element must have
// all its attributes and children before it goes into its parent. Anything added to the local
// element afterwards would not reach the file.
bool SaveSettingsTo(const std::u16string& path) {
  const Settings& s = GetSettings();
  TiXmlDocument doc;
  doc.InsertEndChild(TiXmlComment("Dlgsmith configuration file"));
  TiXmlElement root("config");
  auto textElement = [&](const char* name, const std::u16string& text) {
    TiXmlElement e(name);
    e.InsertEndChild(TiXmlText(U8(text)));
    root.InsertEndChild(e);
  };
  textElement("language", s.languageName);
  textElement("headerName", s.headerName);
  TiXmlElement includes("includes");
  for (const std::u16string& p : s.includePaths) {
    TiXmlElement inc("include");
    inc.SetAttribute("path", U8(p));
    includes.InsertEndChild(inc);
  }
  root.InsertEndChild(includes);
  TiXmlElement display("display");
  WriteBoolSetting(&display, "autoSaveLayout", s.Has(kOptAutoSaveLayout));
  WriteBoolSetting(&display, "maximized", s.Has(kOptMaximized));
  root.InsertEndChild(display);
  TiXmlElement code("codeGeneration");
  TiXmlElement unicode("unicode");
  unicode.SetAttribute("support", s.unicodeSupport ? "true" : "false");
  unicode.SetAttribute("macro", U8(s.unicodeMacro));
  code.InsertEndChild(unicode);
  TiXmlElement enc("encoding");
  enc.SetAttribute("value", s.encoding);
  code.InsertEndChild(enc);
  WriteBoolSetting(&code, "insertBom", s.Has(kOptInsertBom));
  WriteBoolSetting(&code, "generateLanguageStatements", s.Has(kOptGenerateLanguageStatements));
  WriteBoolSetting(&code, "generateDlgFiles", s.Has(kOptGenerateDlgFiles));
  WriteBoolSetting(&code, "pascal", s.Has(kOptPascal));
  WriteBoolSetting(&code, "asmDefine", s.Has(kOptAsmDefine));
  WriteBoolSetting(&code, "dialogEx", s.Has(kOptDialogEx));
  TiXmlElement tpl("resourceHeader");
  TiXmlText tplText(U8(s.scriptTemplate));
  // CDATA keeps the template's line breaks and runs of blanks, which the parser would by default
  // condense in ordinary text, and leaves markup characters unescaped.
  tplText.SetCDATA(true);
  tpl.InsertEndChild(tplText);
  code.InsertEndChild(tpl);
  root.InsertEndChild(code);
  WriteBoolSetting(&root, "autoCheckUpdate", s.Has(kOptAutoCheckUpdate));
  WriteUpdateSettings(&root);

  const DialogEditorSettings& d = GetDialogEditorSettings();
  TiXmlElement dialog("dialog");
  dialog.SetAttribute("autoResizeType", d.autoResizeType);
  TiXmlElement grid("grid");
  grid.SetAttribute("width", d.gridWidth);
  grid.SetAttribute("height", d.gridHeight);
  grid.SetAttribute("visible", d.gridVisible ? "true" : "false");
  dialog.InsertEndChild(grid);
  TiXmlElement margin("margin");
  margin.SetAttribute("size", d.marginSize);
  margin.SetAttribute("visible", d.marginVisible ? "true" : "false");
  dialog.InsertEndChild(margin);
  TiXmlElement snap("snap");
  snap.SetAttribute("sepSize", d.snapSepSize);
  snap.SetAttribute("smallSepSize", d.snapSmallSepSize);
  snap.SetAttribute("visible", d.snapVisible ? "true" : "false");
  dialog.InsertEndChild(snap);
  if (!DialogDefaultsXml().empty()) {
    TiXmlDocument defaults;
    // The parser accepts several top-level elements in one document, so the kept text needs no
    // wrapper around it.
    defaults.Parse(DialogDefaultsXml().c_str(), nullptr, TIXML_ENCODING_UTF8);
    for (const TiXmlElement* e = defaults.FirstChildElement("default"); e; e = e->NextSiblingElement("default"))
      dialog.InsertEndChild(*e);
  }
  root.InsertEndChild(dialog);

  const ImageEditorSettings& im = GetImageEditorSettings();
  TiXmlElement image("imageEditor");
  TiXmlElement pixel("pixelGrid");
  pixel.SetAttribute("value", im.pixelGrid ? "true" : "false");
  image.InsertEndChild(pixel);
  TiXmlElement texture("textureGrid");
  texture.SetAttribute("value", im.textureGrid ? "true" : "false");
  texture.SetAttribute("color1", ColourText(im.textureColor1));
  texture.SetAttribute("color2", ColourText(im.textureColor2));
  image.InsertEndChild(texture);
  TiXmlElement background("background");
  background.SetAttribute("color", ColourText(im.background));
  image.InsertEndChild(background);
  TiXmlElement invert("invertBackground");
  invert.SetAttribute("color", ColourText(im.invertBackground));
  image.InsertEndChild(invert);
  root.InsertEndChild(image);
  // Must stay after the last insertion into root, because doc receives a copy of it.
  doc.InsertEndChild(root);

  TiXmlPrinter printer;
  printer.SetLineBreak("\r\n");
  doc.Accept(&printer);
  return port::WriteFileWhole(path, printer.Str()) == port::WholeWrite::Ok;
}

namespace {
// Whether the start-up read found a settings file it could read.
bool g_settingsRead = true;
}  // namespace

// The reset comes first because a load changes only what the file contains: without a "dialog"
// element, the reset values stay in effect. The result is false for a missing file, for malformed
// XML and for a root other than "config".
void LoadSettings() {
  ResetDialogEditorSettings();
  g_settingsRead = LoadSettingsFrom(port::ProgramFolder() + u"\\Dlgsmith.xml");
}

// Takes the read result as a parameter, so the rule can be evaluated without a start-up load.
bool IncludePathsQuestionDue(bool settingsRead) { return !settingsRead && GetSettings().includePaths.empty(); }
// The stored flag starts as true, so the question is not due before LoadSettings has run.
bool IncludePathsQuestionDue() { return IncludePathsQuestionDue(g_settingsRead); }

void SaveSettings() { SaveSettingsTo(port::ProgramFolder() + u"\\Dlgsmith.xml"); }

}  // namespace dlg
