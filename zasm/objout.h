// The assembler's object writer: the statement tree and the symbols of the
// scope table adapted to the shared COFF model (zmount/objwriter), which
// serialises and writes the file.
#pragma once

#include <string>
#include <unordered_map>

#include "zasm/context.h"
#include "zmount/objwriter/coff.h"

class CCoffWriter {
 public:
  // Keeps the path, the tree and the scopes; false when the file cannot be
  // created (nothing is left behind).
  bool Open(const std::string& path, CCodeRootNode* root, CAsmScopeTable* scopes);
  // Decorated function names ("@" and the parameter bytes after the name of
  // a function that is not C-style).
  void SetDecoratedNames(bool on) { m_decorated = on; }
  // Builds the model and writes the file; false (no file left) on a layout
  // or write failure, with a message in *error.
  bool Write(std::string* error);
  // The model alone (tests).
  bool Build(zobj::ObjectFile& object, std::string* error);

 private:
  std::string FunctionSymbolName(const CFunctionNode* fn);
  // The ".code" bytes, the function symbols and the relocations.
  bool AddCode(zobj::ObjectFile& object, const std::unordered_map<const CSectionNode*, int16_t>& number,
               std::string* error);

  std::string m_path;
  CCodeRootNode* m_root = nullptr;
  CAsmScopeTable* m_scopes = nullptr;
  bool m_decorated = true;
};
