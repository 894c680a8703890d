// The envelope shared by every XML file of the system: a declaration that
// names GB2312 and one root element "Z语言文件" whose TYPE attribute tells
// what the file holds (1 solution, 2 project, 3 options, 5 debug data).
// Names, attributes and texts are system-code-page bytes.
#pragma once

#include <tinyxml.h>

// Root element name, GBK bytes of "Z语言文件".
extern const char kXmlRootName[];

// The TYPE values of the files that use the envelope.
enum XmlFileType {
  kXmlTypeSolution = 1,  // .zsl
  kXmlTypeProject = 2,   // .zpr
  kXmlTypeOptions = 3,   // option.xml
  kXmlTypeDebugData = 5  // .zdb
};

// A decimal number read as atoi reads it (leading white space, an optional
// sign, digits up to the first non-digit; 0 without digits), except that a
// value beyond the int range gives INT_MAX or INT_MIN instead of overflowing.
int ParseXmlInt(const char* text);

// Empties the document, names it fileName, adds the declaration and a root
// with TYPE=type. With save it writes the file and answers the save result.
bool InitXmlDocument(const char* fileName, TiXmlDocument* doc, int type, bool save);
// Empties the document and loads fileName as system-code-page text, whatever
// its declaration names. Answers the root's TYPE, or -1 when the file cannot
// be read or parsed or has no root element.
int LoadXmlFile(TiXmlDocument* doc, const char* fileName);
// The first top-level element named "Z语言文件", or nullptr.
TiXmlElement* FindXmlRoot(TiXmlDocument* doc);
// The attribute read with ParseXmlInt; 0 when absent.
int GetXmlIntAttribute(TiXmlElement* element, const char* name);
// Saves the document to fileName (system-code-page path).
bool SaveXmlFile(TiXmlDocument* doc, const char* fileName);
