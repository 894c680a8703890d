// bench_forms_pages [benchmark options]: the pane's model work when the user
// selects another control or window; the window layer's mirroring into the
// grid control comes on top of this.
#include <benchmark/benchmark.h>

#include "ide/designer/properties/page_dump.h"
#include "ide/designer/properties/properties_pane.h"

using namespace formprops;

namespace {

PageObject Object(CControlNode& n) {
  PageObject o;
  o.control = &n;
  return o;
}

// Two list views selected in turn: every call rebuilds both grids.
void BM_ListViewSelectionChange(benchmark::State& state) {
  CControlNode a, b;
  InitNewControl(a, 15, u"列表视图1");
  InitNewControl(b, 15, u"列表视图2");
  PropertiesPane pane;
  int rows = 0;
  bool flip = false;
  for (auto _ : state) {
    pane.ShowControlProperties(Object(flip ? a : b));
    flip = !flip;
    benchmark::DoNotOptimize(pane.m_propertyGrid.groups.data());
  }
  for (auto& g : pane.m_propertyGrid.groups) rows += static_cast<int>(g->children.size());
  state.counters["rows"] = rows;
  state.counters["events"] = static_cast<double>(pane.m_eventGrid.groups[0]->children.size());
}

// The event grid alone, as the pane refills it on every selection (also of
// the control already shown); a third of the events have handlers.
void BM_EventGridRefill(benchmark::State& state) {
  CControlNode view;
  InitNewControl(view, 15, u"列表视图1");
  CEventNode* last = nullptr;
  for (int32_t code = 0x10070; code <= 0x1008F; code += 3) {
    auto* e = new CEventNode();
    e->code = code;
    e->handler = u"列表视图1_处理";
    if (last)
      last->nextSibling = e;
    else
      view.events = e;
    last = e;
  }
  PropertiesPane pane;
  for (auto _ : state) {
    pane.BuildControlEvents(Object(view));
    benchmark::DoNotOptimize(pane.m_eventGrid.groups.data());
  }
  state.counters["rows"] = static_cast<double>(pane.m_eventGrid.groups[0]->children.size());
}

void BM_WindowEventGridRefill(benchmark::State& state) {
  CWndNode window;
  window.windowType = 2;
  window.name = u"窗口1";
  PageObject o;
  o.window = &window;
  PropertiesPane pane;
  for (auto _ : state) {
    pane.BuildWindowEvents(o);
    benchmark::DoNotOptimize(pane.m_eventGrid.groups.data());
  }
  state.counters["rows"] = static_cast<double>(pane.m_eventGrid.groups[0]->children.size());
}

}  // namespace

BENCHMARK(BM_ListViewSelectionChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EventGridRefill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowEventGridRefill)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
