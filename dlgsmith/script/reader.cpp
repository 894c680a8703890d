// Script reader: locating and loading files, comment removal, the
// preprocessor with its macro tables, constant expressions and the lexical
// routines the statement parser calls.
#include "dlgsmith/script/reader.h"

#include <algorithm>
#ifndef _WIN32
#include <filesystem>
#endif

#include "dlgsmith/kinds/images.h"
#include "dlgsmith/kinds/vkeys.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/headerfile.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/symbols.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"
#include "dlgsmith/script/reader_impl.h"
#include "port/fs.h"
#include "port/port.h"

namespace dlg {

namespace {

// Deep enough for any real header; a deeper chain is a runaway.
constexpr int kMaxNesting = 200;
constexpr int kMaxIncludeDepth = 64;
// Conditional sections nest by recursion; real headers stay far below this.
constexpr int kMaxConditionalDepth = 256;
// The characters one macro use outside any other may expand or evaluate to,
// through all the macros it reaches: macros that double at every level
// would otherwise grow without bound in time and memory.
constexpr size_t kMaxMacroWork = size_t{1} << 20;
// The macro work of a whole read (or evaluation): a fixed amount, and as
// much again for each character read. Each use stays under the limit
// above, but a text that uses a costly macro again and again would
// otherwise take time (and memory) far beyond its size.
constexpr size_t kBaseReadMacroWork = size_t{4} << 20;
constexpr size_t kReadMacroWorkPerChar = 16;

// Asked of nearly every character read: kept inline in the large loops
// that ask them.
[[gnu::always_inline]] inline bool IsIdentStart(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}
[[gnu::always_inline]] inline bool IsIdentChar(char16_t c) {
  return IsIdentStart(c) || (c >= u'0' && c <= u'9') || c == u'$';
}
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsAlnum(char16_t c) { return IsIdentStart(c) || IsDigit(c); }
// Whether a text names anything: an identifier outside the numbers in it
// (0x1F and 10L are numbers).
bool NamesSomething(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsDigit(text[i])) {
      while (i + 1 < text.size() && IsAlnum(text[i + 1])) ++i;
    } else if (IsIdentStart(text[i])) {
      return true;
    }
  }
  return false;
}
// What a macro's expansion leaves after itself, so that its last token and
// the text after it stay two tokens: a blank to every reader, but no
// blank the # operator quotes (S(VMAJ.VMIN) quotes "2.5", as the C
// preprocessor does). The preprocessed text holds a plain blank instead.
constexpr char16_t kSoftBlank = 0xFFFF;
bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\f' || c == u'\v' || c == 0xFEFF || c == kSoftBlank;
}
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}
// Whether a macro body holds the word "defined" (any case), which a
// condition reads as the operator, its operand unexpanded.
bool NamesDefined(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsIdentStart(text[i])) {
      size_t e = i;
      while (e < text.size() && IsIdentChar(text[e])) ++e;
      if (e - i == 7 && EqualNoCase(text.substr(i, 7), u"defined")) return true;
      i = e - 1;
    } else if (IsDigit(text[i])) {
      while (i + 1 < text.size() && IsAlnum(text[i + 1])) ++i;
    }
  }
  return false;
}

// Copies a number as the C preprocessor takes it, one token: the digits
// and every letter, digit, "_" and "." after them, and a sign after an
// exponent's e or p ("45.NONE" is a number, NONE no macro in it).
void CopyNumber(Cursor& c, std::u16string& out) {
  while (!c.AtEnd()) {
    const char16_t ch = c.Peek();
    if ((ch == u'+' || ch == u'-') && !out.empty()) {
      const char16_t e = Lower(out.back());
      if (e != u'e' && e != u'p') break;
    } else if (!IsAlnum(ch) && ch != u'.') {
      break;
    }
    out += ch;
    ++c.pos;
  }
}

std::u16string ExtensionOf(std::u16string_view name) {
  size_t dot = name.rfind(u'.');
  size_t sep = name.find_last_of(u"\\/");
  if (dot == std::u16string_view::npos || (sep != std::u16string_view::npos && dot < sep)) return {};
  return std::u16string(name.substr(dot + 1));
}

// Removes a name from a set when the scope ends (also on a failure).
struct ActiveGuard {
  std::set<std::u16string>& set;
  std::u16string name;
  int& nesting;
  ActiveGuard(std::set<std::u16string>& s, std::u16string n, int& depth) : set(s), name(std::move(n)), nesting(depth) {
    set.insert(name);
    ++nesting;
  }
  ~ActiveGuard() {
    set.erase(name);
    --nesting;
  }
};

// Counts the arguments of a function-like macro being expanded: they nest
// like the macro's body does, but do not make the macro active.
struct ArgumentGuard {
  int& depth;
  int& nesting;
  ArgumentGuard(int& d, int& n) : depth(d), nesting(n) {
    ++depth;
    ++nesting;
  }
  ~ArgumentGuard() {
    --depth;
    --nesting;
  }
};

char16_t TranslateEscape(char16_t c) {
  switch (c) {
    case u'a': return 7;
    case u'b': return 8;
    case u'f': return 12;
    case u'n': return 10;
    case u'r': return 13;
    case u't': return 9;
    case u'v': return 11;
    case u'\'': case u'"': case u'?': case u'\\': return c;
    default: return 0;
  }
}

// A carriage return alone ends a line as a line feed or CR LF does, for
// the compilers as for every reader: it becomes a line feed, so that the
// text keeps its length and a position in it stays the file's.
void LoneCrToLineFeed(std::u16string& text) {
  for (size_t i = text.find(u'\r'); i != std::u16string::npos; i = text.find(u'\r', i + 1))
    if (i + 1 == text.size() || text[i + 1] != u'\n') text[i] = u'\n';
}

// The line ends (LF, CR LF or a lone CR) in the bytes before a position.
int32_t LineEndsBefore(std::string_view bytes, size_t end) {
  int32_t n = 0;
  for (size_t i = 0; i < end; ++i)
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) ++n;
  return n;
}

// Only plain files are read: a device named by an include (a stream
// without end) must not hang the read.
bool IsRegularFile(const std::u16string& path) {
#ifdef _WIN32
  (void)path;
  return true;
#else
  std::error_code error;
  return std::filesystem::is_regular_file(port::NativePath(path), error);
#endif
}

}  // namespace

ScriptReader& ScriptReader::Get() {
  static ScriptReader reader;
  return reader;
}

// --- Errors -----------------------------------------------------------------------------------

void ScriptReader::Fail(std::u16string text) {
  if (!errorSet) {
    errorSet = true;
    error.text = std::move(text);
    error.line = line;
    error.file = currentPath;
  }
  throw ScriptFailure{};
}

void ScriptReader::FailUnexpected(char16_t ch) {
  std::u16string text = u"' ' character unexpected";
  text[1] = ch;
  Fail(text);
}

void ScriptReader::FailExpected(char16_t ch) {
  std::u16string text = u"'?' character expected.";
  text[1] = ch;
  Fail(text);
}

// --- Reading a script -------------------------------------------------------------------------

void ScriptReader::Reset() {
  macros.clear();
  functions.clear();
  expansionMemos.clear();
  valueMemos[0].clear();
  valueMemos[1].clear();
  memoReaders.clear();
  memoLookups.clear();
  expansions.clear();
  expansionNames.clear();
  active.clear();
  openFiles.clear();
  filesRead.clear();
  nesting = 0;
  argumentDepth = 0;
  conditionalDepth = 0;
  macroWork = 0;
  totalMacroWork = 0;
  macroWorkAllowance = kBaseReadMacroWork;
  line = 1;
  errorSet = false;
  errorReported = false;
  error = ScriptError{};
  phase = 0;
  pending = kPendingEnd;
  depth = 0;
  includePathFlag = false;
  headerIncludes = nullptr;
  preprocessing = false;
  notActive = false;
  removedBits = 0;
  livePragmas = 0;
  includedStatements.clear();
  includedLast.reset();
  usedStrings.clear();
  currentPath.clear();
  currentFolder.clear();
  ResetImageIds();
}

void ScriptReader::DefineBuiltIns() {
  for (const char16_t* word : {u"PRELOAD", u"LOADONCALL", u"FIXED", u"MOVEABLE", u"DISCARDABLE", u"PURE",
                               u"IMPURE", u"SHARED", u"NONSHARED", u"RC_INVOKED", u"_WIN32"})
    macros[word] = ObjectMacro{{}, true, {}};
  for (char16_t c = u'A'; c <= u'Z'; ++c)
    macros[std::u16string(u"VK_") + c] = ObjectMacro{FormatUnsigned(c), true, {}};
  for (char16_t c = u'0'; c <= u'9'; ++c)
    macros[std::u16string(u"VK_") + c] = ObjectMacro{FormatUnsigned(c), true, {}};
}

void ScriptReader::BuildIncludeSearchPath() {
  searchList.clear();
  std::u16string program = port::ProgramFolder();
  std::set<std::u16string> seen;
  // Depth first; every folder once, links and junctions never followed, so
  // that a loop in the file system cannot make the walk endless.
  std::function<void(const std::u16string&)> walk = [&](const std::u16string& folder) {
    std::u16string full = port::FullPath(folder);
    if (!seen.insert(full).second) return;
    searchList.push_back(full);
    std::vector<port::FolderEntry> entries;
    if (!port::ListFolder(full, entries)) return;
    for (const auto& e : entries) {
      if (!e.facts.isFolder || e.facts.isReparsePoint) continue;
      if (!e.name.empty() && e.name[0] == u'.') continue;
      walk(JoinPath(full, e.name));
    }
  };
  for (const std::u16string& configured : GetSettings().includePaths) {
    if (configured.empty()) continue;
    std::u16string folder = IsAbsolutePath(configured) ? configured : JoinPath(program, configured);
    if (port::FolderExists(folder)) walk(folder);
  }
}

bool ScriptReader::ParseRcScript(const std::u16string& given, bool isMain, char16_t openChar, char16_t closeChar) {
  Document& doc = GetDocument();
  std::u16string name = given;
  std::replace(name.begin(), name.end(), u'/', u'\\');
  std::u16string path;
  bool viaSearch = false;
  // The places looked at before the file was found are inputs too: a
  // header written there later is the one read next time.
  auto lookup = [&]() {
    for (const std::u16string& folder : searchList) {
      std::u16string candidate = JoinPath(folder, name);
      if (port::FileExists(candidate)) {
        path = candidate;
        viaSearch = true;
        return true;
      }
      filesRead.push_back(port::FullPath(candidate));
    }
    return false;
  };
  if (isMain || IsAbsolutePath(name)) {
    path = name;
  } else if (openChar == u'<') {
    lookup();
  } else {
    path = JoinPath(currentFolder, name);
    if (!port::FileExists(path)) {
      filesRead.push_back(port::FullPath(path));
      path.clear();
      lookup();
    } else {
      std::u16string ext = ExtensionOf(name);
      if (!port::SameFile(port::FullPath(path), port::FullPath(JoinPath(doc.folder, GetSettings().headerName))) &&
          !EqualNoCase(ext, u"dlg"))
        doc.severalIncludes = true;
    }
  }
  if (path.empty()) {
    std::u16string question = given + u" could not be found in any include path.";
    // Without a user interface a missing include ends the read: skipping a
    // .dlg file would silently drop its dialogs.
    if (InConversionMode()) Fail(question);
    int answer = ShowMessage(question + u" Do you want to continue anyway?", u"Dlgsmith", kMbYesNo | kMbIconQuestion);
    if (answer == kIdYes) return true;
    errorReported = true;
    Fail(question);
  }
  // The resource header: the file next to the script that the save writes
  // (judged by the file opened, however the include spells it: "./", "..\"
  // back into the folder, another case), or one of that name found
  // through the include paths. The written header takes the name and
  // would hide the one found, so it keeps that header's text and adds the
  // document's symbols to it, and the script includes it once.
  const bool isHeader =
      !isMain && depth == 1 &&
      (viaSearch ? EqualNoCase(name, GetSettings().headerName)
                 : port::SameFile(port::FullPath(path), port::FullPath(JoinPath(doc.folder, GetSettings().headerName))));
  // The script writer writes the header's include itself.
  if (depth == 1 && !isHeader) {
    std::u16string entry;
    entry += openChar;
    entry += given;
    entry += closeChar;
    doc.includes.push_back(entry);
    std::u16string ext = ExtensionOf(name);
    if (viaSearch && !isHeader && (EqualNoCase(ext, u"h") || EqualNoCase(ext, u"hpp") || EqualNoCase(ext, u"hh")) &&
        std::find(doc.searchedHeaders.begin(), doc.searchedHeaders.end(), entry) == doc.searchedHeaders.end())
      doc.searchedHeaders.push_back(entry);
  }
  std::u16string full = port::FullPath(path);
  for (const std::u16string& open : openFiles)
    if (port::SameFile(open, full)) Fail(given + u" includes itself.");
  if (depth > kMaxIncludeDepth) Fail(u"Includes nested too deeply.");

  std::string bytes;
  port::FileFacts facts;
  bool readable = port::GetFileFacts(path, facts) && !facts.isFolder && IsRegularFile(path);
  if (!readable || !port::ReadWholeFile(path, bytes)) {
    if (InConversionMode()) Fail(u"Cannot open " + path);
    ShowMessage(u"Cannot open " + path, u"Dlgsmith", kMbOk | kMbIconError);
    errorReported = true;
    Fail(u"Cannot open " + path);
  }
  filesRead.push_back(full);
  macroWorkAllowance += kReadMacroWorkPerChar * bytes.size();
  std::u16string ext = ExtensionOf(name);
  // C headers and sources give their definitions only (the C code in them
  // is no resource statement); every other file (.rc, .dlg, .rc2, .ver,
  // .rcv, ...) is a script whose statements are compiled.
  bool isScript = isMain || !(EqualNoCase(ext, u"h") || EqualNoCase(ext, u"c"));

  // The enclosing file's reading state comes back after the include.
  std::u16string savedPath = currentPath, savedFolder = currentFolder;
  bool savedFlag = includePathFlag;
  int32_t savedLine = line;
  int savedPhase = phase;
  currentPath = full;
  currentFolder = FolderOf(full);
  // A file next to a header that came through the search list is part of
  // that header set too.
  includePathFlag = viaSearch || (!isMain && savedFlag);
  openFiles.push_back(full);
  // Expansion positions belong to one file's preprocessed text.
  std::vector<std::pair<size_t, const std::u16string*>> savedExpansions;
  savedExpansions.swap(expansions);
  // So do its sections' code pages.
  std::vector<std::pair<size_t, uint32_t>> savedSections;
  savedSections.swap(sectionCodePages);
  // And the files it includes.
  std::vector<IncludedStatements> savedIncluded;
  savedIncluded.swap(includedStatements);
  // The code page in force where this file begins: the including file's.
  const uint32_t includingCodePage = isMain ? 0 : codePageInForce;
  struct Restore {
    ScriptReader& r;
    std::u16string path, folder;
    bool flag;
    int32_t line;
    int phase;
    std::vector<std::pair<size_t, const std::u16string*>>& expansions;
    HeaderReading* headerReading;
    int headerBase;
    std::vector<std::pair<size_t, uint32_t>>& sections;
    const std::string* fileBytes;
    std::string* fileBytesStore;
    std::u16string* fileText;
    uint32_t fileCodePage, codePageInForce;
    bool provisional;
    int32_t scannedPragmaLine;
    std::vector<IncludedStatements>& included;
    HeaderReading* headerIncludes;
    ~Restore() {
      r.expansions.swap(expansions);
      r.sectionCodePages.swap(sections);
      r.includedStatements.swap(included);
      r.fileBytes = fileBytes;
      r.fileBytesStore = fileBytesStore;
      r.fileText = fileText;
      r.includedEndCodePage = r.codePageInForce;
      r.fileCodePage = fileCodePage;
      r.codePageInForce = codePageInForce;
      r.provisionalPragma = provisional;
      r.scannedPragmaLine = scannedPragmaLine;
      r.headerReading = headerReading;
      r.headerBase = headerBase;
      r.headerIncludes = headerIncludes;
      if (!r.errorSet) {
        r.currentPath = path;
        r.currentFolder = folder;
        r.line = line;
      }
      r.includePathFlag = flag;
      r.phase = phase;
      r.openFiles.pop_back();
    }
  } restore{*this,          savedPath,      savedFolder,  savedFlag,         savedLine,
            savedPhase,     savedExpansions, headerReading, headerBase,       savedSections,
            fileBytes,      fileBytesStore, fileText,     fileCodePage,      codePageInForce,
            provisionalPragma, scannedPragmaLine, savedIncluded, headerIncludes};
  // What the resource header's own text holds is recorded as its reading;
  // of the headers it includes (and those they include), the names they
  // define.
  if (headerReading) headerIncludes = headerReading;
  headerReading = nullptr;

  // One walk of the bytes finds the encoding and the first pragma.
  const ScriptBytesScan scan = ScanScriptBytes(bytes);
  const bool pragma = scan.pragma, marked = scan.marked;
  const int encoding = scan.encoding;
  const bool sevenBit = std::all_of(bytes.begin(), bytes.end(), [](char b) { return (b & 0x80) == 0; });
  // The compilers read the text before a file's first live "#pragma
  // code_page" in the code page in force where the file begins: the
  // including file's, and for the main script the one a script naming
  // none is read in (UTF-8 for a UTF-8 file, else the system's). A mark
  // and UTF-16 decide for themselves.
  uint32_t startCodePage = encoding == 1 ? 0 : marked ? 65001 : includingCodePage;
  if (encoding != 1 && startCodePage == 0)
    startCodePage = !sevenBit && scan.guess == 2 ? 65001 : port::SystemCodePageNumber();
  const size_t pragmaAt = encoding == 1 ? std::string::npos : scan.pragmaAt;
  const uint32_t scannedCodePage = encoding == 1 ? 0 : scan.pragmaCodePage;
  // The resource header that is remembered for its merge keeps the text a
  // plain decoding gives, which the merge compares with.
  const bool remembered = isHeader && !GetHeaderMemory().valid;
  // Where the bytes before the first pragma are 7-bit the whole file is
  // decoded once, in that pragma's code page, until the preprocessor finds
  // it dead; otherwise in the code page the file begins in, and again from
  // each live pragma on.
  uint32_t decodeCodePage = startCodePage;
  bool provisional = false;
  if (pragma && !marked && encoding != 1 && pragmaAt != std::string::npos &&
      std::all_of(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(pragmaAt),
                  [](char b) { return (b & 0x80) == 0; })) {
    decodeCodePage = scannedCodePage == 65001 ? 65001 : scan.bytesCodePage;
    provisional = true;
  }
  std::u16string text = remembered || marked || encoding == 1 ? DecodeScriptBytes(bytes, encoding, scan.bytesCodePage)
                                                              : DecodeCodePageScript(bytes, decodeCodePage);
  if (remembered) decodeCodePage = encoding == 1 ? 0 : encoding == 2 ? 65001 : scan.bytesCodePage;
  // The resource header next to the script is remembered as it was, so
  // that writing it back keeps what the document does not change.
  if (isHeader && !GetHeaderMemory().valid) {
    HeaderMemory& header = GetHeaderMemory();
    header.valid = true;
    header.path = full;
    header.bytes = bytes;
    header.text = text;
    header.encoding = encoding;
    header.marked = marked;
    header.reading = HeaderReading();
    header.symbols.clear();
    headerReading = &header.reading;
    headerBodies.clear();
    headerBase = conditionalDepth;
  }
  if (isMain) {
    doc.scriptEncoding = marked || pragma || encoding == 1 || !sevenBit ? encoding : -1;
    doc.readEncoding = doc.scriptEncoding;
    doc.codePagePragma = pragma;
    // Kept also when this system does not convert it: the script's narrow
    // numeric escapes mean bytes of that code page.
    doc.codePage = scannedCodePage;
    doc.codePageAfterIncludes = false;
    doc.readEscapeCodePage = encoding == 1 ? port::SystemCodePageNumber() : startCodePage;
  }
  // A "#pragma code_page" may switch the code page of the bytes after it:
  // the text from there on is decoded again in that one. A file that
  // names no code page has no use for its bytes (they are read again if an
  // included file switches the code page), and a large script is not held
  // three times over while its statements are read.
  fileCodePage = encoding == 1 ? 0 : decodeCodePage;
  codePageInForce = startCodePage;
  provisionalPragma = provisional && !remembered;
  scannedPragmaLine = 0;
  if (scannedCodePage != 0 && pragmaAt != std::string::npos)
    scannedPragmaLine = 1 + LineEndsBefore(bytes, pragmaAt);
  fileText = &text;
  fileBytes = nullptr;
  fileBytesStore = &bytes;
  if (bytes.find("code_page") != std::string::npos) fileBytes = &bytes;
  else std::string().swap(bytes);
  // The text before the first live pragma is in the code page the file
  // begins in, and so are its narrow escapes.
  if (encoding != 1) sectionCodePages.emplace_back(0, startCodePage);
  // A DOS end-of-file mark (Ctrl+Z) ends the text.
  size_t eof = text.find(u'\x1A');
  if (eof != std::u16string::npos) text.resize(eof);
  LoneCrToLineFeed(text);
  phase = 1;
  line = 1;
  StripComments(text);
  phase = 2;
  line = 1;
  Cursor c{text, 0, &line};
  std::u16string out;
  // The preprocessed text is about as long as the source: one buffer
  // instead of a doubling series of copies.
  if (isScript) out.reserve(text.size() + text.size() / 8);
  Preprocess(c, isScript ? &out : nullptr, false);
  if (pending != kPendingEnd) {
    static const char16_t* names[] = {u"#endif", u"#elif", u"#else"};
    Fail(std::u16string(names[pending]) + u" unexpected");
  }
  if (headerReading) FinishHeaderValues();
  std::u16string().swap(text);
  fileText = nullptr;
  fileBytes = nullptr;
  fileBytesStore = nullptr;
  std::string().swap(bytes);
  if (isMain) {
    phase = 3;
    line = 1;
    ParseStatements(out, includedStatements);
  } else if (isScript || !includedStatements.empty()) {
    // An included file's statements wait for the place of its #include
    // among the including file's.
    includedLast = std::make_unique<IncludedStatements>();
    IncludedStatements& file = *includedLast;
    if (isScript) file.text = std::move(out);
    file.expansions.swap(expansions);
    file.sections.swap(sectionCodePages);
    file.included.swap(includedStatements);
    file.path = currentPath;
    file.folder = currentFolder;
  }
  return true;
}

// --- Phase 1 ----------------------------------------------------------------------------------

bool ScriptReader::StripComments(std::u16string& text) {
  size_t i = 0, n = text.size();
  while (i < n) {
    char16_t ch = text[i];
    if (ch == u'\n') {
      ++line;
      ++i;
    } else if (ch == u'"' || ch == u'\'') {
      ++i;
      while (i < n && text[i] != ch && text[i] != u'\n') ++i;
      if (i < n && text[i] == ch) ++i;
    } else if (ch == u';' || (ch == u'/' && i + 1 < n && text[i + 1] == u'/')) {
      while (i < n && text[i] != u'\n' && text[i] != u'\r') text[i++] = u' ';
    } else if (ch == u'/' && i + 1 < n && text[i + 1] == u'*') {
      text[i++] = u' ';
      text[i++] = u' ';
      for (;;) {
        if (i >= n) Fail(u"End of file");
        if (text[i] == u'*' && i + 1 < n && text[i + 1] == u'/') {
          text[i++] = u' ';
          text[i++] = u' ';
          break;
        }
        if (text[i] == u'\n') {
          ++line;
          if (headerReading) headerReading->commentLines.push_back(i + 1);
        } else if (text[i] != u'\r') {
          text[i] = u' ';
        }
        ++i;
      }
    } else {
      ++i;
    }
  }
  return true;
}

// --- Phase 2 ----------------------------------------------------------------------------------

namespace {

// The rest of a directive line, continuation lines joined by one blank;
// the cursor stops at the line feed that ends it. Lines passed are counted
// and returned so that the output keeps its line numbers.
std::u16string LogicalLine(Cursor& c, int& joined) {
  std::u16string out;
  while (!c.AtEnd()) {
    char16_t ch = c.Peek();
    if (ch == u'\n') break;
    if (ch == u'\\') {
      size_t p = c.pos + 1;
      if (p < c.text.size() && c.text[p] == u'\r') ++p;
      if (p < c.text.size() && c.text[p] == u'\n') {
        c.pos = p + 1;
        c.NewLine();
        ++joined;
        out += u' ';
        continue;
      }
    }
    if (ch != u'\r') out += ch;
    ++c.pos;
  }
  return out;
}

void SkipToLineEnd(Cursor& c) {
  int joined = 0;
  LogicalLine(c, joined);
}

}  // namespace

void ScriptReader::SkipBlanks(Cursor& c) {
  while (!c.AtEnd() && IsBlank(c.Peek())) ++c.pos;
}

void ScriptReader::Preprocess(Cursor& c, std::u16string* out, bool skip) {
  bool lineStart = true;
  while (!c.AtEnd()) {
    if (lineStart) {
      lineStart = false;
      const size_t lineBegin = c.pos;
      size_t p = c.pos;
      while (p < c.text.size() && IsBlank(c.text[p]) && c.text[p] != u'\r') ++p;
      if (p < c.text.size() && c.text[p] == u'#') {
        c.pos = p + 1;
        SkipBlanks(c);
        size_t start = c.pos;
        while (!c.AtEnd() && IsAlnum(c.Peek())) ++c.pos;
        std::u16string word(c.text.substr(start, c.pos - start));
        int joined = 0;
        if (word == u"endif" || word == u"else" || word == u"elif") {
          pending = word == u"endif" ? kPendingEndif : word == u"elif" ? kPendingElif : kPendingElse;
          if (pending != kPendingElif) SkipToLineEnd(c);
          return;
        }
        if (word == u"ifdef" || word == u"ifndef" || word == u"if") {
          bool cond = false;
          if (word == u"if") {
            std::u16string expr = LogicalLine(c, joined);
            if (!skip) cond = EvaluateLine(expr) != 0;
          } else {
            SkipBlanks(c);
            std::u16string name = ScanIdentifier(c);
            cond = macros.count(name) != 0 || functions.count(name) != 0;
            if (word == u"ifndef") cond = !cond;
            SkipToLineEnd(c);
          }
          if (out) out->append(joined, u'\n');
          if (headerReading && conditionalDepth == headerBase) {
            HeaderSection section;
            section.start = lineBegin;
            if (word == u"ifndef") {
              Cursor n{c.text, start + word.size(), nullptr};
              SkipBlanks(n);
              section.ifndefName = ScanIdentifier(n);
            }
            HeaderReading* reading = headerReading;
            Conditional(c, out, skip, cond);
            section.end = c.pos < c.text.size() ? c.pos + 1 : c.pos;
            reading->sections.push_back(std::move(section));
            continue;
          }
          Conditional(c, out, skip, cond);
          continue;
        }
        if (word == u"define") {
          if (skip) SkipToLineEnd(c);
          else if (headerReading) RecordDefinition(c, lineBegin, p);
          else if (headerIncludes) RecordIncludedDefinition(c);
          else Define(c);
        } else if (word == u"undef") {
          SkipBlanks(c);
          if (!skip) {
            std::u16string name = ScanIdentifier(c);
            ForgetMemos(name);
            macros.erase(name);
            functions.erase(name);
          }
          SkipToLineEnd(c);
        } else if (word == u"include") {
          std::u16string rest = LogicalLine(c, joined);
          if (!skip) Include(c, rest, out);
        } else if (word == u"pragma" && !skip) {
          std::u16string rest = LogicalLine(c, joined);
          Pragma(c, rest, out);
        } else if (word == u"pragma" && scannedPragmaLine != 0) {
          const int32_t directiveLine = line;
          std::u16string rest = LogicalLine(c, joined);
          DeadPragma(c, rest, directiveLine);
        } else {
          SkipToLineEnd(c);
        }
        continue;
      }
      // A definition in assembler form: NAME equ body.
      if (!skip && p < c.text.size() && IsIdentStart(c.text[p])) {
        size_t q = p;
        while (q < c.text.size() && IsIdentChar(c.text[q])) ++q;
        size_t nameEnd = q;
        while (q < c.text.size() && (c.text[q] == u' ' || c.text[q] == u'\t')) ++q;
        if (q > nameEnd && q + 3 < c.text.size() && EqualNoCase(c.text.substr(q, 3), u"equ") &&
            (c.text[q + 3] == u' ' || c.text[q + 3] == u'\t')) {
          std::u16string name(c.text.substr(p, nameEnd - p));
          c.pos = q + 4;
          SkipBlanks(c);
          int joined = 0;
          std::u16string body = LogicalLine(c, joined);
          AddDefinition(name, body);
          if (out) out->append(joined, u'\n');
          continue;
        }
      }
    }
    char16_t ch = c.Peek();
    if (ch == u'\n') {
      c.NewLine();
      if (out) *out += u'\n';
      ++c.pos;
      lineStart = true;
      continue;
    }
    if (skip || !out) {
      ++c.pos;
      continue;
    }
    if (IsIdentStart(ch)) {
      int32_t before = line;
      const size_t from = out->size();
      ExpandIdentifier(c, *out, true, nullptr, nullptr);
      std::replace(out->begin() + static_cast<std::ptrdiff_t>(from), out->end(), kSoftBlank, u' ');
      out->append(static_cast<size_t>(line - before), u'\n');
    } else if (ch == u'"' || ch == u'\'') {
      CopyRawString(c, *out);
    } else if (IsDigit(ch)) {
      CopyNumber(c, *out);
    } else {
      *out += ch;
      ++c.pos;
    }
  }
  pending = kPendingEnd;
}

namespace {

// The code page a "#pragma" line's text names (code_page(N) or
// code_page(DEFAULT)), 0 for any other pragma or a value that is none.
uint32_t PragmaCodePage(const std::u16string& rest) {
  size_t p = 0;
  auto blanks = [&] {
    while (p < rest.size() && (rest[p] == u' ' || rest[p] == u'\t')) ++p;
  };
  blanks();
  if (rest.compare(p, 9, u"code_page") != 0) return 0;
  p += 9;
  blanks();
  if (p >= rest.size() || rest[p] != u'(') return 0;
  ++p;
  blanks();
  size_t start = p;
  while (p < rest.size() && IsAlnum(rest[p])) ++p;
  const std::u16string value = rest.substr(start, p - start);
  blanks();
  if (p >= rest.size() || rest[p] != u')') return 0;
  if (value == u"DEFAULT") return port::SystemCodePageNumber();
  if (value.empty() || value.size() > 9) return 0;
  uint32_t codePage = 0;
  for (char16_t ch : value) {
    if (ch < u'0' || ch > u'9') return 0;
    codePage = codePage * 10 + static_cast<uint32_t>(ch - u'0');
  }
  return codePage;
}

}  // namespace

void ScriptReader::Pragma(Cursor& c, const std::u16string& rest, std::u16string* out) {
  // code_page(N) or code_page(DEFAULT); other pragmas change nothing here.
  const uint32_t codePage = PragmaCodePage(rest);
  if (codePage == 0) return;
  std::u16string probe;
  if (codePage != 65001 && codePage != port::SystemCodePageNumber() && !port::FromCodePage(codePage, "", probe)) return;
  ++livePragmas;
  // A UTF-16 file's pragmas change nothing.
  if (fileCodePage == 0 || !fileText) return;
  // The first live pragma is the one the file's code page was taken from
  // (any pragma before that one is in dead text): its text is decoded in
  // that code page already.
  scannedPragmaLine = 0;
  provisionalPragma = false;
  EnterCodePage(c, codePage, out);
}

void ScriptReader::DeadPragma(Cursor& c, const std::u16string& rest, int32_t directiveLine) {
  // The file's first pragma as found before its macros were known is in
  // a section they switch off: it names no code page for the document,
  // and where the file was decoded in its code page, the text after it is
  // read in the code page in force.
  if (PragmaCodePage(rest) == 0 || directiveLine != scannedPragmaLine || !fileText || headerReading) return;
  scannedPragmaLine = 0;
  if (openFiles.size() == 1) {
    Document& doc = GetDocument();
    doc.codePage = 0;
    doc.codePagePragma = false;
    doc.codePageAfterIncludes = false;
  }
  if (!provisionalPragma) return;
  provisionalPragma = false;
  if (codePageInForce == fileCodePage || codePageInForce == 0) return;
  fileCodePage = codePageInForce;
  DecodeRestAgain(c);
}

void ScriptReader::EnterCodePage(Cursor& c, uint32_t codePage, std::u16string* out) {
  codePageInForce = codePage;
  // A resource header whose text positions are recorded for its merge
  // keeps the text it was read as; the code page stays in force after it.
  if (!fileText || headerReading) return;
  if (out) sectionCodePages.emplace_back(out->size(), codePage);
  // While the file is decoded in the code page of a pragma not yet
  // reached, the text up to that pragma is 7-bit: the same in any.
  if (provisionalPragma || codePage == fileCodePage) return;
  fileCodePage = codePage;
  DecodeRestAgain(c);
}

void ScriptReader::DecodeRestAgain(Cursor& c) {
  // The cursor stands at the line feed that ends the directive: the bytes
  // after the same number of line feeds (a line feed is never part of a
  // character in any code page) are decoded again.
  if (c.pos >= c.text.size()) return;
  if (!fileBytes) {
    // A file that names no code page itself was not kept: it is read again.
    if (!fileBytesStore || !port::ReadWholeFile(currentPath, *fileBytesStore)) return;
    fileBytes = fileBytesStore;
  }
  const size_t lines = static_cast<size_t>(std::count(c.text.begin(), c.text.begin() + c.pos + 1, u'\n'));
  const std::string& bytes = *fileBytes;
  size_t at = 0;
  for (size_t n = 0; n < lines; ++n) {
    // A line ends in a line feed or a lone carriage return (the text read
    // has a line feed for each).
    at = bytes.find_first_of("\r\n", at);
    if (at == std::string::npos) return;
    if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
    ++at;
  }
  std::u16string after = DecodeCodePageScript(std::string_view(bytes).substr(at), fileCodePage);
  size_t eof = after.find(u'\x1A');
  if (eof != std::u16string::npos) after.resize(eof);
  LoneCrToLineFeed(after);
  const int32_t savedLine = line;
  StripComments(after);
  line = savedLine;
  fileText->resize(c.pos + 1);
  *fileText += after;
  c.text = *fileText;
}

uint32_t ScriptReader::SectionCodePageAt(size_t pos) const {
  auto it = std::upper_bound(sectionCodePages.begin(), sectionCodePages.end(), pos,
                             [](size_t p, const std::pair<size_t, uint32_t>& s) { return p < s.first; });
  if (it == sectionCodePages.begin()) return 0;
  const uint32_t codePage = std::prev(it)->second;
  // The document's own code page needs no section of its own.
  return codePage == ScriptEscapeCodePage() ? 0 : codePage;
}

void ScriptReader::Conditional(Cursor& c, std::u16string* out, bool skip, bool cond) {
  struct Level {
    int& depth;
    explicit Level(int& d) : depth(d) { ++depth; }
    ~Level() { --depth; }
  } level(conditionalDepth);
  if (conditionalDepth > kMaxConditionalDepth) Fail(u"#if nested too deeply.");
  bool any = !skip && cond;
  Preprocess(c, out, skip || !cond);
  for (;;) {
    if (pending == kPendingEnd) Fail(u"End of file encountered before #endif");
    if (pending == kPendingEndif) {
      pending = kPendingEnd;
      return;
    }
    if (pending == kPendingElif) {
      int joined = 0;
      std::u16string expr = LogicalLine(c, joined);
      if (out) out->append(joined, u'\n');
      bool now = false;
      if (!skip && !any) now = EvaluateLine(expr) != 0;
      Preprocess(c, out, skip || any || !now);
      any = any || now;
      continue;
    }
    // #else
    Preprocess(c, out, skip || any);
    if (pending == kPendingEndif) {
      pending = kPendingEnd;
      return;
    }
    if (pending == kPendingEnd) Fail(u"End of file encountered before #endif");
    Fail(pending == kPendingElif ? u"#elif unexpected" : u"#else unexpected");
  }
}

void ScriptReader::ExpandCondition(std::u16string_view text, std::u16string& out) {
  Cursor c{text, 0, nullptr};
  while (!c.AtEnd()) {
    const char16_t ch = c.Peek();
    if (IsIdentStart(ch)) {
      const size_t start = c.pos;
      size_t end = start;
      while (end < text.size() && IsIdentChar(text[end])) ++end;
      const std::u16string_view word = text.substr(start, end - start);
      if (EqualNoCase(word, u"defined")) {
        // The operand names a macro: it stays as written.
        out += word;
        c.pos = end;
        while (!c.AtEnd() && (IsBlank(c.Peek()) || c.Peek() == u'(')) out += c.text[c.pos++];
        if (!c.AtEnd() && IsIdentStart(c.Peek())) out += ScanIdentifier(c);
        continue;
      }
      auto object = macros.find(std::u16string(word));
      if (object != macros.end() && object->second.namesDefined < 0)
        object->second.namesDefined = NamesDefined(object->second.body) ? 1 : 0;
      if (object != macros.end() && object->second.namesDefined == 1) {
        const std::u16string name(word);
        c.pos = end;
        // A body that tests definitions keeps its `defined` operands too.
        if (active.count(name)) Fail(name + u": recursive macro.");
        if (nesting > kMaxNesting) Fail(name + u": macros nested too deeply.");
        CountMacroWork(name, object->second.body.size());
        const std::u16string body = object->second.body;
        ActiveGuard guard(active, name, nesting);
        ExpandCondition(body, out);
        out += kSoftBlank;
        continue;
      }
      if (object == macros.end() && (functions.empty() || !functions.count(std::u16string(word)))) {
        // No macro: the name as it is (0 in the condition).
        out += word;
        c.pos = end;
        continue;
      }
      c.pos = start;
      ExpandIdentifier(c, out, false, nullptr, nullptr);
    } else if (ch == u'"' || ch == u'\'') {
      CopyRawString(c, out);
    } else if (IsDigit(ch)) {
      CopyNumber(c, out);
    } else {
      out += ch;
      ++c.pos;
    }
  }
}

ExpressionResult ScriptReader::MacroValue(const std::u16string& name, const std::u16string& body) {
  // The expansion worked out for the macro's use is its text, expanded.
  auto memo = expansionMemos.find(name);
  return EvaluateExpanded(memo != expansionMemos.end() ? std::u16string_view(memo->second.text) : body,
                          memo != expansionMemos.end());
}

ExpressionResult ScriptReader::EvaluateExpanded(std::u16string_view text, bool expanded) {
  ExpressionResult result;
  const bool savedSet = errorSet;
  const ScriptError savedError = error;
  const bool savedPre = preprocessing;
  preprocessing = false;
  try {
    std::u16string expandedText;
    if (!expanded) ExpandText(text, expandedText, false, nullptr, nullptr);
    Cursor e{expanded ? text : std::u16string_view(expandedText), 0, nullptr};
    result.value = Evaluate(e, false, nullptr);
    SkipSpace(e);
    result.ok = e.AtEnd();
  } catch (const ScriptFailure&) {
    result.error = error.text;
  }
  preprocessing = savedPre;
  errorSet = savedSet;
  error = savedError;
  return result;
}

uint32_t ScriptReader::EvaluateLine(const std::u16string& line) {
  // The macros' text goes in place, as the C preprocessor puts it: with
  // VER defined as 2 + 1, VER * 2 is 4.
  std::u16string expr;
  ExpandCondition(line, expr);
  Cursor e{expr, 0, nullptr};
  bool saved = preprocessing;
  preprocessing = true;
  struct Back {
    bool& flag;
    bool value;
    ~Back() { flag = value; }
  } back{preprocessing, saved};
  uint32_t v = Evaluate(e, false, nullptr);
  SkipBlanks(e);
  if (!e.AtEnd()) FailUnexpected(e.Peek());
  return v;
}

void ScriptReader::Include(Cursor& c, const std::u16string& rest, std::u16string* out) {
  size_t i = 0;
  while (i < rest.size() && IsBlank(rest[i])) ++i;
  if (i >= rest.size() || (rest[i] != u'"' && rest[i] != u'<')) Fail(u"Character string expected.");
  char16_t open = rest[i];
  char16_t close = open == u'<' ? u'>' : u'"';
  size_t end = rest.find(close, i + 1);
  if (end == std::u16string::npos) FailExpected(close);
  std::u16string name = rest.substr(i + 1, end - i - 1);
  includedEndCodePage = 0;  // stays 0 where the file is skipped
  includedLast.reset();
  const bool fromMain = depth == 0;
  const size_t pragmasBefore = livePragmas;
  // The main script's first pragma (the one that gave the document its
  // code page) is not reached yet: it stands after this #include.
  if (fromMain && !headerReading && scannedPragmaLine != 0) GetDocument().codePageAfterIncludes = true;
  {
    ++depth;
    struct Back {
      int& d;
      ~Back() { --d; }
    } back{depth};
    ParseRcScript(name, false, open, close);
  }
  // Its statements are read where this file's text reaches the #include
  // (a file with no statements of its own passes them to its includer's).
  if (includedLast) {
    includedLast->pos = out ? out->size() : 0;
    includedStatements.push_back(std::move(*includedLast));
    includedLast.reset();
  }
  // The main script's includes whose files name a code page, at any depth:
  // a written script that includes them names its own again after them.
  if (fromMain && livePragmas != pragmasBefore) {
    std::vector<std::u16string>& list = GetDocument().codePageIncludes;
    std::u16string entry = open + name + close;
    if (std::find(list.begin(), list.end(), entry) == list.end()) list.push_back(std::move(entry));
  }
  // The compilers keep the code page an included file ends in (its last
  // live "#pragma code_page") in force after its #include, for the
  // including file's text too: windres does; llvm-rc reads no pragma at
  // all, only the code page it is given. Dlgsmith's own .dlg files and
  // scripts name the including script's code page again at their end.
  if (includedEndCodePage != 0 && codePageInForce != 0 && fileCodePage != 0 && includedEndCodePage != codePageInForce)
    EnterCodePage(c, includedEndCodePage, out);
}

void ScriptReader::CopyRawString(Cursor& c, std::u16string& out) {
  // Copied whole with its quotes; a backslash before a line end joins the
  // next line, whose line feed is written after the string.
  char16_t quote = c.Peek();
  out += quote;
  ++c.pos;
  int joined = 0;
  while (!c.AtEnd()) {
    char16_t ch = c.Peek();
    if (ch == quote) {
      out += ch;
      ++c.pos;
      if (c.Peek() == quote) {
        out += quote;
        ++c.pos;
        continue;
      }
      break;
    }
    if (ch == u'\\') {
      size_t p = c.pos + 1;
      if (p < c.text.size() && c.text[p] == u'\r') ++p;
      if (p < c.text.size() && c.text[p] == u'\n') {
        c.pos = p + 1;
        c.NewLine();
        ++joined;
        while (!c.AtEnd() && (IsBlank(c.Peek()) || c.Peek() == u'\n')) {
          if (c.Peek() == u'\n') {
            c.NewLine();
            ++joined;
          }
          ++c.pos;
        }
        continue;
      }
    }
    if (ch == u'\n' || ch == u'\r') break;
    out += ch;
    ++c.pos;
  }
  out.append(static_cast<size_t>(joined), u'\n');
}

void ScriptReader::AddDefinition(const std::u16string& name, std::u16string body) {
  while (!body.empty() && (body.back() == u'\r')) body.pop_back();
  // A body that starts on a continuation line starts with the blank that
  // joined it: without it, the macro's expansion starts at its value, where
  // a resource or control named by the macro looks for it.
  size_t lead = 0;
  while (lead < body.size() && IsBlank(body[lead])) ++lead;
  body.erase(0, lead);
  ForgetMemos(name);
  functions.erase(name);
  macros[name] = ObjectMacro{body, includePathFlag, currentPath};
  bool vk = name.rfind(u"VK_", 0) == 0, lang = name.rfind(u"LANG_", 0) == 0, sub = name.rfind(u"SUBLANG_", 0) == 0;
  // A macro is worked out where it is first used (ObjectExpansion), not
  // here: a header defines thousands that a script never uses.
  if (!vk && !lang && !sub) return;
  ExpressionResult r = EvaluateQuietly(body);
  if (!r.ok) return;
  if (vk) AddVirtualKeyName(name, static_cast<uint16_t>(r.value));
  if (lang) GetLanguageNames().primary[r.value] = name;
  if (sub) GetLanguageNames().sublanguages.emplace_back(r.value, name);
}

ExpressionResult ScriptReader::EvaluateQuietly(const std::u16string& text) {
  ExpressionResult result;
  bool savedSet = errorSet;
  ScriptError savedError = error;
  bool savedPre = preprocessing;
  preprocessing = true;
  try {
    Cursor e{text, 0, nullptr};
    result.value = Evaluate(e, false, nullptr);
    result.ok = true;
  } catch (const ScriptFailure&) {
    result.error = error.text;
  }
  preprocessing = savedPre;
  errorSet = savedSet;
  error = savedError;
  return result;
}

void ScriptReader::RecordDefinition(Cursor& c, size_t lineBegin, size_t hash) {
  HeaderDefinition d;
  Cursor n{c.text, c.pos, nullptr};
  SkipBlanks(n);
  d.name = ScanIdentifier(n);
  const size_t nameEnd = n.pos;
  const bool objectLike = n.Peek() != u'(';
  // The body starts after blanks and continuation line ends.
  for (;;) {
    SkipBlanks(n);
    size_t p = n.pos;
    if (n.Peek() != u'\\') break;
    ++p;
    if (p < n.text.size() && n.text[p] == u'\r') ++p;
    if (p >= n.text.size() || n.text[p] != u'\n') break;
    n.pos = p + 1;
  }
  d.valueStart = n.pos;
  // A line that starts inside a comment: the definition starts at its '#'.
  const std::vector<size_t>& comments = headerReading->commentLines;
  d.lineStart = std::binary_search(comments.begin(), comments.end(), lineBegin) ? hash : lineBegin;
  d.depth = conditionalDepth - headerBase;
  Define(c);
  // Its value is the one its body gives at the end of the header
  // (FinishHeaderValues): a name it reads may be defined further down.
  std::u16string body;
  if (objectLike && !d.name.empty()) {
    auto m = macros.find(d.name);
    if (m != macros.end()) body = m->second.body;
  }
  // The comments are blanks by now: the body ends at its last other character.
  size_t end = c.pos;
  for (;;) {
    while (end > d.valueStart && IsBlank(c.text[end - 1])) --end;
    // A continuation with nothing after it is no part of the body either.
    if (end < d.valueStart + 2 || c.text[end - 1] != u'\n') break;
    size_t back = end - 1;
    if (back > d.valueStart && c.text[back - 1] == u'\r') --back;
    if (back == d.valueStart || c.text[back - 1] != u'\\') break;
    end = back - 1;
  }
  d.valueEnd = end;
  // An empty body is taken to be right after the name, before any comment.
  if (d.valueEnd == d.valueStart) d.valueStart = d.valueEnd = nameEnd;
  d.end = c.pos < c.text.size() ? c.pos + 1 : c.pos;
  if (objectLike && !d.name.empty()) {
    headerReading->definitions.push_back(std::move(d));
    headerBodies.push_back(std::move(body));
  }
}

void ScriptReader::RecordIncludedDefinition(Cursor& c) {
  Cursor n{c.text, c.pos, nullptr};
  SkipBlanks(n);
  std::u16string name = ScanIdentifier(n);
  const bool objectLike = n.Peek() != u'(';
  Define(c);
  // A header found through the include paths gives read-only names, which
  // no header the save writes defines anyway.
  if (objectLike && !name.empty() && !includePathFlag)
    headerIncludes->included.push_back({std::move(name), currentPath});
}

void ScriptReader::FinishHeaderValues() {
  std::vector<HeaderDefinition>& definitions = headerReading->definitions;
  for (size_t i = 0; i < definitions.size() && i < headerBodies.size(); ++i) {
    const ExpressionResult own = EvaluateExpanded(headerBodies[i]);
    definitions[i].valueKnown = own.ok;
    definitions[i].value = static_cast<int32_t>(own.value);
  }
  headerBodies.clear();
  // A name an included header defined and something undefined since is
  // not defined for the script.
  std::vector<IncludedDefinition>& included = headerReading->included;
  included.erase(std::remove_if(included.begin(), included.end(),
                                [this](const IncludedDefinition& d) { return macros.count(d.name) == 0; }),
                 included.end());
}

bool ScriptReader::ReadHeaderText(std::u16string text, HeaderReading& reading) {
  Reset();
  DefineBuiltIns();
  reading = HeaderReading();
  headerReading = &reading;
  headerBodies.clear();
  headerBase = 0;
  bool ok = true;
  // As a file is read: a DOS end-of-file mark (Ctrl+Z) ends the text.
  size_t eof = text.find(u'\x1A');
  if (eof != std::u16string::npos) text.resize(eof);
  macroWorkAllowance += kReadMacroWorkPerChar * text.size();
  try {
    phase = 1;
    StripComments(text);
    phase = 2;
    line = 1;
    Cursor c{text, 0, &line};
    Preprocess(c, nullptr, false);
    if (pending != kPendingEnd) ok = false;
    FinishHeaderValues();
  } catch (const ScriptFailure&) {
    ok = false;
  }
  headerReading = nullptr;
  return ok;
}

bool ReadHeaderTextForTest(const std::u16string& text, HeaderReading& reading) {
  return ScriptReader::Get().ReadHeaderText(text, reading);
}

void ScriptReader::Define(Cursor& c) {
  SkipBlanks(c);
  std::u16string name = ScanIdentifier(c);
  if (c.Peek() == u'(') {
    ++c.pos;
    FunctionMacro f;
    SkipBlanks(c);
    if (c.Peek() == u')') {
      ++c.pos;
    } else {
      for (;;) {
        SkipBlanks(c);
        if (!IsIdentStart(c.Peek())) Fail(u"Identifier expected in formal arguments list");
        f.params.push_back(ScanIdentifier(c));
        SkipBlanks(c);
        if (c.Peek() == u',') {
          ++c.pos;
          continue;
        }
        if (c.Peek() != u')') FailExpected(u')');
        ++c.pos;
        break;
      }
    }
    SkipBlanks(c);
    int joined = 0;
    f.body = LogicalLine(c, joined);
    ForgetMemos(name);
    macros.erase(name);
    functions[name] = std::move(f);
    return;
  }
  SkipBlanks(c);
  int joined = 0;
  std::u16string body = LogicalLine(c, joined);
  AddDefinition(name, body);
}

// --- Macro expansion --------------------------------------------------------------------------

void ScriptReader::ExpandText(std::u16string_view text, std::u16string& out, bool record,
                              const std::vector<std::u16string>* params, const std::vector<std::u16string>* args) {
  Cursor c{text, 0, nullptr};
  while (!c.AtEnd()) {
    char16_t ch = c.Peek();
    if (IsIdentStart(ch)) {
      ExpandIdentifier(c, out, record, params, args);
    } else if (ch == u'"' || ch == u'\'') {
      CopyRawString(c, out);
    } else if (IsDigit(ch)) {
      CopyNumber(c, out);
    } else {
      out += ch;
      ++c.pos;
    }
  }
}

void ScriptReader::CountMacroWork(const std::u16string& name, size_t bodySize) {
  // A use outside any other macro starts a new count, and names the error.
  if (active.empty() && argumentDepth == 0) {
    macroWork = 0;
    macroWorkRoot = name;
  }
  macroWork += bodySize + 1;
  macroWorkCounted += bodySize + 1;
  totalMacroWork += bodySize + 1;
  if (macroWork > kMaxMacroWork || totalMacroWork > macroWorkAllowance)
    Fail(macroWorkRoot + u": macro expansion too large.");
}

void ScriptReader::CountMemoUse(const std::u16string& name, size_t work, size_t cost) {
  if (active.empty() && argumentDepth == 0) {
    macroWork = 0;
    macroWorkRoot = name;
  }
  macroWork += work;
  macroWorkCounted += work;
  totalMacroWork += cost;
  if (macroWork > kMaxMacroWork || totalMacroWork > macroWorkAllowance)
    Fail(macroWorkRoot + u": macro expansion too large.");
}

void ScriptReader::NoteLookup(const std::u16string& name) {
  if (!memoLookups.empty()) memoLookups.back().push_back(name);
}

void ScriptReader::ForgetMemos(const std::u16string& name) {
  // Nothing is worked out before a macro is used: a header read from its
  // start costs nothing here.
  auto holds = [&name](const auto& map) { return !map.empty() && map.count(name) != 0; };
  if (!holds(expansionMemos) && !holds(valueMemos[0]) && !holds(valueMemos[1]) && !holds(memoReaders)) return;
  std::vector<std::u16string> stale{name};
  while (!stale.empty()) {
    const std::u16string next = std::move(stale.back());
    stale.pop_back();
    expansionMemos.erase(next);
    valueMemos[0].erase(next);
    valueMemos[1].erase(next);
    auto readers = memoReaders.find(next);
    if (readers == memoReaders.end()) continue;
    std::vector<std::u16string> list = std::move(readers->second);
    memoReaders.erase(readers);
    for (std::u16string& reader : list) stale.push_back(std::move(reader));
  }
}

namespace {

// Collects the names a memo being worked out looks up; once it is kept,
// each of them names the macro among its readers.
struct LookupScope {
  ScriptReader& r;
  explicit LookupScope(ScriptReader& reader) : r(reader) { r.memoLookups.emplace_back(); }
  ~LookupScope() { r.memoLookups.pop_back(); }
  void Keep(const std::u16string& macro) {
    std::vector<std::u16string>& names = r.memoLookups.back();
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::u16string& name : names) r.memoReaders[name].push_back(macro);
  }
};

// The value of a constant expression in parentheses (numbers, operators and
// parentheses only, the first parenthesis closed by the last character),
// which reads the same as its value in parentheses wherever it stands.
bool ParenthesizedConstant(ScriptReader& r, std::u16string_view text, uint32_t& value) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  if (e - b < 3 || text[b] != u'(' || text[e - 1] != u')') return false;
  int level = 0;
  for (size_t i = b; i < e; ++i) {
    const char16_t ch = text[i];
    if (IsDigit(ch)) {
      while (i + 1 < e && IsAlnum(text[i + 1])) ++i;
      continue;
    }
    if (ch == u'(') {
      ++level;
    } else if (ch == u')') {
      if (--level == 0 && i + 1 != e) return false;
    } else if (!IsBlank(ch) && std::u16string_view(u"+-*/%|&^~!<>=?:").find(ch) == std::u16string_view::npos) {
      return false;
    }
  }
  if (level != 0) return false;
  const bool savedSet = r.errorSet;
  const ScriptError savedError = r.error;
  bool ok = false;
  try {
    Cursor c{text.substr(b, e - b), 0, nullptr};
    value = r.Evaluate(c, false, nullptr);
    r.SkipSpace(c);
    ok = c.AtEnd();
  } catch (const ScriptFailure&) {
  }
  r.errorSet = savedSet;
  r.error = savedError;
  return ok;
}

}  // namespace

const ScriptReader::ExpansionMemo& ScriptReader::ObjectExpansion(const std::u16string& name,
                                                                 const std::u16string& body) {
  auto found = expansionMemos.find(name);
  if (found != expansionMemos.end()) {
    CountMemoUse(name, found->second.work, found->second.text.size() + 1);
    return found->second;
  }
  // Deep in a chain (IDs each defined from the one before), the macros it
  // reads are worked out first, deepest first, so that a chain deeper than
  // the nesting bound reads from any of its ends; ordinary macros never
  // come here.
  if (nesting >= kMaxNesting / 2 && !workingOut && NamesSomething(body)) WorkOutReadMacros(name, body);
  const size_t workBefore = macroWorkCounted;
  CountMacroWork(name, body.size());
  ExpansionMemo memo;
  // Where the expansion's macros start is kept with it, not in the text
  // being read (also when the expansion fails).
  struct Records {
    std::vector<std::pair<size_t, const std::u16string*>>& list;
    size_t before;
    ~Records() { list.resize(before); }
  } records{expansions, expansions.size()};
  LookupScope lookups(*this);
  // Whether the text takes a value kept for a chain from a macro it reads.
  struct KeptValues {
    bool& flag;
    bool outer;
    explicit KeptValues(bool& f) : flag(f), outer(f) { flag = false; }
    ~KeptValues() { flag = outer; }
  } keptValues(keptValueUsed);
  {
    const std::u16string copy = body;
    ActiveGuard guard(active, name, nesting);
    ExpandText(copy, memo.text, true, nullptr, nullptr);
  }
  memo.valueForm = keptValueUsed;
  memo.records.assign(expansions.begin() + static_cast<std::ptrdiff_t>(records.before), expansions.end());
  memo.work = macroWorkCounted - workBefore;
  // A chain of macros that makes a constant ("(IDC_LAST + 1)") is kept as
  // its value. Only where the body names a macro: a body that is itself a
  // constant stays as written (a resource named by the macro compares it
  // with the text).
  uint32_t value = 0;
  if (NamesSomething(body) && ParenthesizedConstant(*this, memo.text, value)) {
    memo.text = u"(" + FormatUnsigned(value) + u")";
    memo.records.clear();
    memo.valueForm = true;
  }
  lookups.Keep(name);
  return expansionMemos.emplace(name, std::move(memo)).first->second;
}

void ScriptReader::WorkOutReadMacros(const std::u16string& name, std::u16string_view body) {
  using Entry = const std::pair<const std::u16string, ObjectMacro>;
  struct Frame {
    std::u16string_view text;
    size_t pos;
  };
  // A walk of the object-like macros the body reads, and those they read,
  // that have no expansion yet: each is worked out after those it reads.
  std::vector<Frame> stack{{body, 0}};
  std::vector<Entry*> path{nullptr};
  std::set<const void*> seen;
  auto self = macros.find(name);
  if (self != macros.end()) seen.insert(&*self);
  std::vector<Entry*> order;
  while (!stack.empty()) {
    Frame& f = stack.back();
    Entry* next = nullptr;
    while (f.pos < f.text.size() && !next) {
      const char16_t ch = f.text[f.pos];
      if (IsDigit(ch)) {
        while (f.pos < f.text.size() && IsAlnum(f.text[f.pos])) ++f.pos;
      } else if (ch == u'"' || ch == u'\'') {
        const size_t close = f.text.find(ch, f.pos + 1);
        f.pos = close == std::u16string_view::npos ? f.text.size() : close + 1;
      } else if (IsIdentStart(ch)) {
        size_t e = f.pos;
        while (e < f.text.size() && IsIdentChar(f.text[e])) ++e;
        auto it = macros.find(std::u16string(f.text.substr(f.pos, e - f.pos)));
        f.pos = e;
        if (it != macros.end() && !expansionMemos.count(it->first) && !active.count(it->first) &&
            seen.insert(&*it).second)
          next = &*it;
      } else {
        ++f.pos;
      }
    }
    if (next) {
      stack.push_back({next->second.body, 0});
      path.push_back(next);
      continue;
    }
    if (path.back()) order.push_back(path.back());
    stack.pop_back();
    path.pop_back();
  }
  // Those worked out here read what they read as they are: no walk of their own.
  struct Flag {
    bool& on;
    explicit Flag(bool& f) : on(f) { on = true; }
    ~Flag() { on = false; }
  } working(workingOut);
  for (Entry* entry : order) {
    if (expansionMemos.count(entry->first)) continue;
    // One that fails fails again where it is used.
    const bool savedSet = errorSet;
    const ScriptError savedError = error;
    try {
      ObjectExpansion(entry->first, entry->second.body);
    } catch (const ScriptFailure&) {
    }
    errorSet = savedSet;
    error = savedError;
  }
}

void ScriptReader::ExpandIdentifier(Cursor& c, std::u16string& out, bool record,
                                    const std::vector<std::u16string>* params,
                                    const std::vector<std::u16string>* args) {
  std::u16string name = ScanIdentifier(c);
  if (params) {
    auto it = std::find(params->begin(), params->end(), name);
    if (it != params->end()) {
      out += (*args)[static_cast<size_t>(it - params->begin())];
      return;
    }
  }
  NoteLookup(name);
  auto object = macros.find(name);
  if (object != macros.end()) {
    if (active.count(name)) Fail(name + u": recursive macro.");
    if (nesting > kMaxNesting) Fail(name + u": macros nested too deeply.");
    const bool startsWithName = !object->second.body.empty() && IsIdentStart(object->second.body[0]);
    const ExpansionMemo& memo = ObjectExpansion(name, object->second.body);
    if (record) {
      if (!startsWithName) expansions.emplace_back(out.size(), &*expansionNames.insert(name).first);
      for (const auto& [at, macro] : memo.records) expansions.emplace_back(out.size() + at, macro);
    }
    if (memo.valueForm && argumentDepth > 0) {
      // An argument may be quoted by # further on: it holds the text the
      // macros make, not the value kept for a chain.
      CountMacroWork(name, object->second.body.size());
      const std::u16string body = object->second.body;
      ActiveGuard guard(active, name, nesting);
      ExpandText(body, out, false, nullptr, nullptr);
    } else {
      out += memo.text;
      if (memo.valueForm) keptValueUsed = true;
    }
    out += kSoftBlank;
    return;
  }
  auto function = functions.find(name);
  if (function == functions.end()) {
    out += name;
    return;
  }
  size_t p = c.pos;
  while (p < c.text.size() && (c.text[p] == u' ' || c.text[p] == u'\t')) ++p;
  if (p >= c.text.size() || c.text[p] != u'(') {
    out += name;
    return;
  }
  c.pos = p + 1;
  std::vector<std::u16string> raw(1);
  int level = 0;
  for (;;) {
    if (c.AtEnd()) FailExpected(u')');
    char16_t ch = c.Peek();
    if (ch == u'"' || ch == u'\'') {
      CopyRawString(c, raw.back());
      continue;
    }
    ++c.pos;
    if (ch == u'\n') {
      c.NewLine();
      raw.back() += u' ';
      continue;
    }
    if (ch == u'(') ++level;
    if (ch == u')') {
      if (level == 0) break;
      --level;
    }
    if (ch == u',' && level == 0) {
      raw.emplace_back();
      continue;
    }
    raw.back() += ch;
  }
  const FunctionMacro f = function->second;
  if (raw.size() == 1 && f.params.empty()) {
    bool blank = std::all_of(raw[0].begin(), raw[0].end(), IsBlank);
    if (blank) raw.clear();
  }
  if (raw.size() != f.params.size()) Fail(u"Incorrect arguments number");
  if (nesting > kMaxNesting) Fail(name + u": macros nested too deeply.");
  CountMacroWork(name, f.body.size());
  for (std::u16string& a : raw) {
    size_t b = 0, e = a.size();
    while (b < e && IsBlank(a[b])) ++b;
    while (e > b && IsBlank(a[e - 1])) --e;
    a = a.substr(b, e - b);
  }
  // The arguments are expanded completely before the body, and the macro is
  // not active while they are: F(F(1)) uses F twice, one after the other.
  std::vector<std::u16string> expanded;
  {
    ArgumentGuard inArguments(argumentDepth, nesting);
    for (const std::u16string& a : raw) {
      std::u16string one;
      ExpandText(a, one, false, params, args);
      expanded.push_back(std::move(one));
    }
  }
  // Only the substituted body's rescan treats the macro as active.
  if (active.count(name)) Fail(name + u": recursive macro.");
  ActiveGuard guard(active, name, nesting);
  std::u16string result;
  SubstituteParams(f.body, f.params, raw, expanded, result);
  CountMacroWork(name, result.size());
  ExpandText(result, out, record, nullptr, nullptr);
  out += kSoftBlank;
}

namespace {

// The body of a string literal made of text, as the # operator makes it:
// blanks between tokens shrink to one space, and quotes and backslashes
// inside the text's own literals are escaped.
std::u16string Stringize(std::u16string_view text) {
  std::u16string out = u"\"";
  char16_t quote = 0;
  bool blank = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t ch = text[i];
    if (ch == kSoftBlank) continue;
    if (!quote && (IsBlank(ch) || ch == u'\n')) {
      blank = true;
      continue;
    }
    if (blank && out.size() > 1) out += u' ';
    blank = false;
    if (quote) {
      if (ch == u'\\' || ch == u'"') out += u'\\';
      out += ch;
      if (ch == u'\\' && i + 1 < text.size()) {
        char16_t next = text[++i];
        if (next == u'\\' || next == u'"') out += u'\\';
        out += next;
        continue;
      }
      if (ch == quote) quote = 0;
      continue;
    }
    if (ch == u'"' || ch == u'\'') {
      quote = ch;
      if (ch == u'"') out += u'\\';
    }
    out += ch;
  }
  out += u'"';
  return out;
}

bool AtPaste(std::u16string_view text, size_t pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return pos + 1 < text.size() && text[pos] == u'#' && text[pos + 1] == u'#';
}

}  // namespace

void ScriptReader::SubstituteParams(std::u16string_view body, const std::vector<std::u16string>& params,
                                    const std::vector<std::u16string>& raw,
                                    const std::vector<std::u16string>& expanded, std::u16string& out) {
  auto param = [&](std::u16string_view word) -> int {
    auto it = std::find(params.begin(), params.end(), word);
    return it == params.end() ? -1 : static_cast<int>(it - params.begin());
  };
  Cursor c{body, 0, nullptr};
  bool pasting = false;  // the operand on the right of ##
  while (!c.AtEnd()) {
    char16_t ch = c.Peek();
    if (ch == u'#' && c.Peek(1) == u'#') {
      // Token pasting: the operands join with no space between them.
      while (!out.empty() && IsBlank(out.back())) out.pop_back();
      c.pos += 2;
      SkipBlanks(c);
      pasting = true;
      continue;
    }
    if (ch == u'#' && !params.empty()) {
      // Stringizing: the argument as it was written, in quotes.
      size_t p = c.pos + 1;
      while (p < body.size() && IsBlank(body[p])) ++p;
      size_t q = p;
      while (q < body.size() && IsIdentChar(body[q])) ++q;
      int index = q > p && IsIdentStart(body[p]) ? param(body.substr(p, q - p)) : -1;
      if (index >= 0) {
        out += Stringize(raw[static_cast<size_t>(index)]);
        c.pos = q;
        pasting = false;
        continue;
      }
    }
    if (IsIdentStart(ch)) {
      std::u16string word = ScanIdentifier(c);
      int index = param(word);
      if (index < 0) out += word;
      // An operand of ## is the argument as written, not its expansion.
      else if (pasting || AtPaste(body, c.pos)) out += raw[static_cast<size_t>(index)];
      else out += expanded[static_cast<size_t>(index)];
    } else if (ch == u'"' || ch == u'\'') {
      CopyRawString(c, out);
    } else {
      out += ch;
      ++c.pos;
    }
    pasting = false;
  }
}

// --- Expressions ------------------------------------------------------------------------------

namespace {

struct Saved {
  size_t pos;
  int32_t line;
};

}  // namespace

bool ScriptReader::TakeOperator(Cursor& c, std::u16string_view op, std::u16string_view notFollowedBy) {
  size_t pos = c.pos;
  int32_t savedLine = c.line ? *c.line : 0;
  SkipSpace(c);
  if (c.text.substr(c.pos, op.size()) == op) {
    char16_t next = c.Peek(op.size());
    if (next == 0 || notFollowedBy.find(next) == std::u16string_view::npos) {
      c.pos += op.size();
      return true;
    }
  }
  c.pos = pos;
  if (c.line) *c.line = savedLine;
  return false;
}

uint32_t ScriptReader::Evaluate(Cursor& c, bool style, uint32_t* removed) {
  bool savedStyle = styleMode;
  bool savedNot = notActive;
  uint32_t savedRemoved = removedBits;
  styleMode = style;
  notActive = false;
  removedBits = 0;
  struct Back {
    ScriptReader& r;
    bool style, notActive;
    uint32_t removed;
    ~Back() {
      r.styleMode = style;
      r.notActive = notActive;
      r.removedBits = removed;
    }
  } back{*this, savedStyle, savedNot, savedRemoved};
  uint32_t v = EvalConditional(c);
  if (removed) *removed = removedBits;
  return v;
}

uint32_t ScriptReader::EvalConditional(Cursor& c) {
  if (++nesting > kMaxNesting) Fail(u"Expression nested too deeply.");
  struct Back {
    int& n;
    ~Back() { --n; }
  } back{nesting};
  uint32_t v = EvalBinary(c, 0);
  if (TakeOperator(c, u"?", u"")) {
    uint32_t a = EvalConditional(c);
    if (!TakeOperator(c, u":", u"")) FailExpected(u':');
    uint32_t b = EvalConditional(c);
    return v ? a : b;
  }
  return v;
}

uint32_t ScriptReader::EvalBinary(Cursor& c, int level) {
  if (level == 10) return EvalUnary(c);
  uint32_t v = EvalBinary(c, level + 1);
  for (;;) {
    switch (level) {
      case 0:
        if (TakeOperator(c, u"||", u"")) {
          uint32_t r = EvalBinary(c, level + 1);
          v = (v || r) ? 1 : 0;
          continue;
        }
        return v;
      case 1:
        if (TakeOperator(c, u"&&", u"")) {
          uint32_t r = EvalBinary(c, level + 1);
          v = (v && r) ? 1 : 0;
          continue;
        }
        return v;
      case 2:
        if (TakeOperator(c, u"|", u"|")) {
          v |= EvalBinary(c, level + 1);
          continue;
        }
        return v;
      case 3:
        if (TakeOperator(c, u"^", u"")) {
          v ^= EvalBinary(c, level + 1);
          continue;
        }
        return v;
      case 4:
        if (TakeOperator(c, u"&", u"&")) {
          v &= EvalBinary(c, level + 1);
          continue;
        }
        return v;
      case 5:
        if (TakeOperator(c, u"==", u"")) {
          v = v == EvalBinary(c, level + 1);
          continue;
        }
        if (TakeOperator(c, u"!=", u"")) {
          v = v != EvalBinary(c, level + 1);
          continue;
        }
        return v;
      case 6:
        if (TakeOperator(c, u"<=", u"")) {
          v = v <= EvalBinary(c, level + 1);
          continue;
        }
        if (TakeOperator(c, u">=", u"")) {
          v = v >= EvalBinary(c, level + 1);
          continue;
        }
        if (TakeOperator(c, u"<", u"<")) {
          v = v < EvalBinary(c, level + 1);
          continue;
        }
        if (TakeOperator(c, u">", u">")) {
          v = v > EvalBinary(c, level + 1);
          continue;
        }
        return v;
      case 7:
        if (TakeOperator(c, u"<<", u"")) {
          uint32_t r = EvalBinary(c, level + 1);
          v = r >= 32 ? 0 : v << r;
          continue;
        }
        if (TakeOperator(c, u">>", u"")) {
          uint32_t r = EvalBinary(c, level + 1);
          v = r >= 32 ? 0 : v >> r;
          continue;
        }
        return v;
      case 8:
        if (TakeOperator(c, u"+", u"")) {
          v += EvalBinary(c, level + 1);
          continue;
        }
        if (TakeOperator(c, u"-", u"")) {
          v -= EvalBinary(c, level + 1);
          continue;
        }
        return v;
      case 9:
        if (TakeOperator(c, u"*", u"")) {
          v *= EvalBinary(c, level + 1);
          continue;
        }
        if (TakeOperator(c, u"/", u"")) {
          uint32_t r = EvalBinary(c, level + 1);
          if (r == 0) Fail(u"Division by zero.");
          v /= r;
          continue;
        }
        if (TakeOperator(c, u"%", u"")) {
          uint32_t r = EvalBinary(c, level + 1);
          if (r == 0) Fail(u"Division by zero.");
          v %= r;
          continue;
        }
        return v;
    }
    return v;
  }
}

uint32_t ScriptReader::EvalUnary(Cursor& c) {
  SkipSpace(c);
  char16_t ch = c.Peek();
  if (ch == u'!' && c.Peek(1) != u'=') {
    ++c.pos;
    return EvalUnaryNested(c) == 0 ? 1 : 0;
  }
  if (ch == u'-') {
    ++c.pos;
    return 0u - EvalUnaryNested(c);
  }
  if (ch == u'+') {
    ++c.pos;
    return EvalUnaryNested(c);
  }
  if (ch == u'~') {
    ++c.pos;
    return ~EvalUnaryNested(c);
  }
  // NOT followed by a blank or a line end (mingw's dialogs break lines there).
  if (styleMode && c.text.substr(c.pos, 3) == u"NOT" &&
      (c.Peek(3) == u' ' || c.Peek(3) == u'\t' || c.Peek(3) == u'\r' || c.Peek(3) == u'\n')) {
    c.pos += 3;
    bool saved = notActive;
    notActive = true;
    uint32_t v = EvalUnaryNested(c);
    notActive = saved;
    return v;
  }
  return EvalPrimary(c);
}

uint32_t ScriptReader::EvalUnaryNested(Cursor& c) {
  if (++nesting > kMaxNesting) Fail(u"Expression nested too deeply.");
  struct Back {
    int& n;
    ~Back() { --n; }
  } back{nesting};
  return EvalUnary(c);
}

uint32_t ScriptReader::EvalPrimary(Cursor& c) {
  SkipSpace(c);
  char16_t ch = c.Peek();
  if (ch == u'(') {
    ++c.pos;
    uint32_t v = EvalConditional(c);
    if (!TakeOperator(c, u")", u"")) Fail(u"Integer value expected.");
    return v;
  }
  if (IsDigit(ch)) {
    uint32_t v = ParseNumber(c);
    if (notActive) removedBits |= v;
    else removedBits &= ~v;
    return v;
  }
  if (IsIdentStart(ch)) {
    std::u16string name = ScanIdentifier(c);
    NoteLookup(name);
    if (preprocessing && EqualNoCase(name, u"defined")) {
      int open = 0;
      SkipSpace(c);
      while (c.Peek() == u'(') {
        ++c.pos;
        ++open;
        SkipSpace(c);
      }
      std::u16string what = ScanIdentifier(c);
      NoteLookup(what);
      for (int i = 0; i < open; ++i)
        if (!TakeOperator(c, u")", u"")) FailExpected(u')');
      return macros.count(what) || functions.count(what) ? 1 : 0;
    }
    // A function-like macro called in a condition: its expansion is the
    // operand, as in a statement.
    auto function = functions.find(name);
    if (function != functions.end()) {
      size_t p = c.pos;
      while (p < c.text.size() && IsBlank(c.text[p])) ++p;
      if (p < c.text.size() && c.text[p] == u'(') {
        c.pos -= name.size();
        std::u16string expansion;
        ExpandIdentifier(c, expansion, false, nullptr, nullptr);
        Cursor inner{expansion, 0, nullptr};
        uint32_t v = EvalConditional(inner);
        SkipSpace(inner);
        if (!inner.AtEnd()) FailUnexpected(inner.Peek());
        return v;
      }
    }
    auto it = macros.find(name);
    if (it != macros.end()) {
      if (active.count(name)) Fail(name + u": recursive macro.");
      // A value is worked out once while the definitions it reads stand
      // (not in a style, where the numbers that make it count one by one).
      std::unordered_map<std::u16string, ValueMemo>* memos = styleMode ? nullptr : &valueMemos[preprocessing ? 1 : 0];
      if (memos) {
        auto found = memos->find(name);
        if (found != memos->end()) {
          CountMemoUse(name, found->second.work, 1);
          return found->second.value;
        }
      }
      const size_t workBefore = macroWorkCounted;
      CountMacroWork(name, it->second.body.size());
      std::u16string body = it->second.body;
      LookupScope lookups(*this);
      uint32_t v = 0;
      {
        ActiveGuard guard(active, name, nesting);
        if (nesting > kMaxNesting) Fail(name + u": macros nested too deeply.");
        Cursor inner{body, 0, nullptr};
        v = EvalConditional(inner);
      }
      if (memos) {
        (*memos)[name] = ValueMemo{v, macroWorkCounted - workBefore};
        lookups.Keep(name);
      }
      return v;
    }
    if (preprocessing) return 0;
    Fail(name + u": undeclared identifier.");
  }
  Fail(u"Integer value expected.");
}

bool ScriptReader::IsExpressionStart(const Cursor& c) {
  char16_t ch = c.Peek();
  return IsDigit(ch) || ch == u'(' || ch == u'-' || ch == u'+' || ch == u'~' || ch == u'!';
}

// --- Lexical routines -------------------------------------------------------------------------

void ScriptReader::SkipSpace(Cursor& c) {
  while (!c.AtEnd()) {
    char16_t ch = c.Peek();
    if (ch == u'\n') {
      c.NewLine();
      ++c.pos;
    } else if (IsBlank(ch)) {
      ++c.pos;
    } else if (ch == u'\\' && (c.Peek(1) == u'\r' || c.Peek(1) == u'\n')) {
      ++c.pos;
    } else {
      break;
    }
  }
}

uint32_t ScriptReader::ParseNumber(Cursor& c) {
  SkipSpace(c);
  uint32_t v = 0;
  if (c.Peek() == u'0' && (c.Peek(1) == u'x' || c.Peek(1) == u'X')) {
    c.pos += 2;
    if (HexDigitValue(c.Peek()) < 0) Fail(u"Integer value expected.");
    while (HexDigitValue(c.Peek()) >= 0) v = v * 16 + static_cast<uint32_t>(HexDigitValue(c.text[c.pos++]));
  } else {
    if (!IsDigit(c.Peek())) Fail(u"Integer value expected.");
    while (IsDigit(c.Peek())) v = v * 10 + static_cast<uint32_t>(c.text[c.pos++] - u'0');
  }
  while (c.Peek() == u'L' || c.Peek() == u'l' || c.Peek() == u'U' || c.Peek() == u'u') ++c.pos;
  return v;
}

void ScriptReader::ExpectChar(Cursor& c, char16_t ch) {
  int32_t before = line;
  SkipSpace(c);
  if (c.Peek() == ch) {
    ++c.pos;
    SkipSpace(c);
    return;
  }
  line = before;
  FailExpected(ch);
}

bool ScriptReader::IsWord(const Cursor& c, std::u16string_view word) {
  if (c.pos + word.size() > c.text.size()) return false;
  if (!EqualNoCase(c.text.substr(c.pos, word.size()), word)) return false;
  return !IsIdentChar(c.Peek(word.size()));
}

bool ScriptReader::TakeWord(Cursor& c, std::u16string_view word) {
  SkipSpace(c);
  if (!IsWord(c, word)) return false;
  c.pos += word.size();
  return true;
}

void ScriptReader::ExpectBegin(Cursor& c) {
  SkipSpace(c);
  if (c.Peek() == u'{') {
    ++c.pos;
    return;
  }
  if (!TakeWord(c, u"BEGIN")) Fail(u"BEGIN or { expected.");
}

bool ScriptReader::AtEnd(Cursor& c) {
  SkipSpace(c);
  if (c.Peek() == u'}') {
    ++c.pos;
    return true;
  }
  return TakeWord(c, u"END");
}

void ScriptReader::ExpectEnd(Cursor& c) {
  if (!AtEnd(c)) Fail(u"END or } expected.");
}

std::u16string ScriptReader::ScanIdentifier(Cursor& c) {
  size_t start = c.pos;
  while (!c.AtEnd() && IsIdentChar(c.Peek())) ++c.pos;
  if (c.pos == start) Fail(u"Control ID expected.");
  return std::u16string(c.text.substr(start, c.pos - start));
}

namespace {

// Steps over the L of a wide literal; true when there was one.
bool TakeWidePrefix(Cursor& c, bool* wide) {
  if ((c.Peek() != u'L' && c.Peek() != u'l') || c.Peek(1) != u'"') return false;
  ++c.pos;
  if (wide) *wide = true;
  return true;
}

}  // namespace

std::u16string ScriptReader::ReadStringLiteral(Cursor& c, bool escapes, bool* wide) {
  if (wide) *wide = false;
  SkipSpace(c);
  TakeWidePrefix(c, wide);
  if (c.Peek() != u'"') Fail(u"Character string expected.");
  std::u16string out;
  for (;;) {
    ++c.pos;  // the opening quote
    for (;;) {
      if (c.AtEnd() || c.Peek() == u'\n') Fail(u"End of file encountered before the end of a character string.");
      char16_t ch = c.text[c.pos];
      if (ch == u'"') {
        if (c.Peek(1) == u'"') {
          out += u'"';
          c.pos += 2;
          continue;
        }
        ++c.pos;
        break;
      }
      if (escapes && ch == u'\\' && c.pos + 1 < c.text.size()) {
        char16_t t = TranslateEscape(c.text[c.pos + 1]);
        if (t) {
          out += t;
          c.pos += 2;
          continue;
        }
      }
      if (ch != u'\r') out += ch;
      ++c.pos;
    }
    // A string that follows after blanks is joined to it.
    size_t pos = c.pos;
    int32_t savedLine = line;
    SkipSpace(c);
    bool wideNext = false;
    TakeWidePrefix(c, &wideNext);
    if (c.Peek() == u'"') {
      if (wide && wideNext) *wide = true;
      continue;
    }
    c.pos = pos;
    line = savedLine;
    return out;
  }
}

std::u16string ScriptReader::CopyScriptString(Cursor& c, bool keepQuotes, std::u16string* raw, bool* wide) {
  if (wide) *wide = false;
  SkipSpace(c);
  TakeWidePrefix(c, wide);
  if (c.Peek() != u'"') Fail(u"Character string expected.");
  std::u16string out;
  for (;;) {
    ++c.pos;  // the opening quote
    bool closed = false;
    while (!c.AtEnd()) {
      char16_t ch = c.Peek();
      if (ch == u'"') {
        ++c.pos;
        if (c.Peek() == u'"') {
          out += u'"';
          ++c.pos;
          continue;
        }
        closed = true;
        break;
      }
      if (ch == u'\\' && (c.Peek(1) == u'\r' || c.Peek(1) == u'\n')) {
        ++c.pos;
        while (!c.AtEnd() && (IsBlank(c.Peek()) || c.Peek() == u'\n')) {
          if (c.Peek() == u'\n') c.NewLine();
          ++c.pos;
        }
        continue;
      }
      if (ch == u'\n' || (ch == u'\r' && c.Peek(1) == u'\n')) break;  // ends without an error
      out += ch;
      ++c.pos;
    }
    if (!closed) break;
    // A string that follows after blanks is joined to it ("5" "." "2", as
    // the # operator makes them).
    size_t pos = c.pos;
    int32_t savedLine = c.line ? *c.line : 0;
    SkipSpace(c);
    bool wideNext = false;
    TakeWidePrefix(c, &wideNext);
    if (c.Peek() == u'"') {
      if (wide && wideNext) *wide = true;
      continue;
    }
    c.pos = pos;
    if (c.line) *c.line = savedLine;
    break;
  }
  if (raw) *raw = keepQuotes ? u"\"" + out + u"\"" : out;
  SkipSpace(c);
  return out;
}

void ScriptReader::SkipComma(Cursor& c) {
  SkipSpace(c);
  if (c.Peek() == u',') {
    ++c.pos;
    SkipSpace(c);
  }
}

void ScriptReader::ParseIncludedStatements(IncludedStatements& file) {
  // The included file's own reading state for its statements; the
  // including file's comes back after them.
  struct Swap {
    ScriptReader& r;
    IncludedStatements& f;
    int32_t line;
    ~Swap() {
      r.expansions.swap(f.expansions);
      r.sectionCodePages.swap(f.sections);
      if (!r.errorSet) {
        r.currentPath.swap(f.path);
        r.currentFolder.swap(f.folder);
        r.line = line;
      }
      std::u16string().swap(f.text);
    }
  } swap{*this, file, line};
  expansions.swap(file.expansions);
  sectionCodePages.swap(file.sections);
  currentPath.swap(file.path);
  currentFolder.swap(file.folder);
  line = 1;
  ParseStatements(file.text, file.included);
}

bool ScriptReader::ParseLanguageStatement(Cursor& c) {
  SkipSpace(c);
  if (!IsWord(c, u"LANGUAGE")) return false;
  c.pos += 8;
  SkipSpace(c);
  // A macro expanded here named the language; digits gave its number.
  const bool byNumber = MacroAt(c.pos) == nullptr;
  uint32_t primary = Evaluate(c, false, nullptr);
  ExpectChar(c, u',');
  uint32_t sub = Evaluate(c, false, nullptr);
  LanguageInEffect() = ((sub << 10) | (primary & 0x3FF)) & 0xFFFF;
  LanguageGivenByNumber() = byNumber;
  return true;
}

void ScriptReader::ParseLanguageStatements(Cursor& c) {
  while (ParseLanguageStatement(c)) {
  }
}

// --- Entry points -----------------------------------------------------------------------------

bool ParseRcFile(const std::u16string& path) {
  ScriptReader& r = ScriptReader::Get();
  r.Reset();
  r.DefineBuiltIns();
  GetSymbolTable().isReadOnlyMacro = [&r](std::u16string_view name) {
    auto it = r.macros.find(std::u16string(name));
    return it != r.macros.end() && it->second.includePath;
  };
  GetSymbolTable().readOnlyMacroValue = [&r](std::u16string_view name, int32_t& value) {
    auto it = r.macros.find(std::u16string(name));
    if (it == r.macros.end() || !it->second.includePath) return false;
    // Only a plain number (in parentheses or not) is taken: anything more
    // is left to the compilers, and the control gets a number of its own.
    std::u16string_view body = it->second.body;
    auto trim = [&body] {
      while (!body.empty() && IsBlank(body.front())) body.remove_prefix(1);
      while (!body.empty() && IsBlank(body.back())) body.remove_suffix(1);
    };
    trim();
    while (body.size() >= 2 && body.front() == u'(' && body.back() == u')') {
      body = body.substr(1, body.size() - 2);
      trim();
    }
    if (ClassifyIdText(body) != 1) return false;
    value = ParseInt(body);
    return true;
  };
  Document& doc = GetDocument();
  doc.includes.clear();
  doc.searchedHeaders.clear();
  GetHeaderMemory() = HeaderMemory();
  doc.scriptEncoding = -1;
  doc.readEncoding = -1;
  LanguageGivenByNumber() = false;
  doc.codePagePragma = false;
  doc.codePage = 0;
  doc.codePageAfterIncludes = false;
  doc.readEscapeCodePage = 0;
  doc.codePageIncludes.clear();
  r.BuildIncludeSearchPath();
  r.currentFolder = FolderOf(path);
  bool ok = true;
  try {
    r.ParseRcScript(path, true, 0, 0);
  } catch (const ScriptFailure&) {
    ok = false;
  } catch (const std::exception&) {
    if (!r.errorSet) {
      r.errorSet = true;
      r.error.text = u"Out of memory.";
      r.error.line = r.line;
      r.error.file = r.currentPath;
    }
    ok = false;
  }
  if (ok) {
    r.FinishStatements();
    // What the read opened is the document's own: a save may write it.
    NoteOwnFiles(doc, r.filesRead, true);
    return true;
  }
  LanguageGivenByNumber() = false;
  if (!r.errorReported) {
    std::u16string message = u"Error in file: " + r.error.file + u".\r\nLine " + FormatInt(r.error.line);
    if (!r.error.text.empty()) message += u": " + r.error.text;
    if (!InConversionMode()) ShowMessage(message, u"Dlgsmith", kMbOk | kMbIconError);
    LogEntry(kLogError, message);
  }
  return false;
}

namespace {

// The names the headers of a written script define: the script template's
// includes found through the include paths, with the headers they include
// in turn (every #define, whatever its conditional), the reader's built-in
// macros, and the macros of the script read last, whose headers the
// written script includes again.
bool IsWrittenScriptMacro(std::u16string_view name) {
  static std::set<std::u16string> names;
  static std::vector<std::u16string> builtFor;
  static std::u16string builtTemplate;
  const Settings& settings = GetSettings();
  if (builtFor != settings.includePaths || builtTemplate != settings.scriptTemplate) {
    builtFor = settings.includePaths;
    builtTemplate = settings.scriptTemplate;
    names.clear();
    ScriptReader& r = ScriptReader::Get();
    const std::vector<std::u16string> savedList = r.searchList;
    r.BuildIncludeSearchPath();
    const std::vector<std::u16string> list = r.searchList;
    r.searchList = savedList;
    std::set<std::u16string> seen;
    std::function<void(std::u16string_view)> scan = [&](std::u16string_view text) {
      size_t at = 0;
      while (at < text.size()) {
        size_t end = text.find(u'\n', at);
        if (end == std::u16string_view::npos) end = text.size();
        std::u16string_view line = text.substr(at, end - at);
        at = end + 1;
        size_t p = line.find_first_not_of(u" \t");
        if (p == std::u16string_view::npos || line[p] != u'#') continue;
        p = line.find_first_not_of(u" \t", p + 1);
        if (p == std::u16string_view::npos) continue;
        auto word = [&](size_t from) {
          size_t e = from;
          while (e < line.size() && IsIdentChar(line[e])) ++e;
          return std::u16string(line.substr(from, e - from));
        };
        const std::u16string directive = word(p);
        size_t q = line.find_first_not_of(u" \t", p + directive.size());
        if (q == std::u16string_view::npos) continue;
        if (directive == u"define") {
          names.insert(word(q));
        } else if (directive == u"include" && (line[q] == u'<' || line[q] == u'"')) {
          const size_t close = line.find(line[q] == u'<' ? u'>' : u'"', q + 1);
          if (close == std::u16string_view::npos) continue;
          const std::u16string file(line.substr(q + 1, close - q - 1));
          if (file.find(u'%') != std::u16string::npos || !seen.insert(UpperAscii(file)).second) continue;
          for (const std::u16string& folder : list) {
            std::string bytes;
            if (!port::ReadWholeFile(JoinPath(folder, file), bytes)) continue;
            bool pragma = false, marked = false;
            scan(DecodeTextAs(bytes, ScriptTextEncoding(bytes, &pragma, &marked)));
            break;
          }
        }
      }
    };
    scan(settings.scriptTemplate);
    // The reader's own (PRELOAD, FIXED, VK_A, ...).
    auto savedMacros = std::move(r.macros);
    r.macros.clear();
    r.DefineBuiltIns();
    for (const auto& [macro, body] : r.macros) names.insert(macro);
    r.macros = std::move(savedMacros);
  }
  const std::u16string key(name);
  return names.count(key) != 0 || ScriptReader::Get().macros.count(key) != 0;
}

}  // namespace

void RegisterScriptReader() {
  GetDocumentHooks().parseScript = ParseRcFile;
  ScriptMacroTest() = IsWrittenScriptMacro;
}

const ScriptError& LastScriptError() { return ScriptReader::Get().error; }

const std::vector<std::u16string>& ScriptFilesRead() { return ScriptReader::Get().filesRead; }

ExpressionResult EvaluateScriptExpression(std::u16string_view text, bool preprocessing, bool style) {
  ScriptReader& r = ScriptReader::Get();
  ExpressionResult result;
  r.errorSet = false;
  r.preprocessing = preprocessing;
  r.line = 1;
  // An evaluation of its own: the work of the last read is no part of it.
  r.totalMacroWork = 0;
  r.macroWorkAllowance = kBaseReadMacroWork + kReadMacroWorkPerChar * text.size();
  try {
    Cursor c{text, 0, nullptr};
    uint32_t removed = 0;
    result.value = r.Evaluate(c, style, &removed);
    result.removed = removed;
    r.SkipSpace(c);
    if (!c.AtEnd()) r.FailUnexpected(c.Peek());
    result.ok = true;
  } catch (const ScriptFailure&) {
    result.error = r.error.text;
  }
  r.preprocessing = false;
  r.errorSet = false;
  return result;
}

std::map<std::u16string, std::u16string> ScriptMacroBodies() {
  std::map<std::u16string, std::u16string> out;
  for (const auto& [name, m] : ScriptReader::Get().macros) out[name] = m.body;
  return out;
}

bool CopyScriptStringForTest(std::u16string_view text, std::u16string& out) {
  ScriptReader& r = ScriptReader::Get();
  r.errorSet = false;
  try {
    Cursor c{text, 0, &r.line};
    out = r.CopyScriptString(c, false, nullptr);
    return true;
  } catch (const ScriptFailure&) {
    r.errorSet = false;
    return false;
  }
}

bool ReadStringLiteralForTest(std::u16string_view text, bool escapes, std::u16string& out) {
  ScriptReader& r = ScriptReader::Get();
  r.errorSet = false;
  try {
    Cursor c{text, 0, &r.line};
    out = r.ReadStringLiteral(c, escapes);
    return true;
  } catch (const ScriptFailure&) {
    r.errorSet = false;
    return false;
  }
}

}  // namespace dlg
