// The property grid's item model: groups of items, each with a name, a
// description, a value and its kind (boolean, fixed list, text, file,
// folder, colour, font), modified-value marking and read-back by position.
// The grid window (win32/propgrid) draws it and edits through it; other
// windows (the form designer) add their own kinds by deriving from
// CMFCPropertyGridProperty.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zfw {

// 0x00BBGGRR.
using GridColor = uint32_t;

// A font description in LOGFONTW's field order and sizes.
struct GridFont {
  int32_t lfHeight = 0, lfWidth = 0, lfEscapement = 0, lfOrientation = 0, lfWeight = 0;
  uint8_t lfItalic = 0, lfUnderline = 0, lfStrikeOut = 0, lfCharSet = 0, lfOutPrecision = 0, lfClipPrecision = 0,
          lfQuality = 0, lfPitchAndFamily = 0;
  char16_t lfFaceName[32] = {};
};
static_assert(sizeof(GridFont) == 92, "GridFont has LOGFONTW's layout");

enum class PropKind { Group, Boolean, List, Text, File, Folder, Color, Font, Custom };

// How the value column edits an item.
enum class PropEditor {
  None,    // a group
  Text,    // an in-place edit
  Choice,  // a drop-down of fixed texts
  Button,  // the "..." button opens a dialog (file, folder, colour, font)
};

class CMFCPropertyGridProperty {
 public:
  CMFCPropertyGridProperty(std::u16string name, std::u16string description = {})
      : m_name(std::move(name)), m_description(std::move(description)) {}
  virtual ~CMFCPropertyGridProperty() = default;

  virtual PropKind Kind() const { return PropKind::Group; }
  virtual PropEditor Editor() const { return PropEditor::None; }
  // The text of the value column.
  virtual std::u16string GetValueText() const { return {}; }
  // Sets the value from text typed or chosen; false when refused.
  virtual bool SetValueText(const std::u16string&) { return false; }
  // The texts of a drop-down (Choice editors).
  virtual std::vector<std::u16string> Options() const { return {}; }
  // True when the value differs from the one the item was created with.
  virtual bool IsModified() const { return false; }

  // Sub-items (groups hold items).
  CMFCPropertyGridProperty* AddSubItem(std::unique_ptr<CMFCPropertyGridProperty> item);
  size_t GetSubItemsCount() const { return m_items.size(); }
  CMFCPropertyGridProperty* GetSubItem(size_t i) const { return i < m_items.size() ? m_items[i].get() : nullptr; }

  std::u16string m_name;
  std::u16string m_description;
  bool m_expanded = true;

 protected:
  std::vector<std::unique_ptr<CMFCPropertyGridProperty>> m_items;
};

// A value held as text (text items, and the base of file and folder items).
class CTextProperty : public CMFCPropertyGridProperty {
 public:
  CTextProperty(std::u16string name, std::u16string value, std::u16string description)
      : CMFCPropertyGridProperty(std::move(name), std::move(description)), m_value(value), m_original(value) {}
  PropKind Kind() const override { return PropKind::Text; }
  PropEditor Editor() const override { return PropEditor::Text; }
  std::u16string GetValueText() const override { return m_value; }
  bool SetValueText(const std::u16string& v) override {
    m_value = v;
    return true;
  }
  bool IsModified() const override { return m_value != m_original; }

 protected:
  std::u16string m_value, m_original;
};

class CBooleanProperty : public CMFCPropertyGridProperty {
 public:
  CBooleanProperty(std::u16string name, bool value, std::u16string description)
      : CMFCPropertyGridProperty(std::move(name), std::move(description)), m_value(value), m_original(value) {}
  PropKind Kind() const override { return PropKind::Boolean; }
  PropEditor Editor() const override { return PropEditor::Choice; }
  std::u16string GetValueText() const override { return m_value ? TrueText() : FalseText(); }
  bool SetValueText(const std::u16string& v) override;
  std::vector<std::u16string> Options() const override { return {TrueText(), FalseText()}; }
  bool IsModified() const override { return m_value != m_original; }
  bool GetBool() const { return m_value; }
  void SetBool(bool v) { m_value = v; }
  // The value as a 32-bit integer, as a variant boolean converts: -1 or 0.
  int32_t GetInt() const { return m_value ? -1 : 0; }
  // The grid's yes/no texts, the same words as the designer's yes/no rows.
  static std::u16string TrueText() { return u"是"; }
  static std::u16string FalseText() { return u"否"; }

 private:
  bool m_value, m_original;
};

// A fixed list whose text cannot be typed.
class CListProperty : public CMFCPropertyGridProperty {
 public:
  CListProperty(std::u16string name, std::vector<std::u16string> options, size_t index, std::u16string description);
  PropKind Kind() const override { return PropKind::List; }
  PropEditor Editor() const override { return PropEditor::Choice; }
  std::u16string GetValueText() const override { return m_value; }
  bool SetValueText(const std::u16string& v) override;
  std::vector<std::u16string> Options() const override { return m_options; }
  bool IsModified() const override { return m_value != m_original; }

 private:
  std::vector<std::u16string> m_options;
  std::u16string m_value, m_original;
};

class CMFCPropertyGridFileProperty : public CTextProperty {
 public:
  // filter: '|'-separated pairs of description and pattern.
  CMFCPropertyGridFileProperty(std::u16string name, std::u16string value, std::u16string defaultExtension,
                               std::u16string filter, std::u16string description)
      : CTextProperty(std::move(name), std::move(value), std::move(description)),
        m_defaultExtension(std::move(defaultExtension)),
        m_filter(std::move(filter)) {}
  PropKind Kind() const override { return PropKind::File; }
  PropEditor Editor() const override { return PropEditor::Button; }
  // A name chosen in the file dialog: the default extension is appended
  // when its file name has no extension, as the open-file dialog does.
  void ApplyDialogResult(const std::u16string& path);
  static std::u16string WithDefaultExtension(const std::u16string& path, const std::u16string& extension);

  std::u16string m_defaultExtension, m_filter;
};

class CMFCPropertyGridFolderProperty : public CTextProperty {
 public:
  CMFCPropertyGridFolderProperty(std::u16string name, std::u16string value, std::u16string description)
      : CTextProperty(std::move(name), std::move(value), std::move(description)) {}
  PropKind Kind() const override { return PropKind::Folder; }
  PropEditor Editor() const override { return PropEditor::Button; }
};

class CMFCPropertyGridColorProperty : public CMFCPropertyGridProperty {
 public:
  CMFCPropertyGridColorProperty(std::u16string name, GridColor color, std::u16string description)
      : CMFCPropertyGridProperty(std::move(name), std::move(description)), m_color(color), m_original(color) {}
  PropKind Kind() const override { return PropKind::Color; }
  PropEditor Editor() const override { return PropEditor::Button; }
  // "RRGGBB" in hexadecimal, as the value column shows it.
  std::u16string GetValueText() const override;
  bool SetValueText(const std::u16string& v) override;
  bool IsModified() const override { return m_color != m_original; }
  // The "其他..." button (further colours in a colour dialog).
  void EnableOtherButton(std::u16string text) { m_otherText = std::move(text); }
  // The "默认" button selects this colour.
  void EnableAutomaticButton(std::u16string text, GridColor color) {
    m_defaultText = std::move(text);
    m_default = color;
    m_hasDefault = true;
  }
  void PressDefault() {
    if (m_hasDefault) m_color = m_default;
  }
  GridColor GetColor() const { return m_color; }
  void SetColor(GridColor c) { m_color = c; }

  std::u16string m_otherText, m_defaultText;
  GridColor m_default = 0;
  bool m_hasDefault = false;

 private:
  GridColor m_color, m_original;
};

class CMFCPropertyGridFontProperty : public CMFCPropertyGridProperty {
 public:
  CMFCPropertyGridFontProperty(std::u16string name, const GridFont& font, uint32_t dialogFlags,
                               std::u16string description)
      : CMFCPropertyGridProperty(std::move(name), std::move(description)), m_dialogFlags(dialogFlags),
        m_font(font), m_original(font) {}
  PropKind Kind() const override { return PropKind::Font; }
  PropEditor Editor() const override { return PropEditor::Button; }
  // "face(points)" with the height in pixels at 96 dots per inch.
  std::u16string GetValueText() const override;
  bool IsModified() const override;
  const GridFont& GetLogFont() const { return m_font; }
  void SetLogFont(const GridFont& f) { m_font = f; }
  uint32_t m_dialogFlags;

 private:
  GridFont m_font, m_original;
};

// The grid: its groups in order, the switches the pages set, and the
// selection that the description area follows.
class CMFCPropertyGridCtrl {
 public:
  CMFCPropertyGridCtrl() = default;
  CMFCPropertyGridCtrl(const CMFCPropertyGridCtrl&) = delete;
  CMFCPropertyGridCtrl& operator=(const CMFCPropertyGridCtrl&) = delete;
  virtual ~CMFCPropertyGridCtrl() = default;

  CMFCPropertyGridProperty* AddProperty(std::unique_ptr<CMFCPropertyGridProperty> group);
  size_t GetPropertyCount() const { return m_groups.size(); }
  CMFCPropertyGridProperty* GetProperty(size_t i) const { return i < m_groups.size() ? m_groups[i].get() : nullptr; }
  // Item i of group g, by position; nullptr outside.
  CMFCPropertyGridProperty* Item(size_t group, size_t item) const;
  void RemoveAll() { m_groups.clear(); }

  // The visible rows: groups, and the items of expanded groups.
  struct Row {
    CMFCPropertyGridProperty* prop;
    int depth;  // 0 group, 1 item
  };
  std::vector<Row> Rows() const;
  // True when any item differs from its value at creation.
  bool AnyModified() const;
  // Shows a modified value in bold when marking is on.
  bool ShowsModified(const CMFCPropertyGridProperty* p) const { return m_markModified && p && p->IsModified(); }

  void EnableHeaderCtrl(bool on) { m_header = on; }
  void EnableDescriptionArea(bool on) { m_descriptionArea = on; }
  void SetVSDotNetLook(bool on) { m_vsDotNetLook = on; }
  void MarkModifiedProperties(bool on) { m_markModified = on; }
  bool IsMarkModifiedProperties() const { return m_markModified; }

  // One line per row: depth, name, value, a '*' for a marked value.
  std::u16string Dump() const;

  bool m_header = true;
  bool m_descriptionArea = false;
  bool m_vsDotNetLook = false;
  bool m_markModified = false;
  CMFCPropertyGridProperty* m_selected = nullptr;

 private:
  std::vector<std::unique_ptr<CMFCPropertyGridProperty>> m_groups;
};

}  // namespace zfw
