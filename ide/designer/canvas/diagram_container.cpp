// The canvas document: object list, stacking order, snapshots for undo,
// groups and the paste buffer.
#include "ide/designer/canvas/diagram_container.h"

#include <new>

namespace canvas {

// Keeps the canvas's objects as a list of owned pointers and lets the editor change, reorder, copy
// and roll back that list. Add takes ownership and DeleteObject ends an object's life, while the
// undo stack and the paste buffer hold clones of their own, so deleting an object leaves neither
// with a dangling pointer. The edits here take no snapshot themselves: a caller who wants an edit
// to be undoable calls Snapshot before it. List position doubles as stacking order, and group
// membership is just a number on each object.
int ParseInt(const std::u16string& text);

namespace {
// Incremented before it is returned, so the first number handed out is 1 and 0 stays free to mean
// ungrouped.
int g_groupCounter = 0;
}

int NextGroupNumber() { return ++g_groupCounter; }

// An entry owns its clones, which is why Undo puts further clones into the document instead of
// handing these over.
CUndoItem::~CUndoItem() {
  for (CDiagramEntity* o : objects) delete o;
}

// --- Paste buffer -------------------------------------------------------------

CDiagramClipboardHandler::~CDiagramClipboardHandler() { Clear(); }

void CDiagramClipboardHandler::Clear() {
  while (!m_buffer.empty()) {
    delete m_buffer.back();
    m_buffer.pop_back();
  }
}

// A null object just empties the buffer. The clone is selected and shifted here, so Paste has to
// do neither.
void CDiagramClipboardHandler::Copy(CDiagramEntity* object) {
  Clear();
  if (!object) return;
  CDiagramEntity* clone = object->Clone();
  clone->Select(1);
  clone->Offset(10, 10);
  m_buffer.push_back(clone);
}

void CDiagramClipboardHandler::CopySelected(CDiagramEntityContainer* document) {
  Clear();
  for (CDiagramEntity* o : document->GetData()) {
    if (!o->IsSelected()) continue;
    CDiagramEntity* clone = o->Clone();
    clone->Select(1);
    clone->Offset(10, 10);
    // Paste compares these numbers to tell which clones belong together.
    clone->m_group = o->m_group;
    m_buffer.push_back(clone);
  }
}

void CDiagramClipboardHandler::Paste(CDiagramEntityContainer* document) {
  // Each pasted set gets group numbers of its own, paired in buffer order.
  std::vector<std::pair<int, int>> groups;
  // Maps each old group number to a new one, so pasted objects do not join the group they were
  // copied from. With buffer groups 3, 3, 5 and the counter at 7, the pairs are 3 to 8 and 5 to 9;
  // ungrouped clones stay at 0.
  for (CDiagramEntity* o : m_buffer) {
    if (o->m_group == 0) continue;
    bool known = false;
    for (auto& g : groups) known = known || g.first == o->m_group;
    if (!known) groups.emplace_back(o->m_group, NextGroupNumber());
  }
  // The document gets clones of the buffer's clones, so the same contents can be pasted again.
  for (CDiagramEntity* o : m_buffer) {
    CDiagramEntity* clone = o->Clone();
    int group = 0;
    for (auto& g : groups)
      if (g.first == o->m_group) group = g.second;
    clone->m_group = group;
    document->Add(clone);
  }
}

// --- Document -----------------------------------------------------------------

CDiagramEntityContainer::CDiagramEntityContainer() {
  RemoveAll();
  ClearUndo();
  m_paperWidth = m_paperHeight = 0;
  m_modified = false;
}

CDiagramEntityContainer::~CDiagramEntityContainer() {
  // Objects leave through the base's own deletion here: a derived
  // document's destructor has removed its objects already.
  for (CDiagramEntity* o : m_objects) delete o;
  m_objects.clear();
  ClearUndo();
  m_modified = false;
  m_ownClip.Clear();
}

std::u16string CDiagramEntityContainer::GetPaperText() const {
  std::string t = "paper:" + std::to_string(m_paperWidth) + "," + std::to_string(m_paperHeight) + ";";
  return std::u16string(t.begin(), t.end());
}

bool CDiagramEntityContainer::ParsePaperText(const std::u16string& line) {
  std::vector<std::u16string> parts = SplitText(line, u':');
  if (parts.size() != 2) return false;
  std::u16string word = TrimText(parts[0]), data = TrimText(parts[1]);
  if (word != u"paper") return false;
  // Drops the closing semicolon that GetPaperText writes: "paper:800,600;" gives the data
  // "800,600;", then "800,600", then 800 and 600. A line rejected by one of the checks leaves the
  // paper size as it was.
  if (!data.empty()) data.pop_back();
  std::vector<std::u16string> values = SplitText(data, u',');
  if (values.size() != 2) return false;
  m_paperWidth = ParseInt(values[0]);
  m_paperHeight = ParseInt(values[1]);
  return true;
}

void CDiagramEntityContainer::ExportObjects(std::vector<std::u16string>& lines, unsigned format) {
  for (CDiagramEntity* o : m_objects) lines.push_back(o->ExportText(format));
}

CDiagramClipboardHandler* CDiagramEntityContainer::GetClipboardHandler() {
  // An installed handler is not owned: the destructor clears just the built-in buffer, so whoever
  // installs one must keep it alive while the document uses it.
  if (!m_clip) m_clip = &m_ownClip;
  return m_clip;
}

CDiagramEntity* CDiagramEntityContainer::GetAt(int index) const {
  if (index < 0 || index >= GetSize()) return nullptr;
  return m_objects[static_cast<size_t>(index)];
}

// The object must not be null or already listed, since the document deletes each entry of its
// list.
void CDiagramEntityContainer::Add(CDiagramEntity* object) {
  object->m_parent = this;
  m_objects.push_back(object);
  m_modified = true;
  if (object->IsSelected()) NoteSelectionChange();
}

void CDiagramEntityContainer::RemoveAt(int index) {
  CDiagramEntity* o = GetAt(index);
  if (!o) return;
  // The pointer leaves the list before the object is deleted, so code reached from DeleteObject
  // cannot find it there.
  m_objects.erase(m_objects.begin() + index);
  NoteSelectionChange();
  DeleteObject(o);
  m_modified = true;
}

void CDiagramEntityContainer::RemoveAll() {
  if (m_objects.empty()) return;
  std::vector<CDiagramEntity*> old;
  old.swap(m_objects);
  NoteSelectionChange();
  for (CDiagramEntity* o : old) DeleteObject(o);
  m_modified = true;
}

void CDiagramEntityContainer::RemoveSelected() {
  // Runs backwards because RemoveAt shifts the later objects down by one; a forward loop would
  // skip the neighbour of each removed object.
  for (int i = GetSize() - 1; i >= 0; --i)
    if (m_objects[static_cast<size_t>(i)]->IsSelected()) RemoveAt(i);
}

void CDiagramEntityContainer::Remove(CDiagramEntity* object) {
  int i = Find(object);
  if (i >= 0) RemoveAt(i);
}

void CDiagramEntityContainer::SelectAll() {
  for (size_t i = 0; i < m_objects.size(); ++i) m_objects[i]->Select(1);
}

void CDiagramEntityContainer::UnselectAll() {
  for (size_t i = 0; i < m_objects.size(); ++i) m_objects[i]->Select(0);
}

void CDiagramEntityContainer::Snapshot() {
  // A limit of 0 or less leaves the history unbounded; at a positive limit the oldest entry makes
  // room for the new one.
  if (m_undoLimit > 0 && static_cast<int>(m_undo.size()) == m_undoLimit) {
    delete m_undo.front();
    m_undo.erase(m_undo.begin());
  }
  CUndoItem* item = nullptr;
  // When memory for the entry runs out, the oldest snapshots are given up one at a time. If none
  // is left to free, the method returns without recording anything.
  for (;;) {
    item = new (std::nothrow) CUndoItem;
    if (item || m_undo.empty()) break;
    delete m_undo.front();
    m_undo.erase(m_undo.begin());
  }
  if (!item) return;
  item->paperWidth = m_paperWidth;
  item->paperHeight = m_paperHeight;
  for (CDiagramEntity* o : m_objects) item->objects.push_back(o->Clone());
  m_undo.push_back(item);
}

void CDiagramEntityContainer::Undo() {
  if (m_undo.empty()) return;
  CUndoItem* item = m_undo.back();
  m_undo.pop_back();
  RemoveAll();
  for (CDiagramEntity* o : item->objects) Add(o->Clone());
  m_paperWidth = item->paperWidth;
  m_paperHeight = item->paperHeight;
  delete item;
}

void CDiagramEntityContainer::ClearUndo() {
  while (!m_undo.empty()) {
    delete m_undo.back();
    m_undo.pop_back();
  }
}

void CDiagramEntityContainer::GroupSelected() {
  int group = NextGroupNumber();
  for (CDiagramEntity* o : m_objects)
    if (o->IsSelected()) o->m_group = group;
}

void CDiagramEntityContainer::UngroupSelected() {
  for (CDiagramEntity* o : m_objects)
    if (o->IsSelected()) o->m_group = 0;
}

void CDiagramEntityContainer::Duplicate(CDiagramEntity* object) {
  if (Find(object) < 0) return;
  CDiagramEntity* clone = object->Clone();
  clone->SetRect(clone->GetLeft() + 10, clone->GetTop() + 10, clone->GetRight() + 10, clone->GetBottom() + 10);
  Add(clone);
}

void CDiagramEntityContainer::Cut(CDiagramEntity* object) {
  // Copying comes first because Remove deletes the object.
  Copy(object);
  Remove(object);
}

void CDiagramEntityContainer::Copy(CDiagramEntity* object) {
  if (!object) return;
  GetClipboardHandler()->Copy(object);
}

void CDiagramEntityContainer::Swap(int a, int b) {
  if (a < 0 || b < 0 || a >= GetSize() || b >= GetSize()) return;
  std::swap(m_objects[static_cast<size_t>(a)], m_objects[static_cast<size_t>(b)]);
  m_modified = true;
}

void CDiagramEntityContainer::MoveUp(CDiagramEntity* object) {
  int i = Find(object);
  // Swap ignores an index outside the list, so the topmost object simply stays where it is.
  if (i >= 0) Swap(i, i + 1);
}

void CDiagramEntityContainer::MoveDown(CDiagramEntity* object) {
  int i = Find(object);
  if (i >= 0) Swap(i, i - 1);
}

void CDiagramEntityContainer::MoveToFront(CDiagramEntity* object) {
  int i = Find(object);
  if (i < 0) return;
  m_objects.erase(m_objects.begin() + i);
  m_objects.push_back(object);
  m_modified = true;
}

void CDiagramEntityContainer::MoveToBack(CDiagramEntity* object) {
  int i = Find(object);
  if (i < 0) return;
  m_objects.erase(m_objects.begin() + i);
  m_objects.insert(m_objects.begin(), object);
  m_modified = true;
}

void CDiagramEntityContainer::Paste() { GetClipboardHandler()->Paste(this); }
void CDiagramEntityContainer::CopySelected() { GetClipboardHandler()->CopySelected(this); }
int CDiagramEntityContainer::GetPasteCount() { return GetClipboardHandler()->GetCount(); }
void CDiagramEntityContainer::ClearPaste() { GetClipboardHandler()->Clear(); }

void CDiagramEntityContainer::SendCommand(unsigned command, bool selectedOnly, CDiagramEntity* sender,
                                          CDiagramEditor* window) {
  // The starting count keeps objects added by a handler from receiving the command too, and the
  // second test stops the loop if a handler shrinks the list. A handler returning true ends the
  // round.
  size_t count = m_objects.size();
  for (size_t i = 0; i < count && i < m_objects.size(); ++i) {
    CDiagramEntity* o = m_objects[i];
    if (selectedOnly && !o->IsSelected()) continue;
    m_modified = true;
    if (o->HandleCommand(command, sender, window)) break;
  }
}

// RemoveAt and RemoveAll both end here, so a derived document can override how removed objects are
// disposed of.
void CDiagramEntityContainer::DeleteObject(CDiagramEntity* object) { delete object; }

int CDiagramEntityContainer::Find(const CDiagramEntity* object) const {
  for (size_t i = 0; i < m_objects.size(); ++i)
    if (m_objects[i] == object) return static_cast<int>(i);
  return -1;
}

int CDiagramEntityContainer::GetSelectedCount() const {
  int n = 0;
  for (CDiagramEntity* o : m_objects)
    if (o->IsSelected()) ++n;
  return n;
}

}  // namespace canvas
