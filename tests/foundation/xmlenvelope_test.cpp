#include "foundation/xmlenvelope.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "port/port.h"
#include "tests/support/test_files.h"

namespace {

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

namespace {

// The depth of the tree TinyXML built, walked without recursion.
int TreeDepth(const TiXmlNode* top) {
  int deepest = 0;
  std::vector<std::pair<const TiXmlNode*, int>> todo = {{top, 0}};
  while (!todo.empty()) {
    auto [node, depth] = todo.back();
    todo.pop_back();
    for (const TiXmlNode* c = node->FirstChild(); c; c = c->NextSibling()) {
      if (!c->ToElement()) continue;
      deepest = std::max(deepest, depth + 1);
      todo.push_back({c, depth + 1});
    }
  }
  return deepest;
}

std::string Nested(int levels, const std::string& inner = "") {
  std::string s = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<" + std::string(kXmlRootName) + " TYPE=\"1\">";
  for (int i = 1; i < levels; ++i) s += "<a>";
  s += inner;
  for (int i = 1; i < levels; ++i) s += "</a>";
  return s + "</" + kXmlRootName + ">\n";
}

// The nesting counted before parsing is the depth TinyXML builds, whatever
// markup hides tags: quoted values, comments, CDATA, declarations, unknown
// markup and character references that step over markup.
TEST(XmlNesting, CountsWhatTinyXmlBuilds) {
  const char* cases[] = {
      "<a><b><c/></b></a>",
      "<a x=\">\"><b y='/>'><c/></b></a>",
      "<a x=1><b y=2/><b/></a>",
      "<a><!-- <b><c> --><b/></a>",
      "<a><![CDATA[<b><c>]]><b/></a>",
      "<a><?xml version=\">\" ?><b/></a>",
      "<?XML encoding='<a><a>'?><a/>",
      "<a><!DOCTYPE x><b/></a>",
      "<a>text<b>more &amp; &lt;</b>  </a>",
      "<a>&#x</a>x;<b><c/></b></a>",          // the reference swallows "</a>"
      "<a b=\"&#x\" x1;\"><c/></a>",           // and the closing quote here
      "<a>&#</a>#;<b/></a>",
      "<a>&#x</a>q;<b/></a>",                  // no reference: reading ends
      "<a></b><c><d/></c></a>",                // wrong end tag: reading ends
      "<a/>trailing<b><c><d/></c></b>",        // TinyXML stops at the text
      "</x><a><b/></a>",
      "<a><b></b><c><d><e/></d></c></a>",
      "< a><b/>",
      "\xB8\xF9<a/>",
      "<\xB8\xF9><\xCE\xC4 \xCA\xF4=\"1\"/></\xB8\xF9>",
      "<a\n><b\r\n/></a>",
  };
  TiXmlBase::SetCondenseWhiteSpace(false);
  for (const char* text : cases) {
    TiXmlDocument doc;
    doc.Parse(text, nullptr, TIXML_ENCODING_LEGACY);
    int built = TreeDepth(&doc);
    int counted = XmlNestingDepth(text, 1000);
    if (doc.Error()) {
      EXPECT_GE(counted, built) << text;  // beyond the error anything may count
    } else {
      EXPECT_EQ(counted, built) << text;
    }
  }
  EXPECT_EQ(0, XmlNestingDepth("", 10));
  EXPECT_EQ(0, XmlNestingDepth(nullptr, 10));
  // Counting stops once past the limit.
  std::string deep;
  for (int i = 0; i < 1000; ++i) deep += "<a>";
  EXPECT_EQ(11, XmlNestingDepth(deep.c_str(), 10));
}

TEST(XmlNesting, DeepFileIsRefusedWithItsReason) {
  port::WriteWholeFile(u"deep-ok.xml", Nested(kMaxXmlNesting));
  TiXmlDocument doc;
  XmlLoadError why = XmlLoadError::kCannotOpen;
  EXPECT_EQ(1, LoadXmlFile(&doc, "deep-ok.xml", &why));
  EXPECT_EQ(XmlLoadError::kNone, why);
  EXPECT_EQ(kMaxXmlNesting, TreeDepth(&doc));

  port::WriteWholeFile(u"deep.xml", Nested(kMaxXmlNesting + 1));
  EXPECT_EQ(-1, LoadXmlFile(&doc, "deep.xml", &why));
  EXPECT_EQ(XmlLoadError::kTooDeep, why);
  EXPECT_EQ(nullptr, doc.FirstChild());
  EXPECT_FALSE(ParseXmlText(&doc, Nested(kMaxXmlNesting + 1).c_str(), &why));
  EXPECT_EQ(XmlLoadError::kTooDeep, why);

  // Depth hidden in a comment or a quoted value is no depth.
  std::string hidden = "<!--";
  for (int i = 0; i < 5000; ++i) hidden += "<a>";
  hidden += "--><b x=\"";
  for (int i = 0; i < 5000; ++i) hidden += "<a>";
  hidden += "\"/>";
  port::WriteWholeFile(u"hidden.xml", Nested(3, hidden));
  EXPECT_EQ(1, LoadXmlFile(&doc, "hidden.xml", &why));

  // The other reasons.
  EXPECT_EQ(-1, LoadXmlFile(&doc, "no-such-file.xml", &why));
  EXPECT_EQ(XmlLoadError::kCannotOpen, why);
  port::WriteWholeFile(u"broken.xml", "<a><b></a>");
  EXPECT_EQ(-1, LoadXmlFile(&doc, "broken.xml", &why));
  EXPECT_EQ(XmlLoadError::kCannotParse, why);
  port::WriteWholeFile(u"otherroot.xml", "<other TYPE=\"1\"/>");
  EXPECT_EQ(-1, LoadXmlFile(&doc, "otherroot.xml", &why));
  EXPECT_EQ(XmlLoadError::kNoRoot, why);
}

// Line breaks reach TinyXML as its own file loading leaves them.
TEST(XmlNesting, LineBreaksAreNormalised) {
  std::string text = std::string("<") + kXmlRootName + " TYPE=\"2\"><t>a\r\nb\rc\n</t></" + kXmlRootName + ">";
  port::WriteWholeFile(u"breaks.xml", text);
  TiXmlDocument doc;
  ASSERT_EQ(2, LoadXmlFile(&doc, "breaks.xml"));
  EXPECT_EQ(std::string("a\nb\nc\n"), FindXmlRoot(&doc)->FirstChildElement("t")->GetText());
}

// Fifty thousand levels on the one-megabyte stack a Windows program's main
// thread has: refused, without running off the stack.
TEST(XmlNesting, DeepFileOnSmallStack) {
  port::WriteWholeFile(u"deep50k.xml", Nested(50000));
  struct Result {
    int type = 0;
    XmlLoadError why = XmlLoadError::kNone;
  } result;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 1 << 20);
  pthread_t thread;
  auto body = [](void* arg) -> void* {
    auto* r = static_cast<Result*>(arg);
    TiXmlDocument doc;
    r->type = LoadXmlFile(&doc, "deep50k.xml", &r->why);
    return nullptr;
  };
  ASSERT_EQ(0, pthread_create(&thread, &attr, body, &result));
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(-1, result.type);
  EXPECT_EQ(XmlLoadError::kTooDeep, result.why);
}

}  // namespace

namespace {

// The bytes SaveXmlFile writes are the bytes TinyXML's own file printer
// writes for the document, for every kind of node the system's files hold
// and a few they might: the project, solution and options files read back
// as before.
TEST(XmlEnvelope, SavedBytesAreTinyXmlsFileForm) {
  const char* texts[] = {
      "<?xml version=\"1.0\" encoding=\"GB2312\"?><a TYPE=\"2\"/>",
      "<?xml version=\"1.0\" encoding=\"GB2312\"?><a TYPE=\"1\"><b>text</b><c/><d x='say \"hi\"' y=\"it's\"><e>1</e>"
      "<e>2</e></d></a>",
      "<?xml version=\"1.0\"?><!-- note --><a><b>  two  spaces\nand a line end\n</b><c>a&amp;b&lt;c&gt;</c>"
      "<d><![CDATA[raw <text>]]></d><e>t<f/>u</e></a>",
      "<a>\xCE\xC4\xBC\xFE<b \xCE\xC4=\"\xBC\xFE\"/></a>",
  };
  for (const char* text : texts) {
    TiXmlDocument doc;
    ASSERT_TRUE(ParseXmlText(&doc, text)) << text;
    std::FILE* f = std::fopen("printed.xml", "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(doc.SaveFile(f));
    std::fclose(f);
    EXPECT_EQ(XmlFileBytes(&doc), ReadAll("printed.xml")) << text;
  }
}

}  // namespace
