// CDiagramEntity: one object on a design canvas. A rectangle in virtual
// (unzoomed) units with a type tag, title, name, group number, selection,
// eight resize handles and size limits; it draws itself at a zoom, hit-tests
// points, answers the object commands of its context menu and reads and
// writes itself as one line of text.
#pragma once

#include <string>
#include <vector>

#include "ide/designer/canvas/canvas_types.h"

namespace canvas {

class CDiagramEntityContainer;
class CDiagramEditor;

// Hit codes of every canvas hit test.
enum HitCode : int {
  HitNone = 0,
  HitBody = 1,
  HitTopLeft = 2,
  HitTop = 3,
  HitTopRight = 4,
  HitBottomLeft = 5,
  HitBottom = 6,
  HitBottomRight = 7,
  HitLeft = 8,
  HitRight = 9,
};

// Object commands (context-menu ids and SendCommand codes).
enum ObjectCommand : unsigned {
  kCmdCut = 100,
  kCmdCopy = 101,
  kCmdDuplicate = 102,
  kCmdProperties = 103,
  kCmdUp = 104,
  kCmdDown = 105,
  kCmdFront = 106,
  kCmdBack = 107,
  kCmdSelectGroup = 108,
};

struct MenuItem {
  unsigned id = 0;  // 0: separator
  std::u16string text;
  bool enabled = true;
};

// An object's optional property window (nothing in the form designer
// attaches one).
class CEntityPropertyWindow {
 public:
  virtual ~CEntityPropertyWindow() = default;
  virtual bool HasWindow() const = 0;
  virtual void CreateFromTemplate(unsigned dialogId, CDiagramEditor* parent) = 0;
  virtual void Show(bool show) = 0;
  virtual void Refresh() = 0;
  virtual void Focus() = 0;
};

// Splits text at every occurrence of the one-character separator; there is
// always at least one field and empty fields stay.
std::vector<std::u16string> SplitText(const std::u16string& text, char16_t separator);
// Leading and trailing white space removed.
std::u16string TrimText(const std::u16string& text);

class CDiagramEntity {
 public:
  CDiagramEntity();
  virtual ~CDiagramEntity();
  CDiagramEntity(const CDiagramEntity&) = delete;
  CDiagramEntity& operator=(const CDiagramEntity&) = delete;

  virtual void Clear();
  virtual CDiagramEntity* Clone();
  virtual void Copy(const CDiagramEntity* source);
  virtual bool ParseText(const std::u16string& line);
  virtual std::u16string ExportText(unsigned format);
  virtual std::u16string ToText();
  virtual CRect GetRect() const;
  virtual void SetRect(double left, double top, double right, double bottom);
  virtual void SetBounds(int left, int top, int right, int bottom);
  virtual void Offset(double dx, double dy);
  virtual void SetLeft(double v) { m_left = v; }
  virtual void SetRight(double v) { m_right = v; }
  virtual void SetTop(double v) { m_top = v; }
  virtual void SetBottom(double v) { m_bottom = v; }
  virtual void SetMinimumSize(CSize s) { m_minimum = s; }
  virtual CSize GetMinimumSize() const { return m_minimum; }
  virtual void SetMaximumSize(CSize s) { m_maximum = s; }
  virtual CSize GetMaximumSize() const { return m_maximum; }
  virtual void SetSizeLimits(CSize minimum, CSize maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
  }
  virtual void Select(int select);
  virtual int IsSelected() const { return m_selected; }
  virtual bool IntersectsRect(CRect rect) const;
  virtual int HitTestRect(CPoint point, CRect rect) const;
  virtual int HitTest(CPoint point) const { return HitTestRect(point, GetRect()); }
  virtual bool HandleCommand(unsigned command, CDiagramEntity* sender, CDiagramEditor* window);
  virtual void ShowProperties(CDiagramEditor* parent, bool show);
  virtual void ShowContextMenu(CPoint screenPoint, CDiagramEditor* owner);
  virtual void Draw(CCanvasSurface& dc, CRect rect);
  virtual Cursor GetHandleCursor(int hit) const;
  virtual void DrawAtZoom(CCanvasSurface& dc, double zoom);
  virtual std::u16string GetTitle() const { return m_title; }
  virtual void SetTitle(const std::u16string& title) { m_title = title; }
  virtual std::u16string GetName() const { return m_name; }
  virtual void SetName(const std::u16string& name) { m_name = name; }
  virtual void DrawHandles(CCanvasSurface& dc, CRect rect);
  virtual CRect GetHandleRect(int hit, CRect rect) const;
  virtual std::u16string FormatBaseText();
  virtual std::u16string SplitTypeAndData(std::u16string& line);
  virtual bool ParseBaseFields(std::u16string& data);

  std::u16string GetType() const { return m_type; }
  void SetType(const std::u16string& type) { m_type = type; }
  double GetLeft() const { return m_left; }
  double GetRight() const { return m_right; }
  double GetTop() const { return m_top; }
  double GetBottom() const { return m_bottom; }
  double GetZoom() const { return m_zoom; }
  Colour GetHandleColour() const { return m_handleColour; }
  void SetPropertyWindow(CEntityPropertyWindow* window, unsigned dialogId) {
    m_propertyWindow = window;
    m_propertyDialogId = dialogId;
  }

  // The object context menu's items (built at each call).
  static std::vector<MenuItem> ContextMenuItems();
  static std::u16string Escape(const std::u16string& text);
  static std::u16string Unescape(const std::u16string& text);

  int m_group = 0;
  CDiagramEntityContainer* m_parent = nullptr;

 protected:
  double m_left = 0, m_right = 0, m_top = 0, m_bottom = 0;
  int m_handleWidth = 6, m_handleHeight = 6;
  CSize m_minimum{1, 1};
  CSize m_maximum{-1, -1};
  double m_zoom = 1.0;
  int m_selected = 0;
  std::u16string m_type;
  std::u16string m_title;
  std::u16string m_name;
  Colour m_handleColour = Rgb(49, 106, 197);
  CEntityPropertyWindow* m_propertyWindow = nullptr;
  unsigned m_propertyDialogId = 0;
};

}  // namespace canvas
