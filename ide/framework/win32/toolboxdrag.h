// Dragging toolbox items between windows through OLE: the toolbox's
// clipboard format ("TaskPanelGroupItem"), a data object carrying one
// item's identifier, the drag itself, and a drop target that hands the
// identifier and the drop point to its owner.
#pragma once

#include "ide/framework/win32/wnd.h"

#include <ole2.h>

#include <functional>

namespace zfw {

// The registered clipboard format of a dragged toolbox item.
CLIPFORMAT ToolboxItemFormat();
// A data object holding the item (reference count 1; Release it).
IDataObject* CreateToolboxItemData(int id);
// The item's identifier from a data object; false when it offers none.
bool ReadToolboxItem(IDataObject* data, int& id);
// Drags the item from the current mouse position; the drop effect.
DWORD DragToolboxItem(int id);

// A drop target for a window: accepts data in the toolbox format with a
// copy effect and calls onDrop with the identifier and the point in the
// window's client coordinates.
class CToolboxDropTarget : public IDropTarget {
 public:
  using DropHandler = std::function<bool(int id, POINT client)>;
  CToolboxDropTarget(HWND window, DropHandler onDrop);
  virtual ~CToolboxDropTarget() = default;
  bool Register();
  void Revoke();
  // The drop operation itself (also what a test drives).
  bool DropData(IDataObject* data, POINT client);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL pt, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override;

 private:
  HWND window_;
  DropHandler onDrop_;
  LONG refs_ = 1;
  bool accept_ = false;
  bool registered_ = false;
};

}  // namespace zfw
