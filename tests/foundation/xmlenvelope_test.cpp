#include "foundation/xmlenvelope.h"

#include <gtest/gtest.h>

#include <string>

#include "port/port.h"

namespace {

std::string ReadAll(const char* path) {
  std::string s;
  port::ReadWholeFile(port::FromUtf8(path), s);
  return s;
}

TEST(XmlEnvelope, SavedEnvelopeLoadsWithItsType) {
  TiXmlDocument doc;
  ASSERT_TRUE(InitXmlDocument("env3.xml", &doc, 3, true));
  std::string text = ReadAll("env3.xml");
  EXPECT_EQ(0u, text.find("<?xml version=\"1.0\" encoding=\"GB2312\" ?>"));
  EXPECT_NE(std::string::npos, text.find(std::string("<") + kXmlRootName + " TYPE=\"3\" />"));
  TiXmlDocument back;
  EXPECT_EQ(3, LoadXmlFile(&back, "env3.xml"));
  TiXmlElement* root = FindXmlRoot(&back);
  ASSERT_NE(nullptr, root);
  EXPECT_EQ(nullptr, root->FirstChild());
}

TEST(XmlEnvelope, RefusedFiles) {
  TiXmlDocument doc;
  EXPECT_EQ(-1, LoadXmlFile(&doc, "no-such-file.xml"));
  port::WriteWholeFile(u"broken.xml", "<a><b></a>");
  EXPECT_EQ(-1, LoadXmlFile(&doc, "broken.xml"));
  port::WriteWholeFile(u"otherroot.xml", "<?xml version=\"1.0\" encoding=\"GB2312\"?><other TYPE=\"1\"/>");
  EXPECT_EQ(-1, LoadXmlFile(&doc, "otherroot.xml"));
  port::WriteWholeFile(u"notype.xml", std::string("<") + kXmlRootName + "/>");
  EXPECT_EQ(0, LoadXmlFile(&doc, "notype.xml"));
}

TEST(XmlEnvelope, CommentBeforeRootIsPassedOver) {
  std::string text = std::string("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<!--") + kXmlRootName +
                     "-->\n<" + kXmlRootName + " TYPE=\"2\"><x/></" + kXmlRootName + ">\n";
  port::WriteWholeFile(u"comment.xml", text);
  TiXmlDocument doc;
  EXPECT_EQ(2, LoadXmlFile(&doc, "comment.xml"));
  ASSERT_NE(nullptr, FindXmlRoot(&doc));
  EXPECT_NE(nullptr, FindXmlRoot(&doc)->FirstChildElement("x"));
}

TEST(XmlEnvelope, IntAttributeReadsLikeAtoi) {
  TiXmlElement e("e");
  struct { const char* value; int expected; } cases[] = {
      {" 12abc", 12}, {"abc", 0}, {"-7", -7}, {"", 0}, {"+3", 3}};
  for (auto& c : cases) {
    e.SetAttribute("TYPE", c.value);
    EXPECT_EQ(c.expected, GetXmlIntAttribute(&e, "TYPE")) << c.value;
  }
  EXPECT_EQ(0, GetXmlIntAttribute(&e, "type"));  // names are case-sensitive
}

TEST(XmlEnvelope, StoredTextsKeepLineFeedsAndSpaces) {
  TiXmlDocument doc;
  ASSERT_TRUE(InitXmlDocument("texts.xml", &doc, 5, false));
  TiXmlElement item("\xCE\xC4\xBC\xFE");  // GBK element name
  item.InsertEndChild(TiXmlText("  two  spaces\nand a line end\n"));
  FindXmlRoot(&doc)->InsertEndChild(item);
  ASSERT_TRUE(SaveXmlFile(&doc, "texts.xml"));
  TiXmlDocument back;
  ASSERT_EQ(5, LoadXmlFile(&back, "texts.xml"));
  TiXmlElement* e = FindXmlRoot(&back)->FirstChildElement("\xCE\xC4\xBC\xFE");
  ASSERT_NE(nullptr, e);
  ASSERT_NE(nullptr, e->GetText());
  EXPECT_EQ(std::string("  two  spaces\nand a line end\n"), e->GetText());
}

// Files are read as GBK bytes whatever their declaration says (TinyXML
// reads UTF-8 after a declaration without an encoding or naming UTF-8).
TEST(XmlEnvelope, ReadsGbkBytesWithoutEncodingDeclaration) {
  // "文涓" in GBK: the second character's lead byte (0xE4) would start a
  // three-byte UTF-8 sequence and swallow the '<' after it.
  const std::string text = "\xCE\xC4\xE4\xB8";
  for (const char* decl : {"", "<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"}) {
    port::WriteWholeFile(u"nodecl.xml", std::string(decl) + "<" + kXmlRootName + " TYPE=\"5\"><t>" +
                                             text + "</t></" + kXmlRootName + ">");
    TiXmlDocument doc;
    ASSERT_EQ(5, LoadXmlFile(&doc, "nodecl.xml")) << decl;
    TiXmlElement* t = FindXmlRoot(&doc)->FirstChildElement("t");
    ASSERT_NE(nullptr, t);
    ASSERT_NE(nullptr, t->GetText());
    EXPECT_EQ(text, t->GetText()) << decl;
  }
}

// Damaged files that end inside what UTF-8 would take for a multi-byte
// character are refused without reading past the text (AddressSanitizer
// checks the reads in the sanitizer build, which compiles TinyXML too).
TEST(XmlEnvelope, DamagedFileEndingInLeadBytesIsRefused) {
  const std::string cases[] = {
      std::string("<?xml><\xFE \xF1=\"\xF1", 13),
      std::string("<a>\xF1"),
      std::string("<a b=\"\xF4"),
      std::string("<a>x</a><\xEF"),
      std::string("<!--\xF0"),
  };
  for (const std::string& bytes : cases) {
    port::WriteWholeFile(u"damaged.xml", bytes);
    TiXmlDocument doc;
    EXPECT_EQ(-1, LoadXmlFile(&doc, "damaged.xml"));
  }
}

}  // namespace

namespace {

TEST(XmlEnvelope, NumbersReadAsAtoiButClamped) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"", 0},           {"abc", 0},         {" 12ab", 12},   {"\t-7", -7},
      {"+5", 5},         {"007", 7},         {"- 3", 0},      {"2147483647", 2147483647},
      {"2147483648", 2147483647},            {"99999999999999999999", 2147483647},
      {"-2147483648", -2147483647 - 1},      {"-99999999999999999999", -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, ParseXmlInt(c.text)) << c.text;
  EXPECT_EQ(0, ParseXmlInt(nullptr));
}

}  // namespace
