// The XML Tree view without its window: a manifest parsed from memory gives
// the items xmllint --debug prints (elements, attributes, comments, text in
// document order and depth), text edits mark the view modified and reach
// the saved bytes, and bad payloads leave an empty tree with the message.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dlgsmith/edit/xmltree.h"
#include "dlgsmith/model/messages.h"
#include "port/fs.h"
#include "port/port.h"
#include "tool_util.h"

using namespace dlg;

namespace {

std::string A(const std::u16string& s) { return port::ToUtf8(s); }

class Boxes : public MessageSink {
 public:
  int Show(std::u16string_view text, std::u16string_view, unsigned) override {
    shown.push_back(A(std::u16string(text)));
    return kIdOk;
  }
  std::vector<std::string> shown;
};

const char kManifest[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n"
    "  <!-- the program -->\n"
    "  <assemblyIdentity type=\"win32\" name=\"Z.App\" version=\"1.0.0.0\"/>\n"
    "  <description>Z &amp; app</description>\n"
    "  <dependency><dependentAssembly>\n"
    "    <assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" language=\"*\"/>\n"
    "  </dependentAssembly></dependency>\n"
    "</assembly>\n";

// "depth kind text" lines from xmllint's debug dump: elements, attributes
// (the default namespace is the xmlns attribute), comments and element text.
std::vector<std::string> XmllintItems(const std::string& dump) {
  std::vector<std::string> items;
  std::istringstream in(dump);
  std::string line, pending;
  int pendingDepth = 0;
  bool inAttribute = false;
  int attributeIndent = -1;
  while (std::getline(in, line)) {
    size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos || indent == 0) continue;
    std::string body = line.substr(indent);
    int depth = static_cast<int>(indent) / 2;
    if (inAttribute && static_cast<int>(indent) <= attributeIndent) inAttribute = false;
    if (body.rfind("ELEMENT ", 0) == 0) {
      items.push_back(std::to_string(depth) + " E " + body.substr(8));
    } else if (body.rfind("default namespace href=", 0) == 0) {
      items.push_back(std::to_string(depth) + " A xmlns = " + body.substr(23));
    } else if (body.rfind("ATTRIBUTE ", 0) == 0) {
      pending = body.substr(10);
      pendingDepth = depth;
      inAttribute = true;
      attributeIndent = static_cast<int>(indent);
    } else if (body.rfind("COMMENT", 0) == 0 || (body.rfind("TEXT", 0) == 0 && !inAttribute)) {
      pending = body.rfind("COMMENT", 0) == 0 ? "C" : "T";
      pendingDepth = depth;
    } else if (body.rfind("content=", 0) == 0) {
      std::string content = body.substr(8);
      if (inAttribute)
        items.push_back(std::to_string(pendingDepth) + " A " + pending + " = " + content);
      else
        items.push_back(std::to_string(pendingDepth) + " " + pending + " " + content);
    }
  }
  return items;
}

std::vector<std::string> OurItems(const XmlTreeModel& m) {
  static const char kinds[] = "?ECUTA";  // by image
  std::vector<std::string> items;
  for (const XmlTreeRow& row : m.Rows()) {
    if (row.image == kXmlDocument) continue;  // document and declaration rows
    items.push_back(std::to_string(row.depth) + " " + kinds[row.image] + " " + A(row.text));
  }
  return items;
}

}  // namespace

TEST(XmlTree, ItemsFollowXmllintsTree) {
  XmlTreeModel m;
  ASSERT_TRUE(m.Load(kManifest, u"1"));
  ASSERT_GE(m.Rows().size(), 3u);
  EXPECT_EQ(m.Rows()[0].image, kXmlDocument);
  EXPECT_EQ(A(m.Rows()[1].text), "xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"");
  std::string out;
  if (dlgtest::RunTool("xmllint", {"--version"}, out) < 0) GTEST_SKIP() << "xmllint is not installed";
  std::string dir = port::NativePath(port::FullPath(dlgtest::U("xmltree_e2e")));
  dlgtest::RunTool("mkdir", {"-p", dir}, out);
  port::WriteWholeFile(dlgtest::U(dir + "/app.manifest"), kManifest);
  ASSERT_EQ(dlgtest::RunTool("xmllint", {"--noblanks", "--debug", dir + "/app.manifest"}, out), 0) << out;
  EXPECT_EQ(OurItems(m), XmllintItems(out)) << out << A(m.Dump());
}

TEST(XmlTree, AnElementWithTwoAttributesShowsThreeItems) {
  XmlTreeModel m;
  ASSERT_TRUE(m.Load("<a x=\"1\" y=\"2\"/>", u"m"));
  EXPECT_EQ(A(m.Dump()), "0 m\n  1 a\n    5 x = 1\n    5 y = 2\n");
  EXPECT_EQ(A(m.Category(1)), "Element");
  EXPECT_EQ(A(m.Category(2)), "Attribute");
}

TEST(XmlTree, TextEditsReachTheSavedBytes) {
  XmlTreeModel m;
  ASSERT_TRUE(m.Load(kManifest, u"1"));
  size_t text = 0;
  for (size_t i = 0; i < m.Rows().size(); ++i)
    if (m.Rows()[i].image == kXmlText) text = i;
  ASSERT_NE(text, 0u);
  EXPECT_FALSE(m.SetTextContent(1, u"x"));  // not a text row
  EXPECT_FALSE(m.IsModified());
  ASSERT_TRUE(m.SetTextContent(text, u"Z < edited"));
  EXPECT_TRUE(m.IsModified());
  std::string saved = m.SaveBytes();
  EXPECT_NE(saved.find("<description>Z &lt; edited</description>"), std::string::npos) << saved;
  XmlTreeModel again;
  ASSERT_TRUE(again.Load(saved, u"1"));
  EXPECT_EQ(OurItems(again).size(), OurItems(m).size());
}

TEST(XmlTree, BadPayloadsLeaveAnEmptyTree) {
  Boxes boxes;
  SetMessageSink(&boxes);
  for (std::string bad : {std::string(""), std::string("<a>"), std::string("<a/>\0<b/>", 9), std::string("not xml")}) {
    XmlTreeModel m;
    EXPECT_FALSE(m.Load(bad, u"x")) << bad;
    EXPECT_TRUE(m.Rows().empty());
  }
  SetMessageSink(nullptr);
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.shown[0], "An error occured while parsing this file!");
}

// A payload ending in the lead byte of a UTF-8 sequence, inside text, an
// attribute value or a tag: the parser's step over the sequence stays in
// the buffer (the asan preset checks the reads), and the payload is
// refused or read as far as it goes.
TEST(XmlTree, LeadByteAtTheEndStaysInsideThePayload) {
  Boxes boxes;
  SetMessageSink(&boxes);
  // Longer than a string's own small buffer: the bytes live in a heap block
  // of their exact size.
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  for (const char* start : {"<a>text", "<a x=\"v", "<a", "<a><![CDATA[z", "<a><!-- c"}) {
    for (const char* lead : {"\xC7", "\xE4", "\xF0", "\xE4\xB8"}) {
      XmlTreeModel m;
      const std::string payload = declaration + start + lead;
      m.Load(payload, u"x");
      // Copies of the payload with nothing after it in memory.
      std::vector<char> exact(payload.begin(), payload.end());
      m.Load(std::string(exact.data(), exact.size()), u"x");
    }
  }
  SetMessageSink(nullptr);
}

// Elements nested deeper than the system's XML files may nest (a crafted
// manifest 3,000 levels deep) are refused with a message before anything
// recursive runs; the deepest allowed nesting loads and saves.
TEST(XmlTree, DeepNestingIsRefused) {
  Boxes boxes;
  SetMessageSink(&boxes);
  auto nested = [](int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "<e>";
    for (int i = 0; i < levels; ++i) text += "</e>";
    return text;
  };
  XmlTreeModel deep;
  EXPECT_FALSE(deep.Load(nested(3000), u"x"));
  EXPECT_TRUE(deep.Rows().empty());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].find("nest more than 256 levels"), std::string::npos) << boxes.shown[0];
  XmlTreeModel limit;
  ASSERT_TRUE(limit.Load(nested(256), u"x"));
  EXPECT_EQ(limit.Rows().back().depth, 256);
  EXPECT_FALSE(limit.SaveBytes().empty());
  EXPECT_FALSE(limit.Load(nested(257), u"x"));
  SetMessageSink(nullptr);
}
