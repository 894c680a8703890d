// bench_forms_companion [benchmark options]: a form save's work on the
// companion text (no disk): one handler renamed in the events page carries
// its code to the new name (another function calls it, so the old name
// stays as a function calling the new one), then the merge with the fresh
// handlers keeps every function and the user's lines of the registration
// function. N handlers, each with the user's code.
#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <vector>

#include "ide/designer/model/form_writer.h"
#include "port/port.h"

namespace {

const CFormCodeWords& Words() {
  static CFormCodeWords* words = [] {
    auto* w = new CFormCodeWords();
    w->LoadFromZmlFolder(port::FromUtf8(ZT_SOURCE_DIR "/zml"));
    return w;
  }();
  return *words;
}

std::u16string Number(int i) { return port::FromUtf8(std::to_string(i)); }

std::u16string Handler(const std::u16string& name, const std::u16string& body) {
  return u"\r\n函数 " + name + u"(地址 窗口1地址,WPARAM wParam, LPARAM lParam)=>整数32\r\n{\r\n" + body + u"}\r\n";
}

void BM_CompanionSaveText(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::u16string existing = u"函数 帮助()=>整数32\r\n{\r\n    返回 处理0(0, 0, 0);\r\n}\r\n";
  std::u16string fresh, registration, freshRegistration;
  FormTexts texts;
  for (int i = 0; i < count; ++i) {
    const std::u16string old = u"处理" + Number(i), now = i == 0 ? u"新处理0" : old;
    existing += Handler(old, u"    整数32 值" + Number(i) + u" = " + Number(i) + u";\r\n    返回 值" + Number(i) + u";\r\n");
    fresh += Handler(now, u"    返回 0;\r\n");
    registration += u"\r\n    界面_添加函数(&\"" + old + u"\"," + old + u");";
    freshRegistration += u"\r\n    界面_添加函数(&\"" + now + u"\"," + now + u");";
    if (i % 10 == 0) registration += u"\r\n    // 用户的一行 " + Number(i);
    texts.handlerNames.push_back(now);
    texts.savedHandlers.push_back(old);
  }
  existing += u"\r\n函数 添加界面描述事件处理函数()\r\n{" + registration + u"\r\n}\r\n";
  fresh += u"\r\n函数 添加界面描述事件处理函数()\r\n{" + freshRegistration + u"\r\n}\r\n";
  texts.renamedHandlers = {{u"处理0", u"新处理0"}};
  const std::set<std::u16string> former = {u"处理0"};
  for (auto _ : state) {
    std::u16string carried = CarryRenamedHandlers(existing, texts, Words());
    std::u16string merged = MergeCompanionText(carried, fresh, Words(), former);
    benchmark::DoNotOptimize(merged);
  }
  state.SetComplexityN(count);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CompanionSaveText)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
