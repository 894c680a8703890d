// bench_forms_canvas [benchmark options]: one mouse move of a drag with
// every object selected; the window's host does nothing, so the figure is
// the controller's own work (moving every object, restraint and snap).
// BM_LoadFormControls: a form's controls made from their parsed nodes, as
// opening a form does, against a runtime that does nothing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "ide/designer/canvas/diagram_editor.h"
#include "ide/designer/canvas/zfl_controls.h"

using namespace canvas;

namespace {

// Times the canvas controllers on generated rows of objects, with one host object shared by the
// editors. The two drag benchmarks pass a container, an editor and a factory to one template,
// which lays out and selects the objects, presses the button and times only the moves. The load
// benchmark prepares its nodes once, then fills a new editor from them in each timed pass while
// its own runtime is installed.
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
    // A hundred 40 by 20 objects to a row, 50 apart across and 30 down, so none overlap: i = 205
    // is column 5 of row 2, from (250, 60) to (290, 80).
    o->SetRect((i % 100) * 50, (i / 100) * 30, (i % 100) * 50 + 40, (i / 100) * 30 + 20);
    doc.Add(o);
  }
  doc.SelectAll();
  editor.OnLButtonDown(0, CPoint(10, 10));  // the body of the first object: all move
  int step = 0;
  for (auto _ : state) {
    ++step;
    // The first move has step 1 and goes to (18, 18), away from the press point. x starts over
    // every 64 steps and y every 32, which keeps the pointer within 10..514 and 10..258 however
    // many iterations run.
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

class NullRuntime : public CFormRuntime {
 public:
  bool CreateChildControl(uint32_t, CControlNode* node) override {
    // Handles count up from 1 and go on across passes, so each pass overwrites the handles the
    // nodes got in the one before.
    node->runtimeHandle = ++next;
    return true;
  }
  void ClearControl(CControlNode*) override {}
  void SetCaption(uint32_t, const std::u16string&) override {}
  void Enable(uint32_t, bool) override {}
  void MoveControl(uint32_t, int, int, int, int) override {}
  void SendHostCommand(uint32_t, unsigned, intptr_t) override {}
  void CaptureControlImage(uint32_t, CCanvasSurface&, const CRect&) override {}
  void CaptureWindowImage(uint32_t, CCanvasSurface&, const CRect&) override {}
  uint32_t next = 0;
};

void BM_LoadFormControls(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  NullRuntime runtime;
  SetFormRuntime(&runtime);
  // Sized once and not grown afterwards, so the node addresses given to the editors stay valid.
  std::vector<CControlNode> nodes(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    CControlNode& n = nodes[static_cast<size_t>(i)];
    n.controlType = 3;  // button
    CreateKindBlock(n.controlType - 2, &n);
    std::string digits = std::to_string(i + 1);
    n.name = (u"按钮" + std::u16string(digits.begin(), digits.end())).c_str();
    n.x = (i % 100) * 50;
    n.y = (i / 100) * 30;
    n.width = 40;
    n.height = 20;
  }
  for (auto _ : state) {
    // A new editor starts each pass without controls; its construction and destruction are inside
    // the measured time.
    CZFLEditor editor;
    editor.SetHost(&g_host);
    editor.CreateForm(CRect(0, 0, 5000, 3000), 1);
    for (CControlNode& n : nodes) editor.CreateControlFromNode(&n);
    benchmark::DoNotOptimize(editor.Store().GetSize());
  }
  // The runtime is a local, so it must be unregistered before this function returns.
  SetFormRuntime(nullptr);
  state.SetComplexityN(count);
  state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(BM_LoadFormControls)->Arg(1000)->Arg(8000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragCanvasObjects)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragFormControls)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
