// A compiler front end loaded with a language file, and helpers that read
// sources into a token list and render it as text for comparisons.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/tokenizer.h"
#include "port/port.h"
#include "zml/compiler.h"
#include "zml/errors.h"
#include "zml_test_util.h"

// UTF-8 text to the system code page (the encoding of sources and language
// files).
inline std::string Sys(const std::string& utf8) { return port::ToSystemCodePage(port::FromUtf8(utf8)); }
inline std::string Utf8(const CWString& s) {
  return port::ToUtf8(std::u16string(s.GetText(), s.GetLength()));
}
inline CWString W(const std::string& utf8) { return CWString(port::FromUtf8(utf8).c_str()); }

class ZmlFrontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_zmlErrors.Reset();
    dir_ = MakeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    LoadLanguage(EnglishLanguageFile());
  }

  void LoadLanguage(const std::string& path) {
    ASSERT_TRUE(compiler_.LoadLanguageFile(path.c_str())) << path;
    compiler_.Source().SetFolderPaths(W(dir_ + "/Include/"), W(dir_ + "/lib/"));
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Write(const std::string& name, const std::string& utf8) { WriteFileBytes(Path(name), Sys(utf8)); }

  // Reads the file into tokens_; answers ReadSource's result.
  bool Read(const std::string& name) {
    tokens_.RemoveAll();
    return compiler_.Source().ReadSource(W(Path(name)), tokens_);
  }
  // Writes a main source and reads it.
  bool ReadText(const std::string& utf8) {
    Write("main.zmp", utf8);
    return Read("main.zmp");
  }

  // "text:code" for each token, separated by blanks (the end token shows as ";").
  std::string Dump(bool withPositions = false) {
    std::string out;
    for (CLinkNode* n = tokens_.GetFirst(); n; n = n->next) {
      auto* w = static_cast<CLexWord*>(n->item);
      if (!out.empty()) out += ' ';
      std::string text = Utf8(w->text);
      if (w->code == 8317 && text.empty()) text = ";";
      if (text == "\n") text = "\\n";
      if (text == " ") text = "_";
      out += text + ":" + std::to_string(w->code);
      if (withPositions)
        out += "@" + std::to_string(w->fileIndex) + "," + std::to_string(w->line) + "," +
               std::to_string(w->column);
    }
    return out;
  }

  std::vector<std::pair<std::u16string, int>> Tokens() {
    std::vector<std::pair<std::u16string, int>> out;
    for (CLinkNode* n = tokens_.GetFirst(); n; n = n->next) {
      auto* w = static_cast<CLexWord*>(n->item);
      out.emplace_back(std::u16string(w->text.GetText(), w->text.GetLength()), w->code);
    }
    return out;
  }

  // "code@line,column" of the first recorded message, "" when none.
  std::string FirstMessage() {
    CLinkNode* n = g_zmlErrors.GetFirst();
    if (!n) return "";
    auto* e = static_cast<CErrorEntry*>(n->item);
    return std::to_string(e->code) + "@" + std::to_string(e->line) + "," + std::to_string(e->column);
  }

  std::string dir_;
  CCompiler compiler_;
  CLexWordList tokens_;
};
