// The envelope shared by every XML file of the system: a declaration that
// names GB2312 and one root element "Z语言文件" whose TYPE attribute tells
// what the file holds (1 solution, 2 project, 3 options, 5 debug data).
// Names, attributes and texts are system-code-page bytes.
#pragma once

#include <tinyxml.h>

#include <string>

#include "port/fs.h"

// Root element name, GBK bytes of "Z语言文件".
extern const char kXmlRootName[];

// The TYPE values of the files that use the envelope.
enum XmlFileType {
  kXmlTypeSolution = 1,  // .zsl
  kXmlTypeProject = 2,   // .zpr
  kXmlTypeOptions = 3,   // option.xml
  kXmlTypeDebugData = 5  // .zdb
};

// Deepest element nesting a file may have. TinyXML reads and frees an
// element with one recursive call per level, so a file nested thousands of
// levels deep would run the program off its stack: such a file is refused
// before TinyXML builds anything. The system's own files nest about ten
// levels deep.
constexpr int kMaxXmlNesting = 256;

// Why LoadXmlFile or ParseXmlText refused a file.
enum class XmlLoadError {
  kNone,
  kCannotOpen,  // missing or unreadable
  kTooDeep,     // elements nest deeper than kMaxXmlNesting
  kCannotParse, // not well-formed for TinyXML
  kNoRoot       // no top-level element "Z语言文件"
};

// The deepest element nesting TinyXML reaches when it parses text (up to
// its first NUL) as legacy-encoded XML: it follows TinyXML's own reading of
// tags, attribute values, comments, CDATA sections, declarations and other
// markup, so that the answer is never less than the depth of the tree
// TinyXML would build before it stops. Counting ends once the depth passes
// stopAbove.
int XmlNestingDepth(const char* text, int stopAbove);

// A decimal number read as atoi reads it (leading white space, an optional
// sign, digits up to the first non-digit; 0 without digits), except that a
// value beyond the int range gives INT_MAX or INT_MIN instead of overflowing.
int ParseXmlInt(const char* text);

// Empties the document, names it fileName, adds the declaration and a root
// with TYPE=type. With save it writes the file and answers the save result.
bool InitXmlDocument(const char* fileName, TiXmlDocument* doc, int type, bool save);
// Empties the document and loads fileName as system-code-page text, whatever
// its declaration names. Answers the root's TYPE, or -1 when the file cannot
// be read or parsed, nests too deeply or has no root element; why, when
// given, tells which.
int LoadXmlFile(TiXmlDocument* doc, const char* fileName, XmlLoadError* why = nullptr);
// Empties the document and parses text into it the same way (line breaks
// as they are). Answers false, with why set, when the text nests too deeply
// or does not parse; the root is not looked for.
bool ParseXmlText(TiXmlDocument* doc, const char* text, XmlLoadError* why = nullptr);
// The first top-level element named "Z语言文件", or nullptr.
TiXmlElement* FindXmlRoot(TiXmlDocument* doc);
// The attribute read with ParseXmlInt; 0 when absent.
int GetXmlIntAttribute(TiXmlElement* element, const char* name);
// The bytes SaveXmlFile writes for the document: the form TinyXML prints
// to a file, with CR LF line breaks on Windows.
std::string XmlFileBytes(TiXmlDocument* doc);
// The bytes XmlFileBytes writes for one node at the given depth (its
// indentation, no line break before or after it): what a writer that
// keeps the rest of a saved file as it is puts in the node's place.
std::string XmlNodeBytes(const TiXmlNode* node, int depth);
// Saves the document to fileName (system-code-page path) through the
// whole-file write (port::WriteFileWhole): a failure leaves the old file
// whole; *result and *fault (when given) tell why.
bool SaveXmlFile(TiXmlDocument* doc, const char* fileName, port::WholeWrite* result = nullptr,
                 port::WriteFault* fault = nullptr);
