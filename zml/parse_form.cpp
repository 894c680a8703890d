// Form blocks: the block's text goes through the form library (zfl), whose
// answer becomes a global byte array named after the block.
#include <cstring>
#include <memory>
#include <string>

#include "port/fs.h"
#include "port/port.h"
#include "zml/compiler.h"
#include "zml/errors.h"
#include "zml/lexer.h"
#include "zml/parse_walk.h"

using namespace zp;

namespace {

// The form library's functions, bound by name (cdecl).
#if defined(_WIN32)
#define ZML_ZFL_CALL __cdecl
#else
#define ZML_ZFL_CALL
#endif
using ZFDefaultInitFn = uint8_t(ZML_ZFL_CALL*)(int32_t);
using ZFParseStringFn = uint8_t(ZML_ZFL_CALL*)(const char*, const char*, int32_t, int32_t, int32_t);
using ZFGetParseTextFn = char*(ZML_ZFL_CALL*)();
using ZFFreeMemFn = void(ZML_ZFL_CALL*)(void*);
using ZFClearFn = void(ZML_ZFL_CALL*)();

// The library's paths and file names travel in narrow buffers of this size;
// a longer one fails the block instead of being cut.
constexpr size_t kNarrowPathBuffer = 256;

bool IsBlank(int32_t code) { return code >= kZmlSpace && code <= kZmlLf; }

// The loaded library, released when the block is done.
class CFormLibrary {
 public:
  ~CFormLibrary() {
    if (module_) port::CloseModule(module_);
  }
  bool Load() {
    std::u16string path = FormLibraryPath();
    if (port::ToSystemCodePage(path).size() >= kNarrowPathBuffer) return false;
    module_ = port::OpenModule(path);
    if (!module_) return false;
    init = reinterpret_cast<ZFDefaultInitFn>(port::FindModuleSymbol(module_, "ZFDefaultInit"));
    parse = reinterpret_cast<ZFParseStringFn>(port::FindModuleSymbol(module_, "ZFParseString"));
    text = reinterpret_cast<ZFGetParseTextFn>(port::FindModuleSymbol(module_, "ZFGetParseText"));
    freeMem = reinterpret_cast<ZFFreeMemFn>(port::FindModuleSymbol(module_, "ZFFreeMem"));
    clear = reinterpret_cast<ZFClearFn>(port::FindModuleSymbol(module_, "ZFClear"));
    return init && parse && text && freeMem && clear;
  }

  ZFDefaultInitFn init = nullptr;
  ZFParseStringFn parse = nullptr;
  ZFGetParseTextFn text = nullptr;
  ZFFreeMemFn freeMem = nullptr;
  ZFClearFn clear = nullptr;

 private:
  void* module_ = nullptr;
};

}  // namespace

std::u16string FormLibraryPath() { return port::ProgramFolder() + u"\\" + port::ModuleFileName(u"zfl"); }

CLexWord* CZMLParseWalk::NextNonBlankWord() {
  CLexWord* w = NextRaw();
  while (!IsEnd(w) && IsBlank(w->code)) w = NextRaw();
  return IsEnd(w) ? w : ClassifyWord(w);
}

bool CZMLParseWalk::ParseFormBlock() {
  CLexWord* name = NextNonBlankWord();
  if (!CheckNewName(name, true, false)) return false;
  CLexWord* open = NextNonBlankWord();
  if (open->code != kLBrace) return Error(317, open);

  // The block's body, one word as the lexer took it; the closing brace
  // follows it unless the file ended first.
  std::u16string text;
  CLexWord* body = NextRaw();
  if (IsEnd(body) || body->code != kZmlFormBody) return Error(317, open);
  text.assign(body->text.GetText(), static_cast<size_t>(body->text.GetLength()));
  CLexWord* close = NextRaw();
  if (IsEnd(close) || close->code != kRBrace) return Error(317, open);
  if (text.empty()) return true;
  // The library numbers the text's lines from the name word's line and its
  // columns from 1: line breaks and blanks in front keep the numbers of the
  // brace's line and of the lines below it right.
  text.insert(0, static_cast<size_t>(open->column), u' ');
  if (open->line > name->line) text.insert(0, static_cast<size_t>(open->line - name->line), u'\n');

  bool ok = false;
  {
    CFormLibrary library;
    if (!library.Load()) return false;
    if (!library.init(-1)) return false;
    bool lossy = false;
    std::string narrow = port::ToSystemCodePage(text, &lossy);
    CWString path;
    std::string file;
    if (P.compiler && P.compiler->Source().GetFileName(name->fileIndex, path))
      file = port::ToSystemCodePage(std::u16string(path.GetText(), static_cast<size_t>(path.GetLength())));
    if (file.size() >= kNarrowPathBuffer) {
      // Said rather than failed in silence: the path and the limit.
      g_zmlErrors.Add(path, kZmlFormPathTooLongError, name->fileIndex, name->line, name->column);
      library.clear();
      P.formBlock = true;
      return false;
    }
    if (!lossy && !file.empty()) {
      if (library.parse(narrow.c_str(), file.c_str(), 2, name->line, 1)) {
        if (char* answer = library.text()) {
          ok = DeclareFormText(name, answer);
          library.freeMem(answer);
        }
      }
    }
    library.clear();
  }
  P.formBlock = true;
  return ok;
}

bool CZMLParseWalk::DeclareFormText(CLexWord* name, const char* text) {
  auto list = std::make_unique<CLexWordList>();
  int32_t f = name->fileIndex, ln = name->line, col = name->column;
  std::u16string wide = port::FromSystemCodePage(text);
  list->Add(CWString(u"int8"), f, ln, col, kTypeName);
  list->Add(CWString(u"["), f, ln, col, kLBracket);
  list->Add(CWString(u"]"), f, ln, col, kRBracket);
  list->Add(name->text, f, ln, col, kUnknown);
  list->Add(CWString(u"="), f, ln, col, kAssign);
  list->Add(CWString(wide.c_str()), f, ln, col, kString);
  list->AddSemicolon(ln, col, f);
  CLexWordList* saved = L;
  L = list.get();
  L->MoveFirst();
  bool ok = ParseGlobalDeclaration(kModeNormal);
  L = saved;
  return ok;
}
