// The shipped headers and import libraries: the headers read cleanly with
// the shipped vocabulary, and every function they declare is in the import
// library under its stdcall name.
#include <map>
#include <set>
#include <sstream>

#include "zml_fixture.h"

namespace {

// Keeps one symbol per output line of llvm-nm, skipping blank lines and the lines ending in ':'
// that head each archive member. The set merges a name that several members define. A failing exit
// code is reported but doesn't stop the parse.
std::set<std::string> LibrarySymbols(const std::string& lib) {
  std::string out;
  std::u16string args[] = {u"--defined-only", u"-j", port::FromUtf8(lib)};
  EXPECT_EQ(0, port::RunProcess(u"/usr/bin/llvm-nm", args, 3, out)) << out;
  std::set<std::string> symbols;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line.back() != ':') symbols.insert(line);
  return symbols;
}

TEST(ShippedData, HeadersReadAndMatchTheImportLibraries) {
  // The error list is global, so messages left by an earlier test would otherwise spoil the zero
  // count expected after reading.
  g_zmlErrors.Reset();
  CCompiler compiler;
  ASSERT_TRUE(compiler.LoadLanguageFile(DefaultLanguageFile().c_str()));
  std::u16string folder = port::FromUtf8(ZML_PROGRAM_DIR);
  compiler.Source().SetFolders(folder);
  std::string dir = MakeScratchDir("shipped");
  WriteFileBytes(dir + "/main.zmp", Sys(".包含文本 <*windows.zmh>\n主函数 f() {}\n"));
  CLexWordList tokens;
  ASSERT_TRUE(compiler.Source().ReadSource(W(dir + "/main.zmp"), tokens));
  EXPECT_EQ(0, g_zmlErrors.GetCount());

  std::set<std::string> libraries;
  std::map<std::string, int> declared;  // stdcall name -> parameter count
  std::set<std::string> words;
  std::vector<CLexWord*> list;
  for (CLinkNode* n = tokens.GetFirst(); n; n = n->next) list.push_back(static_cast<CLexWord*>(n->item));
  for (size_t i = 0; i < list.size(); ++i) {
    words.insert(Utf8(list[i]->text));
    if (list[i]->code == 4208) libraries.insert(Utf8(list[i]->text));
    if (list[i]->code == 0x4071 && i + 3 < list.size() && list[i + 1]->code == 0x100006) {
      std::string name = Utf8(list[i + 2]->text);
      ASSERT_EQ(8306, list[i + 3]->code) << name;
      // Zero when 8307 directly follows 8306, otherwise one more than the 8239 tokens before the
      // first 8307: two of them give 3 parameters.
      int params = list[i + 4]->code == 8307 ? 0 : 1;
      for (size_t j = i + 4; j < list.size() && list[j]->code != 8307; ++j)
        if (list[j]->code == 8239) ++params;
      declared[name] = params;
    }
  }
  // The library tokens are expected to spell their paths with backslashes, though the files are
  // opened below with '/'.
  std::string libFolder = std::string(ZML_PROGRAM_DIR) + "\\lib\\";
  EXPECT_EQ((std::set<std::string>{libFolder + "kernel32.lib", libFolder + "user32.lib"}), libraries);
  for (const char* alias : {"整数32", "地址", "DWORD", "HWND", "WPARAM", "LPARAM"})
    EXPECT_TRUE(words.count(alias)) << alias;

  // Drops the __imp_ twins and symbols without '@', leaving the stdcall names.
  std::set<std::string> exported;
  for (const char* lib : {"kernel32.lib", "user32.lib"})
    for (const std::string& s : LibrarySymbols(std::string(ZML_PROGRAM_DIR) + "/lib/" + lib))
      if (s.rfind("__imp_", 0) != 0 && s.find('@') != std::string::npos) exported.insert(s);
  std::set<std::string> expected;
  // Each parameter counts as four bytes, so F with 3 parameters becomes _F@12.
  for (const auto& [name, params] : declared) expected.insert("_" + name + "@" + std::to_string(4 * params));
  // Keeps the comparison below from passing on two empty sets.
  EXPECT_GE(declared.size(), 20u);
  EXPECT_EQ(expected, exported);
}

}  // namespace
