#include "dlgsmith/model/document.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/ccode.h"
#include "dlgsmith/model/editor.h"
#include "dlgsmith/model/headerfile.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/paths.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/resfile.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/stagedfiles.h"
#include "dlgsmith/model/symbols.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"
#include "foundation/diskchange.h"
#include "port/fs.h"
#include "port/port.h"

namespace dlg {

namespace {
bool g_conversion = false;
bool g_refuseReplacing = false;

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

void ResetIncludes(Document& doc) {
  doc.severalIncludes = false;
  doc.scriptEncoding = -1;
  doc.readEncoding = -1;
  doc.codePagePragma = false;
  doc.codePage = 0;
  doc.codePageAfterIncludes = false;
  doc.readEscapeCodePage = 0;
  doc.includes = {u"<windows.h>", u"<commctrl.h>", u"<richedit.h>"};
  doc.searchedHeaders.clear();
  doc.codePageIncludes.clear();
  GetHeaderMemory() = HeaderMemory();
  ForgetOwnFiles(doc);
}

void FinishLoad(Document& doc) {
  doc.FinishLoadOrder();
  for (const auto& step : GetDocumentHooks().finishLoadSteps)
    if (step) step();
  doc.FinishLoadOrder();
  // The definitions of the resource header that became the document's
  // symbols, with the values the header's text gives them: what a later
  // save compares against. A symbol the script (or a later header)
  // redefined has the value the resources were read with, which differs:
  // the save writes that value into the header.
  HeaderMemory& header = GetHeaderMemory();
  if (header.valid) {
    header.symbols.clear();
    std::map<std::u16string, int32_t> rows;
    for (auto& [name, value] : GetSymbolTable().HeaderRows()) rows.emplace(name, value);
    for (const HeaderDefinition& d : header.reading.definitions) {
      auto it = rows.find(d.name);
      if (it != rows.end()) header.symbols[d.name] = d.valueKnown ? d.value : it->second;
    }
    // A name a header it includes defines has the value the resources were
    // read with: unchanged, the save has nothing to write for it.
    for (const IncludedDefinition& d : header.reading.included) {
      auto it = rows.find(d.name);
      if (it != rows.end()) header.symbols.emplace(d.name, it->second);
    }
  }
  // Remove the include of the configured header: the script writer writes it itself.
  const std::u16string& quoted = GetSettings().quotedHeaderName;
  for (auto it = doc.includes.begin(); it != doc.includes.end();) {
    if (*it == quoted) it = doc.includes.erase(it);
    else ++it;
  }
  doc.saved = true;
  doc.loading = false;
  LanguageInEffect() = 0x0409;
  LanguageGivenByNumber() = false;
}
}  // namespace

void SetConversionMode(bool on) { g_conversion = on; }
void SetConversionRefusesReplacing(bool on) { g_refuseReplacing = on; }
bool InConversionMode() { return g_conversion; }

DocumentHooks& GetDocumentHooks() {
  static DocumentHooks hooks;
  return hooks;
}

std::u16string FolderOf(std::u16string_view path) {
  size_t i = path.size();
  while (i > 0 && !IsSeparator(path[i - 1])) --i;
  if (i == 0) return {};
  std::u16string folder(path.substr(0, i - 1));
  if (folder.empty()) folder = u"\\";  // the root
  return folder;
}

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name) {
  if (folder.empty()) return std::u16string(name);
  std::u16string out(folder);
  if (!IsSeparator(out.back())) out += u'\\';
  out += name;
  return out;
}

std::u16string PayloadFolder() {
  const Document& doc = GetDocument();
  return doc.payloadFolder.empty() ? doc.folder : doc.payloadFolder;
}

std::u16string PayloadPath(std::u16string_view path) {
  if (path.empty() || IsAbsolutePath(path)) return std::u16string(path);
  return JoinPath(PayloadFolder(), path);
}

bool IsAbsolutePath(std::u16string_view path) {
  return (!path.empty() && IsSeparator(path[0])) || (path.size() >= 2 && path[1] == u':');
}

int GetFileKind(std::u16string_view path) {
  size_t dot = path.rfind(u'.');
  if (dot == std::u16string_view::npos) return kFileUnsupported;
  std::u16string ext = UpperAscii(path.substr(dot + 1));
  if (ext.find(u'\\') != std::u16string::npos || ext.find(u'/') != std::u16string::npos) return kFileUnsupported;
  if (ext == u"RC") return kFileScript;
  if (ext == u"DLL" || ext == u"EXE" || ext == u"OCX") return kFilePe;
  if (ext == u"RES") return kFileRes;
  if (ext == u"C" || ext == u"CPP") return kFileC;
  return kFileUnsupported;
}

bool IsBinaryDocument() {
  int kind = GetDocument().kind;
  return kind == kFilePe || kind == kFileRes;
}

const std::u16string& GetDocumentPath() { return GetDocument().path; }

void ClearDocumentPath() {
  Document& doc = GetDocument();
  doc.path.clear();
  doc.headerPath.clear();
}

bool NewDocument(const std::u16string& path) {
  Document& doc = GetDocument();
  bool loading = doc.loading;
  doc.loading = false;  // closing and saving belong to this operation
  if (doc.open && !CloseDocument()) {
    doc.loading = loading;
    return false;
  }
  ResetIncludes(doc);
  ForgetDiskFiles(doc);  // a new document was read from no file
  if (!path.empty()) {
    doc.path = port::FullPath(path);
    doc.kind = kFileScript;
    doc.folder = FolderOf(doc.path);
    doc.payloadFolder.clear();
    doc.saved = false;
  }
  bool ok = SaveDocument(true);
  doc.loading = loading;
  if (!ok) return false;
  doc.open = true;
  doc.saved = true;
  // Inside a load the new file is not read again: the document stays empty.
  if (!loading && GetDocumentHooks().parseScript) GetDocumentHooks().parseScript(doc.path);
  return true;
}

bool HasUnsavedChanges() {
  const Document& doc = GetDocument();
  return doc.open && (!doc.saved || AnyEditorModified());
}

std::u16string SaveChangesQuestion() {
  const std::u16string& path = GetDocument().path;
  size_t i = path.size();
  while (i > 0 && !IsSeparator(path[i - 1])) --i;
  return path.substr(i) + GetUiString(11);
}

bool ConfirmLeaveDocument() {
  Document& doc = GetDocument();
  // A field still being typed in is an edit like any other: it is in the
  // document before the question, so that the question is asked for it and
  // comes before anything closes.
  if (doc.open) FinishPendingEdits();
  if (!HasUnsavedChanges()) return true;
  const int answer = ShowMessage(SaveChangesQuestion(), u"Dlgsmith", kMbYesNoCancel | kMbIconQuestion);
  if (answer == kIdCancel) return false;
  if (answer == kIdYes) {
    // The same save as Save: the editors' held edits go in first. When it
    // fails (its own message has said why), nothing is closed, and the user
    // is told so.
    if (!SaveDocument(false)) {
      const std::u16string message = doc.path + u" was not saved: it stays open.";
      LogEntry(kLogError, message);
      ShowMessage(message, u"Error", kMbOk | kMbIconError);
      return false;
    }
  } else {
    doc.saved = true;
  }
  // Saved, or left as it was on disk: closing the editors asks nothing more.
  DropEditorMarks();
  return true;
}

bool CloseDocument() {
  Document& doc = GetDocument();
  if (doc.open && !ConfirmLeaveDocument()) return false;
  if (doc.open) LogEntry(kLogMessage, FormatText(GetUiString(970), {doc.path}));
  {
    // The table goes with the document. The resources are freed while an
    // empty table stands in for it, so that none gives back its uses one by
    // one: a symbol that n dialogs share would cost n steps per release and
    // n * n in all. The old entries live on until the resources that point
    // at them are gone.
    SymbolTable retired;
    std::swap(GetSymbolTable(), retired);
    GetSymbolTable().isReadOnlyMacro = retired.isReadOnlyMacro;
    GetSymbolTable().readOnlyMacroValue = retired.readOnlyMacroValue;
    doc.DeleteAll();
  }
  GetSymbolTable().Reset();
  doc.payloadFolder.clear();
  ForgetDiskFiles(doc);
  ForgetOwnFiles(doc);
  doc.open = false;
  doc.saved = true;
  return true;
}

void NoteDiskFiles(Document& doc) {
  doc.stampedPath = doc.path;
  doc.pathStamp = StampOfFile(doc.path);
  doc.stampedHeader = doc.kind == kFileScript ? doc.headerPath : std::u16string();
  doc.headerStamp = doc.stampedHeader.empty() ? FileStamp() : StampOfFile(doc.stampedHeader);
}

void ForgetDiskFiles(Document& doc) {
  doc.stampedPath.clear();
  doc.stampedHeader.clear();
  doc.pathStamp = doc.headerStamp = FileStamp();
}

void NoteOwnFiles(Document& doc, const std::vector<std::u16string>& paths, bool normalized) {
  for (const std::u16string& path : paths) {
    const std::u16string full = normalized ? path : port::FullPath(path);
    doc.ownFileNames.insert(FileNameKey(full));
    port::FileIdentity id;
    if (port::GetFileIdentity(full, id)) doc.ownFileIds.emplace(id.volume, id.high, id.low);
  }
}

void ForgetOwnFiles(Document& doc) {
  doc.ownFileNames.clear();
  doc.ownFileIds.clear();
}

bool IsOwnFile(const Document& doc, const std::u16string& path) {
  const std::u16string full = port::FullPath(path);
  if (doc.ownFileNames.count(FileNameKey(full))) return true;
  port::FileIdentity id;
  return !doc.ownFileIds.empty() && port::GetFileIdentity(full, id) &&
         doc.ownFileIds.count(std::make_tuple(id.volume, id.high, id.low)) != 0;
}

// The rule every document of both programs takes (DiskChangeSince).
bool MayWriteOverDisk(const std::u16string& stamped, const FileStamp& stamp, const std::u16string& path) {
  if (stamped.empty() || !port::SameFile(stamped, path)) return true;
  const DiskChange change = DiskChangeSince(stamp, path);
  if (change == DiskChange::kNone) return true;
  const std::u16string text =
      change == DiskChange::kGone
          ? path + u"\r\nhas been deleted or renamed by another program since it was opened.\r\n"
                   u"Do you want to create it again under this name?"
          : path + u"\r\nhas been changed by another program since it was opened.\r\n"
                   u"Saving replaces what the other program wrote. Do you want to save?";
  if (!g_conversion && ShowMessage(text, u"Dlgsmith", kMbYesNo | kMbIconWarning | kMbDefButton2) == kIdYes)
    return true;
  LogEntry(kLogWarning, u"Not saved: " + path +
                            (change == DiskChange::kGone ? u" was deleted or renamed by another program."
                                                         : u" was changed by another program."));
  return false;
}

bool OpenDocument(const std::u16string& given) {
  Document& doc = GetDocument();
  if (doc.loading) return false;
  if (doc.open && !CloseDocument()) return false;
  std::u16string path = port::FullPath(given);
  doc.path = path;
  doc.sourcePath = path;
  doc.kind = GetFileKind(path);
  doc.folder = FolderOf(path);
  doc.previousFolder = doc.folder;
  doc.payloadFolder.clear();
  doc.headerPath = JoinPath(doc.folder, GetSettings().headerName);
  // Noted before the read: a change made while it reads is a change since.
  NoteDiskFiles(doc);
  // What the document owns is what this read opens.
  ForgetOwnFiles(doc);
  // Every document is read from the default language: a load that failed
  // part-way can leave the language of its last statement behind.
  LanguageInEffect() = 0x0409;
  LanguageGivenByNumber() = false;
  LogEntry(kLogMessage, FormatText(GetUiString(969), {path}));

  if (doc.kind == kFileScript) {
    if (!port::FileExists(path)) {
      if (g_conversion) {
        LogEntry(kLogError, u"The file " + path + u" does not exist.");
        return false;
      }
      // A script that does not exist is created, empty, with its header.
      doc.loading = true;
      NewDocument(path);
      doc.loading = false;
      return false;
    }
    if (!GetDocumentHooks().parseScript) {
      LogEntry(kLogError, u"Resource scripts cannot be read by this build.");
      return false;
    }
    doc.loading = true;
    doc.open = true;
    ResetIncludes(doc);
    GetSymbolTable().Reset();
    bool ok = GetDocumentHooks().parseScript(path);
    if (!ok) {
      doc.loading = false;
      doc.saved = true;
      CloseDocument();
      return false;
    }
    FinishLoad(doc);
    return true;
  }
  if (doc.kind == kFilePe || doc.kind == kFileRes) {
    std::FILE* file = nullptr;
    for (;;) {
      file = port::OpenFile(path, "rb");
      if (file) break;
      if (ShowLastError(path, kMbRetryCancel | kMbIconError) != kIdRetry) {
        LogEntry(kLogError, u"Cannot open " + path);
        ClearDocumentPath();
        return false;
      }
    }
    doc.loading = true;
    doc.open = true;
    ResetIncludes(doc);
    bool ok;
    if (doc.kind == kFileRes) {
      ok = LoadResFile(file);
    } else if (GetDocumentHooks().loadPe) {
      ok = GetDocumentHooks().loadPe(file);
    } else {
      std::fclose(file);
      LogEntry(kLogError, u"PE images cannot be read by this build.");
      ok = false;
    }
    FinishLoad(doc);
    return ok;
  }
  LogEntry(kLogError, GetUiString(974));
  ShowMessage(GetUiString(974), u"Error", kMbIconError);
  return false;
}

namespace {

// The save that runs, from the editors' edits it stages first to the last
// file of its format: every file it writes is put in place together, or
// none. A save inside another (Save As runs Save) joins the outer one.
class SaveRun {
 public:
  SaveRun() : owner_(RunningSave() == nullptr) {
    if (owner_) RunningSave() = &files_;
  }
  ~SaveRun() {
    if (owner_) RunningSave() = nullptr;
  }
  SaveRun(const SaveRun&) = delete;
  SaveRun& operator=(const SaveRun&) = delete;
  StagedFiles& Files() { return *RunningSave(); }

 private:
  bool owner_;
  StagedFiles files_;  // destroyed after the running save is unset: what is left goes
};

// A payload that the save needs from its file and cannot read stops the
// save before anything is written: the resource stays whole in the
// document, and the box names the file with its folder and the resource.
bool ReportUnreadablePayload(const Resource& r) {
  std::u16string why;
  const std::u16string path = r.UnreadablePayloadFile(&why);
  if (path.empty()) return false;
  ReportSaveError(u"The file " + path + u" of the resource " + r.GetName() + u" cannot be read" +
                  (why.empty() ? u"" : u" (" + why + u")") + u": nothing was saved.");
  return true;
}

// Reads the external files of file-backed resources into memory, once each
// of them is known to read; those read are listed, so that a save that
// fails can put them back. false when one cannot be read.
bool LoadExternalFiles(Document& doc, std::vector<Resource*>& loaded) {
  for (auto& r : doc.resources)
    if (r->IsFileBacked() && ReportUnreadablePayload(*r)) return false;
  for (auto& r : doc.resources) {
    if (!r->IsFileBacked()) continue;
    // A file that went between the check and the read has said so in its box.
    if (!r->LoadFileIntoMemory()) {
      LogEntry(kLogError, u"The file of the resource " + r->GetName() + u" cannot be read: nothing was saved.");
      return false;
    }
    loaded.push_back(r.get());
  }
  return true;
}

// The payloads a binary save read into memory go back to their files when
// the save does not go through.
class LoadedPayloads {
 public:
  ~LoadedPayloads() {
    if (!kept)
      for (Resource* r : list) r->PutBackPayload();
  }
  std::vector<Resource*> list;
  bool kept = false;
};

// Is the target inside the folder (or one of its subfolders)?
bool StaysInside(const std::u16string& folder, const std::u16string& target) {
  std::u16string f = port::FullPath(folder), t = port::FullPath(target);
  if (!f.empty() && !IsSeparator(f.back())) f += u'\\';
  return t.size() > f.size() && UpperAscii(t.substr(0, f.size())) == UpperAscii(f);
}

// The message for a character a file's encoding cannot hold.
std::u16string UnwritableCharacter(const std::u16string& text, size_t i) {
  size_t n = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() ? 2 : 1;
  return u"it cannot hold the character \"" + text.substr(i, n) + u"\" (U+" + FormatHex32(text[i]).substr(4) + u").";
}

// Whether the files of a Save As leave the folder its payloads come from
// (the file system tells whether two paths are one folder).
bool LeavesPayloadFolder(const Document& doc) {
  const std::u16string from = PayloadFolder();
  return !from.empty() && !port::SameFile(port::FullPath(from), port::FullPath(doc.folder));
}

// Whether the file was asked about in this save already.
bool WasAsked(const std::vector<std::u16string>& asked, const std::u16string& path) {
  return std::any_of(asked.begin(), asked.end(), [&](const std::u16string& a) { return port::SameFile(a, path); });
}

// Save As into a folder that already holds files of the names the save
// gives its payloads (or, in another folder, its dialogs' .dlg files): each
// such file that is not the one the document's payload comes from is asked
// about, as the header is, before anything is written. false on No. What
// was asked goes into asked. A conversion asks nothing: it judges the files
// it staged (ConfirmStagedReplacements).
bool ConfirmReplacedFiles(const Document& doc, std::vector<std::u16string>& asked) {
  if (g_conversion) return true;
  const std::u16string from = PayloadFolder();
  auto mayReplace = [&](const std::u16string& target, const std::u16string& source) {
    const std::u16string full = port::FullPath(target);
    if (!port::FileExists(full)) return true;
    if (!source.empty() && port::SameFile(port::FullPath(source), full)) return true;
    if (WasAsked(asked, full)) return true;
    asked.push_back(full);
    return ShowMessage(FormatText(GetUiString(918), {full}), u"Dlgsmith", kMbYesNo | kMbIconWarning) != kIdNo;
  };
  for (const auto& r : doc.resources) {
    const std::u16string ext = r->GetExternalFile();
    if (ext.empty() || IsAbsolutePath(ext)) continue;
    const std::u16string target = JoinPath(doc.folder, ext);
    // A file outside the new folder is named from there, not copied.
    if (!StaysInside(doc.folder, target)) continue;
    // A payload held only in memory has no file of its own there.
    if (!mayReplace(target, r->IsFileBacked() ? JoinPath(from, ext) : std::u16string())) return false;
  }
  if (LeavesPayloadFolder(doc))
    for (const auto& [dialog, name] : ScriptDlgFiles())
      if (!mayReplace(JoinPath(FolderOf(doc.path), name), std::u16string())) return false;
  return true;
}

// Every script save, in place or into another folder, once every file of
// the set is staged (from the index first on: the editors' edits of the
// document's own files come before): a file the set would replace is
// someone else's work (another script's resource.h or .dlg file, a file
// of that name in the new folder) unless it is one of the document's own
// (IsOwnFile: read or written by it) or already holds what the save
// writes, byte for byte (the same set converted again, a header copied
// along before). The script itself is the target the user named. The rest
// are asked about when not asked yet (No stops the save); the command
// line's conversion, which cannot ask, refuses them all, naming each, and
// nothing is written.
bool ConfirmStagedReplacements(const Document& doc, const StagedFiles& files, size_t first,
                               std::vector<std::u16string>& asked, const std::vector<std::u16string>& unstaged) {
  if (g_conversion && !g_refuseReplacing) return true;
  std::u16string refused;
  for (const std::u16string& target : unstaged) refused += (refused.empty() ? u"" : u", ") + target;
  for (size_t i = first; i < files.Count(); ++i) {
    const std::u16string& target = files.TargetAt(i);
    const std::u16string& staged = files.StagedAt(i);
    if (staged.empty() || !port::FileExists(target) || port::SameFile(target, doc.path) || WasAsked(asked, target) ||
        IsOwnFile(doc, target))
      continue;
    std::string there, written;
    if (port::ReadWholeFile(target, there) && port::ReadWholeFile(staged, written) && there == written) continue;
    if (g_conversion) {
      refused += (refused.empty() ? u"" : u", ") + target;
      continue;
    }
    asked.push_back(target);
    if (ShowMessage(FormatText(GetUiString(918), {target}), u"Dlgsmith", kMbYesNo | kMbIconWarning) == kIdNo)
      return false;
  }
  if (!refused.empty()) {
    ReportSaveError(u"The conversion would replace files that are already in " + port::FullPath(doc.folder) +
                    u" and that the document did not read: " + refused +
                    u". Nothing was written; remove them, set another resource header name, or convert into "
                    u"another folder.");
    return false;
  }
  return true;
}

// The #include "…" lines of a header's text: each name and where it
// stands (between its quotes).
struct QuotedInclude {
  size_t start = 0, end = 0;
  std::u16string name;
};
std::vector<QuotedInclude> QuotedIncludes(std::u16string_view text) {
  std::vector<QuotedInclude> names;
  size_t at = 0;
  while (at < text.size()) {
    const size_t from = at;
    size_t end = text.find_first_of(u"\r\n", at);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string_view line = text.substr(at, end - at);
    at = end + 1;
    size_t i = line.find_first_not_of(u" \t");
    if (i == std::u16string_view::npos || line[i] != u'#') continue;
    i = line.find_first_not_of(u" \t", i + 1);
    if (i == std::u16string_view::npos || line.compare(i, 7, u"include") != 0) continue;
    i = line.find_first_not_of(u" \t", i + 7);
    if (i == std::u16string_view::npos || line[i] != u'"') continue;
    const size_t close = line.find(u'"', i + 1);
    if (close != std::u16string_view::npos && close > i + 1)
      names.push_back({from + i + 1, from + close, std::u16string(line.substr(i + 1, close - i - 1))});
  }
  return names;
}

// The name by which a file written into folder includes source, which
// stays where it is: its path from there (with the separators the include
// was written with), or its full path when it has none.
std::u16string IncludeNameFrom(const std::u16string& folder, const std::u16string& source,
                               const std::u16string& written) {
  std::u16string path;
  if (!MakeRelativePath(port::FullPath(folder), source, path)) path = source;
  if (path.rfind(u".\\", 0) == 0) path.erase(0, 2);
  if (written.find(u'/') != std::u16string::npos && written.find(u'\\') == std::u16string::npos)
    std::replace(path.begin(), path.end(), u'\\', u'/');
  return path;
}

// The header memory with the includes renamed (edits in offsets of its
// text, in text order): the text, its bytes (only the names encoded anew)
// and the reading's offsets follow. false when a name cannot be written
// in the header's encoding.
bool RenameHeaderIncludes(const HeaderMemory& memory, const std::vector<HeaderEdit>& edits, HeaderMemory& renamed) {
  renamed = memory;
  MergedHeader changed;
  changed.edits = edits;
  size_t at = 0;
  for (const HeaderEdit& e : edits) {
    changed.text.append(memory.text, at, e.start - at);
    changed.text += e.text;
    at = e.end;
  }
  changed.text.append(memory.text, at, std::u16string::npos);
  size_t bad = 0;
  if (!SpliceHeaderBytes(memory.bytes, memory.text, memory.encoding, memory.marked, changed, renamed.bytes, bad))
    return false;
  renamed.text = changed.text;
  // An offset moves by what the edits before it added or took away.
  auto moved = [&](size_t offset) {
    std::ptrdiff_t by = 0;
    for (const HeaderEdit& e : edits) {
      if (e.end > offset) break;
      by += static_cast<std::ptrdiff_t>(e.text.size()) - static_cast<std::ptrdiff_t>(e.end - e.start);
    }
    return static_cast<size_t>(static_cast<std::ptrdiff_t>(offset) + by);
  };
  for (HeaderDefinition& d : renamed.reading.definitions) {
    d.lineStart = moved(d.lineStart);
    d.valueStart = moved(d.valueStart);
    d.valueEnd = moved(d.valueEnd);
    d.end = moved(d.end);
  }
  for (HeaderSection& section : renamed.reading.sections) {
    section.start = moved(section.start);
    section.end = moved(section.end);
  }
  for (size_t& line : renamed.reading.commentLines) line = moved(line);
  return true;
}

// A script saved into another folder takes along the headers its header
// includes by a path from its own folder (and those they include), so that
// the set opens and compiles where it is written. One already there with
// the same bytes is not written again; one that differs is staged like the
// set's other files, and the save asks about it or refuses to replace it
// (ConfirmStagedReplacements); the command line's conversion, which
// refuses it, does not stage it (it may be read-only) but notes it in
// refused. A header that the same path from the new place would not find
// (one up a folder, saved at another depth) stays where it is, and the
// file that includes it names it by its path from its new place, as a
// payload outside the folder is named: the edits of the resource header's
// own includes go into headerRenames, a header copied along gets its
// includes renamed in its copy.
bool CopyIncludedHeaders(const Document& doc, StagedFiles& files, std::vector<std::u16string>& refused,
                         std::vector<HeaderEdit>& headerRenames) {
  const HeaderMemory& memory = GetHeaderMemory();
  if (!memory.valid || memory.path.empty()) return true;
  struct Pending {
    std::u16string from, to;  // the including file's folder and its copy's
    QuotedInclude include;    // the name it includes
  };
  // Where an include that leaves the new folder names its file from there;
  // empty when the same name still finds it. Names are 7-bit.
  auto renamedInclude = [&](const Pending& p) {
    if (IsAbsolutePath(p.include.name)) return std::u16string();
    const std::u16string source = port::FullPath(JoinPath(p.from, p.include.name)),
                         target = port::FullPath(JoinPath(p.to, p.include.name));
    if (!port::FileExists(source) || port::SameFile(source, target) || StaysInside(doc.folder, target)) return std::u16string();
    const std::u16string name = IncludeNameFrom(p.to, source, p.include.name);
    return name == p.include.name ? std::u16string() : name;
  };
  std::vector<Pending> pending;
  for (const QuotedInclude& include : QuotedIncludes(memory.text)) {
    Pending p{FolderOf(memory.path), doc.folder, include};
    const std::u16string name = renamedInclude(p);
    if (!name.empty()) {
      headerRenames.push_back({include.start, include.end, name});
      LogEntry(kLogMessage, u"The header " + memory.path + u" includes " + include.name +
                                u", which lies outside the script's folder: the header written names it " + name + u".");
    }
    pending.push_back(p);
  }
  // The headers taken already, by the file system's identity of their
  // source: one reached by two spellings is taken once.
  std::set<std::tuple<uint64_t, uint64_t, uint64_t>> done;
  while (!pending.empty()) {
    const Pending p = pending.back();
    pending.pop_back();
    if (IsAbsolutePath(p.include.name)) continue;
    const std::u16string source = port::FullPath(JoinPath(p.from, p.include.name)),
                         target = port::FullPath(JoinPath(p.to, p.include.name));
    port::FileIdentity id;
    if (!port::GetFileIdentity(source, id) || port::SameFile(source, target) || !StaysInside(doc.folder, target)) continue;
    if (!done.emplace(id.volume, id.high, id.low).second) continue;
    std::string bytes, there;
    if (files.Staged(target) || !port::ReadWholeFile(source, bytes)) continue;
    // Its own includes, by their paths from its folder; one that leaves the
    // new folder is named from the copy's place in the copy.
    std::u16string text(bytes.begin(), bytes.end());
    std::string copy;
    size_t at = 0;
    for (const QuotedInclude& include : QuotedIncludes(text)) {
      Pending next{FolderOf(source), FolderOf(target), include};
      const std::u16string name = renamedInclude(next);
      if (!name.empty()) {
        copy.append(bytes, at, include.start - at);
        copy.append(name.begin(), name.end());
        at = include.end;
      }
      pending.push_back(next);
    }
    if (at != 0) copy.append(bytes, at, std::string::npos);
    const std::string& written = at != 0 ? copy : bytes;
    const bool exists = port::FileExists(target);
    if (exists && port::ReadWholeFile(target, there) && there == written) {
      // Already there as the save would write it.
    } else if (exists && g_conversion && g_refuseReplacing) {
      refused.push_back(target);
    } else {
      if (!files.MakeFolder(FolderOf(target)) || !(at != 0 ? files.Write(target, copy) : files.Copy(source, target))) {
        ReportSaveError(u"Cannot create " + files.FailedTarget());
        return false;
      }
      LogEntry(kLogMessage,
               u"The header " + source + u" is included by the script's header: it is written to " + target + u".");
    }
  }
  return true;
}

// Without LANGUAGE statements every resource of a script is read in one
// language: resources of one type and name (or strings of one ID) in
// several languages would be read as one, and the compilers and the reader
// keep different ones. Such a save is refused, naming them and the setting.
bool ReportLanguageClashes(const Document& doc) {
  if (GetSettings().Has(kOptGenerateLanguageStatements)) return false;
  // What a script names a resource (or string) by, and its languages.
  std::map<std::u16string, std::vector<uint32_t>> languages;
  std::vector<std::pair<std::u16string, std::u16string>> order;  // key, what the message names
  auto add = [&](const std::u16string& key, const std::u16string& what, uint32_t language) {
    auto& list = languages[key];
    if (list.empty()) order.emplace_back(key, what);
    if (std::find(list.begin(), list.end(), language) == list.end()) list.push_back(language);
  };
  for (const auto& r : doc.resources) {
    if (r->GetKind() != kKindStringTable) {
      // Keyed by the type the resource is read back under, named by the
      // keyword its statement is written with.
      const ResType type = r->GetEntryType();
      const std::u16string typeKey = type.isName ? u"\"" + UpperAscii(type.name) + u"\"" : FormatUnsigned(type.number);
      const std::u16string key = r->IsStringNamed() ? u"\"" + UpperAscii(r->GetName()) + u"\""
                                                    : FormatUnsigned(r->GetValue() & 0xFFFF);
      add(typeKey + u" " + key, r->GetKeyword() + u" " + r->GetName(), r->language);
      continue;
    }
    // Every string the table holds, an empty one too: the script writes it
    // as a statement like any other, and the reader keeps only one of an ID.
    for (const uint16_t id : r->StringIds())
      add(u"STRING " + FormatUnsigned(id), u"string " + FormatUnsigned(id), r->language);
  }
  std::u16string clashes;
  int count = 0;
  for (const auto& [key, what] : order) {
    const auto& list = languages[key];
    if (list.size() < 2) continue;
    if (++count > 8) continue;
    std::u16string in;
    for (uint32_t language : list)
      in += (in.empty() ? u"" : u", ") + std::u16string(u"0x") + FormatHex32(language).substr(4);
    clashes += (clashes.empty() ? u"" : u"; ") + what + u" (languages " + in + u")";
  }
  if (count == 0) return false;
  if (count > 8) clashes += u"; and " + FormatUnsigned(count - 8) + u" more";
  ReportSaveError(u"The script cannot be saved without LANGUAGE statements (the setting Generate LANGUAGE statements "
                  u"is off): it holds resources of one name in several languages, which would be read as one: " +
                  clashes + u". Turn Generate LANGUAGE statements on (Preferences, Code generation).");
  return true;
}

bool SaveScript(Document& doc, bool saveAs) {
  const Settings& settings = GetSettings();
  // The dialogs' .dlg files and the payload files go with the save's other
  // files, after the editors' edits that the save staged first.
  StagedFiles& files = *RunningSave();
  // What the editors staged before is the document's own files' edits.
  const size_t firstOfSet = files.Count();
  std::vector<std::u16string> asked, refused;
  // The resource header's includes named anew from the new folder.
  std::vector<HeaderEdit> headerRenames;
  for (auto& r : doc.resources) {
    std::u16string why;
    if (HasTerminatedNameForm(*r, &why)) continue;
    LogEntry(kLogError, why);
    ShowMessage(why, u"Error", kMbIconError);
    return false;
  }
  if (ReportLanguageClashes(doc)) return false;
  if (saveAs && !ConfirmReplacedFiles(doc, asked)) return false;
  // Payload files named by relative paths move along with the script. One
  // that lies outside the script's folder is not copied (the same relative
  // path would put it outside the new folder): the script names it by its
  // path from the new folder instead, so that it is still found.
  const std::u16string from = PayloadFolder();
  if (from != doc.folder && !from.empty()) {
    std::vector<std::pair<Resource*, std::u16string>> renamed;
    for (auto& r : doc.resources) {
      std::u16string ext = r->GetExternalFile();
      if (ext.empty() || IsAbsolutePath(ext)) continue;
      std::u16string target = JoinPath(doc.folder, ext);
      if (StaysInside(doc.folder, target)) continue;
      std::u16string source = MakeAbsolutePath(port::FullPath(from), ext), path;
      if (!MakeRelativePath(port::FullPath(doc.folder), source, path)) path = source;
      if (path.rfind(u".\\", 0) == 0) path.erase(0, 2);
      // The path keeps the separators it was written with.
      if (ext.find(u'/') != std::u16string::npos && ext.find(u'\\') == std::u16string::npos)
        std::replace(path.begin(), path.end(), u'\\', u'/');
      renamed.emplace_back(r.get(), path);
    }
    for (auto& [resource, path] : renamed) {
      const std::u16string old = resource->GetExternalFile();
      if (!resource->RenameExternalFile(path)) {
        std::u16string message = u"The file " + old + u" lies outside the script's folder and cannot be named from " +
                                 doc.folder + u".";
        LogEntry(kLogError, message);
        if (!g_conversion) ShowMessage(message, u"Error", kMbIconError);
        return false;
      }
      LogEntry(kLogMessage, u"The file " + old + u" lies outside the script's folder: the script names it " + path + u".");
    }
    for (auto& r : doc.resources) {
      std::u16string ext = r->GetExternalFile();
      if (ext.empty() || IsAbsolutePath(ext)) continue;
      // A file now named from the new folder stays where it is.
      if (std::any_of(renamed.begin(), renamed.end(), [&](const auto& n) { return n.first == r.get(); })) continue;
      std::u16string target = JoinPath(doc.folder, ext), source = JoinPath(from, ext);
      if (!StaysInside(doc.folder, target)) continue;
      if (!files.Staged(source)) {
        // A file gone since the document was opened fails the save; edits
        // held in memory need none (the script's writer puts them in the
        // new folder).
        if (ReportUnreadablePayload(*r)) return false;
        if (!port::FileExists(source)) continue;
      }
      if (!files.MakeFolder(FolderOf(port::FullPath(target))) || !files.Copy(source, target)) {
        ReportSaveError(u"Cannot create " + files.FailedTarget());
        return false;
      }
    }
    if (!CopyIncludedHeaders(doc, files, refused, headerRenames)) return false;
  }
  // A script keeps the encoding it was read in; a new one, or one whose
  // 7-bit text told nothing, takes the configured encoding. A character the
  // ANSI code page cannot hold stops the save before anything is written.
  const int encoding = DocumentScriptEncoding();
  // A lone surrogate is written as an escape where the script has a wide
  // string; where it has none (names, class and font names, version keys)
  // only UTF-16 holds it.
  // A character the ANSI code page cannot hold is told with the resource
  // that holds it.
  const uint32_t ansiCodePage = ScriptAnsiCodePage();
  struct EscapeOff {
    ~EscapeOff() { SetEscapeUnwritable(false); }
  } escapeOff;
  bool escaping = false, sevenBit = true;
  for (;;) {
    // Each resource's statements are written once for the checks, and the
    // whole script's text for them is put together from these.
    std::vector<std::u16string> texts;
    texts.reserve(doc.resources.size());
    for (auto& r : doc.resources) {
      TextBuffer one;
      WriteRcText(*r, one);
      texts.push_back(one.TakeString());
    }
    // The texts of resources an ANSI script writes in another code page than
    // its own, taken out of the script's text for the checks.
    std::vector<std::u16string> apart(texts.size());
    // The bits of every unit of a text ORed together, four units at a time:
    // below 80h the text is 7-bit, below D800h it holds no surrogate (the
    // largest unit is no larger).
    auto unitBits = [](const std::u16string& t) {
      uint64_t bits = 0;
      size_t i = 0;
      for (; i + 4 <= t.size(); i += 4) {
        uint64_t four;
        std::memcpy(&four, t.data() + i, sizeof four);
        bits |= four;
      }
      bits = (bits | bits >> 16 | bits >> 32 | bits >> 48) & 0xFFFF;
      for (; i < t.size(); ++i) bits |= t[i];
      return static_cast<uint32_t>(bits);
    };
    // A lone surrogate is told with the resource that holds it.
    auto reportLoneSurrogate = [&]() {
      for (size_t k = 0; k < texts.size(); ++k) {
        if (!HasLoneSurrogate(texts[k]) && !HasLoneSurrogate(apart[k])) continue;
        ReportSaveError(u"The resource " + doc.resources[k]->GetName() + u" cannot be saved in a " +
                        EncodingName(encoding) +
                        u" script: it holds a lone surrogate where the script has no escape for one. Choose UTF-16 "
                        u"as the encoding.");
        return true;
      }
      return false;
    };
    // The first resource whose text the ANSI code page cannot hold, told with
    // the character.
    // A resource of a script section in another code page is written in that
    // one: an ANSI script checks it apart.
    auto codePageOf = [&](size_t k) {
      const uint32_t own = doc.resources[k]->codePage;
      return own != 0 ? own : ansiCodePage;
    };
    auto reportUnwritable = [&]() {
      for (size_t k = 0; k < texts.size(); ++k) {
        const std::u16string& one = apart[k].empty() ? texts[k] : apart[k];
        size_t bad = std::u16string::npos;
        EncodeCodePageText(one, codePageOf(k), &bad);
        if (bad == std::u16string::npos) continue;
        std::u16string what = UnwritableCharacter(one, bad);
        what.pop_back();  // its full stop: the resource follows
        ReportSaveError(u"The script cannot be saved in the ANSI code page " + FormatUnsigned(codePageOf(k)) + u": " +
                        what + u" of the resource " + doc.resources[k]->GetName() +
                        u". Choose UTF-8 or UTF-16 as the encoding.");
        return true;
      }
      return false;
    };
    // The dialogs that go to .dlg files are checked as the script is: their
    // files take the script's encoding and code page.
    const std::map<const Resource*, std::u16string> dlgFiles = ScriptDlgFiles();
    std::vector<std::pair<const std::u16string*, uint32_t>> checked;
    for (size_t k = 0; k < doc.resources.size(); ++k) {
      const bool ownSection = encoding == 0 && doc.resources[k]->codePage != 0;
      if (!dlgFiles.count(doc.resources[k].get()) && !ownSection) continue;
      if (ownSection) apart[k].swap(texts[k]);
      checked.emplace_back(ownSection ? &apart[k] : &texts[k], codePageOf(k));
    }
    TextBuffer check;
    WriteRcScript(check, true, &texts);
    const std::u16string text = check.TakeString();
    checked.emplace_back(&text, ansiCodePage);
    uint32_t bits = 0;
    for (const auto& [one, codePage] : checked) bits |= unitBits(*one);
    if (encoding != 1 && bits >= 0xD800 && reportLoneSurrogate()) return false;
    sevenBit = bits < 0x80;
    bool retry = false;
    if (encoding == 0 && !sevenBit) {
      for (const auto& [one, codePage] : checked) {
        size_t bad = 0;
        const size_t at = CodePageReadBackFault(*one, codePage, &bad);
        if (bad != std::u16string::npos || at != std::u16string::npos) retry = !escaping;
        if (retry) break;
        if (bad != std::u16string::npos) {
          if (!reportUnwritable())
            ReportSaveError(u"The script cannot be saved in the ANSI code page " + FormatUnsigned(codePage) + u": " +
                            UnwritableCharacter(*one, bad) + u" Choose UTF-8 or UTF-16 as the encoding.");
          return false;
        }
        // The compilers read the bytes otherwise.
        if (at != std::u16string::npos) {
          ReportSaveError(u"The script cannot be saved in the ANSI code page " + FormatUnsigned(codePage) +
                          u": its bytes would read back as other text at the character \"" + one->substr(at, 1) +
                          u"\" (U+" + FormatHex32((*one)[at]).substr(4) + u"). Choose UTF-8 or UTF-16 as the encoding.");
          return false;
        }
      }
    }
    if (!retry) break;
    // A string the ANSI code page cannot carry is written wide, with escapes
    // for what it lacks; what is left (a name, a class or a font face) is told.
    SetEscapeUnwritable(true);
    escaping = true;
  }
  // The code page is named in the script (as read, or wherever a byte
  // above 7Fh could be read in another one).
  const uint32_t codePage = ScriptPragmaCodePage(encoding, sevenBit);
  doc.payloadFolder.clear();
  doc.headerPath = JoinPath(doc.folder, settings.headerName);
  if (saveAs && port::FileExists(doc.headerPath) && !g_conversion) {
    int answer = ShowMessage(FormatText(GetUiString(918), {doc.headerPath}), u"Dlgsmith", kMbYesNo | kMbIconWarning);
    if (answer == kIdNo) return false;
    asked.push_back(port::FullPath(doc.headerPath));
  }
  if (!MayWriteOverDisk(doc.stampedHeader, doc.headerStamp, doc.headerPath)) return false;
  // A header read with the script keeps what the document did not change,
  // and its own encoding and byte-order mark; unchanged, it is written back
  // byte for byte. A character its encoding cannot hold stops the save
  // before anything is written.
  HeaderMemory& memory = GetHeaderMemory();
  const bool merge = memory.valid && !settings.Has(kOptAsmDefine);
  // The header's text as this save takes it: with its includes named from
  // the new folder when it leaves the one they were named from.
  HeaderMemory renamedMemory;
  if (merge && !headerRenames.empty() && !RenameHeaderIncludes(memory, headerRenames, renamedMemory)) {
    ReportSaveError(u"The header " + doc.headerPath + u" cannot be saved in its encoding (" +
                    EncodingName(memory.encoding) + u"): the path of a header it includes cannot be written in it.");
    return false;
  }
  const HeaderMemory& taken = merge && !headerRenames.empty() ? renamedMemory : memory;
  std::vector<std::pair<std::u16string, int32_t>> rows;
  MergedHeader merged;
  std::string headerBytes;
  if (merge) {
    rows = GetSymbolTable().HeaderRows();
    // Lines the merge does not touch keep their bytes; only new and
    // changed definitions are encoded. When taking the removed definitions
    // away would leave bytes that read back as other text (a GBK header
    // whose only bytes that are not UTF-8 went with them), their comments
    // stay, or else the definitions themselves.
    for (HeaderKeep keep : {HeaderKeep::Nothing, HeaderKeep::Comments, HeaderKeep::RemovedLines}) {
      merged = MergeHeader(taken.text, taken.reading, taken.symbols, rows, keep);
      size_t bad = 0;
      if (merged.text == taken.text) {
        headerBytes = taken.bytes;
      } else if (!SpliceHeaderBytes(taken.bytes, taken.text, taken.encoding, taken.marked, merged, headerBytes,
                                    bad)) {
        ReportSaveError(u"The header " + doc.headerPath + u" cannot be saved in its encoding (" +
                        EncodingName(taken.encoding) + u"): " + UnwritableCharacter(merged.text, bad));
        return false;
      }
      if (HeaderReadsBack(headerBytes, merged.text)) break;
      if (keep == HeaderKeep::RemovedLines)
        LogEntry(kLogWarning, u"The header " + doc.headerPath + u" may be read back in another encoding.");
      else if (keep == HeaderKeep::Comments)
        LogEntry(kLogWarning, u"The header " + doc.headerPath +
                                  u" keeps the definitions the document no longer uses: without them it would read "
                                  u"back in another encoding.");
    }
  }
  // Every file is written beside its target and put in place when all are
  // written: a save that fails leaves the old files.
  std::FILE* file = nullptr;
  for (;;) {
    file = files.Open(doc.path);
    if (file) break;
    if (ShowLastError(doc.path, kMbRetryCancel | kMbIconError) != kIdRetry) {
      LogEntry(kLogError, u"Cannot create " + doc.path);
      return false;
    }
  }
  FileTextStream stream;
  stream.Open(file, encoding, ansiCodePage);
  SetScriptOutput(encoding, codePage);
  WriteRcScript(stream, false);
  SetScriptOutput(-1, 0);
  // A failed step is told where the user looks (the first one only: the
  // steps after it are not tried), and nothing is put in place.
  bool ok = stream.Close() && !SaveStepFails(SaveStep::Write, doc.path);
  if (!ok) ReportSaveError(WriteErrorText(doc.path, stream.Error()));
  // A .dlg file that could not be written fails the whole save.
  if (files.Failed()) ok = false;
  if (merge) {
    if (ok && !files.Write(doc.headerPath, headerBytes)) {
      const std::u16string why = ErrorCodeText(files.FailedError());
      ReportSaveError(u"Cannot create " + doc.headerPath + (why.empty() ? u"" : u": " + why));
      ok = false;
    }
  } else if (ok) {
    std::FILE* header = files.Open(doc.headerPath);
    if (!header) {
      const std::u16string why = ErrorCodeText(files.FailedError());
      ReportSaveError(u"Cannot create " + doc.headerPath + (why.empty() ? u"" : u": " + why));
      return false;
    }
    FileTextStream headerStream;
    headerStream.Open(header, encoding);
    GetSymbolTable().WriteHeader(headerStream);
    if (!headerStream.Close() || SaveStepFails(SaveStep::Write, doc.headerPath)) {
      ReportSaveError(WriteErrorText(doc.headerPath, headerStream.Error()));
      ok = false;
    }
  }
  if (ok && !ConfirmStagedReplacements(doc, files, firstOfSet, asked, refused)) ok = false;
  // The files the save wrote are the document's own from now on.
  std::vector<std::u16string> written;
  if (ok)
    for (size_t i = 0; i < files.Count(); ++i) written.push_back(files.TargetAt(i));
  ok = FinishStagedSave(files, doc.path, ok);
  if (ok) NoteOwnFiles(doc, written);
  if (ok && merge) {
    memory.text = std::move(merged.text);
    memory.reading = std::move(merged.reading);
    memory.bytes = std::move(headerBytes);
    memory.path = port::FullPath(doc.headerPath);
    memory.symbols.clear();
    for (auto& [name, value] : rows) memory.symbols[name] = value;
  }
  return ok;
}

}  // namespace

void ReportSaveError(const std::u16string& message) {
  if (!g_conversion) ShowMessage(message, u"Error", kMbOk | kMbIconError);
  LogEntry(kLogError, message);
}

bool FinishStagedSave(StagedFiles& files, const std::u16string& path, bool ok) {
  if (ok && !files.Commit()) {
    const std::u16string why = ErrorCodeText(files.FailedError());
    ReportSaveError(u"Cannot replace " + files.FailedTarget() + (why.empty() ? u"" : u": " + why));
    ok = false;
  }
  files.Abandon();
  // What the save could not clean up or put back is said, with where it is.
  if (!files.LeftBehind().empty()) {
    std::u16string message;
    for (const std::u16string& line : files.LeftBehind()) message += (message.empty() ? u"" : u"\r\n") + line;
    if (ok) {
      LogEntry(kLogWarning, message);
      if (!g_conversion) ShowMessage(message, u"Dlgsmith", kMbOk | kMbIconWarning);
    } else {
      ReportSaveError(u"The file " + path + u" was not saved.\r\n" + message);
    }
  }
  return ok;
}

void ChooseScriptEncoding(int encoding) {
  Document& doc = GetDocument();
  // A script that names no code page meant its narrow escapes as bytes of
  // the one it was read in (the system's, or UTF-8 for a UTF-8 script):
  // another encoding keeps that meaning, so the save writes them as the
  // characters they gave.
  const uint32_t escapes = ScriptEscapeCodePage();
  GetSettings().encoding = encoding;
  doc.scriptEncoding = encoding;
  if (doc.codePage == 0 && ScriptEscapeCodePage() != escapes) doc.codePage = escapes;
}

bool SaveDocument(bool saveAs) {
  Document& doc = GetDocument();
  // What the user is still typing is saved with the rest.
  FinishPendingEdits();
  SaveRun run;
  // A conversion asks nothing: it says what it does.
  if (doc.severalIncludes && g_conversion) {
    LogEntry(kLogMessage, u"The project has several include files: the resource header written holds all the resource "
                          u"symbols.");
    doc.severalIncludes = false;
  }
  if (doc.severalIncludes) {
    int answer = ShowMessage(
        u"Dlgsmith has detected several include files in this project. If you save this project, only one resource "
        u"header will contain all the resource symbols. Do you want to continue?",
        u"Dlgsmith", kMbYesNo | kMbIconWarning);
    if (answer == kIdNo) return false;
    doc.severalIncludes = false;
  }
  if (doc.path.empty()) return false;  // the save dialog belongs to the window kit
  if (!MayWriteOverDisk(doc.stampedPath, doc.pathStamp, doc.path)) return false;
  int kind = GetFileKind(doc.path);
  // A binary form carries the external files' payloads itself: they are read
  // into memory first, so that edits held there become the payload and the
  // files stay as they were.
  LoadedPayloads loaded;
  if ((kind == kFileRes || (kind == kFilePe && GetDocumentHooks().writePe)) && !LoadExternalFiles(doc, loaded.list))
    return false;
  // Edits that open editors still hold go into the resources (and their
  // external files) first; a failed write is reported and the save stops.
  if (!CommitOpenEditors()) return false;
  // The log says "saved" once the file is in place.
  const std::u16string target = doc.path;
  bool ok;
  switch (kind) {
    case kFilePe:
      if (!GetDocumentHooks().writePe) {
        ReportSaveError(u"PE images cannot be written by this build.");
        return false;
      }
      ok = GetDocumentHooks().writePe(doc.path, saveAs && doc.kind == kFilePe && doc.sourcePath != doc.path);
      break;
    case kFileRes:
      doc.resMode = true;
      ok = WriteResFile();
      doc.resMode = false;
      break;
    case kFileC:
      // The editors' edits go to their files; the document stays unsaved.
      ok = ExportCCode(doc.path);
      if (ok) ok = FinishStagedSave(run.Files(), doc.path, true);
      return ok;
    case kFileScript:
      ok = SaveScript(doc, saveAs);
      break;
    default:
      LogEntry(kLogError, GetUiString(974));
      ShowMessage(GetUiString(974), u"Error", kMbIconError);
      return false;
  }
  // The binary forms wrote their own file: what the editors staged (edits
  // of payloads that stay external) goes in place after it.
  if (ok && kind != kFileScript) ok = FinishStagedSave(run.Files(), target, true);
  loaded.kept = ok;
  if (ok) {
    LogEntry(kLogMessage, FormatText(GetUiString(971), {target}));
    NoteDiskFiles(doc);
    doc.saved = true;
    // What the editors changed is in the file now: their marks go.
    MarkEditorsSaved();
  }
  return ok;
}

bool SaveDocumentAs(const std::u16string& given) {
  Document& doc = GetDocument();
  FinishPendingEdits();
  std::u16string path = given;
  if (FolderOf(path).empty()) path = JoinPath(doc.folder, path);
  path = port::FullPath(path);
  // C code holds only part of the document and cannot be read back: it is
  // an export, and the document stays where and what it was.
  if (GetFileKind(path) == kFileC) return ExportCCode(path);
  // Held edits go into the files where the document has them now, before
  // the folder changes: a script saved elsewhere then copies them along. A
  // binary form takes them as its payload and leaves the files alone. They
  // are staged with the save: a save that fails leaves the files as they
  // were and the editors' marks where they were.
  SaveRun run;
  if (GetFileKind(path) == kFileScript && !CommitOpenEditors()) return false;
  const std::u16string oldFolder = doc.folder, oldPath = doc.path, oldHeader = doc.headerPath;
  std::u16string folder = FolderOf(path);
  // The payload files stay where they are until a script save copies them.
  if (doc.payloadFolder.empty()) doc.payloadFolder = doc.folder;
  doc.folder = folder;
  doc.path = path;
  doc.headerPath = JoinPath(folder, GetSettings().headerName);
  bool ok = SaveDocument(true);
  if (ok) {
    doc.previousFolder = folder;
    doc.sourcePath = path;
  } else {
    // Nothing was saved under the new name: the document keeps its own.
    doc.folder = oldFolder;
    doc.path = oldPath;
    doc.headerPath = oldHeader;
  }
  return ok;
}

}  // namespace dlg
