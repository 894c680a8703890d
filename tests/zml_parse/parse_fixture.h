// A front end with the English vocabulary, a fresh mount context and the
// parser, plus helpers that describe the statement tree it built.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/tokenizer.h"
#include "port/port.h"
#include "tests/support/tool_test_util.h"
#include "zml/compiler.h"
#include "zml/errors.h"
#include "zml/parse_program.h"
#include "zmount/zmount_interface.h"

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f.write(text.data(), static_cast<std::streamsize>(text.size()));
}

inline std::string U8(const CWString& s) { return port::ToUtf8(std::u16string(s.GetText(), s.GetLength())); }

class ParseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_zmlErrors.Reset();
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = MakeScratchDir(name);
    std::string lang = std::string(ZML_PROGRAM_DIR) + "/language/english.zic";
    ASSERT_TRUE(compiler_.LoadLanguageFile(lang.c_str())) << lang;
  }
  void TearDown() override {
    tokens_.RemoveAll();
    if (mount_) zmount_interface_MountClear(mount_);
    mount_ = nullptr;
  }

  // Reads and parses the source; answers ParseProgramFull's result (false
  // also when reading failed).
  bool Parse(const std::string& source, bool debug = false) {
    std::string path = dir_ + "/main.zmp";
    WriteText(path, source);
    compiler_.Source().SetFolderPaths(CWString(port::FromUtf8(dir_ + "/Include/").c_str()),
                                      CWString(port::FromUtf8(dir_ + "/lib/").c_str()));
    tokens_.RemoveAll();
    if (!compiler_.Source().ReadSource(CWString(port::FromUtf8(path).c_str()), tokens_)) return false;
    mount_ = zmount_interface_MountInit(debug ? 1 : 0);
    if (!mount_) return false;
    compiler_.Parser().mount = mount_;
    return ParseProgramFull(compiler_.Parser(), tokens_);
  }

  // Parse succeeded and recorded nothing but warnings.
  bool Clean() {
    for (CLinkNode* n = g_zmlErrors.GetFirst(); n; n = n->next)
      if (FailsZmlCompile(static_cast<CErrorEntry*>(n->item)->code)) return false;
    return true;
  }

  // "code@line,column text" of every recorded message.
  std::string Messages() {
    std::string out;
    for (CLinkNode* n = g_zmlErrors.GetFirst(); n; n = n->next) {
      auto* e = static_cast<CErrorEntry*>(n->item);
      if (!out.empty()) out += "; ";
      out += std::to_string(e->code) + "@" + std::to_string(e->line) + "," + std::to_string(e->column);
      if (!e->text.IsEmpty()) out += " " + U8(e->text);
    }
    return out;
  }
  std::string FirstMessage() {
    CLinkNode* n = g_zmlErrors.GetFirst();
    if (!n) return "";
    auto* e = static_cast<CErrorEntry*>(n->item);
    return std::to_string(e->code) + "@" + std::to_string(e->line) + "," + std::to_string(e->column);
  }

  CFunctionNode* Function(const char16_t* name) {
    for (CFunctionNode* f = zmount_interface_GetFirstFunction(mount_); f;
         f = static_cast<CFunctionNode*>(f->nextSibling))
      if (f->name.Equals(name)) return f;
    return nullptr;
  }
  CSymbol* Symbol(const char16_t* name) { return zmount_interface_SymbolTableSearch(mount_, CWString(name)); }
  CVarDeclareNode* Global(const char16_t* name) {
    CSymbol* s = Symbol(name);
    return s ? s->var : nullptr;
  }

  std::string dir_;
  CCompiler compiler_;
  CLexWordList tokens_;
  CMountContext* mount_ = nullptr;
};

// The shape of a sentence tree as text: each sentence by its type, children
// in braces; instructions as "op/form", temporaries' names shortened.
std::string Shape(CTreeNode* first);
std::string BodyShape(CFunctionNode* f);
std::string OperandText(const CMountOperand& op);
