// CDiagramEntityContainer: the document behind one design canvas. The
// objects in stacking order (first drawn first), the paper size, the undo
// history of whole-document snapshots and the in-process paste buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ide/designer/canvas/diagram_entity.h"

namespace canvas {

class CDiagramEntityContainer;

// One undo entry: clones of every object and the paper size.
class CUndoItem {
 public:
  ~CUndoItem();
  std::vector<CDiagramEntity*> objects;
  int paperWidth = 0, paperHeight = 0;
};

// The paste buffer (never the system clipboard).
class CDiagramClipboardHandler {
 public:
  virtual ~CDiagramClipboardHandler();
  virtual void Copy(CDiagramEntity* object);
  virtual void Paste(CDiagramEntityContainer* document);
  virtual void CopySelected(CDiagramEntityContainer* document);
  virtual int GetCount() const { return static_cast<int>(m_buffer.size()); }
  virtual void Clear();
  virtual const std::vector<CDiagramEntity*>& GetData() const { return m_buffer; }

 private:
  std::vector<CDiagramEntity*> m_buffer;
};

// Hands out group numbers shared by every document of the process.
int NextGroupNumber();

class CDiagramEntityContainer {
 public:
  CDiagramEntityContainer();
  virtual ~CDiagramEntityContainer();
  CDiagramEntityContainer(const CDiagramEntityContainer&) = delete;
  CDiagramEntityContainer& operator=(const CDiagramEntityContainer&) = delete;

  virtual std::u16string GetPaperText() const;
  virtual bool ParsePaperText(const std::u16string& line);
  virtual void ExportObjects(std::vector<std::u16string>& lines, unsigned format);
  virtual void SetClipboardHandler(CDiagramClipboardHandler* handler) { m_clip = handler; }
  virtual CDiagramClipboardHandler* GetClipboardHandler();
  virtual CDiagramEntity* GetAt(int index) const;
  virtual void Add(CDiagramEntity* object);
  virtual void RemoveAt(int index);
  virtual void RemoveAll();
  virtual void RemoveSelected();
  virtual void Remove(CDiagramEntity* object);
  virtual void SelectAll();
  virtual void UnselectAll();
  virtual void Undo();
  virtual void Snapshot();
  virtual void ClearUndo();
  virtual void GroupSelected();
  virtual void UngroupSelected();
  virtual void Duplicate(CDiagramEntity* object);
  virtual void Cut(CDiagramEntity* object);
  virtual void Copy(CDiagramEntity* object);
  virtual void MoveUp(CDiagramEntity* object);
  virtual void MoveDown(CDiagramEntity* object);
  virtual void MoveToFront(CDiagramEntity* object);
  virtual void MoveToBack(CDiagramEntity* object);
  virtual void Paste();
  virtual void CopySelected();
  virtual int GetPasteCount();
  virtual void ClearPaste();
  virtual void SendCommand(unsigned command, bool selectedOnly, CDiagramEntity* sender, CDiagramEditor* window);
  virtual void DeleteObject(CDiagramEntity* object);

  int Find(const CDiagramEntity* object) const;
  void Swap(int a, int b);
  int GetSelectedCount() const;
  int GetSize() const { return static_cast<int>(m_objects.size()); }
  const std::vector<CDiagramEntity*>& GetData() const { return m_objects; }
  CSize GetVirtualSize() const { return CSize(m_paperWidth, m_paperHeight); }
  void SetVirtualSize(CSize size) {
    m_paperWidth = size.cx;
    m_paperHeight = size.cy;
  }
  int GetUndoLimit() const { return m_undoLimit; }
  void SetUndoLimit(int limit) { m_undoLimit = limit; }
  int GetUndoCount() const { return static_cast<int>(m_undo.size()); }
  bool IsModified() const { return m_modified; }
  void SetModified(bool modified) { m_modified = modified; }
  // Counts the changes that can alter which objects are selected: every
  // selection written on an object of the document, an object added
  // selected, and every removal.
  uint64_t SelectionStamp() const { return m_selectionStamp; }
  void NoteSelectionChange() { ++m_selectionStamp; }

 protected:
  std::vector<CDiagramEntity*> m_objects;
  std::vector<CUndoItem*> m_undo;
  int m_undoLimit = 0;
  int m_paperWidth = 0, m_paperHeight = 0;
  CDiagramClipboardHandler* m_clip = nullptr;
  CDiagramClipboardHandler m_ownClip;
  bool m_modified = false;
  uint64_t m_selectionStamp = 0;
};

}  // namespace canvas
