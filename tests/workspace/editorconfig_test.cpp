/*
 * Checks how the editor's configuration files become syntax word lists, quick input entries,
 * template lists and tip tables. Apart from the line reader test, which works on text in memory,
 * each test writes small files into its own scratch folder, runs a loader on them and compares the
 * filled fields. Several tests load twice into the same object, because what a second load keeps
 * or replaces is part of the behaviour. The last test runs the loaders together through
 * LoadEditorConfiguration, which finds the files from default options and a program folder.
 */
#include "ide/workspace/model/editorconfig.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ide/workspace/model/options.h"
#include "ide/workspace/model/paths.h"
#include "port/fs.h"
#include "port/port.h"
#include "ws_test_util.h"

namespace {

using wst::Ansi;

// Creates the parent folders first, so a name may hold subfolders, such as "tpl\\sub\\inner.zat".
// GetDirectoryPart keeps the final backslash, which is cut off before the folder is created. The
// text is stored in the ANSI code page and the full path is returned for the loader.
std::u16string WriteConfig(const std::u16string& folder, const std::u16string& name, const std::u16string& text) {
  std::u16string path = wst::Join(folder, name);
  std::u16string parent = GetDirectoryPart(path);
  port::CreateFolderPath(parent.substr(0, parent.size() - 1));
  port::WriteWholeFile(path, Ansi(text));
  return path;
}

TEST(EditorConfig, ConfigLines) {
  ConfigLineReader reader;
  // Of these five lines only two come out. The blank line is skipped, and so are comments, even
  // with a tab before the semicolon. The last line has no line feed, yet it is delivered with its
  // stray "\r" trimmed off.
  reader.OpenText(Ansi(u"  一 \r\n\r\n; comment\n\t;also\n last\r"));
  std::u16string line;
  ASSERT_TRUE(reader.ReadConfigLine(line));
  EXPECT_EQ(u"一", line);
  ASSERT_TRUE(reader.ReadConfigLine(line));
  EXPECT_EQ(u"last", line);
  EXPECT_FALSE(reader.ReadConfigLine(line));
  EXPECT_FALSE(reader.Open(u""));
  EXPECT_FALSE(reader.Open(u"no-such-file.zhc"));
}

TEST(EditorConfig, SyntaxWordHeaders) {
  std::u16string folder = wst::ScratchFolder("syntax");
  // The text mixes accepted and rejected headers. "%%%3" and "%% 3" both select list 3, while
  // "%%9" lies outside the eight ZASM lists 0 to 7 and a bare "%%" has no number. Words below
  // those two, or above the first header, are dropped and must not run on into the list before.
  std::u16string asmFile = WriteConfig(folder, u"syntax_word.zhc",
                                       u"dropped before any header\n"
                                       u"%%%3\nthree a\n"
                                       u"%% 3\nthree b\n"
                                       u"%%9\nnine\n"
                                       u"%%\nnone\n"
                                       u"%%0\n汇编  字\n"
                                       u"%%7\nseven\n");
  CSyntaxWordLists words;
  EXPECT_TRUE(LoadAsmSyntaxWords(asmFile, words));
  // A space is added after each line, so the two sections for list 3 join as "three a " and "three
  // b ". Spaces inside a line stay as they are, as the next check shows.
  EXPECT_EQ(u"three a three b ", words.lists[3]);
  EXPECT_EQ(u"汇编  字 ", words.lists[0]);
  EXPECT_EQ(u"seven ", words.lists[7]);
  for (int i : {1, 2, 4, 5, 6, 8, 9, 10, 11}) EXPECT_EQ(u"", words.lists[i]) << i;

  // The ZML file has four lists, stored after the eight of ZASM.
  std::u16string zmlFile = WriteConfig(folder, u"zml_words.zhc", u"%%0\nif else\n%%3\nz\n%%4\nfour\n");
  EXPECT_TRUE(LoadZmlSyntaxWords(zmlFile, words));
  // ZML header n fills lists[8 + n]: "%%0" goes to 8 and "%%3" to 11. ZASM list 3 keeps its words,
  // so both loaders can fill one object.
  EXPECT_EQ(u"if else ", words.lists[8]);
  EXPECT_EQ(u"z ", words.lists[11]);
  EXPECT_EQ(u"three a three b ", words.lists[3]);

  CSyntaxWordLists none;
  // With no valid header nothing is stored, and that counts as failure just like a file that does
  // not exist.
  EXPECT_FALSE(LoadAsmSyntaxWords(WriteConfig(folder, u"bad.zhc", u"%%9\nx\n"), none));
  EXPECT_FALSE(LoadAsmSyntaxWords(wst::Join(folder, u"missing.zhc"), none));
}

TEST(EditorConfig, QuickInputGroupsAndEntries) {
  std::u16string folder = wst::ScratchFolder("quick");
  // "%%" lines separate groups. Two in a row, or one at the end, make no empty group, so this text
  // gives two groups. Element 0 of a group is its title and the entries follow from index 1.
  std::u16string file = WriteConfig(folder, u"zasm.zhc",
                                    u"%%\n%%\n数据段\n&a 段.数据∥ 注释 \\n\n&&and\n%%\n%%\n指令\nmov\n%%\n");
  CQuickInputConfig config;
  ASSERT_TRUE(LoadZasmQuickInput(file, config));
  ASSERT_EQ(2u, config.zasmGroups.size());
  EXPECT_EQ(u"数据段", config.zasmGroups[0][0]);
  ASSERT_EQ(3u, config.zasmGroups[0].size());
  EXPECT_EQ(2u, config.zasmGroups[1].size());

  std::u16string text, comment;
  char16_t accelerator = 0;
  ASSERT_TRUE(GetQuickInputEntry(config.zasmGroups[0], 1, text, comment, accelerator));
  EXPECT_EQ(u" 段.数据", text);  // trimmed before the accelerator goes
  EXPECT_EQ(u"∥ 注释 \\n", comment);  // the comment keeps its escapes
  EXPECT_EQ(u'a', accelerator);
  // A doubled ampersand stands for one literal "&" and sets no accelerator.
  ASSERT_TRUE(GetQuickInputEntry(config.zasmGroups[0], 2, text, comment, accelerator));
  EXPECT_EQ(u"&and", text);
  EXPECT_EQ(0, accelerator);
  EXPECT_FALSE(GetQuickInputEntry(config.zasmGroups[0], 3, text, comment, accelerator));

  // Each row gives an entry and its three expected results. The accelerator is lowered, so "&Bx"
  // gives 'b'. The first "∥" with text before it starts the comment and later ones belong to it.
  // An "&" at the end, or before a space or a Chinese character, stays in the text.
  struct Case {
    const char16_t* entry;
    const char16_t* text;
    const char16_t* comment;
    char16_t accelerator;
  } cases[] = {
      {u"&Bx", u"x", u"", u'b'},
      {u"∥only a comment", u"∥only a comment", u"", 0},
      {u" a ∥b∥c", u"a", u"∥b∥c", 0},
      {u"line\\r\\nnext", u"line\r\nnext", u"", 0},
      {u"&", u"&", u"", 0},
      {u"&汉", u"&汉", u"", 0},
      {u"& x", u"& x", u"", 0},
  };
  // The output variables are shared by all rows, so the parser has to reset them. After "&Bx" the
  // next row would otherwise still show the accelerator 'b'.
  for (const Case& c : cases) {
    ParseQuickInputEntry(c.entry, text, comment, accelerator);
    EXPECT_EQ(c.text, text) << port::ToUtf8(c.entry);
    EXPECT_EQ(c.comment, comment) << port::ToUtf8(c.entry);
    EXPECT_EQ(c.accelerator, accelerator) << port::ToUtf8(c.entry);
  }

  // The ZML list has no groups: "%%" is an entry.
  std::u16string zml = WriteConfig(folder, u"zml.zhc", u"a\n%%\n; c\nb\n");
  ASSERT_TRUE(LoadZmlQuickInput(zml, config));
  EXPECT_EQ((std::vector<std::u16string>{u"a", u"%%", u"b"}), config.zmlEntries);
  EXPECT_FALSE(LoadZmlQuickInput(u"", config));
}

TEST(EditorConfig, TemplateFolders) {
  std::u16string folder = wst::ScratchFolder("templates");
  WriteConfig(folder, u"tpl\\循环.zat", u"line 1\r\n\r\n  indented\n");
  WriteConfig(folder, u"tpl\\sub\\inner.zat", u"x");
  WriteConfig(folder, u"tpl\\SHOUT.ZAT", u"no");
  WriteConfig(folder, u"tpl\\other.txt", u"no");
  port::CreateFolderPath(wst::Join(folder, u"tpl\\empty"));
  CQuickInputConfig config;
  config.SetZmlTemplateFolder(wst::Join(folder, u"tpl\\"));
  EXPECT_EQ(wst::Join(folder, u"tpl"), config.zmlTemplateFolder);
  std::vector<std::u16string> names = config.zmlTemplateNames;
  // The refresh entry and two templates. The extension is matched with its case, which leaves out
  // "SHOUT.ZAT", and the empty folder adds nothing.
  ASSERT_EQ(3u, names.size());
  EXPECT_EQ(kRefreshTemplates, names[0]);
  // The order of the folder scan is not fixed, so the names after the refresh entry are sorted
  // before they are compared.
  std::sort(names.begin() + 1, names.end());
  EXPECT_EQ(u"sub\\inner", names[1]);
  EXPECT_EQ(u"循环", names[2]);

  // The index must come from the list in config, because names is a sorted copy whose positions
  // may differ.
  int index = static_cast<int>(std::find(config.zmlTemplateNames.begin(), config.zmlTemplateNames.end(), u"循环") -
                               config.zmlTemplateNames.begin());
  std::u16string text;
  EXPECT_EQ(20, config.PickZmlTemplate(index, text));
  EXPECT_EQ(u"line 1\r\n\r\n  indented", text);
  EXPECT_EQ(-1, config.PickZmlTemplate(99, text));

  // A template added later appears after a pick of the refresh entry.
  WriteConfig(folder, u"tpl\\new.zat", u"n");
  EXPECT_EQ(-1, config.PickZmlTemplate(0, text));
  EXPECT_EQ(4u, config.zmlTemplateNames.size());

  // A missing folder still leaves the refresh entry, so the list is not empty.
  config.SetZasmTemplateFolder(wst::Join(folder, u"missing"));
  EXPECT_EQ(std::vector<std::u16string>{kRefreshTemplates}, config.zasmTemplateNames);
}

TEST(EditorConfig, TemplateScanDoesNotFollowLinks) {
  std::u16string folder = wst::ScratchFolder("template-loop");
  WriteConfig(folder, u"tpl\\a.zat", u"a");
  // A link back to the folder itself would recurse forever if followed.
  ASSERT_EQ(0, wst::Run("ln -s .. " + wst::Quoted(wst::Join(folder, u"tpl\\loop"))));
  CQuickInputConfig config;
  config.SetZasmTemplateFolder(wst::Join(folder, u"tpl"));
  EXPECT_EQ((std::vector<std::u16string>{kRefreshTemplates, u"a"}), config.zasmTemplateNames);
}

TEST(EditorConfig, WordTables) {
  std::u16string folder = wst::ScratchFolder("words");
  // A word stands in single quotes and its text in double quotes, with escapes for a quote and a
  // line break. The second entry ends its first line with two backslashes, which join it to the
  // next line as "one two". The line without quotes still takes a place, with an empty word and
  // text, so the entry after it has index 3.
  std::u16string tips = WriteConfig(folder, u"tip.zhc",
                                    u"'mov' \"移动 \\\"数据\\\"\\n第二行\"\n"
                                    u"'long' \"one \\\\\n"
                                    u"two\"\n"
                                    u"no quotes here\n"
                                    u"'only' word\n");
  std::u16string paths[4] = {u"", tips, u"", u""};
  CWordTipTables tables;
  tables.Load(paths);
  // Tables are numbered from 1, so paths[1] fills table 2. The getters take the entry index first
  // and the table number second.
  ASSERT_EQ(4u, tables.Count(2));
  EXPECT_EQ(0u, tables.Count(1));
  EXPECT_EQ("mov", *tables.GetWord(0, 2));
  EXPECT_EQ(u"移动 \"数据\"\n第二行", *tables.GetText(0, 2));
  EXPECT_EQ(u"one two", *tables.GetText(1, 2));
  EXPECT_EQ("", *tables.GetWord(2, 2));
  EXPECT_EQ(u"", *tables.GetText(2, 2));
  EXPECT_EQ("only", *tables.GetWord(3, 2));
  EXPECT_EQ(nullptr, tables.GetWord(0, 5));
  EXPECT_EQ(nullptr, tables.GetWord(9, 2));

  // The same path again is not reread; a new path is.
  WriteConfig(folder, u"tip.zhc", u"'changed' \"x\"\n");
  tables.Load(paths);
  EXPECT_EQ(4u, tables.Count(2));
  // Slot 2 had an empty path until now, so table 3 is read and sees the rewritten file with its
  // single entry.
  paths[2] = tips;
  tables.Load(paths);
  EXPECT_EQ(1u, tables.Count(3));
  EXPECT_EQ("changed", *tables.GetWord(0, 3));
}

TEST(EditorConfig, EverythingFromTheOptions) {
  std::u16string program = wst::ScratchFolder("program");
  WriteConfig(program, u"zasm\\config\\syntax_word.zhc", u"%%1\nmov\n");
  WriteConfig(program, u"zml\\config\\syntax_word.zhc", u"%%2\n函数\n");
  WriteConfig(program, u"zasm\\config\\zasm.zhc", u"组\n项\n");
  WriteConfig(program, u"zml\\config\\zml.zhc", u"项\n");
  WriteConfig(program, u"zml\\Template\\t.zat", u"t");
  WriteConfig(program, u"zml\\config\\tip.zhc", u"'函数' \"提示\"\n");
  // The files above lie where the default options point, relative to the program folder, so a
  // changed default path makes this test fail.
  CSystemOptions options;
  options.SetDefaults();
  CSyntaxWordLists words;
  CQuickInputConfig quick;
  CWordTipTables tips;
  LoadEditorConfiguration(options, program, words, quick, tips);
  EXPECT_EQ(u"mov ", words.lists[1]);
  // Header "%%2" of the ZML file lands in lists[8 + 2].
  EXPECT_EQ(u"函数 ", words.lists[10]);
  EXPECT_EQ(1u, quick.zasmGroups.size());
  EXPECT_EQ(1u, quick.zmlEntries.size());
  EXPECT_EQ((std::vector<std::u16string>{kRefreshTemplates, u"t"}), quick.zmlTemplateNames);
  EXPECT_EQ(1u, tips.Count(4));
  // Words are kept as UTF-8, unlike the tip texts, which are UTF-16.
  EXPECT_EQ(port::ToUtf8(u"函数"), *tips.GetWord(0, 4));
}

}  // namespace
