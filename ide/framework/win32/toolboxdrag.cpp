/*
 * Carries one toolbox item's number from a drag source to a drop target through OLE.
 * DragToolboxItem wraps the number in a CItemData, pairs it with a CItemSource and hands both to
 * DoDragDrop, which returns when the drag ends. On the receiving side OLE calls DragEnter,
 * DragOver and then Drop or DragLeave on a registered CToolboxDropTarget, and Drop unpacks the
 * number for the handler. Both sides agree through ToolboxItemFormat and the ToolboxItemRecord
 * layout. The thread must have called OleInitialize before it registers a target or starts a drag.
 */
#include "ide/framework/win32/toolboxdrag.h"

#include <shlobj.h>

#include <cstring>

namespace zfw {

namespace {

// The serialised item: a 32-bit identifier (little-endian as the machine).
struct ToolboxItemRecord {
  int32_t id;
};

// Read-only data object offering a single format. It starts with one reference, owned by its
// creator, and deletes itself when the last one goes, so it must be created with new.
class CItemData : public IDataObject {
 public:
  explicit CItemData(int id) : id_(id) {}
  virtual ~CItemData() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDataObject) {
      *out = static_cast<IDataObject*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The new count is kept in a local because refs_ no longer exists once delete this has run.
    LONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (!format || !medium) return E_INVALIDARG;
    HRESULT ok = QueryGetData(format);
    if (ok != S_OK) return ok;
    // Each call allocates a fresh block, so a receiver may keep or free its copy without affecting
    // this object. OLE expects HGLOBAL data to be moveable, hence the lock before writing.
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(ToolboxItemRecord));
    if (!memory) return E_OUTOFMEMORY;
    auto* record = static_cast<ToolboxItemRecord*>(::GlobalLock(memory));
    record->id = id_;
    ::GlobalUnlock(memory);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    // Null here passes ownership to the receiver, whose ReleaseStgMedium then frees the block.
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    if (!format) return E_INVALIDARG;
    if (format->cfFormat != ToolboxItemFormat()) return DV_E_FORMATETC;
    // tymed is a bit mask, so a request for TYMED_HGLOBAL | TYMED_ISTREAM (1 | 4 = 5) passes: 5 &
    // 1 is not zero.
    if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    // The COM contract wants ptd set to null even when the method is not implemented.
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (direction != DATADIR_GET) return E_NOTIMPL;
    FORMATETC f = {ToolboxItemFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return ::SHCreateStdEnumFmtEtc(1, &f, out);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  int id_;
  LONG refs_ = 1;
};

class CItemSource : public IDropSource {
 public:
  virtual ~CItemSource() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDropSource) {
      *out = static_cast<IDropSource*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    LONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
    // Escape is tested first, so it cancels even if the left button was released at the same
    // moment.
    if (escape) return DRAGDROP_S_CANCEL;
    if (!(keys & MK_LBUTTON)) return DRAGDROP_S_DROP;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  LONG refs_ = 1;
};

}  // namespace

CLIPFORMAT ToolboxItemFormat() {
  static CLIPFORMAT format = static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(L"TaskPanelGroupItem"));
  return format;
}

IDataObject* CreateToolboxItemData(int id) { return new CItemData(id); }

bool ReadToolboxItem(IDataObject* data, int& id) {
  if (!data) return false;
  FORMATETC f = {ToolboxItemFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium = {};
  if (data->GetData(&f, &medium) != S_OK) return false;
  bool ok = false;
  // The size test is >= because GlobalSize may report more than was requested. A block too small
  // for the record is refused before it is read, and id is then left unchanged.
  if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal && ::GlobalSize(medium.hGlobal) >= sizeof(ToolboxItemRecord)) {
    if (auto* record = static_cast<const ToolboxItemRecord*>(::GlobalLock(medium.hGlobal))) {
      id = record->id;
      ok = true;
      ::GlobalUnlock(medium.hGlobal);
    }
  }
  ::ReleaseStgMedium(&medium);
  return ok;
}

DWORD DragToolboxItem(int id) {
  IDataObject* data = CreateToolboxItemData(id);
  auto* source = new CItemSource;
  // Stays DROPEFFECT_NONE unless a target accepts, so a cancelled drag reports no effect. The two
  // Release calls below give up the creator's references.
  DWORD effect = DROPEFFECT_NONE;
  ::DoDragDrop(data, source, DROPEFFECT_COPY, &effect);
  source->Release();
  data->Release();
  return effect;
}

CToolboxDropTarget::CToolboxDropTarget(HWND window, DropHandler onDrop) : window_(window), onDrop_(std::move(onDrop)) {}

bool CToolboxDropTarget::Register() {
  if (registered_) return true;
  // OLE holds a pointer to this object from here until Revoke, so the owner must revoke before
  // destroying it.
  registered_ = ::RegisterDragDrop(window_, this) == S_OK;
  return registered_;
}

void CToolboxDropTarget::Revoke() {
  if (registered_) ::RevokeDragDrop(window_);
  registered_ = false;
}

bool CToolboxDropTarget::DropData(IDataObject* data, POINT client) {
  int id = 0;
  if (!ReadToolboxItem(data, id)) return false;
  // A missing handler counts as a refused drop.
  return onDrop_ ? onDrop_(id, client) : false;
}

HRESULT CToolboxDropTarget::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDropTarget) {
    *out = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

// The owner keeps the object for the window's life: the count only
// balances OLE's own references.
ULONG CToolboxDropTarget::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
ULONG CToolboxDropTarget::Release() { return static_cast<ULONG>(InterlockedDecrement(&refs_)); }

HRESULT CToolboxDropTarget::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  FORMATETC f = {ToolboxItemFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  // The answer is remembered because DragOver is not given the data object.
  accept_ = data && data->QueryGetData(&f) == S_OK;
  if (effect) *effect = accept_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  return S_OK;
}

HRESULT CToolboxDropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
  if (effect) *effect = accept_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  return S_OK;
}

HRESULT CToolboxDropTarget::DragLeave() {
  accept_ = false;
  return S_OK;
}

HRESULT CToolboxDropTarget::Drop(IDataObject* data, DWORD, POINTL pt, DWORD* effect) {
  // OLE reports the drop point in screen coordinates, while the handler expects client ones.
  POINT client = {pt.x, pt.y};
  ::ScreenToClient(window_, &client);
  bool done = DropData(data, client);
  if (effect) *effect = done ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  accept_ = false;
  return S_OK;
}

}  // namespace zfw
