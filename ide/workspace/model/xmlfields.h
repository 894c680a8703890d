// Small element helpers shared by the project, solution and option files.
#pragma once

#include <tinyxml.h>

#include <memory>
#include <string>

namespace xmlfields {

// The first child element of that name, or nullptr (parent may be null).
TiXmlElement* First(TiXmlNode* parent, const char* name);
// The element's first child when it is a text, else nullptr.
const char* FirstText(TiXmlElement* element);
// FirstText of the first child element of that name; "" when either is missing.
std::string ChildText(TiXmlNode* parent, const char* name);
// Appends <name>text</name> (no text node for an empty text).
TiXmlElement* AppendText(TiXmlNode* parent, const char* name, const std::string& text);
// Appends an empty element.
TiXmlElement* Append(TiXmlNode* parent, const char* name);
// Puts the element in the place of the parent's first child element of its
// name, the one the readers read (a file holding two would otherwise read
// every save back one save late), or at the end when there is none. The
// element placed, or nullptr when it could not be placed.
TiXmlElement* PlaceFirst(TiXmlNode* parent, std::unique_ptr<TiXmlElement> element);
// Removes every child of the element.
void ClearChildren(TiXmlElement* element);
// Replaces the element's content by one text (none for an empty text; a
// CDATA section for white space only, which reads back as it was).
void SetText(TiXmlElement* element, const std::string& text);
// Decimal text of a number.
std::string Decimal(long long value);

// Stores the document into the file at path (system code page) through
// the whole-file write; false when the file could not be written, with the
// system's reason as a sentence in *why. With onlyWhenChanged (a save
// nobody asked for) a file that holds the same content already (also
// under other line breaks) is not written: such a save touches nothing,
// and a read-only file, as version-control tools leave them, stays quiet.
bool StoreXmlFile(TiXmlDocument* doc, const char* path, std::u16string* why = nullptr, bool onlyWhenChanged = false);

}  // namespace xmlfields
