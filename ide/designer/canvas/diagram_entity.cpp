// The canvas object: geometry with size limits, handles, hit tests,
// selection with groups, object commands and the one-line text form.
#include "ide/designer/canvas/diagram_entity.h"

#include <cstdio>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "ide/designer/canvas/diagram_container.h"
#include "ide/designer/canvas/diagram_editor.h"

namespace canvas {

namespace {

Colour DefaultSystemColour(int index) {
  switch (index) {
    case kColourWindow: return Rgb(255, 255, 255);
    case kColourBtnFace: return Rgb(240, 240, 240);
    case kColourBtnShadow: return Rgb(160, 160, 160);
    case kColour3dDkShadow: return Rgb(105, 105, 105);
    default: return 0;
  }
}
// One pointer shared by the whole program. SetSystemColourSource turns null into
// DefaultSystemColour, so SystemColourOf can call through it without a check.
Colour (*g_systemColour)(int) = DefaultSystemColour;

// An empty search string would match at every position without end, hence the early return.
void ReplaceAll(std::u16string& text, const std::u16string& from, const std::u16string& to) {
  if (from.empty()) return;
  size_t at = 0;
  while ((at = text.find(from, at)) != std::u16string::npos) {
    text.replace(at, from.size(), to);
    // The search resumes after the inserted text, so a replacement that contains the searched
    // string is not replaced again.
    at += to.size();
  }
}

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c >= 0x80) break;  // numbers are ASCII; anything else ends them
    out += static_cast<char>(c);
  }
  return out;
}

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

}  // namespace

Colour SystemColourOf(int index) { return g_systemColour(index); }
void SetSystemColourSource(Colour (*source)(int)) { g_systemColour = source ? source : DefaultSystemColour; }

// Gives one field more than there are separators and keeps empty ones: "a,,b" yields "a", "" and
// "b", and an empty text yields a single empty field.
std::vector<std::u16string> SplitText(const std::u16string& text, char16_t separator) {
  std::vector<std::u16string> fields;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator, start);
    if (at == std::u16string::npos) break;
    fields.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  fields.push_back(text.substr(start));
  return fields;
}

// For an all-blank text b runs up to e, and the result is empty.
std::u16string TrimText(const std::u16string& text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

// Text without a leading number gives 0, and whatever follows the number is ignored, so "12abc" is
// 12.
double ParseDouble(const std::u16string& text) { return std::strtod(Narrow(text).c_str(), nullptr); }
int ParseInt(const std::u16string& text) {
  // strtoll stops at the limits of long long, and the next line narrows that to int: "3000000000"
  // becomes 2147483647 instead of wrapping.
  long long v = std::strtoll(Narrow(text).c_str(), nullptr, 10);
  return static_cast<int>(std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, v)));
}

CDiagramEntity::CDiagramEntity() {
  Clear();
  m_type = u"basic";
  m_group = 0;
}

CDiagramEntity::~CDiagramEntity() = default;

void CDiagramEntity::Clear() {
  SetRect(0, 0, 0, 0);
  m_handleWidth = 6;
  m_handleHeight = 6;
  SetSizeLimits(CSize(1, 1), CSize(-1, -1));
  m_handleColour = Rgb(49, 106, 197);
  // This runs while the old parent is still set, so that container hears of the selection change
  // before the link is dropped.
  Select(0);
  m_parent = nullptr;
  SetName(u"");
}

// Returns a raw new object that the caller owns. It is a plain CDiagramEntity, even when called on
// an object of a derived class.
CDiagramEntity* CDiagramEntity::Clone() {
  auto* copy = new CDiagramEntity;
  copy->Copy(this);
  return copy;
}

// The group is not copied, and Clear leaves it alone as well: the target keeps the group it had,
// which is 0 for a fresh Clone. The source must be another object, since Clear runs before
// anything is read from it.
void CDiagramEntity::Copy(const CDiagramEntity* source) {
  Clear();
  m_handleWidth = source->m_handleWidth;
  m_handleHeight = source->m_handleHeight;
  SetSizeLimits(source->GetMinimumSize(), source->GetMaximumSize());
  // The selection is stored before the parent is known: a copy never
  // propagates its selection to a group (and carries none).
  Select(source->IsSelected());
  m_parent = source->m_parent;
  SetType(source->GetType());
  SetTitle(source->GetTitle());
  SetName(source->GetName());
  // The rectangle comes after the size limits, so it is checked against the source's limits and
  // not the defaults set by Clear.
  SetRect(source->m_left, source->m_top, source->m_right, source->m_bottom);
}

// Keeps the characters that structure a line out of titles and names: the colon ends the type,
// commas part the fields and the semicolon closes the line. A title "a,b" is stored as "a\commab".
// No replacement inserts a character that a later one searches for.
std::u16string CDiagramEntity::Escape(const std::u16string& text) {
  std::u16string out = text;
  ReplaceAll(out, u":", u"\\colon");
  ReplaceAll(out, u";", u"\\semicolon");
  ReplaceAll(out, u",", u"\\comma");
  ReplaceAll(out, u"\r\n", u"\\newline");
  return out;
}

std::u16string CDiagramEntity::Unescape(const std::u16string& text) {
  std::u16string out = text;
  // This cannot damage an escaped semicolon: in "\semicolon" the backslash stands before the s, so
  // "\colon" does not occur in it.
  ReplaceAll(out, u"\\colon", u":");
  ReplaceAll(out, u"\\semicolon", u";");
  ReplaceAll(out, u"\\comma", u",");
  ReplaceAll(out, u"\\newline", u"\r\n");
  return out;
}

// A number with six decimals, however long its integer part.
static std::u16string Fixed(double v) {
  // The first call only measures. The second passes size() + 1 because snprintf also writes a
  // terminating null, which falls on the string's own terminator. 12.5 gives "12.500000".
  int n = std::snprintf(nullptr, 0, "%f", v);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::snprintf(&text[0], text.size() + 1, "%f", v);
  return Widen(text);
}

// Writes the seven fields in the order ParseBaseFields reads them, such as
// "basic:0.000000,0.000000,10.000000,20.000000,Title,Name,0". The type is written unescaped, so it
// must not contain a colon, or SplitTypeAndData rejects the line.
std::u16string CDiagramEntity::FormatBaseText() {
  return m_type + u":" + Fixed(m_left) + u"," + Fixed(m_top) + u"," + Fixed(m_right) + u"," + Fixed(m_bottom) + u"," +
         Escape(GetTitle()) + u"," + Escape(GetName()) + u"," + Widen(std::to_string(m_group));
}

std::u16string CDiagramEntity::ToText() { return FormatBaseText() + u";"; }

std::u16string CDiagramEntity::ExportText(unsigned) { return std::u16string(); }

// On success the type is returned and line is cut down to the data after the colon. With no colon,
// or more than one, the result is empty and line stays as it was.
std::u16string CDiagramEntity::SplitTypeAndData(std::u16string& line) {
  std::vector<std::u16string> parts = SplitText(line, u':');
  if (parts.size() != 2) return std::u16string();
  line = TrimText(parts[1]);
  return TrimText(parts[0]);
}

// Parses a copy, so the caller's line is unchanged. A line of another type is refused before any
// field of this object is touched.
bool CDiagramEntity::ParseText(const std::u16string& line) {
  std::u16string data = line;
  std::u16string type = SplitTypeAndData(data);
  if (type != GetType()) return false;
  return ParseBaseFields(data);
}

// Consumes the seven base fields and leaves the rest in data for further parsing:
// "1,2,3,4,t,n,0,x,y;" leaves "x,y", without the semicolon. With fewer than seven fields it
// returns false, and both the object and data are unchanged.
bool CDiagramEntity::ParseBaseFields(std::u16string& data) {
  if (data.empty()) return false;
  std::u16string text = data;
  if (text.back() == u';') text.pop_back();
  std::vector<std::u16string> fields = SplitText(text, u',');
  if (fields.size() < 7) return false;
  SetRect(ParseDouble(fields[0]), ParseDouble(fields[1]), ParseDouble(fields[2]), ParseDouble(fields[3]));
  SetTitle(Unescape(fields[4]));
  SetName(Unescape(fields[5]));
  m_group = ParseInt(fields[6]);
  std::u16string rest;
  for (size_t i = 7; i < fields.size(); ++i) {
    if (i > 7) rest += u',';
    rest += fields[i];
  }
  data = rest;
  return true;
}

CRect CDiagramEntity::GetRect() const { return CRect(Trunc(m_left), Trunc(m_top), Trunc(m_right), Trunc(m_bottom)); }

// Stores the edges, then enforces the size limits by moving only the right and bottom edges; left
// and top stay put. A limit of -1 is off. With a minimum of 1 by 1, an empty rectangle at 10,10
// becomes 10,10,11,11. The maximum is applied last, so it wins if the two conflict. The rectangle
// is read again after each step because the step may have moved an edge.
void CDiagramEntity::SetRect(double left, double top, double right, double bottom) {
  SetLeft(left);
  SetTop(top);
  SetRight(right);
  SetBottom(bottom);
  CRect r = GetRect();
  // In double: a limit added to an edge never overflows.
  auto width = [&] { return static_cast<double>(r.right) - r.left; };
  auto height = [&] { return static_cast<double>(r.bottom) - r.top; };
  if (m_minimum.cx != -1 && width() < m_minimum.cx) SetRight(static_cast<double>(r.left) + m_minimum.cx);
  r = GetRect();
  if (m_minimum.cy != -1 && height() < m_minimum.cy) SetBottom(static_cast<double>(r.top) + m_minimum.cy);
  r = GetRect();
  if (m_maximum.cx != -1 && width() > m_maximum.cx) SetRight(static_cast<double>(r.left) + m_maximum.cx);
  r = GetRect();
  if (m_maximum.cy != -1 && height() > m_maximum.cy) SetBottom(static_cast<double>(r.top) + m_maximum.cy);
  if (m_propertyWindow && m_propertyWindow->HasWindow()) m_propertyWindow->Refresh();
}

// Orders the edges first, because SetRect takes a reversed pair for a negative width. Left 30 and
// right 10 become 10 to 30 here, whereas SetRect with a minimum width of 1 would make them 30 to
// 31.
void CDiagramEntity::SetBounds(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  SetRect(left, top, right, bottom);
}

void CDiagramEntity::Offset(double dx, double dy) {
  SetRect(m_left + dx, m_top + dy, m_right + dx, m_bottom + dy);
}

// Selecting a member of a group (any group but 0) asks the container to select the others, which
// happens in HandleCommand. Deselecting is not passed on.
void CDiagramEntity::Select(int select) {
  m_selected = select;
  if (m_parent) m_parent->NoteSelectionChange();
  if (select && m_group != 0 && m_parent) m_parent->SendCommand(kCmdSelectGroup, false, this, nullptr);
}

// The overlap runs from the larger left and top to the smaller right and bottom. Rectangles that
// only touch, such as 0 to 10 and 10 to 20, leave a zero width and do not count as intersecting.
bool CDiagramEntity::IntersectsRect(CRect rect) const {
  CRect mine = GetRect();
  rect.NormalizeRect();
  mine.NormalizeRect();
  CRect both(std::max(rect.left, mine.left), std::max(rect.top, mine.top), std::min(rect.right, mine.right),
             std::min(rect.bottom, mine.bottom));
  return !both.IsRectEmpty();
}

// Centres the handle on a corner or the middle of a side, so half of it lies outside the
// rectangle. The handle size is not scaled, so it stays the same at any zoom when rect is already
// zoomed. An unknown hit code gives a default rectangle.
CRect CDiagramEntity::GetHandleRect(int hit, CRect rect) const {
  int hw = m_handleWidth / 2, hh = m_handleHeight / 2;
  int mx = rect.left + rect.Width() / 2, my = rect.top + rect.Height() / 2;
  int cx = 0, cy = 0;
  switch (hit) {
    case HitTopLeft: cx = rect.left; cy = rect.top; break;
    case HitTop: cx = mx; cy = rect.top; break;
    case HitTopRight: cx = rect.right; cy = rect.top; break;
    case HitBottomLeft: cx = rect.left; cy = rect.bottom; break;
    case HitBottom: cx = mx; cy = rect.bottom; break;
    case HitBottomRight: cx = rect.right; cy = rect.bottom; break;
    case HitLeft: cx = rect.left; cy = my; break;
    case HitRight: cx = rect.right; cy = my; break;
    default: return CRect();
  }
  return CRect(cx - hw, cy - hh, cx + hw, cy + hh);
}

// A later match replaces an earlier one: handles win over the body, and where handles overlap on a
// small object the highest hit code wins. The loop needs the handle codes to be consecutive from
// HitTopLeft to HitRight.
int CDiagramEntity::HitTestRect(CPoint point, CRect rect) const {
  int result = HitNone;
  if (rect.PtInRect(point)) result = HitBody;
  for (int hit = HitTopLeft; hit <= HitRight; ++hit)
    if (GetHandleRect(hit, rect).PtInRect(point)) result = hit;
  return result;
}

// Returns true when this object carried out the command. Apart from properties and group
// selection, commands need both a container and a selected object.
bool CDiagramEntity::HandleCommand(unsigned command, CDiagramEntity* sender, CDiagramEditor* window) {
  bool own = m_parent && IsSelected();
  switch (command) {
    case kCmdCut: if (!own) return false; m_parent->Cut(this); return true;
    case kCmdCopy: if (!own) return false; m_parent->Copy(this); return true;
    case kCmdDuplicate:
      if (!own) return false;
      m_parent->Duplicate(this);
      // The original gives up its selection once it has been duplicated; other members of its
      // group keep theirs.
      Select(0);
      return true;
    case kCmdProperties:
      if (!IsSelected()) return false;
      ShowProperties(window, true);
      return true;
    case kCmdUp: if (!own) return false; m_parent->MoveUp(this); return true;
    case kCmdDown: if (!own) return false; m_parent->MoveDown(this); return true;
    case kCmdFront: if (!own) return false; m_parent->MoveToFront(this); return true;
    case kCmdBack: if (!own) return false; m_parent->MoveToBack(this); return true;
    case kCmdSelectGroup:
      if (sender && sender != this && sender->m_group == m_group) {
        // Sets the flag directly, because Select would send kCmdSelectGroup again and the group's
        // members would keep selecting each other without end. The command reports false even when
        // it takes effect.
        m_selected = 1;
        if (m_parent) m_parent->NoteSelectionChange();
      }
      return false;
    default: return false;
  }
}

// Creates the window on first use and only hides it afterwards, so it can be shown again. It must
// exist before it is shown, refreshed and focused.
void CDiagramEntity::ShowProperties(CDiagramEditor* parent, bool show) {
  if (!m_propertyWindow) return;
  if (show) {
    if (!m_propertyWindow->HasWindow()) m_propertyWindow->CreateFromTemplate(m_propertyDialogId, parent);
    m_propertyWindow->Show(true);
    m_propertyWindow->Refresh();
    m_propertyWindow->Focus();
  } else if (m_propertyWindow->HasWindow()) {
    m_propertyWindow->Show(false);
  }
}

std::vector<MenuItem> CDiagramEntity::ContextMenuItems() {
  return {{kCmdCut, u"Cut", true},        {kCmdCopy, u"Copy", true},   {kCmdDuplicate, u"Duplicate", true},
          {0, u"", true},                 {kCmdUp, u"Up", true},       {kCmdDown, u"Down", true},
          {kCmdFront, u"To front", true}, {kCmdBack, u"To back", true}, {0, u"", true},
          {kCmdProperties, u"Properties", true}};
}

// The choice goes through the editor's OnCommand, not straight to this object. An id of 0 means
// nothing was chosen.
void CDiagramEntity::ShowContextMenu(CPoint screenPoint, CDiagramEditor* owner) {
  if (!owner) return;
  unsigned chosen = owner->TrackMenu(ContextMenuItems(), screenPoint);
  if (chosen) owner->OnCommand(chosen);
}

void CDiagramEntity::Draw(CCanvasSurface& dc, CRect rect) { dc.Rectangle(rect, Rgb(0, 0, 0), Rgb(255, 255, 255), false); }

Cursor CDiagramEntity::GetHandleCursor(int hit) const {
  switch (hit) {
    case HitBody: return Cursor::kSizeAll;
    case HitTopLeft: case HitBottomRight: return Cursor::kSizeNWSE;
    case HitTop: case HitBottom: return Cursor::kSizeNS;
    case HitTopRight: case HitBottomLeft: return Cursor::kSizeNESW;
    case HitLeft: case HitRight: return Cursor::kSizeWE;
    default: return Cursor::kNone;
  }
}

// Each edge is scaled and rounded on its own, so objects that share an edge also share it on
// screen at any zoom. The zoom is stored before Draw runs, and the handles come last so that they
// lie on top.
void CDiagramEntity::DrawAtZoom(CCanvasSurface& dc, double zoom) {
  m_zoom = zoom;
  CRect rect(Trunc(m_left * zoom + 0.5), Trunc(m_top * zoom + 0.5), Trunc(m_right * zoom + 0.5),
             Trunc(m_bottom * zoom + 0.5));
  Draw(dc, rect);
  if (IsSelected()) DrawHandles(dc, rect);
}

// Uses the same rectangles as HitTestRect, so for the same rect the squares drawn are the ones
// that respond to the mouse.
void CDiagramEntity::DrawHandles(CCanvasSurface& dc, CRect rect) {
  for (int hit = HitTopLeft; hit <= HitRight; ++hit) dc.FillRect(GetHandleRect(hit, rect), m_handleColour);
}

}  // namespace canvas
