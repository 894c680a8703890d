// bench_forms_canvas [benchmark options]: one mouse move of a drag with
// every object selected; the window's host does nothing, so the figure is
// the controller's own work (moving every object, restraint and snap).
#include <benchmark/benchmark.h>

#include <memory>

#include "ide/designer/canvas/diagram_editor.h"
#include "ide/designer/canvas/zfl_controls.h"

using namespace canvas;

namespace {

CDiagramEditorHost g_host;

template <class MakeObject>
void DragAll(benchmark::State& state, CDiagramEntityContainer& doc, CDiagramEditor& editor, MakeObject make) {
  const int count = static_cast<int>(state.range(0));
  editor.SetHost(&g_host);
  editor.Create(CRect(0, 0, 1000, 800), &doc);
  editor.SetRestraints(RestraintPaper);
  editor.SetSnapToGrid(true);
  doc.SetVirtualSize(CSize(100000, 100000));
  for (int i = 0; i < count; ++i) {
    CDiagramEntity* o = make();
    o->SetRect((i % 100) * 50, (i / 100) * 30, (i % 100) * 50 + 40, (i / 100) * 30 + 20);
    doc.Add(o);
  }
  doc.SelectAll();
  editor.OnLButtonDown(0, CPoint(10, 10));  // the body of the first object: all move
  int step = 0;
  for (auto _ : state) {
    ++step;
    editor.OnMouseMove(kMouseLeft, CPoint(10 + (step & 63) * 8, 10 + (step & 31) * 8));
  }
  editor.OnLButtonUp(0, CPoint(10, 10));
  state.SetComplexityN(count);
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_DragCanvasObjects(benchmark::State& state) {
  CDiagramEntityContainer doc;
  CDiagramEditor editor;
  DragAll(state, doc, editor, [] { return new CDiagramEntity; });
}

void BM_DragFormControls(benchmark::State& state) {
  CZFLControlContainer doc;
  CZFLEditor editor;
  const ControlKind* button = FindControlKind(502);
  DragAll(state, doc, editor, [button] { return new CZFLControl(*button); });
}

}  // namespace

BENCHMARK(BM_DragCanvasObjects)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragFormControls)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
