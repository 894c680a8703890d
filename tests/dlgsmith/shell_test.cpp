// Settings file and command-line scan.
#include <gtest/gtest.h>

#include <string>

#include "dlgsmith/model/options.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/shell/commandline.h"
#include "dlgsmith/shell/settings.h"
#include "port/fs.h"
#include "port/port.h"

using namespace dlg;

namespace {

// Copies the three global settings objects when built and assigns them back through the getters'
// references when destroyed. A failed ASSERT returns from the test early, and the destructor still
// runs then. The UI texts are not among the copies.
struct SettingsGuard {
  Settings saved = GetSettings();
  DialogEditorSettings dialog = GetDialogEditorSettings();
  ImageEditorSettings image = GetImageEditorSettings();
  ~SettingsGuard() {
    GetSettings() = saved;
    GetDialogEditorSettings() = dialog;
    GetImageEditorSettings() = image;
  }
};

// Each call overwrites the same file and reads it into the global settings, returning the loader's
// verdict. Nothing is reset first, so a test that needs defaults assigns Settings{} before
// calling.
bool LoadXml(const std::string& xml) {
  std::u16string path = port::FullPath(u"settings_test.xml");
  port::WriteWholeFile(path, xml);
  return LoadSettingsFrom(path);
}

}  // namespace

// A file cut inside a UTF-8 sequence is refused without reading past its
// bytes (the sanitizer build sees such a read).
TEST(Settings, FileEndingInALeadByteIsRefused) {
  SettingsGuard guard;
  const std::string start = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><config><headerName>" + std::string(40, 'h');
  // C7, E4 and F0 announce sequences of two, three and four bytes, and E4 B8 lacks only its last
  // byte. These four cut the element's text; the last case cuts an attribute value instead.
  for (const char* end : {"\xC7", "\xE4", "\xF0", "\xE4\xB8", "</headerName><a x=\"\xF0"})
    EXPECT_FALSE(LoadXml(start + end)) << end;
}

TEST(Settings, ReadingRules) {
  SettingsGuard guard;
  // Only the general settings start from defaults here. The dialog and image editor settings still
  // hold what they held before the load.
  GetSettings() = Settings{};
  EXPECT_EQ(GetSettings().options, 0x89u);
  // Ten characters more than the 60 the reader keeps, so the check below sees the cut.
  std::string macro70(70, 'M');
  ASSERT_TRUE(LoadXml("<config><headerName></headerName>"
                      "<includes><path path=\"a\"/><include/><other path=\"b\"/></includes>"
                      "<display><maximized value=\"TRUE\"/></display>"
                      "<codeGeneration><unicode support=\"true\" macro=\"" + macro70 + "\"/>"
                      "<encoding value=\"2\"/><pascal value=\"TrUe\"/><generateLanguageStatements value=\"false\"/>"
                      "<resourceHeader><![CDATA[T %RESOURCES%]]></resourceHeader></codeGeneration>"
                      "<dialog><grid visible=\"true\" width=\"4\"/><snap visible=\"true\"/><margin visible=\"TRUE\"/></dialog>"
                      "<imageEditor><pixelGrid value=\"TRUE\"/><background color=\"0x00123456\"/>"
                      "<invertBackground color=\"nope\"/></imageEditor></config>"));
  const Settings& s = GetSettings();
  EXPECT_EQ(s.headerName, u"resource.h");
  // The path attribute counts, not the element's name: "other" adds b, while the include element
  // without a path adds nothing.
  EXPECT_EQ(s.includePaths, (std::vector<std::u16string>{u"a", u"b"}));
  // "TRUE" here and "TrUe" for pascal both count as true, unlike the margin and pixelGrid values
  // below, which are read case-sensitively.
  EXPECT_TRUE(s.Has(kOptMaximized));
  EXPECT_TRUE(s.Has(kOptAutoSaveLayout));
  EXPECT_EQ(s.unicodeMacro, std::u16string(60, u'M'));
  EXPECT_EQ(s.encoding, 2);
  EXPECT_TRUE(s.Has(kOptPascal));
  EXPECT_FALSE(s.Has(kOptGenerateLanguageStatements));
  EXPECT_EQ(s.scriptTemplate, u"T %RESOURCES%");
  const DialogEditorSettings& d = GetDialogEditorSettings();
  EXPECT_EQ(d.autoResizeType, 1);
  EXPECT_FALSE(d.gridVisible);  // snap guides shown after it hide the grid
  EXPECT_TRUE(d.snapVisible);
  EXPECT_FALSE(d.marginVisible);  // "TRUE" is not "true" here
  EXPECT_EQ(d.gridWidth, 4);
  // The grid element gives a width but no height, and the height then reads as 0.
  EXPECT_EQ(d.gridHeight, 0);
  EXPECT_FALSE(GetImageEditorSettings().pixelGrid);
  EXPECT_EQ(GetImageEditorSettings().background, 0x00123456u);
  // "nope" is no colour, so this is the fallback value.
  EXPECT_EQ(GetImageEditorSettings().invertBackground, 0x008040FFu);

  GetSettings() = Settings{};
  ASSERT_TRUE(LoadXml("<config><codeGeneration/></config>"));
  EXPECT_TRUE(GetSettings().unicodeSupport);
  EXPECT_EQ(GetSettings().unicodeMacro, u"TEXT");
  // The reset matters: without it the macro TEXT from the load above could remain. A
  // codeGeneration element without children gives TEXT, a config without that element leaves the
  // macro empty.
  GetSettings() = Settings{};
  ASSERT_TRUE(LoadXml("<config/>"));
  EXPECT_EQ(GetSettings().unicodeMacro, u"");
  EXPECT_FALSE(LoadXml("<config><unclosed></config>"));
  EXPECT_EQ(GetSettings().options, 0x89u);
}

TEST(Settings, WriteAndReadBack) {
  SettingsGuard guard;
  // A reference to the live settings, so every assignment below changes what SaveSettingsTo
  // writes. That is also why a copy is taken before the reset that precedes the reload.
  Settings& s = GetSettings();
  s = Settings{};
  s.SetHeaderName(u"ids.h");
  // The second path is outside ASCII, so the round trip also covers the file's character encoding.
  s.includePaths = {u"C:\\Include", u"中文"};
  s.Set(kOptAsmDefine, true);
  s.Set(kOptAutoCheckUpdate, false);
  s.encoding = 1;
  s.unicodeMacro = u"_T";
  std::u16string path = port::FullPath(u"settings_roundtrip.xml");
  ASSERT_TRUE(SaveSettingsTo(path));
  std::string text;
  ASSERT_TRUE(port::ReadWholeFile(path, text));
  // With start position 0, rfind can match only at the very beginning, so the comment must be the
  // first bytes of the file.
  EXPECT_EQ(text.rfind("<!--Dlgsmith configuration file-->", 0), 0u);
  Settings written = s;
  s = Settings{};
  ASSERT_TRUE(LoadSettingsFrom(path));
  EXPECT_EQ(s.headerName, u"ids.h");
  EXPECT_EQ(s.quotedHeaderName, u"\"ids.h\"");
  EXPECT_EQ(s.includePaths, written.includePaths);
  EXPECT_EQ(s.options, written.options);
  EXPECT_EQ(s.encoding, 1);
  EXPECT_EQ(s.unicodeMacro, u"_T");
  EXPECT_EQ(s.scriptTemplate, written.scriptTemplate);
}

// Runs the scan on whole argument lists, the program name first. A switch short of arguments opens
// nothing, an unknown one is passed over, and the first plain argument is the file to open.
// "-Convert" counts as unknown because of its capital, so a.rc is opened and b.res ignored.
TEST(CommandLine, Scan) {
  InitializeDlgsmith();
  port::WriteWholeFile(u"scan_victim.txt", "x");
  struct Case {
    std::vector<std::u16string> args;
    const char16_t* open;
    bool converted;
  } cases[] = {
      {{u"dlgsmith"}, u"", false},
      {{u"dlgsmith", u"-convert", u"only.res"}, u"", false},
      {{u"dlgsmith", u"-delete", u"scan_victim.txt", u"b.rc"}, u"b.rc", false},
      {{u"dlgsmith", u"a.rc", u"-convert", u"x.res", u"y.res"}, u"a.rc", false},
      {{u"dlgsmith", u"-other", u"a.rc"}, u"a.rc", false},
      {{u"dlgsmith", u"-Convert", u"a.rc", u"b.res"}, u"a.rc", false},
      {{u"dlgsmith", u"-delete"}, u"", false},
  };
  for (const Case& c : cases) {
    ScanResult r = ScanCommandLine(c.args);
    EXPECT_EQ(r.fileToOpen, c.open);
    EXPECT_EQ(r.converted, c.converted);
  }
  // The scan itself carries out -delete: the third case removed the file written at the start.
  EXPECT_FALSE(port::FileExists(u"scan_victim.txt"));
}

TEST(Settings, LanguageFileReplacesUiTexts) {
  SettingsGuard guard;
  std::u16string folder = port::ProgramFolder() + u"\\languages";
  port::CreateFolderPath(folder);
  // Each line of the file replaces the text of the same index. The empty second line leaves text 1
  // as the built-in "Right", while "Fermer" still lands on index 2.
  port::WriteWholeFile(folder + u"\\Francais.txt", "\xEF\xBB\xBFGauche\r\n\r\nFermer\r\n");
  ASSERT_TRUE(LoadXml("<config><language>Francais</language></config>"));
  EXPECT_EQ(GetSettings().languageName, u"Francais");
  EXPECT_EQ(GetUiString(0), u"Gauche");
  EXPECT_EQ(GetUiString(1), u"Right");
  EXPECT_EQ(GetUiString(2), u"Fermer");
  // The guard does not restore UI texts, so the French ones are taken out here, before the loads
  // that expect "Left".
  ResetUiStrings();
  ASSERT_TRUE(LoadXml("<config><language>Default</language></config>"));
  EXPECT_EQ(GetUiString(0), u"Left");
  // A missing language file keeps the built-in texts and the name.
  ASSERT_TRUE(LoadXml("<config><language>Nowhere</language></config>"));
  EXPECT_EQ(GetSettings().languageName, u"Nowhere");
  EXPECT_EQ(GetUiString(0), u"Left");
}

// The include-paths question comes only on a first start: no settings file
// read and no include path configured.
TEST(Settings, IncludePathsQuestionOnlyOnAFirstStart) {
  // Only the include paths are changed, so they alone are kept and put back. The checks are
  // EXPECTs, which do not return, so the last line is reached even after a failure.
  const std::vector<std::u16string> kept = GetSettings().includePaths;
  GetSettings().includePaths.clear();
  EXPECT_TRUE(IncludePathsQuestionDue(false));
  EXPECT_FALSE(IncludePathsQuestionDue(true));  // a settings file without paths: asked before
  GetSettings().includePaths = {u"include"};
  EXPECT_FALSE(IncludePathsQuestionDue(false));
  GetSettings().includePaths = kept;
}
