/*
 * Moves settings between the option records and the property grids shown for them. CopyFrom fills
 * a page's members, Build creates the grid from them once through AddItems, Store reads the grid
 * back into the members, and CopyTo writes them to a record. Store finds values by group and item
 * position, so each AddItems and its Store must keep the same order. The StoreRefusal methods copy
 * the typed values into a temporary record and return the reason it cannot be stored, or an empty
 * text.
 */
#include "ide/workspace/commands/optionpages.h"

#include "ide/workspace/build/buildsettings.h"
#include "ide/workspace/commands/framerules.h"
#include "ide/workspace/model/options.h"
#include "ide/workspace/model/project.h"

using zfw::CMFCPropertyGridCtrl;
using zfw::CMFCPropertyGridProperty;

namespace zcmd {

namespace {

// CF_EFFECTS | CF_SCREENFONTS.
constexpr uint32_t kFontDialogFlags = 0x100 | 0x1;

struct ColorRow {
  const char16_t* item;
  const char16_t* description;
  ColorRef color;  // rows 1 and 2 take the system's window colours
};

// A row's position is also its index in the page's m_colors and in the zasmColors array of the
// options. Moving or inserting a row would attach existing colours to other captions.
const ColorRow kZasmColors[21] = {
    {u"背景颜色", u"默认的背景颜色", 0},
    {u"文本颜色", u"默认的文本颜色", 0},
    {u"注释行颜色", u"注释行的文本颜色", 0x008000},
    {u"注释块颜色", u"注释块的文本颜色", 0x008000},
    {u"引用文颜色", u"引用文的文本颜色", 0xFF8000},
    {u"引用库颜色", u"引用库的文本颜色", 0xFF8000},
    {u"数据段标记颜色", u"数据段标记符号的颜色", 0x4000BB},
    {u"只读段标记颜色", u"只读段标记符号的颜色", 0x4000BB},
    {u"预留段标记颜色", u"预留段标记符号的颜色", 0x4000BB},
    {u"外部段标记颜色", u"外部段标记符号的颜色", 0x4000BB},
    {u"代码段标记颜色", u"代码段标记符号的颜色", 0x4000BB},
    {u"数字颜色", u"数字字符的颜色", 0x808000},
    {u"指令颜色", u"指令字符的颜色", 0xF60783},
    {u"浮点指令颜色", u"浮点指令字符的颜色", 0xF60783},
    {u"寄存器颜色", u"寄存器字符的颜色", 0xA6AC0F},
    {u"单字符颜色", u"单字符的颜色", 0x0020C0},
    {u"字符串颜色", u"字符串的颜色", 0x0020C0},
    {u"定义字颜色", u"定义字的颜色", 0xF30925},
    {u"宏标识符颜色", u"宏标识符的颜色", 0x390080},
    {u"文本操作符颜色", u"文本操作符的颜色", 0x008080},
    {u"操作符颜色", u"操作符的颜色", 0x008080},
};

// The positions do not match the longer table: row 4 is the number colour here but an include
// colour there. A row index therefore means something only together with its language.
const ColorRow kZmlColors[10] = {
    {u"背景颜色", u"默认的背景颜色", 0},
    {u"文本颜色", u"默认的文本颜色", 0},
    {u"注释行颜色", u"注释行的文本颜色", 0x008000},
    {u"注释块颜色", u"注释块的文本颜色", 0x008000},
    {u"数字颜色", u"数字字符的颜色", 0x808000},
    {u"单字符颜色", u"单字符的颜色", 0x0020C0},
    {u"字符串颜色", u"字符串的颜色", 0x0020C0},
    {u"关键字", u"定义字的颜色", 0xF30925},
    {u"宏标识符颜色", u"宏标识符的颜色", 0x390080},
    {u"操作符颜色", u"操作符的颜色", 0x008080},
};

struct ProgramPageRows {
  int templateId;
  const char16_t* caption;
  int icon;
  const char16_t *group1, *item1, *filter1, *description1;
  const char16_t *group2, *item2, *filter2, *description2;  // null on the linker page
};

// Indexed by m_which, so the rows must stay in the order of the values that the pages carry there.
const ProgramPageRows kProgramPages[4] = {
    {388, u"中间语言编译器", 331, u"Z中间语言", u"Z中间语言编译程序", u"Z中间语言编译器(*.exe)|*.exe|所有文件(*.*)|*.*||",
     u"Z中间语言编译应用程序", u"语言文件", u"Z中间语言内码文件", u"Z中间语言内码文件(*.zic)|*.zic|所有文件(*.*)|*.*||",
     u"Z中间语言内码文件"},
    {315, u"汇编器", 331, u"汇编器", u"Z汇编程序", u"Z汇编程序(*.exe)|*.exe|所有文件(*.*)|*.*||", u"Z汇编编译应用程序",
     u"语言文件", u"Z汇编语言文件", u"Z汇编语言文件(*.zic)|*.zic|所有文件(*.*)|*.*||", u"Z汇编语言内码文件"},
    {314, u"链接器", 329, u"链接器", u"链接程序", u"链接程序(*.exe)|*.exe|所有文件(*.*)|*.*||", u"链接器应用程序", nullptr,
     nullptr, nullptr, nullptr},
    {384, u"反汇编", 331, u"反汇编器", u"Z反汇编程序", u"Z反汇编程序(*.exe)|*.exe|所有文件(*.*)|*.*||", u"Z反汇编应用程序",
     u"语言文件", u"Z反汇编语言文件", u"Z反汇编语言文件(*.zic)|*.zic|所有文件(*.*)|*.*||", u"Z反汇编语言内码文件"},
};

// The four file rows of the editor page share this filter; the template row picks a folder and
// needs none.
const char16_t kEditorFilter[] = u"提示文件(*.zhc)|*.zhc|所有文件(*.*)|*.*||";

std::unique_ptr<CMFCPropertyGridProperty> Group(const char16_t* name) {
  return std::make_unique<CMFCPropertyGridProperty>(name);
}

// Builds the property in place and hands its ownership to the group. Items get their index from
// the order of these calls, and Store later asks for them by that index.
template <class T, class... A>
void Add(CMFCPropertyGridProperty& group, A&&... args) {
  group.AddSubItem(std::make_unique<T>(std::forward<A>(args)...));
}

// A position without an item reads as empty text, not as an error. An index that no longer matches
// AddItems would therefore clear a setting silently.
std::u16string TextOf(const CMFCPropertyGridCtrl& grid, size_t g, size_t i) {
  CMFCPropertyGridProperty* p = grid.Item(g, i);
  return p ? p->GetValueText() : std::u16string();
}

// Returns keep when the item is absent or is not a boolean, so a setting survives a grid that does
// not show it.
int32_t BoolOf(const CMFCPropertyGridCtrl& grid, size_t g, size_t i, int32_t keep) {
  auto* p = dynamic_cast<zfw::CBooleanProperty*>(grid.Item(g, i));
  return p ? p->GetInt() : keep;
}

// The two records share LOGFONTW's fields.
template <class To, class From>
To CopyFont(const From& f) {
  To t;
  t.lfHeight = f.lfHeight;
  t.lfWidth = f.lfWidth;
  t.lfEscapement = f.lfEscapement;
  t.lfOrientation = f.lfOrientation;
  t.lfWeight = f.lfWeight;
  t.lfItalic = f.lfItalic;
  t.lfUnderline = f.lfUnderline;
  t.lfStrikeOut = f.lfStrikeOut;
  t.lfCharSet = f.lfCharSet;
  t.lfOutPrecision = f.lfOutPrecision;
  t.lfClipPrecision = f.lfClipPrecision;
  t.lfQuality = f.lfQuality;
  t.lfPitchAndFamily = f.lfPitchAndFamily;
  // Copies the whole fixed array of 32 characters, the terminator and anything after it included.
  for (size_t i = 0; i < 32; ++i) t.lfFaceName[i] = f.lfFaceName[i];
  return t;
}

zfw::GridFont ToGrid(const LogFont& f) { return CopyFont<zfw::GridFont>(f); }
LogFont FromGrid(const zfw::GridFont& g) { return CopyFont<LogFont>(g); }

}  // namespace

// The grid takes its values from the members as they are at the first call. A CopyFrom made after
// that changes the members but not the grid already built, so the record has to be copied in
// first.
CMFCPropertyGridCtrl* GridPage::Build() {
  if (m_grid) return m_grid.get();  // a page is built once
  m_grid = std::make_unique<CMFCPropertyGridCtrl>();
  m_grid->EnableHeaderCtrl(false);
  m_grid->EnableDescriptionArea(true);
  m_grid->SetVSDotNetLook(true);
  m_grid->MarkModifiedProperties(true);
  AddItems(*m_grid);
  return m_grid.get();
}

void CommonOptionPage::AddItems(CMFCPropertyGridCtrl& grid) {
  auto g = Group(u"程序升级");
  Add<zfw::CBooleanProperty>(*g, u"每次启动检测新版本", m_updateAtStart != 0,
                             u"程序每次启动都连接到服务检测新版本，有新版本就提示升级。");
  grid.AddProperty(std::move(g));
}

void CommonOptionPage::Store(const CMFCPropertyGridCtrl& grid) {
  // The old value is passed as the fallback, so the member changes only if the row is found.
  m_updateAtStart = BoolOf(grid, 0, 0, m_updateAtStart);
}

int ProgramOptionPage::TemplateId() const { return kProgramPages[m_which].templateId; }
const char16_t* ProgramOptionPage::Caption() const { return kProgramPages[m_which].caption; }
int ProgramOptionPage::IconId() const { return kProgramPages[m_which].icon; }

void ProgramOptionPage::AddItems(CMFCPropertyGridCtrl& grid) {
  const ProgramPageRows& r = kProgramPages[m_which];
  auto g1 = Group(r.group1);
  Add<zfw::CMFCPropertyGridFileProperty>(*g1, r.item1, m_programPath, u"exe", r.filter1, r.description1);
  grid.AddProperty(std::move(g1));
  // The linker row has no second group, so its grid ends after the program path.
  if (!r.group2) return;
  auto g2 = Group(r.group2);
  Add<zfw::CMFCPropertyGridFileProperty>(*g2, r.item2, m_languageFile, u"zic", r.filter2, r.description2);
  grid.AddProperty(std::move(g2));
}

void ProgramOptionPage::Store(const CMFCPropertyGridCtrl& grid) {
  m_programPath = TextOf(grid, 0, 0);
  // Uses the same test as AddItems. Without it the linker page would read a group it never added
  // and get an empty text.
  if (kProgramPages[m_which].group2) m_languageFile = TextOf(grid, 1, 0);
}

// The zeros in the first two table rows are never used as defaults, because the system's window
// colours are returned before the lookup. Otherwise the language decides: row 4 gives 0xFF8000 for
// zasm and 0x808000 for zml. The row must lie within the chosen table, below 21 or below 10.
ColorRef EditorDefaultColor(bool zasm, size_t row) {
  if (row == 0) return GetSystemLook().windowColor;
  if (row == 1) return GetSystemLook().windowTextColor;
  return zasm ? kZasmColors[row].color : kZmlColors[row].color;
}

// The groups are added as 0 files, 1 colours, 2 font, 3 side bars and 4 saving, and Store below
// addresses them by these numbers. A new group belongs at the end, or Store's numbers have to move
// with it.
void EditorOptionPage::AddItems(CMFCPropertyGridCtrl& grid) {
  auto files = Group(u"编辑配置文件");
  // The five rows of this group must keep the order of the files array in Store; the template
  // folder is the third in both.
  Add<zfw::CMFCPropertyGridFileProperty>(*files, u"语法字文件", m_syntaxWordFile, u"zhc", kEditorFilter,
                                         u"语法字配置文件");
  Add<zfw::CMFCPropertyGridFileProperty>(*files, u"选择列表文件", m_selectListFile, u"zhc", kEditorFilter,
                                         u"选择列表配置文件");
  Add<zfw::CMFCPropertyGridFolderProperty>(*files, u"模板文件目录", m_templateDir, u"代码模板文件所在的目录");
  Add<zfw::CMFCPropertyGridFileProperty>(*files, u"输入提示文件", m_autoCompleteFile, u"zhc", kEditorFilter,
                                         u"输入自动完成提示配置文件");
  Add<zfw::CMFCPropertyGridFileProperty>(*files, u"提示信息文件", m_tipFile, u"zhc", kEditorFilter,
                                         u"提示信息配置文件");
  grid.AddProperty(std::move(files));

  auto colors = Group(u"语法着色");
  const ColorRow* rows = m_zasm ? kZasmColors : kZmlColors;
  // The number of rows shown follows m_colors, not the table, so m_colors must not be longer than
  // the table chosen above.
  for (size_t i = 0; i < m_colors.size(); ++i) {
    auto c = std::make_unique<zfw::CMFCPropertyGridColorProperty>(rows[i].item, m_colors[i], rows[i].description);
    c->EnableOtherButton(u"其他...");
    // The automatic button offers the built-in default of this row, while the property itself
    // starts with the user's current colour.
    c->EnableAutomaticButton(u"默认", EditorDefaultColor(m_zasm, i));
    colors->AddSubItem(std::move(c));
  }
  grid.AddProperty(std::move(colors));

  auto font = Group(u"字体");
  Add<zfw::CMFCPropertyGridFontProperty>(*font, u"文本字体", ToGrid(m_font), kFontDialogFlags, u"指定文本字体");
  grid.AddProperty(std::move(font));

  auto bars = Group(u"附加栏");
  Add<zfw::CBooleanProperty>(*bars, u"显示行号", m_showLineNumbers != 0, u"显示行号");
  Add<zfw::CBooleanProperty>(*bars, u"显示书签", m_showBookmarks != 0, u"显示书签栏");
  Add<zfw::CBooleanProperty>(*bars, u"显示折叠", m_showFolding != 0, u"显示折叠栏");
  grid.AddProperty(std::move(bars));

  auto save = Group(u"保存");
  Add<zfw::CBooleanProperty>(*save, u"自动保存", m_autoSave != 0, u"文档被修改后10秒自动保存");
  grid.AddProperty(std::move(save));
}

void EditorOptionPage::Store(const CMFCPropertyGridCtrl& grid) {
  // Pointers to the members in row order let one loop read all five. The folder row needs no
  // special case, since TextOf uses only the value text that every property has.
  std::u16string* files[5] = {&m_syntaxWordFile, &m_selectListFile, &m_templateDir, &m_autoCompleteFile, &m_tipFile};
  for (size_t i = 0; i < 5; ++i) *files[i] = TextOf(grid, 0, i);
  // Colours and the font are read from their typed properties rather than from text; if the cast
  // fails, the member keeps its value.
  for (size_t i = 0; i < m_colors.size(); ++i)
    if (auto* c = dynamic_cast<zfw::CMFCPropertyGridColorProperty*>(grid.Item(1, i))) m_colors[i] = c->GetColor();
  if (auto* f = dynamic_cast<zfw::CMFCPropertyGridFontProperty*>(grid.Item(2, 0))) m_font = FromGrid(f->GetLogFont());
  m_showLineNumbers = BoolOf(grid, 3, 0, m_showLineNumbers);
  m_showBookmarks = BoolOf(grid, 3, 1, m_showBookmarks);
  m_showFolding = BoolOf(grid, 3, 2, m_showFolding);
  m_autoSave = BoolOf(grid, 4, 0, m_autoSave);
}

// The pointers refer to members of this object and are valid only as long as it lives. StoreValues
// and AnyPageChanged visit the pages in this order.
std::vector<GridPage*> OptionPages::Pages() { return {&common, &zml, &zasm, &linker, &zmlEdit, &zasmEdit, &dzasm}; }

// Must run before the pages build their grids, which read the members only once. The linker page
// gets no language file, since it has no row for one.
void OptionPages::CopyFrom(const CSystemOptions& o) {
  common.m_updateAtStart = o.updateAtStart ? 1 : 0;
  zml.m_programPath = o.zmlPath;
  zml.m_languageFile = o.zmlLanguageFile;
  zasm.m_programPath = o.zasmPath;
  zasm.m_languageFile = o.zasmLanguageFile;
  linker.m_programPath = o.linkerPath;
  dzasm.m_programPath = o.dzasmPath;
  dzasm.m_languageFile = o.dzasmLanguageFile;
  // One routine fills both editor pages. Five neighbouring parameters are strings and four are
  // integers, so two swapped arguments would still compile and put values under the wrong rows;
  // keep the order equal in both calls.
  auto editor = [](EditorOptionPage& p, const std::u16string& syntax, const std::u16string& select,
                   const std::u16string& templ, const std::u16string& complete, const std::u16string& tip,
                   const ColorRef* colors, const LogFont& font, int32_t lines, int32_t marks, int32_t folds,
                   int32_t autosave) {
    p.m_syntaxWordFile = syntax;
    p.m_selectListFile = select;
    p.m_templateDir = templ;
    p.m_autoCompleteFile = complete;
    p.m_tipFile = tip;
    // colors is a bare pointer, so the array passed must hold at least as many entries as the
    // page's m_colors.
    for (size_t i = 0; i < p.m_colors.size(); ++i) p.m_colors[i] = colors[i];
    p.m_font = font;
    p.m_showLineNumbers = lines;
    p.m_showBookmarks = marks;
    p.m_showFolding = folds;
    p.m_autoSave = autosave;
  };
  editor(zmlEdit, o.zmlSyntaxWordFile, o.zmlSelectListFile, o.zmlTemplateDir, o.zmlAutoCompleteFile, o.zmlTipFile,
         o.zmlColors, o.zmlFont, o.zmlShowLineNumbers, o.zmlShowBookmarks, o.zmlShowFolding, o.zmlAutoSave);
  editor(zasmEdit, o.zasmSyntaxWordFile, o.zasmSelectListFile, o.zasmTemplateDir, o.zasmAutoCompleteFile,
         o.zasmTipFile, o.zasmColors, o.zasmFont, o.zasmShowLineNumbers, o.zasmShowBookmarks, o.zasmShowFolding,
         o.zasmAutoSave);
}

void OptionPages::StoreValues() {
  for (GridPage* p : Pages()) p->StoreValues();
}

bool OptionPages::AnyPageChanged() {
  for (GridPage* p : Pages())
    if (p->Grid() && p->Grid()->IsMarkModifiedProperties()) return true;
  return false;
}

// The counterpart of CopyFrom: a setting added to one must be added to the other, or it is lost on
// the way back. It reads the page members and not the grids, so edits in a grid count only after
// they have been stored into the members.
void OptionPages::CopyTo(CSystemOptions& o) const {
  o.updateAtStart = common.m_updateAtStart != 0;
  o.zmlPath = zml.m_programPath;
  o.zmlLanguageFile = zml.m_languageFile;
  o.zasmPath = zasm.m_programPath;
  o.zasmLanguageFile = zasm.m_languageFile;
  o.linkerPath = linker.m_programPath;
  o.dzasmPath = dzasm.m_programPath;
  o.dzasmLanguageFile = dzasm.m_languageFile;
  auto editor = [](const EditorOptionPage& p, std::u16string& syntax, std::u16string& select, std::u16string& templ,
                   std::u16string& complete, std::u16string& tip, ColorRef* colors, LogFont& font, int32_t& lines,
                   int32_t& marks, int32_t& folds, int32_t& autosave) {
    syntax = p.m_syntaxWordFile;
    select = p.m_selectListFile;
    templ = p.m_templateDir;
    complete = p.m_autoCompleteFile;
    tip = p.m_tipFile;
    for (size_t i = 0; i < p.m_colors.size(); ++i) colors[i] = p.m_colors[i];
    font = p.m_font;
    lines = p.m_showLineNumbers;
    marks = p.m_showBookmarks;
    folds = p.m_showFolding;
    autosave = p.m_autoSave;
  };
  editor(zmlEdit, o.zmlSyntaxWordFile, o.zmlSelectListFile, o.zmlTemplateDir, o.zmlAutoCompleteFile, o.zmlTipFile,
         o.zmlColors, o.zmlFont, o.zmlShowLineNumbers, o.zmlShowBookmarks, o.zmlShowFolding, o.zmlAutoSave);
  editor(zasmEdit, o.zasmSyntaxWordFile, o.zasmSelectListFile, o.zasmTemplateDir, o.zasmAutoCompleteFile,
         o.zasmTipFile, o.zasmColors, o.zasmFont, o.zasmShowLineNumbers, o.zasmShowBookmarks, o.zasmShowFolding,
         o.zasmAutoSave);
}

std::u16string OptionPages::StoreRefusal() const {
  // A fresh record takes the typed values, so the test leaves the options in use untouched.
  CSystemOptions typed;
  CopyTo(typed);
  return typed.StoreRefusal();
}

// Checks in three stages: neither output name may be blank, each path must convert to its stored
// form, and the resulting project must be storable and buildable. The first reason found is
// returned. It is more than a test, because the path members are rewritten on the way; a later
// CopyTo then passes on the converted paths.
std::u16string LinkPropertyPage::StoreRefusal() {
  // A build without an output name links nothing and writes its debug data
  // beside no program: the name is asked for where it is typed.
  struct Target {
    const std::u16string* text;
    const char16_t* label;
  } targets[] = {{&m_debugTargetPath, u"调试版输出的生成文件名"}, {&m_releaseTargetPath, u"纯净版输出的生成文件名"}};
  // A name made only of blanks, tabs or full-width spaces (U+3000) counts as empty.
  for (const Target& t : targets)
    if (t.text->find_first_not_of(u" \t\u3000") == std::u16string::npos)
      return std::u16string(t.label) + u"不能为空：它是构建生成的程序的路径名称。";
  // Each path is stored so that it reads back as the file typed: a full
  // path inside the project's folder becomes "<工程>.\…"; a relative path
  // without the placeholder names no file and is refused.
  struct Field {
    std::u16string* text;
    const char16_t* label;
  } fields[] = {{&m_codeDir, u"代码目录"},
                {&m_resourceDir, u"资源目录"},
                {&m_debugIntermediateDir, u"调试版输出的中间文件目录"},
                {&m_debugTargetPath, u"调试版输出的生成文件名"},
                {&m_releaseIntermediateDir, u"纯净版输出的中间文件目录"},
                {&m_releaseTargetPath, u"纯净版输出的生成文件名"}};
  // The fields are converted in turn, so when one is refused, those before it already hold their
  // stored form while it and the later ones stay as typed.
  for (const Field& f : fields) {
    std::u16string why;
    std::u16string stored = StoredSettingPath(m_projectFilePath, *f.text, f.label, &why);
    if (!why.empty()) return why;
    *f.text = stored;
  }
  CProjectInfo typed;
  // CopyTo does not write the project's own path, so it is set here for the checks that follow.
  typed.projectFilePath = m_projectFilePath;
  CopyTo(typed);
  std::u16string why = ProjectStoreRefusal(typed);
  // Without a project path the build checks are left out. With one, they run for debug, then
  // release, then for what the two share, and each is skipped once a reason is known.
  if (why.empty() && !m_projectFilePath.empty()) {
    for (bool debug : {true, false})
      if (why.empty()) why = BuildModeRefusal(typed, debug);
    if (why.empty()) why = BuildSharedRefusal(typed);
  }
  return why;
}

// Also takes the project's file path, which the page does not show as a row; StoreRefusal needs it
// to convert the paths.
void LinkPropertyPage::CopyFrom(const CProjectInfo& p) {
  m_projectFilePath = p.projectFilePath;
  m_codeDir = p.codeDir;
  m_resourceDir = p.resourceDir;
  m_programType = p.programType;
  m_subsystem = p.subsystem;
  m_debugIntermediateDir = p.debugIntermediateDir;
  m_debugTargetPath = p.debugTargetPath;
  m_releaseIntermediateDir = p.releaseIntermediateDir;
  m_releaseTargetPath = p.releaseTargetPath;
}

// Leaves the project's file path alone, as the page offers no way to change it.
void LinkPropertyPage::CopyTo(CProjectInfo& p) const {
  p.codeDir = m_codeDir;
  p.resourceDir = m_resourceDir;
  p.programType = m_programType;
  p.subsystem = m_subsystem;
  p.debugIntermediateDir = m_debugIntermediateDir;
  p.debugTargetPath = m_debugTargetPath;
  p.releaseIntermediateDir = m_releaseIntermediateDir;
  p.releaseTargetPath = m_releaseTargetPath;
}

// Groups run 0 directories, 1 program type, 2 subsystem, 3 debug output, 4 release output; Store
// depends on these positions. In both output groups the folder is item 0 and the file name item 1.
void LinkPropertyPage::AddItems(CMFCPropertyGridCtrl& grid) {
  auto code = Group(u"代码目录");
  Add<zfw::CMFCPropertyGridFolderProperty>(*code, u"代码目录", m_codeDir, u"工程中需要编译的代码目录");
  Add<zfw::CMFCPropertyGridFolderProperty>(*code, u"资源目录", m_resourceDir, u"工程中需要编译的资源目录");
  grid.AddProperty(std::move(code));
  // The stored number picks the starting entry of the list, so it is brought into range first:
  // with three texts, 7 or -1 becomes 0. The member itself is corrected, not just the value shown.
  m_programType = ClampListIndex(m_programType, ProgramTypeTexts().size());
  auto type = Group(u"程序类型");
  Add<zfw::CListProperty>(*type, u"生成程序类型", ProgramTypeTexts(), static_cast<size_t>(m_programType),
                          u"设置程序生成程序类型为执行程序(.EXE)、动态链接库(.DLL)、库文件(.LIB)");
  grid.AddProperty(std::move(type));
  m_subsystem = ClampListIndex(m_subsystem, SubsystemTexts().size());
  auto sys = Group(u"系统设置");
  Add<zfw::CListProperty>(*sys, u"生成文件运行系统", SubsystemTexts(), static_cast<size_t>(m_subsystem),
                          u"设置程序生成类型:/SUBSYSTEM:CONSOLE生成控制台程序 /SUBSYSTEM:WINDOWS生成WINDOWS程序");
  grid.AddProperty(std::move(sys));
  auto debug = Group(u"调试版输出");
  Add<zfw::CMFCPropertyGridFolderProperty>(*debug, u"中间文件目录", m_debugIntermediateDir,
                                           u"编译过程中生成的中间文件的目录");
  Add<zfw::CTextProperty>(*debug, u"生成文件名", m_debugTargetPath, u"生成执行文件的路径名称");
  grid.AddProperty(std::move(debug));
  auto release = Group(u"纯净版输出");
  Add<zfw::CMFCPropertyGridFolderProperty>(*release, u"中间文件目录", m_releaseIntermediateDir,
                                           u"编译过程中生成的中间文件的目录");
  Add<zfw::CTextProperty>(*release, u"生成文件名", m_releaseTargetPath, u"生成执行文件的路径名称");
  grid.AddProperty(std::move(release));
}

void LinkPropertyPage::Store(const CMFCPropertyGridCtrl& grid) {
  m_codeDir = TextOf(grid, 0, 0);
  m_resourceDir = TextOf(grid, 0, 1);
  // The grid returns the chosen text, which is turned back into its index in the same list that
  // filled the row. A text not in the list gives 0, the first entry.
  m_programType = IndexOfText(ProgramTypeTexts(), TextOf(grid, 1, 0));
  m_subsystem = IndexOfText(SubsystemTexts(), TextOf(grid, 2, 0));
  m_debugIntermediateDir = TextOf(grid, 3, 0);
  m_debugTargetPath = TextOf(grid, 3, 1);
  m_releaseIntermediateDir = TextOf(grid, 4, 0);
  m_releaseTargetPath = TextOf(grid, 4, 1);
}

}  // namespace zcmd
