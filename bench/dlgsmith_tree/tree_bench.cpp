// The resource tree's search box without its window: for each character
// typed (and each one erased again), the filter over every resource's
// label and the steps that bring the shown tree to it, applied to a set
// that stands for the tree's items, as the window applies them.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>

#include "dlgsmith/model/document.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/shell/commandline.h"
#include "dlgsmith/shell/resourcetree.h"
#include "port/fs.h"
#include "port/port.h"

using namespace dlg;

namespace {

// A script of N resources as a translated application has them: dialogs,
// menus and string tables in five languages.
void Load(int count) {
  static bool started = false;
  if (!started) InitializeDlgsmith();
  started = true;
  static const char* const kLanguages[] = {"9, 1", "7, 1", "12, 1", "16, 1", "4, 2"};
  std::string rc;
  for (int i = 0; i < count; ++i) {
    rc += "LANGUAGE " + std::string(kLanguages[i % 5]) + "\n";
    const std::string n = std::to_string(i / 5);
    switch ((i / 5) % 3) {
      case 0: rc += "IDD_PAGE_" + n + " DIALOGEX 0, 0, 100, 50\nBEGIN\nEND\n"; break;
      case 1: rc += "IDR_MENU_" + n + " MENU\nBEGIN\n  MENUITEM \"x\", 100\nEND\n"; break;
      default: rc += "STRINGTABLE\nBEGIN\n  " + std::to_string(i + 1) + " \"s\"\nEND\n";
    }
  }
  const std::u16string path = port::FullPath(u"bench_tree.rc");
  port::WriteWholeFile(path, rc);
  CloseDocument();
  OpenDocument(path);
}

void BM_SearchTyping(benchmark::State& state) {
  Load(static_cast<int>(state.range(0)));
  ResourceTreeModel model;
  for (auto& r : GetDocument().resources) model.Add(r.get());
  std::unordered_set<Resource*> shown;
  for (auto& r : GetDocument().resources) shown.insert(r.get());
  auto label = [](Resource* r) { return GetTreeLabel(*r); };
  auto isShown = [&](Resource* r) { return shown.count(r) != 0; };
  const std::u16string typed = u"IDD_PAGE_1 [Germ";
  size_t keys = 0;
  for (auto _ : state) {
    // Typed one character at a time, then erased one at a time.
    for (size_t k = 1; k <= 2 * typed.size(); ++k) {
      const size_t length = k <= typed.size() ? k : 2 * typed.size() - k;
      for (const auto& step : model.FilterSteps(typed.substr(0, length), label, isShown)) {
        if (step.insert) shown.insert(step.resource);
        else shown.erase(step.resource);
      }
      ++keys;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(keys * model.ResourceCount()));
  CloseDocument();
}
BENCHMARK(BM_SearchTyping)->Arg(349)->Arg(3490);

}  // namespace
