// The form library's parser: reads a form description into a form tree.
//
// The text is the writer's format, read freely: white space and /*...*/
// comments anywhere between words, an optional "<LanguageType = 2>"
// header, keys in any order, several layers per window, control blocks
// nested inside control blocks. Every failure is reported as a message with
// its line and column, and the parse stops at the first one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ide/designer/model/form_nodes.h"

struct ZflMessage {
  int32_t line = 0;
  int32_t column = 0;
  std::u16string token;  // the word at the failure (empty at the end of the text)
  std::u16string text;   // what is wrong
};

// The node above the windows: its first child starts the window chain.
class CFormRootNode final : public CZFLTreeNode {
 public:
  CFormRootNode() : CZFLTreeNode(1) {}
  ~CFormRootNode() { DeleteFormChain(firstChild); }
};

class CZflParser {
 public:
  CZflParser() = default;
  ~CZflParser() { Clear(); }
  CZflParser(const CZflParser&) = delete;
  CZflParser& operator=(const CZflParser&) = delete;

  // Relative picture and icon paths become absolute against the folder of
  // the form file (set by Parse's formPath).
  void SetAbsolutePaths(bool on) { absolutePaths_ = on; }

  // Parses text; formPath is the form file's path (for messages and paths),
  // firstLine the line number of the text's first line, languageType the
  // language of a text without the header. The previous tree is released
  // first. false with a message on the first fault.
  bool Parse(const std::u16string& text, const std::u16string& formPath, int32_t firstLine,
             int32_t languageType);

  // The tree of the last successful parse (null after a failure or Clear).
  CFormRootNode* Root() const { return root_; }
  const std::vector<ZflMessage>& Messages() const { return messages_; }
  // The canonical text of the tree: what the form writer makes of it.
  std::u16string CanonicalText() const;
  void Clear();

  // The message as the tools print it: "错误 <file> 行: n 列: n  <token> <text>".
  static std::u16string FormatMessage(const std::u16string& file, const ZflMessage& m);

 private:
  CFormRootNode* root_ = nullptr;
  std::u16string formPath_;
  bool absolutePaths_ = false;
  std::vector<ZflMessage> messages_;
};
