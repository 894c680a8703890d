#include "ide/workspace/model/xmlfields.h"

#include "ide/workspace/model/storedtext.h"
#include "foundation/savetext.h"
#include "foundation/xmlenvelope.h"
#include "port/port.h"

namespace xmlfields {

TiXmlElement* First(TiXmlNode* parent, const char* name) {
  return parent ? parent->FirstChildElement(name) : nullptr;
}

const char* FirstText(TiXmlElement* element) {
  if (!element) return nullptr;
  TiXmlNode* child = element->FirstChild();
  if (!child || !child->ToText()) return nullptr;
  return child->Value();
}

std::string ChildText(TiXmlNode* parent, const char* name) {
  const char* text = FirstText(First(parent, name));
  return text ? text : "";
}

TiXmlElement* Append(TiXmlNode* parent, const char* name) {
  return parent->LinkEndChild(new TiXmlElement(name))->ToElement();
}

TiXmlElement* AppendText(TiXmlNode* parent, const char* name, const std::string& text) {
  TiXmlElement* element = Append(parent, name);
  SetText(element, text);
  return element;
}

TiXmlElement* PlaceFirst(TiXmlNode* parent, std::unique_ptr<TiXmlElement> element) {
  if (TiXmlElement* old = First(parent, element->Value())) {
    TiXmlNode* placed = parent->ReplaceChild(old, *element);
    return placed ? placed->ToElement() : nullptr;
  }
  TiXmlNode* placed = parent->LinkEndChild(element.release());
  return placed ? placed->ToElement() : nullptr;
}

void ClearChildren(TiXmlElement* element) { element->Clear(); }

void SetText(TiXmlElement* element, const std::string& text) {
  element->Clear();
  if (text.empty()) return;
  auto* node = new TiXmlText(text.c_str());
  // A reader drops a text node of white space only; a CDATA section keeps it.
  if (IsBlankText(text)) node->SetCDATA(true);
  element->LinkEndChild(node);
}

std::string Decimal(long long value) { return std::to_string(value); }

bool StoreXmlFile(TiXmlDocument* doc, const char* path, std::u16string* why, bool onlyWhenChanged) {
  const std::string bytes = XmlFileBytes(doc);
  // The file as it stands, read as the writers read it: the same content
  // under other line breaks (a file written on another system) is no
  // change either.
  TiXmlDocument onDisk;
  if (onlyWhenChanged && LoadXmlFile(&onDisk, path) != -1 && XmlFileBytes(&onDisk) == bytes) return true;
  return WriteFileWholeTold(port::FromSystemCodePage(path), bytes, why);
}

}  // namespace xmlfields
