// The docking layout: a tree of splits and leaves that divides the main
// window's client area among the document area and the tool panels, the
// edits that showing, hiding, floating and docking make to it, and the
// layout file "Dlgsmith.layout". Windows are reached only through a
// placer, so the arithmetic runs and is tested without any window.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "docking/dockrules.h"

namespace dlg {

using LayoutWindow = void*;  // an opaque window handle

// Rectangles and drop zones are the shared docking rules'.
using LayoutRect = docking::Rect;
using docking::ComputeDropZone;
using docking::DropZone;
using docking::kZoneBottom;
using docking::kZoneLeft;
using docking::kZoneNone;
using docking::kZoneRight;
using docking::kZoneTop;

// What the tree does to windows.
class LayoutPlacer {
 public:
  virtual ~LayoutPlacer() = default;
  virtual void MoveWindow(LayoutWindow window, int x, int y, int width, int height) = 0;
  virtual void ShowWindow(LayoutWindow window, bool show) = 0;
  // A splitter bar of a split; vertical: the split stacks top to bottom.
  virtual LayoutWindow CreateSplitter(bool vertical) = 0;
  virtual void DestroySplitter(LayoutWindow splitter) = 0;
  virtual void InvalidateWindow(LayoutWindow) {}
};

enum : uint32_t {
  kSplitVertical = 0x1,
  kLeafDocumentArea = 0x2,
  kLeafHidden = 0x4,
  kLeafFloating = 0x8,
};

// Panel command identifiers, which name the panels in the layout file.
enum : int32_t {
  kPanelProperties = 40112,
  kPanelToolbox = 40113,
  kPanelResources = 40114,
  kPanelPalette = 40117,
  kPanelElements = 40118,
};
constexpr int kSplitterThickness = 3;
constexpr int32_t kNeverFloated = 65535;

class DockLayout;
class DockSplitNode;

class DockLayoutNode {
 public:
  virtual ~DockLayoutNode() = default;
  virtual void Layout(int x, int y, int width, int height, DockLayoutNode* flexible) = 0;
  virtual bool ContainsDocumentArea() const = 0;
  virtual bool IsVisible() const { return true; }
  virtual void InvalidateSplitters() {}
  virtual bool IsLeaf() const = 0;

  int32_t& SizeAlong(bool vertical) { return vertical ? height : width; }
  int32_t SizeAlong(bool vertical) const { return vertical ? height : width; }

  int32_t x = 0, y = 0, width = 0, height = 0;
  DockSplitNode* parent = nullptr;
  uint32_t flags = 0;
  DockLayout* owner = nullptr;
};

class DockSplitNode : public DockLayoutNode {
 public:
  explicit DockSplitNode(DockLayout* layout, bool vertical);
  ~DockSplitNode() override;
  void Layout(int x, int y, int width, int height, DockLayoutNode* flexible) override;
  bool ContainsDocumentArea() const override;
  bool IsVisible() const override { return visibleCount != 0; }
  void InvalidateSplitters() override;
  bool IsLeaf() const override { return false; }

  bool Vertical() const { return (flags & kSplitVertical) != 0; }
  int32_t& Extent() { return SizeAlong(Vertical()); }
  int IndexOf(const DockLayoutNode* node) const;

  std::vector<DockLayoutNode*> children;  // owned
  std::vector<LayoutWindow> splitters;    // owned by the split, destroyed through the placer
  int32_t visibleCount = 0;
};

class DockLeafNode : public DockLayoutNode {
 public:
  explicit DockLeafNode(DockLayout* layout) { owner = layout; }
  void Layout(int x, int y, int width, int height, DockLayoutNode* flexible) override;
  bool ContainsDocumentArea() const override { return (flags & kLeafDocumentArea) != 0; }
  bool IsVisible() const override { return (flags & kLeafHidden) == 0; }
  bool IsLeaf() const override { return true; }

  LayoutWindow window = nullptr;
  int32_t commandId = 0;
  // The panel's floating frame rectangle (left = kNeverFloated when it never
  // floated) and whether that frame is open now.
  LayoutRect floatRect{kNeverFloated, 0, 0, 0};
  bool frameOpen = false;
};

// The parsed form of a layout file, before it becomes a tree.
struct LayoutRecord {
  int32_t type = 0;  // 0 leaf, 1 vertical split, 2 horizontal split
  int32_t size = 0;  // along the parent split
  uint32_t flags = 0;
  int32_t commandId = 0;
  LayoutRect floatRect{kNeverFloated, 0, 0, 0};
  std::vector<LayoutRecord> children;
};
struct LayoutFile {
  LayoutRect mainWindow;
  LayoutRecord root;
};
constexpr size_t kLayoutFileLimit = 2048;
constexpr int kLayoutDepthLimit = 16;
// Sizes in the file are pixels of one screen: larger or negative ones mark
// a damaged file.
constexpr int32_t kLayoutSizeLimit = 32767;
// Reads a layout file's bytes; false (and nothing usable) for a file that is
// too long, shorter than its records claim, nests too deep, holds an unknown
// record type or panel, holds a size outside 0..kLayoutSizeLimit, or names a panel or the document area twice or
// never names the document area. Old panel numbers are mapped to today's.
bool ParseLayoutFile(const uint8_t* data, size_t size, LayoutFile* out);
std::string SerializeLayoutFile(const LayoutFile& file);

class DockLayout {
 public:
  explicit DockLayout(LayoutPlacer* placer);
  ~DockLayout();

  // The windows the tree places: the document area and the five panels.
  void SetDocumentWindow(LayoutWindow window) { documentWindow_ = window; }
  void SetPanelWindow(int32_t commandId, LayoutWindow window) { panelWindows_[commandId] = window; }

  DockSplitNode* Top() { return &top_; }
  DockSplitNode* Root() { return top_.children.empty() ? nullptr : static_cast<DockSplitNode*>(top_.children[0]); }
  DockLeafNode* DocumentLeaf() { return documentLeaf_; }
  DockLeafNode* PanelLeaf(int32_t commandId);
  LayoutPlacer* Placer() { return placer_; }
  bool PanelsHidden() const { return panelsHidden_; }
  void SetPanelsHidden(bool hidden);

  // Tree edits.
  DockLeafNode* AddLeaf(LayoutWindow window, uint32_t flags, int32_t width, int32_t height, int32_t commandId,
                        DockSplitNode* parent);
  void AddChild(DockLayoutNode* node, DockSplitNode* parent);
  void InsertNode(DockLayoutNode* node, int position, DockSplitNode* parent);
  DockLayoutNode* RemoveNode(DockSplitNode* parent, DockLayoutNode* node);
  void ReplaceChild(DockSplitNode* parent, DockLayoutNode* former, DockLayoutNode* replacement);
  bool ShowLayoutLeaf(DockLeafNode* leaf, bool show);
  void RecountVisible(DockSplitNode* split);
  void AddSplitter(DockSplitNode* split);
  void RemoveSplitter(DockSplitNode* split);

  // A splitter bar dragged by delta pixels along its split: the neighbour
  // before it grows and the one after it shrinks, neither below minSize
  // (nor below the size it already has). false when the bar belongs to no
  // split.
  static constexpr int kSplitterMinimum = 50;
  bool MoveSplitter(LayoutWindow splitter, int delta, int minSize = kSplitterMinimum);
  // How far the bar may move: lowest (up or left, ≤ 0) and highest.
  bool SplitterRange(LayoutWindow splitter, int* lowest, int* highest, int minSize = kSplitterMinimum);

  // Lays the whole tree out in the given client rectangle.
  void LayoutAll(int x, int y, int width, int height);

  // Floating: the leaf leaves the tree's room (hidden, marked floating) or
  // comes back docked, still hidden until shown.
  void SetLeafFloating(DockLeafNode* leaf, bool floating);
  // The drop of a floating panel's leaf on a target leaf's zone; the panel
  // is docked and shown there. false for no zone (it stays floating).
  bool DropLeaf(DockLeafNode* leaf, DockLeafNode* target, DropZone zone);
  // The drop target under a screen point given each window's rectangle:
  // the document area, else the first visible panel in the fixed order.
  DockLeafNode* FindDropTarget(int x, int y, const std::map<LayoutWindow, LayoutRect>& windowRects);

  // The default tree for a screen of the given size; the main window's
  // rectangle comes back.
  LayoutRect BuildDefault(int screenWidth, int screenHeight);
  // Builds the tree from a parsed file. Panels that were floating open when
  // saved come back in floatAgain.
  void BuildFromFile(const LayoutFile& file, std::vector<int32_t>* floatAgain);
  // Reads the file's bytes, or builds the default layout when they do not
  // make a valid layout. Answers the main window's rectangle.
  LayoutRect Load(const std::string& bytes, int screenWidth, int screenHeight, std::vector<int32_t>* floatAgain);
  LayoutFile Capture(const LayoutRect& mainWindow);

  // A text picture of the tree for tests and state dumps.
  std::string Dump();

  static const int32_t kPanelOrder[5];

 private:
  void Clear();
  void BuildNode(const LayoutRecord& record, DockSplitNode* parent, std::vector<int32_t>* floatAgain);
  void CaptureNode(DockLayoutNode* node, LayoutRecord* record);
  // The split holding the splitter and the visible neighbours on its two
  // sides; false when the splitter is unknown or has no visible neighbour
  // after it.
  bool FindSplitterNeighbours(LayoutWindow splitter, DockSplitNode** owner, DockLayoutNode** before,
                              DockLayoutNode** after);

  LayoutPlacer* placer_;
  DockSplitNode top_;
  DockLeafNode* documentLeaf_ = nullptr;
  LayoutWindow documentWindow_ = nullptr;
  std::map<int32_t, LayoutWindow> panelWindows_;
  bool panelsHidden_ = false;
};

}  // namespace dlg
