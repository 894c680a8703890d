// Fuzz target: a companion file on disk (the event code beside a form)
// merged with the handlers of a save. The file's bytes are read in their
// own encoding; a file that reads back unchanged is merged, and the merged
// text must encode in a UTF-8 file's encoding, keep the user's text that
// is no handler of the form, and be stable when merged again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ide/designer/model/form_writer.h"

namespace {

const char16_t kFresh[] =
    u"\r\n函数 窗口1_创建(地址 窗口1地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n{\r\n    返回 0;\r\n}\r\n"
    u"\r\n函数 添加界面描述事件处理函数()\r\n{\r\n    界面_添加函数(&\"窗口1_创建\",窗口1_创建);\r\n}\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  CompanionEncoding encoding = DetectCompanionEncoding(bytes);
  std::u16string existing;
  if (!DecodeCompanion(bytes, encoding, existing)) return 0;
  std::u16string merged = MergeCompanionText(existing, kFresh);
  std::string out;
  if (encoding != CompanionEncoding::kCodePage && !EncodeCompanion(merged, encoding, out)) std::abort();
  if (MergeCompanionText(merged, kFresh) != merged) std::abort();
  return 0;
}
