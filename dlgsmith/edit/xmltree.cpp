#include "dlgsmith/edit/xmltree.h"

#include <tinyxml.h>

#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/textstream.h"
#include "foundation/xmlenvelope.h"
#include "port/port.h"

namespace dlg {

XmlTreeModel::XmlTreeModel() = default;
XmlTreeModel::~XmlTreeModel() = default;

namespace {

std::u16string U16(const char* text) { return port::FromUtf8(text ? text : ""); }

}  // namespace

bool XmlTreeModel::Load(const std::string& bytes, const std::u16string& title) {
  rows_.clear();
  modified_ = false;
  doc_ = std::make_unique<TiXmlDocument>();
  // The parser reads up to the first zero byte: one inside the payload is an error.
  if (bytes.find('\0') != std::string::npos) {
    doc_.reset();
  } else {
    // The parser steps over a whole UTF-8 sequence by its lead byte, so a
    // lead byte at the end of the payload takes it past the terminating
    // zero: the zeros after the text keep every such read inside the buffer.
    std::string padded = bytes;
    padded.append(8, '\0');
    // The parser, the tree and the printer take one recursive call per
    // level: a document nested deeper than the system's XML files may be is
    // refused before it is parsed.
    if (XmlNestingDepth(padded.c_str(), kMaxXmlNesting) > kMaxXmlNesting) {
      doc_.reset();
      ShowMessage(u"The elements of this file nest more than " + FormatInt(kMaxXmlNesting) +
                      u" levels deep: it cannot be shown.",
                  u"Error", kMbIconError);
      return false;
    }
    doc_->Parse(padded.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (doc_->Error() || !doc_->FirstChild()) doc_.reset();
  }
  if (!doc_) {
    ShowMessage(u"An error occured while parsing this file!", u"Error", kMbIconError);
    return false;
  }
  XmlTreeRow root;
  root.image = kXmlDocument;
  root.text = title;
  root.node = doc_.get();
  rows_.push_back(root);
  for (TiXmlNode* child = doc_->FirstChild(); child; child = child->NextSibling()) AddRows(child, 1);
  return true;
}

void XmlTreeModel::AddRows(TiXmlNode* node, int depth) {
  XmlTreeRow row;
  row.depth = depth;
  row.node = node;
  switch (node->Type()) {
    case TiXmlNode::TINYXML_ELEMENT: row.image = kXmlElement; break;
    case TiXmlNode::TINYXML_COMMENT: row.image = kXmlComment; break;
    case TiXmlNode::TINYXML_TEXT: row.image = kXmlText; break;
    case TiXmlNode::TINYXML_DECLARATION: row.image = kXmlDocument; break;
    default: row.image = kXmlUnknown; break;
  }
  if (const TiXmlDeclaration* d = node->ToDeclaration()) {
    std::string text = std::string("xml version=\"") + d->Version() + "\"";
    if (*d->Encoding()) text += std::string(" encoding=\"") + d->Encoding() + "\"";
    if (*d->Standalone()) text += std::string(" standalone=\"") + d->Standalone() + "\"";
    row.text = U16(text.c_str());
  } else {
    row.text = U16(node->Value());
  }
  rows_.push_back(row);
  if (TiXmlElement* e = node->ToElement()) {
    for (TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
      XmlTreeRow attr;
      attr.depth = depth + 1;
      attr.image = kXmlAttribute;
      attr.node = node;
      attr.attribute = a->Name();
      attr.text = U16(a->Name()) + u" = " + U16(a->Value());
      rows_.push_back(attr);
    }
  }
  for (TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) AddRows(child, depth + 1);
}

std::u16string XmlTreeModel::Category(size_t row) const {
  if (row >= rows_.size()) return {};
  switch (rows_[row].image) {
    case kXmlElement: return u"Element";
    case kXmlText: return u"Text";
    case kXmlComment: return u"Comment";
    case kXmlAttribute: return u"Attribute";
    default: return u"Unknown";
  }
}

bool XmlTreeModel::SetTextContent(size_t row, const std::u16string& text) {
  if (row >= rows_.size() || rows_[row].image != kXmlText) return false;
  std::string value = port::ToUtf8(text);
  if (value == rows_[row].node->Value()) return false;
  rows_[row].node->SetValue(value);
  rows_[row].text = text;
  modified_ = true;
  return true;
}

std::string XmlTreeModel::SaveBytes() const {
  if (!doc_) return {};
  TiXmlPrinter printer;
  printer.SetIndent("    ");
  doc_->Accept(&printer);
  return printer.Str();
}

std::u16string XmlTreeModel::Dump() const {
  std::u16string out;
  for (const XmlTreeRow& row : rows_) {
    out.append(static_cast<size_t>(row.depth) * 2, u' ');
    out += FormatInt(row.image) + u" " + row.text + u"\n";
  }
  return out;
}

}  // namespace dlg
