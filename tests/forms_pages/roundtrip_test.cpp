// Forms written by the designer's own road and read back: names and texts
// typed into the properties pane are refused where the form cannot hold
// them, and generated forms (values drawn over each field's domain, typed
// into every row of the window's and every kind's page and into the event
// grid) come back equal from the form library's parser and from ZML's form
// block, or were refused in the pane before anything was written.
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "ide/designer/model/form_names.h"
#include "ide/designer/model/form_tables.h"
#include "ide/designer/model/form_writer.h"
#include "ide/designer/properties/page_tables.h"
#include "ide/zfl/zfl_parser.h"
#include "pages_support.h"

namespace fs = std::filesystem;

namespace pagetest {
namespace {

FormControlEntry Describe(const CControlNode* c) {
  FormControlEntry e;
  e.node = c;
  for (const CTreeNode* n = c->firstChild; n; n = n->nextSibling)
    e.children.push_back(Describe(static_cast<const CControlNode*>(n)));
  return e;
}

std::u16string NameRowText(const Pane& pane) {
  const PropItem* name = pane.m_propertyGrid.At(0, 1);
  return name ? name->value.text : u"";
}

// Names and texts as a person types them: refused with a reason, the
// stored value kept and shown again; or stored as typed.
TEST(FormNames, RefusedWhereTheyAreTyped) {
  struct Case {
    std::u16string name;
    bool ok;
  };
  const Case names[] = {
      {u"主 窗口", false}, {u"a\tb", false},   {u"a\u3000b", false}, {u"a\nb", false}, {u"a\rb", false},
      {u"a,b", false},     {u"a<b", false},    {u"a>b", false},      {u"a{b", false},  {u"a}b", false},
      {u"a=b", false},     {u"a\"b", false},   {u"a/*b", false},     {u"a*/b", false}, {u"", false},
      {u"1a", false},      {u"한국", false},   {u"Nu\u00F1ez", false}, {u"a\xD800", false},
      {u"a-b", false},     {u"a.b", false},    {u"窗口1", true},     {u"_a", true},    {u"按钮_单击2", true},
      {u"Ab9", true},      {u"名\u00E9", true},
  };
  for (const Case& c : names) {
    EXPECT_EQ(c.ok, FormNameFault(c.name).empty()) << U8(c.name);
    // The window's name row.
    auto window = std::make_unique<CWndNode>();
    window->windowType = 2;
    window->name = u"窗口1";
    Pane pane;
    PageObject o;
    o.window = window.get();
    pane.ShowWindowProperties(o);
    ApplyResult r = pane.EditProperty(0, 1, PropValue::Text(c.name));
    EXPECT_EQ(c.ok, r.refused.empty()) << U8(c.name);
    EXPECT_EQ(U8(c.ok ? c.name : u"窗口1"), U8(window->name.GetText()));
    EXPECT_EQ(U8(c.ok ? c.name : u"窗口1"), U8(NameRowText(pane)));
    // The same name as an event handler: refused, or stored (an empty one
    // clears the handler, which is no refusal).
    pane.BuildWindowEvents(o);
    r = pane.EditEvent(u"事件_窗口_创建", c.name);
    EXPECT_EQ(c.ok || c.name.empty(), r.refused.empty()) << U8(c.name);
    std::u16string handler = window->events ? std::u16string(window->events->handler.GetText()) : u"";
    EXPECT_EQ(U8(c.ok ? c.name : u""), U8(handler));
  }
  // Texts: anything GBK writes, nothing it cannot.
  const Case texts[] = {{u"say \"hi\" <>{}=, /* */ // \\ \t\r\n", true}, {u"", true}, {u"\u3000窗口", true},
                        {u"한국 Nuñez 方案", false}, {u"\xDC00", false}, {u"😀", false}};
  for (const Case& c : texts) {
    NewControl button(3);
    Pane pane;
    pane.ShowControlProperties(button.Object());
    ApplyResult r = pane.EditProperty(1, 0, PropValue::Text(c.name));  // 标题
    EXPECT_EQ(c.ok, r.refused.empty()) << U8(c.name);
    if (!c.ok) EXPECT_NE(std::string::npos, U8(r.refused).find("GBK")) << U8(r.refused);
  }
}

// --- Generated forms ---------------------------------------------------------------------------

// Values drawn over each field's domain.
class Draw {
 public:
  explicit Draw(uint32_t seed) : random_(seed) {}
  uint32_t Below(uint32_t n) { return n ? static_cast<uint32_t>(random_() % n) : 0; }

  std::u16string Text(bool nameLike) {
    static const char16_t* const pieces[] = {
        u"a", u"Z", u"_", u"7", u"窗口", u"按钮", u"\u00E9", u" ", u"\t", u"\u3000", u"\r", u"\n", u"\r\n",
        u",", u"<", u">", u"{", u"}", u"=", u"\"", u"\"\"", u"'", u"/*", u"*/", u"//", u"\\", u"\\n", u"\x01",
        u"\x1F", u"\x7F", u"한", u"\u00F1", u"😀", u"\xD800", u"\xDC00", u"&<>\"'", u"LanguageType", u"事件映射",
        u"窗口", u"层", u"控件"};
    const int count = static_cast<int>(sizeof pieces / sizeof pieces[0]);
    std::u16string out;
    int n = static_cast<int>(Below(nameLike ? 4 : 8));
    if (Below(10) == 0) n = 60 + static_cast<int>(Below(200));  // long texts
    for (int i = 0; i < n; ++i) {
      // Names mostly of word characters, so that many are taken.
      int pick = nameLike && Below(3) != 0 ? static_cast<int>(Below(7)) : static_cast<int>(Below(count));
      out += pieces[pick];
    }
    return out;
  }
  int32_t Number() {
    static const int32_t edges[] = {INT_MIN, INT_MIN + 1, -10001, -10000, -2, -1, 0,       1,
                                    2,       100,         255,    256,    9999, 10000, 10001, 65535,
                                    65536,   0xFFFFFF,    0x1000000, INT_MAX - 1, INT_MAX};
    if (Below(3) == 0) return static_cast<int32_t>(random_());
    return edges[Below(sizeof edges / sizeof edges[0])];
  }
  uint32_t Colour() {
    static const uint32_t edges[] = {0, 1, 0xFF, 0xFFFFFF, 0x1000000, 0x1000001, 0xFFFFFFFF, 0x80000000};
    if (Below(2) == 0) return static_cast<uint32_t>(random_()) & (Below(2) ? 0xFFFFFF : 0xFFFFFFFF);
    return edges[Below(sizeof edges / sizeof edges[0])];
  }

 private:
  std::mt19937 random_;
};

// Types one drawn value into every row of the shown page (and into the item
// groups a menu's action rows add); counts the refusals.
void TypeIntoEveryRow(Pane& pane, Draw& draw, int& typed, int& refused) {
  for (size_t g = 0; g < pane.m_propertyGrid.groups.size(); ++g) {
    PropItem* group = pane.m_propertyGrid.groups[g].get();
    for (size_t r = 0; r < group->children.size(); ++r) {
      PropItem* row = group->children[r].get();
      if (!row || row->isGroup || !row->def || row->def->readOnly || !row->enabled) continue;
      PropValue v;
      switch (row->def->kind) {
        case RowKind::kText:
        case RowKind::kFile:
          v = PropValue::Text(draw.Text(row->def->field == Field::kName));
          break;
        case RowKind::kNumber:
        case RowKind::kNumberNoSpin:
        case RowKind::kNumberSpinNoRange:
          v = PropValue::Int(draw.Number());
          break;
        case RowKind::kYesNo:
          v = PropValue::Bool(draw.Below(2) != 0);
          break;
        case RowKind::kColour:
          v = PropValue::Colour(draw.Colour());
          break;
        case RowKind::kChoice:
        case RowKind::kAction:
          if (row->choices.empty()) continue;
          v = PropValue::Text(row->choices[draw.Below(static_cast<uint32_t>(row->choices.size()))]);
          break;
      }
      ApplyResult result = pane.EditProperty(static_cast<int>(g), static_cast<int>(r), v);
      ++typed;
      if (!result.refused.empty()) {
        ++refused;
        continue;
      }
      // What was taken is what the row shows: nothing changed in silence
      // (a number row's spin range is the one change a person sees).
      if (v.type == ValueType::kText && row->def->kind != RowKind::kAction && row->def->kind != RowKind::kChoice)
        EXPECT_EQ(U8(v.text), U8(row->value.text));
    }
  }
  // Rows of the item groups an action added, typed through their paths.
  if (pane.HasDeferred()) pane.RunDeferred();
}

void TypeHandlers(Pane& pane, Draw& draw) {
  for (auto& g : pane.m_eventGrid.groups)
    for (auto& row : g->children)
      if (draw.Below(3) == 0) pane.EditEvent(row->name, draw.Text(true));
}

std::string Hex(const std::string& bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    out += "0123456789abcdef"[b >> 4];
    out += "0123456789abcdef"[b & 15];
  }
  return out;
}

// One form of a seed: a window and one control of every kind with a page.
struct GeneratedForm {
  std::unique_ptr<CWndNode> window = std::make_unique<CWndNode>();
  std::vector<std::unique_ptr<NewControl>> controls;
  int typed = 0, refused = 0;

  explicit GeneratedForm(uint32_t seed) {
    Draw draw(seed);
    window->windowType = 2;
    window->name = u"窗口1";
    Pane pane;
    PageObject o;
    o.window = window.get();
    pane.ShowWindowProperties(o);
    TypeIntoEveryRow(pane, draw, typed, refused);
    pane.BuildWindowEvents(o);
    TypeHandlers(pane, draw);
    for (int i = 0; i < kPageTypeCount; ++i) {
      if (draw.Below(2) == 0) continue;
      std::u16string name = u"控件" + W(std::to_string(i));
      controls.push_back(std::make_unique<NewControl>(kPageTypes[i], name.c_str()));
      Pane controlPane;
      controlPane.ShowControlProperties(controls.back()->Object());
      TypeIntoEveryRow(controlPane, draw, typed, refused);
      // A second pass reaches the rows of the menu items the first added.
      if (kPageTypes[i] == kMenuType) TypeIntoEveryRow(controlPane, draw, typed, refused);
      controlPane.BuildControlEvents(controls.back()->Object());
      TypeHandlers(controlPane, draw);
    }
  }
  FormTexts Write(const std::u16string& path) const {
    FormDescription d;
    FormWindowEntry e;
    e.node = window.get();
    for (const auto& c : controls) e.controls.push_back(Describe(c->node.get()));
    d.windows.push_back(e);
    FormTexts t;
    BuildFormText(d, path, t);
    return t;
  }
};

int SeedCount() {
  const char* more = std::getenv("ZT_FORM_ROUNDTRIP_SEEDS");
  int n = more ? std::atoi(more) : 0;
  return n > 0 ? n : 24;
}

TEST(FormRoundTrip, GeneratedFormsComeBackOrAreRefused) {
  fs::path dir = fs::current_path() / "scratch_form_roundtrip";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::u16string formPath = W((dir / "生成.zfl").string());
  std::u16string source = W((dir / "main.zmp").string());
  int typed = 0, refused = 0;
  for (int seed = 1; seed <= SeedCount(); ++seed) {
    GeneratedForm form(static_cast<uint32_t>(seed));
    typed += form.typed;
    refused += form.refused;
    FormTexts texts = form.Write(formPath);
    // Nothing the pane took can fail the save (of a new form: the merge
    // with a companion on disk has its own tests).
    fs::remove(port::ToUtf8(CompanionPath(formPath)));
    std::u16string why;
    ASSERT_TRUE(SaveFormFiles(formPath, texts, &why)) << "seed " << seed << ": " << U8(why);
    std::string bytes;
    ASSERT_TRUE(port::ReadWholeFile(formPath, bytes));
    EXPECT_EQ(port::ToGbk(texts.form), bytes) << "seed " << seed;
    // The form library reads the file back to the same text.
    CZflParser parser;
    ASSERT_TRUE(parser.Parse(port::FromGbk(bytes), formPath, 1, 2))
        << "seed " << seed << ": " << U8(parser.Messages()[0].text) << " at " << parser.Messages()[0].line << ":"
        << parser.Messages()[0].column << "\n"
        << U8(texts.form);
    ASSERT_EQ(U8(texts.form), U8(parser.CanonicalText())) << "seed " << seed;
    // The companion code names every handler the form maps.
    if (!texts.companion.empty()) {
      ASSERT_TRUE(port::ReadWholeFile(CompanionPath(formPath), bytes));
      EXPECT_TRUE(texts.companion == port::FromSystemCodePage(bytes)) << "seed " << seed;
    }
    // ZML's form block holding the same text compiles the library's answer
    // for it into its global.
    std::u16string block = texts.form.substr(texts.form.find(u'>') + 1);
    std::string program = port::ToGbk(u"界面描述 甲 {" + block + u"}\n主函数 入口() {}\n");
    ASSERT_TRUE(port::WriteWholeFile(source, program));
    std::u16string language = W((fs::path(ZML_PROGRAM).parent_path() / "language" / "default.zic").string());
    std::u16string object = W((dir / "main.obj").string());
    std::u16string args[] = {u"--in-source-file", source, u"--in-language-file", language, u"--out-obj-file", object};
    std::string output;
    ASSERT_EQ(1, port::RunProcess(W(ZML_PROGRAM), args, 6, output)) << "seed " << seed << output;
    ASSERT_TRUE(parser.Parse(block, source, 1, 2));
    std::string answer = port::ToSystemCodePage(parser.CanonicalText()) + std::string(1, '\0');
    ASSERT_TRUE(port::ReadWholeFile(object, bytes));
    EXPECT_NE(std::string::npos, bytes.find(answer)) << "seed " << seed << ": " << Hex(answer).substr(0, 200);
  }
  // The draws reach both sides of the rule.
  EXPECT_GT(refused, 0);
  EXPECT_GT(typed - refused, refused);
}

}  // namespace
}  // namespace pagetest
