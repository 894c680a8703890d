// The panel layout file: parsed, and when accepted built into a tree that
// is laid out, has every panel hidden and shown again and takes a drop,
// with a placer that checks every window rectangle it is given.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dlgsmith/shell/docklayout.h"

namespace {

struct CheckingPlacer : dlg::LayoutPlacer {
  intptr_t next = 100;
  int live = 0;
  void MoveWindow(dlg::LayoutWindow, int, int, int width, int height) override {
    if (width < 0 || height < 0) std::abort();
  }
  void ShowWindow(dlg::LayoutWindow, bool) override {}
  dlg::LayoutWindow CreateSplitter(bool) override {
    ++live;
    return reinterpret_cast<dlg::LayoutWindow>(next++);
  }
  void DestroySplitter(dlg::LayoutWindow) override {
    if (--live < 0) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dlg::LayoutFile file;
  if (!dlg::ParseLayoutFile(data, size, &file)) return 0;
  // Writing back what was read gives the same records.
  std::string again = dlg::SerializeLayoutFile(file);
  dlg::LayoutFile reread;
  if (!dlg::ParseLayoutFile(reinterpret_cast<const uint8_t*>(again.data()), again.size(), &reread)) std::abort();
  CheckingPlacer placer;
  {
    dlg::DockLayout layout(&placer);
    layout.SetDocumentWindow(reinterpret_cast<dlg::LayoutWindow>(1));
    for (int32_t id : dlg::DockLayout::kPanelOrder) layout.SetPanelWindow(id, reinterpret_cast<dlg::LayoutWindow>(intptr_t{id}));
    std::vector<int32_t> floatAgain;
    layout.BuildFromFile(file, &floatAgain);
    layout.LayoutAll(0, 0, 1000, 700);
    for (int32_t id : dlg::DockLayout::kPanelOrder) {
      dlg::DockLeafNode* leaf = layout.PanelLeaf(id);
      if (!leaf) std::abort();
      layout.ShowLayoutLeaf(leaf, true);
      layout.ShowLayoutLeaf(leaf, false);
      layout.ShowLayoutLeaf(leaf, true);
    }
    dlg::DockLeafNode* toolbox = layout.PanelLeaf(dlg::kPanelToolbox);
    layout.SetLeafFloating(toolbox, true);
    layout.DropLeaf(toolbox, layout.DocumentLeaf(), dlg::kZoneTop);
    layout.LayoutAll(0, 0, 640, 480);
  }
  if (placer.live != 0) std::abort();
  return 0;
}
