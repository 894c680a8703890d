// Layout commands, control order and tab order, and the control clipboard.
#include <algorithm>
#include <map>

#include "dlgsmith/dialog/dialogactions.h"
#include "dlgsmith/dialog/editor.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/textfile.h"

namespace dlg {

namespace {

// Rearranges, reorders, copies, pastes and deletes the selected controls of a form. The layout
// commands work out new rectangles in dialog units, measured against the primary control, the
// selection's extremes or the form's size, and gather the changes in one compound action.
// FinishLayout then refreshes the extremes and hands that action to the recorder, so that a
// command is undone as one step. Tab order is sorted on plain pointer lists, and ApplyTabOrder
// carries the result over to the list that owns the controls. Copying fills a program-wide list of
// templates from which Paste builds new controls, while deletion saves its templates before any
// control goes.
enum LayoutCommand : int {
  kCmdSameWidth = 40014, kCmdSameHeight = 40015, kCmdSameSize = 40016, kCmdAlignBottoms = 40018,
  kCmdAlignTops = 40019, kCmdAlignRights = 40020, kCmdAlignLefts = 40021, kCmdSpaceVert = 40024,
  kCmdCenterVert = 40025, kCmdSpaceHorz = 40026, kCmdCenterHorz = 40027, kCmdFront = 40117, kCmdBack = 40118,
  kCmdForward = 40119, kCmdBackward = 40120,
};

}  // namespace

// The extremes are refreshed here because the group commands read them on their next call and the
// controls have just moved. Takes over the compound and does not look at whether it holds any
// steps.
void FormEditor::FinishLayout(std::unique_ptr<CompoundAction> compound) {
  UpdateExtremes();
  RecordAction(std::move(compound));
}

namespace {

// Applies a new rectangle and adds its step to the compound when it changed.
void Reshape(Control& c, int32_t x, int32_t y, int32_t cx, int32_t cy, CompoundAction& compound) {
  DuRect before = DialogRect(c);
  DuRect after{x, y, x + cx, y + cy};
  // A control already in place adds no step, so the compound lists real changes only.
  if (before == after) return;
  c.x = x, c.y = y, c.cx = cx, c.cy = cy;
  UpdateHandleRects(c);
  compound.Add(std::make_unique<ResizeControlAction>(c.serial, before, after));
}

}  // namespace

// Each control is placed by itself, so the distances between the controls are not kept;
// AlignAsGroup keeps them.
void FormEditor::AlignIndividually(int command) {
  Control* p = primary_;
  if (!p) return;
  auto compound = std::make_unique<CompoundAction>(u"Layout");
  for (Control* c : selection_) {
    int32_t x = c->x, y = c->y, cx = c->cx, cy = c->cy;
    const bool sizing = command == kCmdSameWidth || command == kCmdSameHeight || command == kCmdSameSize;
    // The primary is the reference and must not change while the others are measured against it.
    // The two centring commands measure against the form instead, so they move the primary as
    // well.
    if (c == p && command != kCmdCenterVert && command != kCmdCenterHorz) continue;
    if (sizing && HasImage(*c)) continue;
    switch (command) {
      case kCmdAlignLefts: x = form_.ToDialogX(p->px); break;
      // Right edges meet by subtracting the control's own width: a primary at x 10 with width 50
      // puts a control of width 20 at 40.
      case kCmdAlignRights: x = p->x + p->cx - c->cx; break;
      case kCmdAlignTops: y = form_.ToDialogY(p->py); break;
      case kCmdAlignBottoms: y = p->y + p->cy - c->cy; break;
      // With a form height of 200 and a control height of 14 the top is 93 before the trip through
      // pixels and back, which puts it on a position the pixel grid can show.
      case kCmdCenterVert: y = form_.ToDialogY(form_.ToPixelY((form_.cy - c->cy) / 2)); break;
      case kCmdCenterHorz: x = form_.ToDialogX(form_.ToPixelX((form_.cx - c->cx) / 2)); break;
      default: break;
    }
    if (command == kCmdSameWidth || command == kCmdSameSize) {
      cx = p->cx;
      // A control widened past the form's right edge is pulled back to end on it: in a form of
      // width 200, x 180 with the new width 50 becomes 150.
      if (x + cx > form_.cx) x = form_.cx - cx;
    }
    if (command == kCmdSameHeight || command == kCmdSameSize) {
      cy = p->cy;
      if (y + cy > form_.cy) y = form_.cy - cy;
    }
    Reshape(*c, x, y, cx, cy, *compound);
  }
  FinishLayout(std::move(compound));
}

// Moves the other controls by one common offset until their outermost edge meets the primary's,
// which keeps their arrangement apart from rounding between pixels and dialog units.
void FormEditor::AlignAsGroup(int command) {
  Control* p = primary_;
  if (!p || selection_.size() < 2) return;
  // The numbers are the indexes of the extremes arrays: 0 left, 1 top, 2 right, 3 bottom.
  int side = command == kCmdAlignLefts ? 0 : command == kCmdAlignTops ? 1 : command == kCmdAlignRights ? 2 : 3;
  auto edge = [&](const Control* c) {
    switch (side) {
      case 0: return c->px;
      case 1: return c->py;
      case 2: return c->px + c->pcx;
      default: return c->py + c->pcy;
    }
  };
  Control* s = selExtremes_[side];
  // The primary cannot be aligned to itself, so when it is the extreme, the outermost of the
  // remaining controls is searched for: the smallest left or top edge, or the largest right or
  // bottom one.
  if (!s || s == p) {
    s = nullptr;
    for (Control* c : selection_) {
      if (c == p) continue;
      if (!s) s = c;
      else if (side < 2 ? edge(c) < edge(s) : (side == 2 ? c->x + c->cx > s->x + s->cx : c->y + c->cy > s->y + s->cy))
        s = c;
    }
  }
  if (!s) return;
  // The offset is in pixels. With the primary's left edge at 100 and the others at 40 and 70 it is
  // 60, and they go to 100 and 130.
  int32_t offset = edge(p) - edge(s);
  if (offset == 0) return;
  auto compound = std::make_unique<CompoundAction>(u"Align As group");
  for (Control* c : selection_) {
    if (c == p) continue;
    int32_t x = c->x, y = c->y;
    if (side == 0 || side == 2) x = form_.ToDialogX(c->px + offset);
    else y = form_.ToDialogY(c->py + offset);
    Reshape(*c, x, y, c->cx, c->cy, *compound);
  }
  FinishLayout(std::move(compound));
}

void FormEditor::CenterGroupVertically() {
  if (selection_.empty()) return;
  Control *t = selExtremes_[1], *b = selExtremes_[3];
  // One shift serves the whole group and is fixed before anything moves. In a form of height 200,
  // a group from 20 to 80 gives (200 + 20 - 80) / 2 - 20 = 50, so it ends up from 70 to 130. Needs
  // the selection's extremes to be up to date.
  int32_t d = (form_.cy + t->y - b->cy - b->y) / 2 - t->y;
  auto compound = std::make_unique<CompoundAction>(u"Vertically center As group");
  for (Control* c : selection_) Reshape(*c, c->x, c->y + d, c->cx, c->cy, *compound);
  FinishLayout(std::move(compound));
}

void FormEditor::CenterGroupHorizontally() {
  if (selection_.empty()) return;
  Control *l = selExtremes_[0], *r = selExtremes_[2];
  // The horizontal twin: left extreme, right extreme and form width give the common shift.
  int32_t d = (form_.cx + l->x - r->cx - r->x) / 2 - l->x;
  auto compound = std::make_unique<CompoundAction>(u"Horizontally center As group");
  for (Control* c : selection_) Reshape(*c, c->x + d, c->y, c->cx, c->cy, *compound);
  FinishLayout(std::move(compound));
}

// The primary stays where it is and the others are centred on it along one axis; any command other
// than kCmdCenterVert centres horizontally.
void FormEditor::CenterOnControl(int command) {
  Control* p = primary_;
  if (!p) return;
  auto compound = std::make_unique<CompoundAction>(u"Center control");
  for (Control* c : selection_) {
    if (c == p) continue;
    if (command == kCmdCenterVert) Reshape(*c, c->x, p->y + (p->cy - c->cy) / 2, c->cx, c->cy, *compound);
    else Reshape(*c, p->x + (p->cx - c->cx) / 2, c->y, c->cx, c->cy, *compound);
  }
  FinishLayout(std::move(compound));
}

void FormEditor::SpaceVertically() {
  if (selection_.size() < 3) return;
  std::vector<Control*> order = selection_;
  std::stable_sort(order.begin(), order.end(), [](const Control* a, const Control* b) {
    // Of two controls with the same top, the one further right comes first.
    return a->py != b->py ? a->py < b->py : a->px > b->px;
  });
  const Control* f = order.front();
  const Control* l = order.back();
  int32_t span = l->y + l->cy - f->y, heights = 0;
  for (const Control* c : order) heights += c->cy;
  // The gap is negative when the controls together are taller than the span, and they then overlap
  // evenly. Heights of 10 at tops 0, 12 and 45 give (55 - 30) / 2 = 12.5.
  double gap = static_cast<double>(span - heights) / static_cast<double>(order.size() - 1);
  double pos = f->y + f->cy;
  auto compound = std::make_unique<CompoundAction>(GetUiString(169));
  // The first control stays as the anchor. The position keeps its fraction from one control to the
  // next and is cut only for the rectangle, so rounding losses do not add up: with the gap of 12.5
  // the second goes to 22 (from 22.5) and the third to 45, where it was.
  for (size_t i = 1; i < order.size(); ++i) {
    Control* c = order[i];
    pos += gap;
    Reshape(*c, c->x, static_cast<int32_t>(pos), c->cx, c->cy, *compound);
    pos += c->cy;
  }
  FinishLayout(std::move(compound));
}

void FormEditor::SpaceHorizontally() {
  if (selection_.size() < 3) return;
  std::vector<Control*> order = selection_;
  std::stable_sort(order.begin(), order.end(), [](const Control* a, const Control* b) {
    // Of two controls with the same left edge, the lower one comes first.
    return a->px != b->px ? a->px < b->px : a->py > b->py;
  });
  const Control* f = order.front();
  const Control* l = order.back();
  int32_t span = l->x + l->cx - f->x, widths = 0;
  for (const Control* c : order) widths += c->cx;
  // Widths of 50 at x 0, 60 and 200 give (250 - 150) / 2 = 50, which moves the middle control to
  // 100 and leaves the last at 200.
  double gap = static_cast<double>(span - widths) / static_cast<double>(order.size() - 1);
  double pos = f->x + f->cx;
  auto compound = std::make_unique<CompoundAction>(GetUiString(168));
  for (size_t i = 1; i < order.size(); ++i) {
    Control* c = order[i];
    pos += gap;
    Reshape(*c, static_cast<int32_t>(pos), c->y, c->cx, c->cy, *compound);
    pos += c->cx;
  }
  FinishLayout(std::move(compound));
}

void FormEditor::FitToContents(int type) {
  auto compound = std::make_unique<CompoundAction>(GetUiString(185));
  for (Control* c : selection_) {
    if (!c->CanFitToContents()) continue;
    int32_t w = 0, h = 0;
    c->GetContentSize(w, h);
    // Only the width decides; the height follows it. With a width of 40 and contents of 50, type 1
    // resizes and type 2 leaves the control alone.
    if (type == 3 || (type == 1 && c->cx >= w) || (type == 2 && w >= c->cx)) continue;
    DuRect before = DialogRect(*c);
    c->cx = w;
    c->cy = h;
    UpdateHandleRects(*c);
    compound->Add(std::make_unique<ResizeControlAction>(c->serial, before, DialogRect(*c)));
  }
  FinishLayout(std::move(compound));
}

void FormEditor::OrderCommand(int command) {
  Control* p = primary_;
  if (!p) return;
  // The front is the end of the control list and the back its start. A primary is itself in the
  // list, so the size is at least 1 and the subtraction cannot wrap; the checks below keep i + 1
  // and i - 1 in range.
  size_t i = IndexOfControl(p), last = form_.Controls().size() - 1;
  switch (command) {
    case kCmdFront: if (i != last) SetControlOrder(p, last); break;
    case kCmdBack: if (i != 0) SetControlOrder(p, 0); break;
    case kCmdForward: if (i != last) SetControlOrder(p, i + 1); break;
    case kCmdBackward: if (i != 0) SetControlOrder(p, i - 1); break;
    default: break;
  }
}

bool FormEditor::IsCommandEnabled(int command) const {
  size_t n = selection_.size();
  switch (command) {
    case kCmdSameWidth: case kCmdSameHeight: case kCmdSameSize: case kCmdAlignBottoms: case kCmdAlignTops:
    case kCmdAlignRights: case kCmdAlignLefts:
      return n >= 2;
    case kCmdCenterVert: case kCmdCenterHorz:
      return n >= 1;
    case kCmdSpaceVert: case kCmdSpaceHorz:
      // The outer two controls mark the span, so spacing needs at least one more between them.
      return n >= 3;
    default:
      return true;
  }
}

// --- Tab order --------------------------------------------------------------------------

void SortControlsByPosition(std::vector<Control*>& controls, int flags) {
  const bool xDesc = flags & 1, yDesc = flags & 2, yMain = flags & 4;
  auto byX = [xDesc](const Control* a, const Control* b) { return xDesc ? a->x > b->x : a->x < b->x; };
  auto byY = [yDesc](const Control* a, const Control* b) { return yDesc ? a->y > b->y : a->y < b->y; };
  // The other axis breaks ties, and controls at the same point keep their order. Flags 5, for
  // example, sorts rows from top to bottom and each row from right to left.
  std::stable_sort(controls.begin(), controls.end(), [&](const Control* a, const Control* b) {
    if (!yMain) return a->x != b->x ? byX(a, b) : byY(a, b);
    return a->y == b->y ? byX(a, b) : byY(a, b);
  });
}

void SortControlsById(std::vector<Control*>& controls, bool descending) {
  std::stable_sort(controls.begin(), controls.end(), [descending](const Control* a, const Control* b) {
    // Compares the numeric values, not the names. The operands are swapped rather than the result
    // reversed, so controls sharing a value keep their order in both directions.
    return descending ? a->GetValue() > b->GetValue() : a->GetValue() < b->GetValue();
  });
}

void ReorderSubset(std::vector<Control*>& all, const std::vector<Control*>& listed) {
  std::vector<size_t> places;
  for (size_t i = 0; i < all.size(); ++i)
    if (std::find(listed.begin(), listed.end(), all[i]) != listed.end()) places.push_back(i);
  // A control listed twice or absent from the full list makes the counts differ, and the order is
  // then left untouched. Otherwise A B C D with D, B listed has places 1 and 3 and becomes A D C
  // B.
  if (places.size() != listed.size()) return;
  for (size_t k = 0; k < places.size(); ++k) all[places[k]] = listed[k];
}

void FormEditor::ApplyTabOrder(const std::vector<Control*>& listed) {
  auto& list = form_.MutableControls();
  std::vector<Control*> order;
  for (auto& c : list) order.push_back(c.get());
  ReorderSubset(order, listed);
  std::vector<std::unique_ptr<Control>> rebuilt;
  // The order holds each control exactly once, so each owner moves across once; a control left
  // behind would be destroyed by the assignment below. An owner already moved is null and matches
  // nothing later. The controls stay at their addresses, so pointers in the selection remain
  // valid.
  for (Control* c : order)
    for (auto& owned : list)
      if (owned.get() == c) {
        rebuilt.push_back(std::move(owned));
        break;
      }
  list = std::move(rebuilt);
  SetDocumentModified(true);
}

// --- Clipboard --------------------------------------------------------------------------------

std::vector<ControlTemplate>& ControlClipboard() {
  // Callers get the list itself, so the positions Paste changes in it last until the next copy.
  static std::vector<ControlTemplate> clipboard;
  return clipboard;
}

void ClearControlClipboard() { ControlClipboard().clear(); }

void FormEditor::CopySelection() {
  // With nothing selected the earlier clipboard contents are kept.
  if (!primary_) return;
  ClearControlClipboard();
  for (Control* c : selection_) {
    ControlTemplate t;
    c->FillTemplate(t);
    t.serial = -1;
    if (c->IsTextUnquoted()) {
      bool stringName = false;
      // Unquoted text is a symbol or number, so its value is resolved now and carried as a 16-bit
      // ordinal in place of the text.
      t.textOrdinal = static_cast<uint16_t>(GetSymbolTable().GetValueEx(c->GetScriptText(), stringName));
      t.text.clear();
    } else if (!t.textIsOrdinal) {
      t.textOrdinal = 0;
    }
    t.idValue = c->GetValue();
    t.copiedFrom = &form_;
    // The count includes the copied control itself, so it is 1 for an ID nobody shares.
    // KeepsPastedId compares it with the count at paste time.
    t.idSharers = 0;
    for (const auto& other : form_.Controls())
      if (other->GetValue() == t.idValue) ++t.idSharers;
    ControlClipboard().push_back(std::move(t));
  }
}

namespace {

// Whether a pasted control keeps the ID it was copied with (its macro and
// the macro's value): where no control of the dialog has that value yet, or,
// in the dialog it was copied from, where fewer controls have it than did
// then (it was cut, or one of the controls sharing it was deleted), so that
// a cut and paste, or a paste into another dialog, gives back the user's
// macro (IDC_ZERO of value 0, two controls given one macro) with its number.
// A copy pasted beside its original still takes a name and number of its
// own. `before` counts the controls of each value the dialog had before
// the paste.
bool KeepsPastedId(const ControlTemplate& record, const DialogForm& form, const std::map<int32_t, int>& before) {
  if (!record.hasIdName || record.idName.empty() || record.idName == u"IDC_STATIC" || record.idValue == -1)
    return false;
  const int c = ClassifyIdText(record.idName);
  if (c == 1 || c == 2 || record.idName[0] == u'-') return false;  // a number keeps itself anyway
  auto it = before.find(record.idValue);
  const int present = it == before.end() ? 0 : it->second;
  // If two controls shared the value when copied and one has since been deleted, 1 < 2 keeps the
  // ID; with both still there 2 < 2 fails and the copy gets its own.
  return present == 0 || (record.copiedFrom == &form && present < record.idSharers);
}

}  // namespace

void FormEditor::CutSelection() {
  SetDocumentModified(true);
  CopySelection();
  DeleteSelection();
}

void FormEditor::Paste(bool here, int32_t hereX, int32_t hereY) {
  auto& clipboard = ControlClipboard();
  // Checked before the selection is dropped, so a refused paste leaves it as it was.
  if (clipboard.empty() || form_.Controls().size() >= DialogForm::kMaxControls) return;
  for (Control* c : selection_) c->SetSelectedFlag(false);
  selection_.clear();
  primary_ = nullptr;
  const int32_t mo = aids_.MarginOffset();
  auto compound = std::make_unique<CompoundAction>(u"Paste");
  // Counted once before the loop, so that pasted controls sharing an ID do not count against each
  // other and can all keep it.
  std::map<int32_t, int> before;
  for (const auto& c : form_.Controls()) ++before[c->GetValue()];
  // The records are changed in place: each further paste of the same copy starts from the last
  // position and steps on by the snap distance.
  for (ControlTemplate& record : clipboard) {
    if (here) {
      record.x = hereX - record.cx / 2;
      record.y = hereY - record.cy / 2;
    } else {
      record.x += aids_.snapDistance;
      record.y += aids_.snapDistance;
    }
    // A control that would reach into the right margin starts again at the left one: width 50 at x
    // 145 with a margin of 7 makes 202, too much for a form of 200, so x becomes 7. The two axes
    // wrap separately.
    if (record.x + record.cx + mo > form_.cx) record.x = mo;
    if (record.y + record.cy + mo > form_.cy) record.y = mo;
    // AddControl gets a copy, so whatever it does to the template does not reach the clipboard.
    ControlTemplate t = record;
    t.idValueGiven = KeepsPastedId(record, form_, before);
    Control* c = AddControl(t);
    // Controls made before a failure stay and are still recorded below.
    if (!c) break;
    ControlTemplate made = record;
    // The step stores the name and value the control ended up with, which may differ from those on
    // the clipboard.
    made.idName = c->GetName();
    made.idValue = c->GetValue();
    compound->Add(std::make_unique<PasteDeleteAction>(made, c->serial, 0));
    AddToSelection(c, false);
  }
  if (compound->Size() > 0) RecordAction(std::move(compound));
  if (selection_.empty()) SelectDialog();
  UpdateExtremes();
}

void FormEditor::DeleteSelection() {
  if (selection_.empty()) return;
  // From the last place in the template to the first: the undo runs
  // backwards and puts each control back at its own place.
  auto compound = std::make_unique<CompoundAction>(u"Delete");
  const auto& list = form_.Controls();
  for (size_t i = list.size(); i-- > 0;) {
    Control* c = list[i].get();
    if (std::find(selection_.begin(), selection_.end(), c) == selection_.end()) continue;
    ControlTemplate t;
    c->FillTemplate(t);
    // The index is the place in the full list, as nothing has been removed yet. Deleting places 1
    // and 3 adds 3 and then 1, so undo restores 1 first and 3 is right again when its turn comes.
    compound->Add(std::make_unique<PasteDeleteAction>(t, c->serial, 1, i));
  }
  RecordAction(std::move(compound));
  // Serials are gathered first because removing a control changes the list being walked.
  std::vector<int32_t> doomed;
  for (const auto& c : form_.Controls())
    if (c->IsSelected()) doomed.push_back(c->serial);
  // The pointers are dropped before their controls are removed, and the extremes are worked out
  // again afterwards for the same reason.
  selection_.clear();
  primary_ = nullptr;
  for (int32_t serial : doomed) form_.RemoveControl(serial);
  UpdateExtremes();
  SelectDialog();
}

}  // namespace dlg
