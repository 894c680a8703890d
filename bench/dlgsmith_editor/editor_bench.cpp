// One mouse step of moving controls on the dialog canvas: the snap search
// over every unselected control with one control dragged, and the grid and
// margin arithmetic with the whole form selected. And the making of the
// form's controls: pasted under one name (each takes the stem's next free
// number) or placed from the toolbox (each takes its kind's next name).
#include <benchmark/benchmark.h>

#include <memory>

#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/dialog/editor.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/shell/commandline.h"

using namespace dlg;

namespace {

struct Canvas {
  explicit Canvas(int count, bool named = true) {
    InitializeDlgsmith();
    RegisterDialogKind();
    CloseDocument();
    form = std::make_unique<DialogForm>(8, u"MS Shell Dlg", 0, false, 1, nullptr, 0, 0, 2000, 2000, 0x80C80080, 0,
                                        nullptr);
    for (int i = 0; i < count; ++i) {
      ControlTemplate t;
      t.type = kCtlButton;
      t.hasIdName = named;
      t.idName = u"IDC_B";  // renumbered per control
      t.style = 0x50010000;
      t.x = 10 + (i % 40) * 45;
      t.y = 10 + (i / 40) * 20;
      t.cx = 40, t.cy = 14;
      form->AddControl(t);
    }
    editor = std::make_unique<FormEditor>(*form, recorder, aids);
  }
  ~Canvas() {
    editor.reset();
    form.reset();
    CloseDocument();
  }
  LayoutAids aids;
  UndoRecorder recorder;
  std::unique_ptr<DialogForm> form;
  std::unique_ptr<FormEditor> editor;
};

void Drag(benchmark::State& state, Canvas& canvas, int x, int y) {
  canvas.editor->OnLButtonDown(0, x, y);
  int step = 0;
  for (auto _ : state) {
    ++step;
    canvas.editor->OnMouseMove(kMkLButton, x + (step & 63), y + ((step >> 6) & 31));
  }
  canvas.editor->CancelDrag();
  state.SetItemsProcessed(state.iterations());
}

void BM_MoveStepSnap(benchmark::State& state) {
  Canvas canvas(static_cast<int>(state.range(0)));
  canvas.aids.SetSnapVisible(true);
  Control* c = canvas.form->Controls().back().get();
  Drag(state, canvas, c->px + 3, c->py + 3);
}
BENCHMARK(BM_MoveStepSnap)->Arg(200)->Arg(2000);

void BM_MoveStepGridAllSelected(benchmark::State& state) {
  Canvas canvas(static_cast<int>(state.range(0)));
  canvas.aids.SetGridVisible(true);
  canvas.aids.SetMarginVisible(true);
  canvas.editor->SelectAll();
  Control* c = canvas.form->Controls().front().get();
  Drag(state, canvas, c->px + 3, c->py + 3);
}
BENCHMARK(BM_MoveStepGridAllSelected)->Arg(200)->Arg(2000);

void BM_AddControls(benchmark::State& state, bool named) {
  for (auto _ : state) Canvas canvas(static_cast<int>(state.range(0)), named);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_PasteControlsOfOneName(benchmark::State& state) { BM_AddControls(state, true); }
void BM_PlaceControlsOfOneKind(benchmark::State& state) { BM_AddControls(state, false); }
BENCHMARK(BM_PasteControlsOfOneName)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaceControlsOfOneKind)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
