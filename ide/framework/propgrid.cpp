/*
 * Carries values between the property grid's items and their text form, and lists the items for
 * display. Text that is typed or picked reaches an item through SetValueText, which stores it or
 * returns false and keeps the old value, and GetValueText gives the text back. The value items
 * here hold their starting value beside the current one, so IsModified is a comparison of the two.
 * The grid owns the groups and the groups own their items, so the pointers handed out are
 * borrowed.
 */
#include "ide/framework/propgrid.h"

#include <cstring>

namespace zfw {

namespace {

std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

CMFCPropertyGridProperty* CMFCPropertyGridProperty::AddSubItem(std::unique_ptr<CMFCPropertyGridProperty> item) {
  m_items.push_back(std::move(item));
  // The pointer stays valid while more items are added, because a growing vector moves the
  // unique_ptrs and not the items.
  return m_items.back().get();
}

bool CBooleanProperty::SetValueText(const std::u16string& v) {
  if (v == TrueText()) m_value = true;
  else if (v == FalseText()) m_value = false;
  else return false;
  return true;
}

CListProperty::CListProperty(std::u16string name, std::vector<std::u16string> options, size_t index,
                             std::u16string description)
    : CMFCPropertyGridProperty(std::move(name), std::move(description)), m_options(std::move(options)) {
  // An index past the end leaves the value empty; the original is copied afterwards, so the item
  // still starts unmodified.
  if (index < m_options.size()) m_value = m_options[index];
  m_original = m_value;
}

bool CListProperty::SetValueText(const std::u16string& v) {
  for (const auto& o : m_options)
    if (o == v) {
      m_value = v;
      return true;
    }
  return false;
}

std::u16string CMFCPropertyGridFileProperty::WithDefaultExtension(const std::u16string& path,
                                                                  const std::u16string& extension) {
  if (extension.empty() || path.empty()) return path;
  size_t sep = path.find_last_of(u"\\/");
  size_t dot = path.rfind(u'.');
  // A dot counts only after the last separator: "C:\a.b\file" with "txt" becomes
  // "C:\a.b\file.txt", while "C:\a.b\file.c" stays as it is.
  if (dot != std::u16string::npos && (sep == std::u16string::npos || dot > sep)) return path;
  return path + u"." + extension;
}

void CMFCPropertyGridFileProperty::ApplyDialogResult(const std::u16string& path) {
  m_value = WithDefaultExtension(path, m_defaultExtension);
}

std::u16string CMFCPropertyGridColorProperty::GetValueText() const {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", m_color & 0xFF, (m_color >> 8) & 0xFF, (m_color >> 16) & 0xFF);
  return Ascii(buf);
}

bool CMFCPropertyGridColorProperty::SetValueText(const std::u16string& v) {
  if (v.size() != 6) return false;
  uint32_t rgb = 0;
  for (char16_t c : v) {
    int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10
                                             : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
    if (d < 0) return false;
    rgb = rgb << 4 | static_cast<uint32_t>(d);
  }
  // Red is typed first but stored in the low byte, so the outer bytes swap: "FF8000" is read as
  // 0xFF8000 and stored as 0x0080FF.
  m_color = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  return true;
}

std::u16string CMFCPropertyGridFontProperty::GetValueText() const {
  std::u16string face;
  for (char16_t c : m_font.lfFaceName) {
    if (!c) break;
    face += c;
  }
  int h = m_font.lfHeight < 0 ? -m_font.lfHeight : m_font.lfHeight;
  // Adding 48, half of 96, rounds to the nearest point: a height of -13 gives (936 + 48) / 96 =
  // 10.
  int points = (h * 72 + 48) / 96;
  return face + u"(" + Ascii(std::to_string(points)) + u")";
}

bool CMFCPropertyGridFontProperty::IsModified() const {
  const GridFont &a = m_font, &b = m_original;
  // The face names are compared over all 32 units, so the comparison needs no terminator.
  return a.lfHeight != b.lfHeight || a.lfWidth != b.lfWidth || a.lfEscapement != b.lfEscapement ||
         a.lfOrientation != b.lfOrientation || a.lfWeight != b.lfWeight || a.lfItalic != b.lfItalic ||
         a.lfUnderline != b.lfUnderline || a.lfStrikeOut != b.lfStrikeOut || a.lfCharSet != b.lfCharSet ||
         a.lfOutPrecision != b.lfOutPrecision || a.lfClipPrecision != b.lfClipPrecision ||
         a.lfQuality != b.lfQuality || a.lfPitchAndFamily != b.lfPitchAndFamily ||
         std::u16string_view(a.lfFaceName, 32) != std::u16string_view(b.lfFaceName, 32);
}

CMFCPropertyGridProperty* CMFCPropertyGridCtrl::AddProperty(std::unique_ptr<CMFCPropertyGridProperty> group) {
  m_groups.push_back(std::move(group));
  return m_groups.back().get();
}

CMFCPropertyGridProperty* CMFCPropertyGridCtrl::Item(size_t group, size_t item) const {
  CMFCPropertyGridProperty* g = GetProperty(group);
  return g ? g->GetSubItem(item) : nullptr;
}

std::vector<CMFCPropertyGridCtrl::Row> CMFCPropertyGridCtrl::Rows() const {
  std::vector<Row> rows;
  for (const auto& g : m_groups) {
    rows.push_back({g.get(), 0});
    if (!g->m_expanded) continue;
    // Only one level is listed; sub-items of an item get no row.
    for (size_t i = 0; i < g->GetSubItemsCount(); ++i) rows.push_back({g->GetSubItem(i), 1});
  }
  return rows;
}

// Looks into collapsed groups too and does not depend on whether marking is on, unlike the '*' in
// Dump.
bool CMFCPropertyGridCtrl::AnyModified() const {
  for (const auto& g : m_groups)
    for (size_t i = 0; i < g->GetSubItemsCount(); ++i)
      if (g->GetSubItem(i)->IsModified()) return true;
  return false;
}

std::u16string CMFCPropertyGridCtrl::Dump() const {
  std::u16string out;
  for (const Row& r : Rows()) {
    out += r.depth ? u"  " : u"";
    out += r.prop->m_name;
    if (r.depth) out += u" = " + r.prop->GetValueText();
    if (ShowsModified(r.prop)) out += u" *";
    out += u"\n";
  }
  return out;
}

}  // namespace zfw
