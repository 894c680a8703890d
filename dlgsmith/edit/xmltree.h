// The XML Tree view without its window: the payload parsed from memory into
// the rows the tree shows (each node under its parent, the attributes of an
// element as "name = value" children), the row's property category, the
// editing of text nodes and the bytes a save writes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlNode;

namespace dlg {

// Row images: the node types, and 5 for an attribute.
enum XmlRowImage : int { kXmlDocument = 0, kXmlElement = 1, kXmlComment = 2, kXmlUnknown = 3, kXmlText = 4,
                         kXmlAttribute = 5 };

struct XmlTreeRow {
  int depth = 0;
  int image = 0;
  std::u16string text;
  TiXmlNode* node = nullptr;  // the element for an attribute row
  std::string attribute;      // the attribute's name (UTF-8) on an attribute row
};

class XmlTreeModel {
 public:
  XmlTreeModel();
  ~XmlTreeModel();
  // Parses the payload; false (with the view's message, "An error occured
  // while parsing this file!") leaves the tree empty. title names the
  // document row.
  bool Load(const std::string& bytes, const std::u16string& title);
  const std::vector<XmlTreeRow>& Rows() const { return rows_; }
  // "Element", "Text", "Comment", "Attribute" or "Unknown".
  std::u16string Category(size_t row) const;
  // The content of a text row; false for other rows or no change.
  bool SetTextContent(size_t row, const std::u16string& text);
  bool IsModified() const { return modified_; }
  void SetModified(bool on) { modified_ = on; }
  // The document as a save writes it, into a file or into the resource's storage.
  std::string SaveBytes() const;
  // One row a line: the depth as indentation, the image, the text.
  std::u16string Dump() const;

 private:
  void AddRows(TiXmlNode* node, int depth);
  std::unique_ptr<TiXmlDocument> doc_;
  std::vector<XmlTreeRow> rows_;
  bool modified_ = false;
};

}  // namespace dlg
