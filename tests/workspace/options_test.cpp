/*
 * Checks how CSystemOptions gets its defaults, goes through its XML file and refuses texts that
 * cannot be stored. SetDefaults draws on the system look, which is shared state, so the Options
 * fixture puts a fixed look in place for each test and restores the old one afterwards. Round
 * trips save one object, load the file into another and compare the two with ExpectSame. Other
 * tests change the file between saves, through TinyXML or by hand, to pin down what Save keeps and
 * what Load does with missing parts.
 */
#include "ide/workspace/model/options.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/xmlenvelope.h"
#include "ide/workspace/model/project.h"
#include "port/fs.h"
#include "port/port.h"
#include "ws_test_util.h"

namespace {

using wst::Ansi;

// The look tests fix instead of the system's.
SystemLook TestLook() {
  SystemLook look;
  // The two colours differ, so a default that takes the wrong one is noticed.
  look.windowColor = 0xF0F0F0;
  look.windowTextColor = 0x101010;
  look.guiFont.lfHeight = -13;
  look.guiFont.lfWeight = 400;
  look.guiFont.lfCharSet = 134;
  look.guiFont.lfQuality = 5;
  const char16_t face[] = u"Segoe UI";
  // The size includes the closing zero: 9 units of 2 bytes, 18 bytes in all.
  std::memcpy(look.guiFont.lfFaceName, face, sizeof face);
  return look;
}

// Compares every byte of the structure, also those behind the end of the face name. Two fonts with
// the same name but different leftovers in that buffer count as different.
bool SameFont(const LogFont& a, const LogFont& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSame(const CSystemOptions& a, const CSystemOptions& b) {
  EXPECT_EQ(a.updateAtStart, b.updateAtStart);
  // Pointers to members let one loop compare all the texts. A failure prints the value from the
  // first object, since the field name is not available at run time.
  const std::u16string CSystemOptions::*texts[] = {
      &CSystemOptions::zmlPath,           &CSystemOptions::zmlLanguageFile,     &CSystemOptions::zasmPath,
      &CSystemOptions::zasmLanguageFile,  &CSystemOptions::linkerPath,          &CSystemOptions::zasmSyntaxWordFile,
      &CSystemOptions::zasmSelectListFile, &CSystemOptions::zasmTemplateDir,    &CSystemOptions::zasmAutoCompleteFile,
      &CSystemOptions::zasmTipFile,       &CSystemOptions::zmlSyntaxWordFile,   &CSystemOptions::zmlSelectListFile,
      &CSystemOptions::zmlTemplateDir,    &CSystemOptions::zmlAutoCompleteFile, &CSystemOptions::zmlTipFile,
      &CSystemOptions::dzasmPath,         &CSystemOptions::dzasmLanguageFile};
  for (auto field : texts) EXPECT_EQ(a.*field, b.*field) << port::ToUtf8(a.*field);
  EXPECT_EQ(0, std::memcmp(a.zasmColors, b.zasmColors, sizeof a.zasmColors));
  EXPECT_EQ(0, std::memcmp(a.zmlColors, b.zmlColors, sizeof a.zmlColors));
  EXPECT_TRUE(SameFont(a.zasmFont, b.zasmFont));
  EXPECT_TRUE(SameFont(a.zmlFont, b.zmlFont));
  EXPECT_EQ(a.zasmShowLineNumbers, b.zasmShowLineNumbers);
  EXPECT_EQ(a.zasmShowBookmarks, b.zasmShowBookmarks);
  EXPECT_EQ(a.zasmShowFolding, b.zasmShowFolding);
  EXPECT_EQ(a.zasmAutoSave, b.zasmAutoSave);
  EXPECT_EQ(a.zmlShowLineNumbers, b.zmlShowLineNumbers);
  EXPECT_EQ(a.zmlShowBookmarks, b.zmlShowBookmarks);
  EXPECT_EQ(a.zmlShowFolding, b.zmlShowFolding);
  EXPECT_EQ(a.zmlAutoSave, b.zmlAutoSave);
}

class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old look has to be read before it is replaced, or TearDown would put the test look back
    // and later tests in the same process would see it.
    saved_ = GetSystemLook();
    SetSystemLook(TestLook());
  }
  void TearDown() override { SetSystemLook(saved_); }
  SystemLook saved_;
};

TEST_F(Options, DefaultsTakeTheSystemLook) {
  CSystemOptions o;
  // A constructed object is not the same as one with defaults: updating is off and the paths are
  // empty. Load relies on this difference when the file has only some of the groups.
  EXPECT_FALSE(o.updateAtStart);
  EXPECT_TRUE(o.zmlPath.empty());
  o.SetDefaults();
  EXPECT_TRUE(o.updateAtStart);
  EXPECT_TRUE(o.debugBuild);
  EXPECT_EQ(u"./zml/ZML.exe", o.zmlPath);
  EXPECT_EQ(u"./zasm/DZASM.exe", o.dzasmPath);
  // Colour 0 is the window background and colour 1 the text, both from the look. The other colours
  // checked here are fixed values.
  EXPECT_EQ(0xF0F0F0u, o.zasmColors[0]);
  EXPECT_EQ(0x101010u, o.zmlColors[1]);
  EXPECT_EQ(0xF60783u, o.zasmColors[12]);
  EXPECT_EQ(0x008080u, o.zmlColors[9]);
  EXPECT_EQ(-13, o.zasmFont.lfHeight);
  // Only the face name is replaced; the height of -13 still comes from the look, whose face is
  // "Segoe UI".
  EXPECT_EQ(std::u16string(u"宋体"), std::u16string(o.zasmFont.lfFaceName));
  EXPECT_TRUE(SameFont(o.zasmFont, o.zmlFont));
  EXPECT_EQ(1, o.zmlShowFolding);
  EXPECT_EQ(0, o.zasmAutoSave);
}

TEST_F(Options, FullRoundTripAndTheConfigFolder) {
  std::u16string folder = wst::ScratchFolder("options");
  // Save creates the missing "config" folder.
  std::u16string path = wst::Join(folder, u"程序\\config\\option.xml");
  CSystemOptions o;
  o.SetDefaults();
  o.updateAtStart = false;
  o.zasmPath = u"D:\\工具\\ZASM.exe";
  // Quotes and a line break at the end are what XML escaping and white space handling could easily
  // lose.
  o.linkerPath = u"\"C:\\Program Files\\link.exe\"\n";
  // Each slot gets its own value, so a swapped or skipped colour shows up. ZASM slot 2 holds
  // 0x020406 and the last one 0x14283C, while the ZML colours count down from 0xFFFFFF to
  // 0xFFFFF6.
  for (int i = 0; i < 21; ++i) o.zasmColors[i] = 0x010203u * i;
  for (int i = 0; i < 10; ++i) o.zmlColors[i] = 0xFFFFFFu - i;
  o.zasmFont.lfWeight = 700;
  o.zasmFont.lfCharSet = 134;
  o.zasmFont.lfItalic = 1;
  // A negative number, and below it a byte with all bits set, check that sign and range survive
  // being written as text.
  o.zasmFont.lfEscapement = -900;
  o.zmlFont.lfPitchAndFamily = 255;
  // A face name of 31 bytes (1 + 15 double-byte characters).
  std::u16string face = u"x" + std::u16string(15, u'宋');
  // The copy below brings no closing zero. Clearing the buffer supplies it and also leaves no old
  // bytes that SameFont would compare.
  std::memset(o.zmlFont.lfFaceName, 0, sizeof o.zmlFont.lfFaceName);
  std::memcpy(o.zmlFont.lfFaceName, face.data(), face.size() * 2);
  o.zasmShowBookmarks = 0;
  o.zmlAutoSave = 1;
  ASSERT_TRUE(o.Save(path));
  // No SetDefaults here, so a value that Save or Load leaves out cannot match by way of a default.
  CSystemOptions back;
  back.Load(path);
  ExpectSame(o, back);
  EXPECT_EQ(700, back.zasmFont.lfWeight);
  EXPECT_EQ(134, back.zasmFont.lfCharSet);

  // A second parser confirms that the file is well formed and that the italic flag is stored under
  // the name ZASMItalic. Without xmllint this part is skipped and the rest still runs.
  if (wst::HaveProgram("xmllint")) {
    std::string out;
    EXPECT_EQ(0, wst::Run("xmllint --noout " + wst::Quoted(path), &out)) << out;
    EXPECT_EQ(0, wst::Run("xmllint --xpath 'string(//ZASM文本字体/@ZASMItalic)' " + wst::Quoted(path), &out));
    EXPECT_EQ("1\n", out);
  }

  // Saving twice leaves one "系统选项" and keeps other elements.
  TiXmlDocument doc;
  ASSERT_EQ(3, LoadXmlFile(&doc, Ansi(path).c_str()));
  // LinkEndChild takes ownership of the new element, so it must not be deleted here.
  FindXmlRoot(&doc)->LinkEndChild(new TiXmlElement("other"));
  ASSERT_TRUE(SaveXmlFile(&doc, Ansi(path).c_str()));
  ASSERT_TRUE(o.Save(path));
  std::string text = wst::ReadAll(path);
  std::string tag = Ansi(u"<系统选项>");
  // The first and the last hit are at the same position, so the tag does not occur twice.
  EXPECT_EQ(text.find(tag), text.rfind(tag));
  EXPECT_NE(std::string::npos, text.find("<other />"));
}

TEST_F(Options, TextsThatDoNotFitAreRefusedBeforeWriting) {
  std::u16string folder = wst::ScratchFolder("options-long");
  std::u16string path = wst::Join(folder, u"option.xml");
  CSystemOptions o;
  o.SetDefaults();
  // At the limits (31 bytes of font name, 255 of text) everything comes back.
  std::u16string face = u"a" + std::u16string(15, u'黑');
  std::memcpy(o.zasmFont.lfFaceName, face.data(), face.size() * 2);
  // The limit counts bytes in the ANSI code page, not characters: 1 + 127 * 2 = 255. The face name
  // above gives 1 + 15 * 2 = 31 in the same way.
  o.zmlPath = u"a" + std::u16string(127, u'长');
  ASSERT_TRUE(o.StoreRefusal().empty());
  ASSERT_TRUE(o.Save(path));
  CSystemOptions back;
  back.Load(path);
  EXPECT_EQ(face, std::u16string(back.zasmFont.lfFaceName));
  EXPECT_EQ(o.zmlPath, back.zmlPath);

  // One byte over, or a character outside the code page: refused, the
  // file stays as it was.
  std::string saved = wst::ReadAll(path);
  // Each row breaks one field: 128 double-byte characters make 256 bytes, and "ñ" and Korean
  // letters do not exist in the code page. The label is the start of the refusal text, which names
  // the field for the user.
  struct Case {
    std::u16string CSystemOptions::*field;
    std::u16string text;
    const char16_t* label;
  } cases[] = {{&CSystemOptions::zmlPath, std::u16string(128, u'长'), u"中间语言编译器 中间语言编译器路径"},
               {&CSystemOptions::zasmTipFile, u"Nuñez", u"ZASM提示配置文件名"},
               {&CSystemOptions::dzasmLanguageFile, u"한국", u"反汇编 反汇编语言路径"}};
  for (const Case& c : cases) {
    // Starts from the valid object, so the one changed field is the only cause of a refusal.
    CSystemOptions bad = o;
    bad.*c.field = c.text;
    std::u16string why = bad.StoreRefusal();
    EXPECT_EQ(0u, why.find(c.label)) << port::ToUtf8(why);
    EXPECT_FALSE(bad.Save(path));
    EXPECT_EQ(saved, wst::ReadAll(path));
  }
  CSystemOptions bad = o;
  // 16 * 2 = 32 bytes, one more than a face name may have.
  std::u16string longFace(16, u'黑');
  std::memcpy(bad.zmlFont.lfFaceName, longFace.data(), longFace.size() * 2);
  EXPECT_EQ(0u, bad.StoreRefusal().find(u"ZML文本字体"));
  EXPECT_FALSE(bad.Save(path));
  EXPECT_EQ(saved, wst::ReadAll(path));
}

TEST_F(Options, MissingGroupsKeepConstructedValues) {
  std::u16string folder = wst::ScratchFolder("options-partial");
  std::u16string path = wst::Join(folder, u"option.xml");
  // Written by hand to leave out whole groups and single attributes, which Save would not do.
  port::WriteWholeFile(path, "<" + std::string(kXmlRootName) + " TYPE=\"3\">" +
                                 Ansi(u"<系统选项><常规项><升级 每次启动升级=\"0\"/></常规项>"
                                      u"<ZASM编辑器><ZASM文本字体 ZASMlfItalic=\"1\" ZASMlfWeight=\"99999999999\">宋体</ZASM文本字体>"
                                      u"<ZASM附加栏 ZASM行号=\"1\"/></ZASM编辑器></系统选项>") +
                                 "</" + kXmlRootName + ">");
  // Without SetDefaults, the empty paths and zero colours below show that Load leaves absent
  // groups as the constructor made them.
  CSystemOptions o;
  o.Load(path);
  EXPECT_FALSE(o.updateAtStart);
  EXPECT_TRUE(o.zmlPath.empty());
  EXPECT_TRUE(o.zasmSyntaxWordFile.empty());
  EXPECT_EQ(0u, o.zasmColors[2]);
  // Only "ZASMItalic" is the italic flag; the "lf" spelling is ignored.
  EXPECT_EQ(0, o.zasmFont.lfItalic);
  // 99999999999 does not fit an int and is held at the largest one instead of wrapping round.
  EXPECT_EQ(2147483647, o.zasmFont.lfWeight);
  EXPECT_EQ(std::u16string(u"宋体"), std::u16string(o.zasmFont.lfFaceName));
  EXPECT_EQ(1, o.zasmShowLineNumbers);
  EXPECT_EQ(0, o.zasmShowBookmarks);  // missing attribute of a present element
  EXPECT_EQ(0, o.zmlShowLineNumbers);  // missing group
}

TEST_F(Options, AForeignFileIsReplacedOnSave) {
  std::u16string folder = wst::ScratchFolder("options-foreign");
  std::u16string path = wst::Join(folder, u"option.xml");
  ASSERT_TRUE(CreateProjectFile(Ansi(path).c_str()));
  CSystemOptions o;
  o.Load(path);  // defaults
  // The constructor leaves this false, so true shows that Load set the defaults when the file held
  // a project and no options. A file with only some option groups does not get them.
  EXPECT_TRUE(o.updateAtStart);
  ASSERT_TRUE(o.Save(path));
  TiXmlDocument doc;
  EXPECT_EQ(3, LoadXmlFile(&doc, Ansi(path).c_str()));
  CSystemOptions back;
  back.Load(path);
  ExpectSame(o, back);
  // Nothing at all there: defaults, and no file written by Load.
  std::u16string missing = wst::Join(folder, u"none.xml");
  back.Load(missing);
  EXPECT_FALSE(port::FileExists(missing));
}

}  // namespace

// An option file holding "系统选项" twice: every save is read back at once;
// an empty font face reads back empty, not as the face before it.
TEST_F(Options, TwoOptionElementsAndAnEmptyFace) {
  std::u16string folder = wst::ScratchFolder("options-two");
  std::u16string path = wst::Join(folder, u"option.xml");
  CSystemOptions o;
  o.SetDefaults();
  ASSERT_TRUE(o.Save(path));
  TiXmlDocument doc;
  ASSERT_EQ(3, LoadXmlFile(&doc, Ansi(path).c_str()));
  TiXmlElement* root = FindXmlRoot(&doc);
  // InsertEndChild adds a copy of the element, so the root now has two equal option elements.
  root->InsertEndChild(*root->FirstChildElement(Ansi(u"系统选项").c_str()));
  ASSERT_TRUE(SaveXmlFile(&doc, Ansi(path).c_str()));
  // Save and Load must agree on which of the two elements counts, or Load would return an older
  // path. The second round repeats this on a file that Save has already handled once.
  for (const char16_t* zml : {u"a\\zml.exe", u"b\\zml.exe"}) {
    o.zmlPath = zml;
    ASSERT_TRUE(o.Save(path));
    CSystemOptions back;
    back.SetDefaults();
    back.Load(path);
    EXPECT_EQ(std::u16string(zml), back.zmlPath);
  }
  o.zmlFont.lfFaceName[0] = 0;
  ASSERT_TRUE(o.Save(path));
  CSystemOptions back;
  back.SetDefaults();  // 宋体 before the load
  back.Load(path);
  EXPECT_EQ(u"", std::u16string(back.zmlFont.lfFaceName));
  EXPECT_EQ(u"宋体", std::u16string(back.zasmFont.lfFaceName));
}
