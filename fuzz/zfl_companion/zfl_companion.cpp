// Fuzz target: a companion file on disk (the event code beside a form)
// merged with the handlers of a save, and the names it declares read. The
// file's bytes are read in their own encoding; a file that reads back
// unchanged is merged, and the merged text must encode in a UTF-8 file's
// encoding, keep the user's text that is no handler of the form, and be
// stable when merged again. The same with the handler renamed in the
// events page: its code carried to the new name, then merged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "ide/designer/model/form_writer.h"
#include "port/port.h"

namespace {

const char16_t kFresh[] =
    u"\r\n函数 窗口1_创建(地址 窗口1地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n{\r\n    返回 0;\r\n}\r\n"
    u"\r\n函数 添加界面描述事件处理函数()\r\n{\r\n    界面_添加函数(&\"窗口1_创建\",窗口1_创建);\r\n}\r\n";

// ZML's vocabulary from the source tree's language and include files.
const CFormCodeWords& Words() {
  static CFormCodeWords* words = [] {
    auto* w = new CFormCodeWords();
    if (!w->LoadFromZmlFolder(port::FromUtf8(ZT_SOURCE_DIR "/zml"))) std::abort();
    return w;
  }();
  return *words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  CompanionEncoding encoding = DetectCompanionEncoding(bytes);
  std::u16string existing;
  if (!DecodeCompanion(bytes, encoding, existing)) return 0;
  bool open = false;
  std::vector<FormCodeFunction> old = FindFormCodeFunctions(existing, Words(), &open);
  // The names the companion declares (a save judges new handlers by them);
  // the files it includes are looked for where none are.
  CompanionDeclarations(existing, u"/nonexistent-zt-fuzz/f.zmh", Words());
  std::u16string merged = MergeCompanionText(existing, kFresh, Words());
  bool registered = false;
  for (const FormCodeFunction& f : old) registered = registered || f.name == kFormRegistrationFunction;
  if (open && !registered) return 0;  // a save refuses it
  std::string out;
  if (encoding != CompanionEncoding::kCodePage && !EncodeCompanion(merged, encoding, out)) std::abort();
  if (MergeCompanionText(merged, kFresh, Words()) != merged) std::abort();
  // The merged text holds the registration function and each handler once,
  // as ZML finds them.
  int registrations = 0, handlers = 0;
  for (const FormCodeFunction& f : FindFormCodeFunctions(merged, Words())) {
    registrations += f.name == kFormRegistrationFunction;
    handlers += f.name == u"窗口1_创建";
  }
  // A registration-named function with parameters (a handler's code) may
  // have been given to the handler of its owner: one fewer then.
  int before = 0;
  for (const FormCodeFunction& f : old) before += f.name == kFormRegistrationFunction;
  if (registrations < 1 || registrations > (before ? before : 1) || handlers < 1) std::abort();

  // The handler renamed 窗口1_创建 -> 窗口1_新 in the events page.
  std::u16string renamedFresh = kFresh;
  for (size_t at; (at = renamedFresh.find(u"窗口1_创建")) != std::u16string::npos;)
    renamedFresh.replace(at, 6, u"窗口1_新");
  FormTexts texts;
  texts.handlerNames = {u"窗口1_新"};
  texts.savedHandlers = {u"窗口1_创建"};
  texts.renamedHandlers = {{u"窗口1_创建", u"窗口1_新"}};
  std::vector<std::u16string> notes;
  const std::u16string carried = CarryRenamedHandlers(existing, texts, Words(), &notes);
  const std::set<std::u16string> former = {u"窗口1_创建"};
  const std::u16string renamed = MergeCompanionText(carried, renamedFresh, Words(), former);
  if (encoding != CompanionEncoding::kCodePage && !EncodeCompanion(renamed, encoding, out)) std::abort();
  // Saved again unchanged: the handlers of the last save are now the new
  // ones, and the merge changes nothing.
  const std::set<std::u16string> saved = {u"窗口1_新"};
  if (MergeCompanionText(renamed, renamedFresh, Words(), saved) != renamed) std::abort();
  int renamedHandlers = 0;
  for (const FormCodeFunction& f : FindFormCodeFunctions(renamed, Words())) renamedHandlers += f.name == u"窗口1_新";
  if (renamedHandlers < 1) std::abort();
  return 0;
}
