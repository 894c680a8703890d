#include "dlgsmith/model/scriptwriter.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dlgsmith/model/document.h"
#include "dlgsmith/model/headerfile.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/paths.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/stagedfiles.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"
#include "port/fs.h"
#include "port/port.h"

namespace dlg {

namespace {

int g_outputEncoding = -1;
uint32_t g_outputCodePage = 0;
bool g_widenHighEscapes = false;

uint32_t g_outputEscapeCodePage = 0;

}  // namespace

bool HasHighNumericEscape(std::u16string_view text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'\\') continue;
    char16_t next = text[i + 1];
    uint32_t value = 0;
    size_t j = i + 1;
    if (next == u'x' || next == u'X') {
      for (j = i + 2; j < text.size() && j < i + 4 && HexDigitValue(text[j]) >= 0; ++j)
        value = value * 16 + static_cast<uint32_t>(HexDigitValue(text[j]));
    } else {
      for (; j < text.size() && j < i + 4 && text[j] >= u'0' && text[j] <= u'7'; ++j) value = value * 8 + (text[j] - u'0');
    }
    if (value > 0x7F) return true;
    i = j > i + 1 ? j - 1 : i + 1;  // past the escape (a "\\" pair as a whole)
  }
  return false;
}

namespace {

// The wide form of the characters a text stands for: control characters,
// backslashes and everything above 7Fh as escapes, which every compiler
// reads as the same characters in any code page.
std::u16string WideEscapedForm(std::u16string_view plain) {
  static const char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string out;
  for (char16_t ch : plain) {
    if (ch < 0x80) {
      out += EncodeScriptText(std::u16string_view(&ch, 1));
      continue;
    }
    out += u"\\x";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(ch >> shift) & 0xF];
  }
  return out;
}

// The encoding of the script being written: the running save's, else the
// one a save of the document would take.
int OutputEncoding() {
  if (g_outputEncoding >= 0) return g_outputEncoding;
  return DocumentScriptEncoding();
}

// How a wide string's characters above 7Fh are written. As held while the
// script is saved in the encoding it was read in (what was read comes back
// out). In another one chosen for it: UTF-8 and UTF-16 scripts carry them
// as a narrow string's text (windres reads the bytes of a wide string one
// by one, in a UTF-8 script too, and a narrow string gives every resource
// the same characters); an ANSI script as escapes.
enum class WideForm { kAsHeld, kEscaped, kNarrowText };
WideForm WideStringForm() {
  const Document& doc = GetDocument();
  const int out = OutputEncoding();
  if (doc.scriptEncoding != out || doc.readEncoding == out) return WideForm::kAsHeld;
  return out == 0 ? WideForm::kEscaped : WideForm::kNarrowText;
}

// The wide form of a text with each lone surrogate as an escape (no byte
// encoding but UTF-16 can carry one) and the rest as it stands.
std::u16string LoneSurrogatesEscaped(std::u16string_view plain) {
  static const char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string out;
  for (size_t i = 0; i < plain.size(); ++i) {
    const char16_t ch = plain[i];
    if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < plain.size() && plain[i + 1] >= 0xDC00 && plain[i + 1] <= 0xDFFF) {
      out += ch;
      out += plain[++i];
    } else if (ch >= 0xD800 && ch <= 0xDFFF) {
      out += u"\\x";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(ch >> shift) & 0xF];
    } else if (ch < 0x80) {
      out += EncodeScriptText(std::u16string_view(&ch, 1));
    } else {
      out += ch;
    }
  }
  return out;
}

void WriteCodePagePragma(TextStream& s, uint32_t codePage) {
  if (!codePage) return;
  WriteText(s, u"#pragma code_page(" + FormatUnsigned(codePage) + u")");
  WriteNewLine(s);
}
void WriteCodePagePragma(TextStream& s) { WriteCodePagePragma(s, g_outputCodePage); }

// Does a file the read script included, named as it named it ("…" or
// <…>), leave a code page in force after its #include?
bool IncludeLeavesCodePage(std::u16string_view entry) {
  for (const std::u16string& e : GetDocument().codePageIncludes)
    if (e.size() == entry.size() && UpperAscii(e) == UpperAscii(std::u16string(entry))) return true;
  return false;
}

// Does a part of the script template leave another code page in force: a
// "#pragma code_page" line, or the #include of a file that names one?
bool TemplateLeavesCodePage(std::u16string_view part) {
  size_t at = 0;
  while (at < part.size()) {
    size_t end = part.find(u'\n', at);
    if (end == std::u16string_view::npos) end = part.size();
    std::u16string_view line = part.substr(at, end - at);
    at = end + 1;
    size_t p = line.find_first_not_of(u" \t");
    if (p == std::u16string_view::npos || line[p] != u'#') continue;
    p = line.find_first_not_of(u" \t", p + 1);
    if (p == std::u16string_view::npos) continue;
    if (line.compare(p, 6, u"pragma") == 0) {
      const size_t q = line.find_first_not_of(u" \t", p + 6);
      if (q != std::u16string_view::npos && line.compare(q, 9, u"code_page") == 0) return true;
    } else if (line.compare(p, 7, u"include") == 0) {
      const size_t q = line.find_first_not_of(u" \t", p + 7);
      if (q == std::u16string_view::npos || (line[q] != u'<' && line[q] != u'"')) continue;
      const size_t close = line.find(line[q] == u'<' ? u'>' : u'"', q + 1);
      if (close != std::u16string_view::npos && IncludeLeavesCodePage(line.substr(q, close + 1 - q))) return true;
    }
  }
  return false;
}

// Are a narrow text's numeric escapes written wide, with the characters
// they stand for? Where the code page they are read in changes: the
// document's or the resource's section's against the saved script's.
bool WidenHighEscapes();

const char16_t* KindTitle(uint32_t symbolKind) {
  static const char16_t* const kTitles[] = {u"User-defined", u"Bitmap", u"Icon", u"Menu", u"Dialog",
                                            u"String Table", u"Accelerator", u"Version Information",
                                            u"Toolbar", u"Manifest", u"Cursor", u"HTML"};
  return symbolKind < 12 ? kTitles[symbolKind] : nullptr;
}

// The longest dialog name that goes to a file of its own: a file name holds
// 255 characters, and the file's name adds ".dlg" and may add the language
// ("_0409") and a number ("_2").
constexpr size_t kLongestDlgName = 255 - 4 - 5 - 11;

// A dialog name that can serve as a file name of its own: no character a
// file name cannot hold, not too long for one, and no device name (CON,
// NUL, COM1, CONIN$, ...: the part before the first dot names the device
// whatever follows).
bool IsPlainFileName(const std::u16string& name) {
  if (name.empty() || name == u"." || name == u".." || name.size() > kLongestDlgName) return false;
  for (char16_t c : name)
    if (c < 32 || c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
        c == u'>' || c == u'|')
      return false;
  return port::ReservedDeviceName(name).empty();
}

}  // namespace

// Every dialog gets a file no other dialog of the save uses (names compare
// as Windows compares file names, without case beyond ASCII too): its name,
// with the language where the name is shared by several languages, and a
// number where that is taken as well.
std::map<const Resource*, std::u16string> ScriptDlgFiles() {
  std::map<const Resource*, std::u16string> files;
  if (!GetSettings().Has(kOptGenerateDlgFiles)) return files;
  Document& doc = GetDocument();
  std::map<std::u16string, int> uses;
  for (auto& r : doc.resources)
    if (r->GetSymbolKind() == kKindDialog && IsPlainFileName(r->GetName())) ++uses[FileNameKey(r->GetName())];
  std::set<std::u16string> taken;
  // An ANSI script names the file in its own code page.
  const bool ansi = OutputEncoding() == 0;
  const uint32_t codePage = ScriptAnsiCodePage();
  for (auto& r : doc.resources) {
    if (r->GetSymbolKind() != kKindDialog || !IsPlainFileName(r->GetName())) continue;
    if (ansi) {
      // Its bytes there must read back as the name.
      if (CodePageReadBackFault(r->GetName(), codePage, nullptr) != std::u16string::npos) continue;
    }
    std::u16string base = r->GetName();
    if (uses[FileNameKey(base)] > 1) base += u"_" + FormatHex32(r->language).substr(4);
    std::u16string name = base;
    for (uint32_t n = 2; taken.count(FileNameKey(name)); ++n) name = base + u"_" + FormatUnsigned(n);
    taken.insert(FileNameKey(name));
    files[r.get()] = name + u".dlg";
  }
  return files;
}

namespace {

// The code page the script is read in where it includes its files: the
// one it names, else the one its bytes are in (none for UTF-16).
uint32_t IncludingCodePage(int encoding) {
  if (encoding == 1) return 0;
  if (g_outputCodePage != 0) return g_outputCodePage;
  return encoding == 2 ? 65001 : ScriptAnsiCodePage();
}

constexpr std::u16string_view kHeader = u"%RESOURCE_HEADER%", kResources = u"%RESOURCES%";

// Headers read through the include paths define names the resource header
// does not hold: the script includes them as it did (after the template's
// line that names the resource header), unless the template does already.
std::vector<const std::u16string*> SearchedHeadersToInclude(const std::u16string& tpl) {
  std::vector<const std::u16string*> searched;
  for (const std::u16string& inc : GetDocument().searchedHeaders)
    if (tpl.find(u"#include " + inc) == std::u16string::npos) searched.push_back(&inc);
  return searched;
}

// A header kept as the user wrote it that names a code page leaves it in
// force for the compilers: the script names its own (including) again
// after the headers. So does one it includes in turn, and a header found
// through the include paths.
bool HeadersLeaveCodePage(const std::vector<const std::u16string*>& searched, uint32_t including) {
  if (including == 0) return false;
  const Settings& settings = GetSettings();
  const HeaderMemory& memory = GetHeaderMemory();
  if (memory.valid && !settings.Has(kOptAsmDefine) &&
      (ScriptCodePagePragma(memory.bytes) != 0 || IncludeLeavesCodePage(u"\"" + settings.headerName + u"\"")))
    return true;
  for (const std::u16string* inc : searched)
    if (IncludeLeavesCodePage(*inc)) return true;
  return false;
}

// Is the script's code page named after its headers only, as the script
// read named it? A script that named it first after its #include lines
// (a header switched the code page) is written that way again when the
// save names the same code page there and the text before reads alike
// without a name: 7-bit, or an ANSI script in the system's code page,
// which a script naming none begins in. Otherwise the name stands first.
bool CodePageNamedAfterHeaders(const std::u16string& tpl, const std::vector<const std::u16string*>& searched,
                               bool headerSwitches) {
  const Document& doc = GetDocument();
  if (!headerSwitches || g_outputCodePage == 0 || !doc.codePagePragma || !doc.codePageAfterIncludes ||
      doc.codePage != g_outputCodePage)
    return false;
  const size_t at = tpl.find(kHeader);
  if (at == std::u16string::npos) return false;
  // No pragma of the template's own, nor a header that switches, stands
  // before the line that names the resource header.
  const size_t lineStart = tpl.rfind(u'\n', at);
  if (lineStart != std::u16string::npos &&
      TemplateLeavesCodePage(std::u16string_view(tpl).substr(0, lineStart)))
    return false;
  if (OutputEncoding() == 0 && g_outputCodePage == port::SystemCodePageNumber()) return true;
  const size_t eol = tpl.find(u'\n', at);
  auto sevenBit = [](std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t ch) { return ch < 0x80; });
  };
  if (!sevenBit(std::u16string_view(tpl).substr(0, eol)) || !sevenBit(GetSettings().headerName)) return false;
  for (const std::u16string* inc : searched)
    if (!sevenBit(*inc)) return false;
  return true;
}

bool WriteDlgFile(Resource& dialog, const std::u16string& fileName, const std::u16string* text) {
  Document& doc = GetDocument();
  std::u16string path = JoinPath(FolderOf(doc.path), fileName);
  // Its boxes name the dialog the file holds.
  const std::u16string named = ResourceFileTitle(path, dialog);
  std::FILE* file = nullptr;
  for (;;) {
    file = OpenSaveOutput(path);
    if (file) break;
    if (ShowLastError(named, kMbRetryCancel | kMbIconError) != kIdRetry) {
      // The save cannot be whole without this dialog: it fails.
      LogEntry(kLogError, u"Cannot create " + named);
      SaveOutputFailed(path);
      return false;
    }
  }
  FileTextStream stream;
  const int encoding = g_outputEncoding >= 0 ? g_outputEncoding : GetSettings().encoding;
  // A dialog of a section in another code page names that one.
  const uint32_t codePage = encoding == 0 && dialog.codePage != 0 ? dialog.codePage : g_outputCodePage;
  stream.Open(file, encoding, encoding == 0 ? codePage : 0);
  WriteCodePagePragma(stream, codePage);
  if (text) WriteText(stream, *text);
  else WriteRcText(dialog, stream);
  // A code page named here stays in force after the script's #include for
  // the compilers: the file names the script's own again at its end.
  const uint32_t scripts = IncludingCodePage(encoding);
  if (codePage != 0 && scripts != 0 && codePage != scripts) {
    WriteNewLine(stream);
    WriteCodePagePragma(stream, scripts);
  }
  if (!stream.Close() || SaveStepFails(SaveStep::Write, path)) {
    ReportSaveError(u"An error occurred while writing " + named);
    SaveOutputFailed(path);
    return false;
  }
  return true;
}

}  // namespace

void SetScriptOutput(int encoding, uint32_t codePage) {
  g_outputEncoding = encoding;
  g_outputCodePage = codePage;
  // A narrow escape means a byte of the code page the script names (or of
  // the compiler's own without a name): another name, another meaning.
  // A UTF-8 script that names none is compiled as UTF-8: its narrow
  // escapes are read as UTF-8 bytes.
  g_outputEscapeCodePage = codePage ? codePage : encoding == 2 ? 65001 : port::SystemCodePageNumber();
  // A script that named no code page meant its escapes in one it did not
  // say: once one is named, they are written as the characters they gave.
  g_widenHighEscapes = encoding >= 0 && (g_outputEscapeCodePage != ScriptEscapeCodePage() ||
                                         (codePage != 0 && GetDocument().codePage == 0));
}

namespace {
uint32_t g_sectionCodePage = 0;  // a ResourceCodePageScope's, 0 when none is open
}  // namespace

ResourceCodePageScope::ResourceCodePageScope(uint32_t codePage) : saved_(g_sectionCodePage) {
  g_sectionCodePage = codePage;
}
ResourceCodePageScope::ResourceCodePageScope(const ResourceEntry& resource)
    : ResourceCodePageScope(resource.codePage) {}
ResourceCodePageScope::~ResourceCodePageScope() { g_sectionCodePage = saved_; }
uint32_t SectionCodePage() { return g_sectionCodePage; }

uint32_t ScriptEscapeCodePage() {
  if (g_sectionCodePage != 0) return g_sectionCodePage;
  const Document& doc = GetDocument();
  if (doc.codePage != 0) return doc.codePage;
  // A script read names its escapes' code page for good: an encoding
  // chosen after the read does not change what they mean.
  if (doc.readEscapeCodePage != 0) return doc.readEscapeCodePage;
  if (doc.scriptEncoding == 2) return 65001;
  return port::SystemCodePageNumber();
}

std::u16string ResourceTextOf(std::u16string_view text, bool wide) {
  return DecodeScriptText(text, wide, ScriptEscapeCodePage());
}

int DocumentScriptEncoding() {
  const Document& doc = GetDocument();
  return doc.scriptEncoding >= 0 ? doc.scriptEncoding : GetSettings().encoding;
}

std::u16string EditorTextOf(const ResourceEntry* owner, std::u16string_view held, bool wide) {
  ResourceCodePageScope section(owner ? owner->codePage : SectionCodePage());
  return ShowScriptText(held, wide, ScriptEscapeCodePage());
}

std::u16string HeldTextOfEdit(const ResourceEntry* owner, std::u16string_view shown, std::u16string_view held,
                              bool wide) {
  if (shown == EditorTextOf(owner, held, wide)) return std::u16string(held);
  // A wide string keeps what it reads in every compiler: its characters
  // above 7Fh as escapes (windres reads a wide string's bytes one by one).
  if (!wide) return std::u16string(shown);
  return EscapeWideHighCharacters(shown);
}

uint32_t ScriptAnsiCodePage() {
  const Document& doc = GetDocument();
  std::u16string probe;
  if (doc.scriptEncoding == 0 && doc.codePagePragma && doc.codePage != 0 && doc.codePage != 65001 &&
      port::FromCodePage(doc.codePage, "", probe))
    return doc.codePage;
  return port::SystemCodePageNumber();
}

uint32_t ScriptPragmaCodePage(int encoding, bool sevenBit) {
  if (encoding == 1) return 0;
  const Document& doc = GetDocument();
  const uint32_t bytes = encoding == 2 ? 65001 : ScriptAnsiCodePage();
  // 7-bit text reads the same in every code page: the script keeps the one
  // it named, and with it the meaning of its narrow numeric escapes.
  if (doc.codePage != 0 && (sevenBit || doc.codePage == bytes)) return doc.codePage;
  if (doc.codePagePragma || !sevenBit) return bytes;
  return 0;
}

bool HasLoneSurrogate(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // Most texts hold no surrogate at all: one test a unit passes them.
    if ((text[i] & 0xF800) != 0xD800) continue;
    const char16_t ch = text[i];
    if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
      continue;
    }
    if (ch >= 0xD800 && ch <= 0xDFFF) return true;
  }
  return false;
}

namespace {

bool WidenHighEscapes() {
  if (g_sectionCodePage == 0) return g_widenHighEscapes;
  if (g_outputEncoding < 0) return false;
  // An ANSI script names the section's code page before the resource.
  return (g_outputEncoding == 0 ? g_sectionCodePage : g_outputEscapeCodePage) != g_sectionCodePage;
}

}  // namespace

namespace {

bool g_escapeUnwritable = false;

// The code page an ANSI script's text is written in where the writer
// stands: the section's, else the script's.
uint32_t WrittenCodePage() { return g_sectionCodePage != 0 ? g_sectionCodePage : ScriptAnsiCodePage(); }

// A string text (script form) that the ANSI code page it is written in
// cannot carry as it stands: a character it lacks, or bytes that read back
// as other text, the closing quote after them included (a last character
// whose second byte is a backslash would escape it).
bool AnsiCannotCarry(std::u16string_view text, uint32_t codePage) {
  if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; })) return false;
  std::u16string quoted(text);
  quoted += u'"';
  return CodePageReadBackFault(quoted, codePage, nullptr) != std::u16string_view::npos;
}

}  // namespace

void SetEscapeUnwritable(bool on) { g_escapeUnwritable = on; }

std::u16string ScriptNameInCodePage(std::u16string quoted) {
  if (quoted.empty() || quoted[0] != u'"' || OutputEncoding() != 0) return quoted;
  if (std::all_of(quoted.begin(), quoted.end(), [](char16_t c) { return c < 0x80; })) return quoted;
  const uint32_t codePage = WrittenCodePage();
  size_t unwritable = std::u16string::npos;
  // A character the code page lacks is the save's to refuse.
  if (CodePageReadBackFault(quoted, codePage, &unwritable) == std::u16string::npos ||
      unwritable != std::u16string::npos)
    return quoted;
  std::u16string out;
  for (size_t i = 0; i < quoted.size(); ++i) {
    if (quoted[i] < 0x80) {
      out += quoted[i];
      continue;
    }
    const size_t n = quoted[i] >= 0xD800 && quoted[i] <= 0xDBFF && i + 1 < quoted.size() ? 2 : 1;
    // Three octal digits end the escape whatever follows it.
    for (unsigned char b : EncodeCodePageText(std::u16string_view(quoted).substr(i, n), codePage, nullptr)) {
      out += u'\\';
      out += static_cast<char16_t>(u'0' + (b >> 6));
      out += static_cast<char16_t>(u'0' + ((b >> 3) & 7));
      out += static_cast<char16_t>(u'0' + (b & 7));
    }
    i += n - 1;
  }
  return out;
}

namespace {

// Does a wide string (script form) hold characters above 7Fh, as they
// stand or as escapes?
bool HasHighCharacters(std::u16string_view text) {
  if (std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x80; })) return true;
  return text.find(u'\\') != std::u16string_view::npos && ShowScriptText(text, true, 0) != text;
}

// Is a wide string written in another form than held (WideStringForm)?
bool WritesWideAnew(std::u16string_view text) {
  return WideStringForm() != WideForm::kAsHeld && HasHighCharacters(text);
}

// A wide string in the form WideStringForm gives, quotes included.
void WriteWideAnew(TextStream& s, std::u16string_view text) {
  const WideForm form = WideStringForm();
  const std::u16string plain = ResourceTextOf(text, true);
  if (form == WideForm::kNarrowText && !HasLoneSurrogate(plain)) {
    s.PutChar(u'"');
    WriteScriptStringBody(s, EncodeScriptText(plain));
  } else {
    s.PutChar(u'L');
    s.PutChar(u'"');
    WriteScriptStringBody(s, EscapeWideHighCharacters(text));
  }
  s.PutChar(u'"');
}

}  // namespace

void WriteScriptString(TextStream& s, std::u16string_view text, bool wide) {
  if (g_escapeUnwritable && OutputEncoding() == 0 && AnsiCannotCarry(text, WrittenCodePage())) {
    s.PutChar(u'L');
    s.PutChar(u'"');
    // Every character above 7Fh as an escape: windres widens the raw bytes
    // of a wide string one by one.
    WriteScriptStringBody(s, WideEscapedForm(ResourceTextOf(text, wide)));
  } else if (OutputEncoding() != 1 && HasLoneSurrogate(text)) {
    s.PutChar(u'L');
    s.PutChar(u'"');
    WriteScriptStringBody(s, LoneSurrogatesEscaped(ResourceTextOf(text, wide)));
  } else if (!wide && WidenHighEscapes() && HasHighNumericEscape(text)) {
    // UTF-8 and UTF-16 scripts carry the characters as a narrow string's
    // text; an ANSI script as a wide string's escapes.
    const std::u16string plain = ResourceTextOf(text, false);
    const bool narrow = OutputEncoding() != 0 && !HasLoneSurrogate(plain);
    if (!narrow) s.PutChar(u'L');
    s.PutChar(u'"');
    WriteScriptStringBody(s, narrow ? EncodeScriptText(plain) : WideEscapedForm(plain));
  } else if (wide && WritesWideAnew(text)) {
    WriteWideAnew(s, text);
    return;
  } else {
    if (wide) s.PutChar(u'L');
    s.PutChar(u'"');
    WriteScriptStringBody(s, text);
  }
  s.PutChar(u'"');
}

int WriteScriptHeaderComment(TextStream& s) {
  return WriteText(s, u"// Generated by Dlgsmith 1.4.8\r\n"
                      u"// Resource script: edit it with Dlgsmith or any text editor.\r\n"
                      u"// Identifiers are defined in the resource header.\r\n"
                      u"\r\n");
}

void WriteRcScript(TextStream& s, bool preview, const std::vector<std::u16string>* texts) {
  const Settings& settings = GetSettings();
  Document& doc = GetDocument();
  const std::u16string& tpl = settings.scriptTemplate;
  const std::vector<const std::u16string*> searched = SearchedHeadersToInclude(tpl);
  const uint32_t including = IncludingCodePage(OutputEncoding());
  const bool headerSwitches = HeadersLeaveCodePage(searched, including);
  WriteScriptHeaderComment(s);
  if (!CodePageNamedAfterHeaders(tpl, searched, headerSwitches)) WriteCodePagePragma(s);
  bool dlgFiles = settings.Has(kOptGenerateDlgFiles);
  // Dialogs that go to a .dlg file of their own; others stay in the script.
  const std::map<const Resource*, std::u16string> dlgFileNames =
      dlgFiles ? ScriptDlgFiles() : std::map<const Resource*, std::u16string>();
  size_t i = 0;
  size_t namedAt = 0;  // where the template's text last left the script's own code page in force
  while (i < tpl.size()) {
    if (tpl.compare(i, kHeader.size(), kHeader) == 0) {
      WriteText(s, settings.headerName);
      i += kHeader.size();
      // A header kept as the user wrote it may leave IDC_STATIC to a
      // header of the platform's: the script defines it.
      const bool defineStatic = HeaderLacksIdcStatic() && !settings.Has(kOptAsmDefine);
      if (dlgFiles || !searched.empty() || defineStatic || headerSwitches) {
        size_t eol = tpl.find(u'\n', i);
        size_t end = eol == std::u16string::npos ? tpl.size() : eol + 1;
        WriteText(s, std::u16string_view(tpl).substr(i, end - i));
        if (eol == std::u16string::npos) WriteNewLine(s);
        i = end;
        for (const std::u16string* inc : searched) {
          WriteText(s, u"#include ");
          WriteText(s, *inc);
          WriteNewLine(s);
        }
        if (defineStatic) WriteText(s, u"#ifndef IDC_STATIC\r\n#define IDC_STATIC (-1)\r\n#endif\r\n");
        if (headerSwitches) {
          WriteCodePagePragma(s, including);
          namedAt = i;
        }
      }
      if (dlgFiles) {
        for (auto& r : doc.resources) {
          if (r->GetSymbolKind() != kKindDialog) continue;
          if (!dlgFileNames.count(r.get())) {
            LogEntry(kLogWarning, u"The dialog " + r->GetName() +
                                      u" stays in the script: its name is no plain file name, or one the script's "
                                      u"code page cannot hold.");
            continue;
          }
          // The include list read with the script is not written back: a
          // .dlg file the script included before is included again (unless
          // the template does it), or the next load would miss the dialog.
          std::u16string include = u"\"" + dlgFileNames.at(r.get()) + u"\"";
          if (tpl.find(u"#include " + include) != std::u16string::npos) continue;
          WriteText(s, u"#include ");
          WriteText(s, include);
          WriteNewLine(s);
        }
      }
      continue;
    }
    if (tpl.compare(i, kResources.size(), kResources) == 0) {
      // A pragma of the template's own, or a file it includes that names
      // a code page, would leave the resources in that one: the script
      // names its own again before them.
      if (including != 0 && TemplateLeavesCodePage(std::u16string_view(tpl).substr(namedAt, i - namedAt))) {
        WriteNewLine(s);
        WriteCodePagePragma(s, including);
      }
      i += kResources.size();
      // In an ANSI script a resource of a section in another code page is
      // written in that one, after a pragma that names it, and the script
      // names its own again after it.
      const bool ansi = OutputEncoding() == 0;
      const uint32_t mainCodePage = g_outputCodePage ? g_outputCodePage : ScriptAnsiCodePage();
      uint32_t section = 0;
      auto enter = [&](uint32_t codePage) {
        if (codePage == section) return;
        WriteCodePagePragma(s, codePage ? codePage : mainCodePage);
        s.SetCodePage(codePage ? codePage : mainCodePage);
        section = codePage;
      };
      uint32_t previousKind = 0xFFFFFFFF;
      bool afterFileName = false;
      size_t count = doc.resources.size();
      for (size_t k = 0; k < count; ++k) {
        Resource& r = *doc.resources[k];
        auto own = dlgFileNames.find(&r);
        if (own != dlgFileNames.end()) {
          if (!preview) WriteDlgFile(r, own->second, texts ? &(*texts)[k] : nullptr);
          continue;
        }
        WriteNewLine(s);
        uint32_t kind = r.GetSymbolKind();
        if (kind != previousKind && kind <= 12 && KindTitle(kind)) {
          WriteText(s, u"\r\n//\r\n// ");
          WriteText(s, KindTitle(kind));
          WriteText(s, u" resources\r\n//\r\n");
        } else {
          WriteNewLine(s);
        }
        previousKind = kind;
        if (!preview && r.IsFileBacked()) r.ExportDataToFile();
        if (ansi) enter(r.codePage);
        // A file resource's statement ends in its quoted file name, and
        // every reader joins two strings that stand side by side: without
        // LANGUAGE statements, one stands between it and a quoted name. It
        // names the language every resource of such a script is read in.
        if (afterFileName && !settings.Has(kOptGenerateLanguageStatements) && kind != kKindStringTable &&
            r.GetScriptName().compare(0, 1, u"\"") == 0)
          WriteText(s, u"LANGUAGE 9, 1\r\n");
        afterFileName = r.IsFileBacked();
        if (texts) WriteText(s, (*texts)[k]);
        else WriteRcText(r, s);
        if (k + 1 < count) {
          WriteNewLine(s);
          Resource& next = *doc.resources[k + 1];
          if (!(next.IsFileBacked() && next.GetSymbolKind() == kind)) WriteNewLine(s);
        }
      }
      if (ansi && section != 0) {
        WriteNewLine(s);
        enter(0);
      }
      WriteNewLine(s);
      continue;
    }
    s.PutChar(tpl[i++]);
  }
}

}  // namespace dlg
