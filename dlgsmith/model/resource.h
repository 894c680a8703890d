// Resource objects: what every resource shares (identifier, type, language,
// binary entry, script and C output), the factory that turns binary resource
// data into objects, and the order of the document's resource set. The model
// needs no window; an editor attaches to a resource later.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "dlgsmith/model/symbols.h"
#include "foundation/diskchange.h"

namespace dlg {

class BinaryBuffer;
class TextStream;
class DataSource;
struct ResType;
std::u16string TypeDisplayName(const ResType& type);

// A resource type: a number below 0x10000, or a name.
struct ResType {
  uint32_t number = 0;
  std::u16string name;  // used when isName
  bool isName = false;
  static ResType Number(uint32_t n) { return ResType{n, {}, false}; }
  static ResType Name(std::u16string text) { return ResType{0, std::move(text), true}; }
};

// Upper case of the ASCII letters: how binary names and type names are
// written and compared (the loader upper-cases its query the same way).
std::u16string UpperAscii(std::u16string_view text);

// A resource or type name as a script writes it: bare when it reads back as
// that name, else in double quotes (a quote inside doubled) - the empty
// name, one that begins with a digit, holds a blank or a character that
// ends or comments out a bare name.
std::u16string ScriptNameText(std::u16string_view name);
// Whether a name written bare would be read back as a macro of the headers
// a written script includes (set by the script reader; none without it):
// such a name is written in quotes.
std::function<bool(std::u16string_view)>& ScriptMacroTest();
bool IsScriptMacroName(std::u16string_view name);
// Is a word (in upper case) one the compilers take as a keyword wherever it
// stands?
bool IsScriptKeyword(std::u16string_view upper);
// A type name as a script statement gives it: bare where the reader takes
// it bare as that type, else in double quotes.
std::u16string ScriptTypeText(std::u16string_view type);

// One entry of binary output: type, name, language, memory flags and data.
class ResourceEntry {
 public:
  virtual ~ResourceEntry() = default;
  virtual ResType GetEntryType() const = 0;
  virtual SymbolEntry* GetNameSymbol() const { return nullptr; }
  virtual int32_t GetNumericName() const { return 0; }
  virtual uint16_t GetLanguage() const = 0;
  virtual uint16_t GetMemoryFlags() const { return 0x1030; }
  // Below 0: no binary form; 0: the data is now in the buffer; above 0: the
  // data size, written by WriteData.
  virtual int64_t Serialise(BinaryBuffer& buffer) { return -1; }
  // Bytes written, or -1.
  virtual int64_t WriteData(std::FILE* file) { return -1; }
  virtual bool IsTransient() const { return false; }
  virtual bool NeedsPadding() const { return true; }

  // The code page of the script section the entry's resource was read in
  // where it differs from the document's (a later "#pragma code_page" than
  // the first): its texts and narrow escapes are in that code page. 0: the
  // document's.
  uint32_t codePage = 0;
};

// Kind codes.
enum ResourceKind : int {
  kKindCustom = 0, kKindBitmap = 1, kKindIconGroup = 2, kKindMenu = 3, kKindDialog = 4,
  kKindStringTable = 5, kKindAccelerator = 6, kKindVersion = 7, kKindToolbar = 8, kKindManifest = 9,
  kKindCursorGroup = 10, kKindHtml = 11, kKindUser = 12,
};

class Resource : public ResourceEntry, public SymbolicId {
 public:
  ~Resource() override;

  // Window-part answers that carry resource meaning.
  virtual bool IsResource() const { return true; }
  virtual bool IsImageGroup() const { return false; }
  virtual int GetKind() const = 0;
  virtual int GetImageIndex() const;
  virtual std::u16string GetExternalFile() const { return {}; }
  // Names the external file by another path (as the script writes it);
  // false when the payload is not kept in a file.
  virtual bool RenameExternalFile(const std::u16string&) { return false; }
  virtual DataSource* GetDataSource() { return nullptr; }
  std::u16string GetTitle() const { return GetName(); }
  virtual bool CanRename() const { return true; }

  // Resource operations.
  virtual void WriteScript(TextStream& stream) = 0;
  // The keyword of the statement WriteScript writes (MENU, TOOLBAR, BITMAP,
  // a numbered type's number): how scripts and messages name its type.
  virtual std::u16string GetKeyword() const { return TypeDisplayName(GetType()); }
  // The IDs of the strings a string table holds, each row's (an empty
  // string too: the script writes it like any other); none for other kinds.
  virtual std::vector<uint16_t> StringIds() const { return {}; }
  virtual ResType GetType() const = 0;
  virtual std::u16string GetDefaultIdPrefix() const { return {}; }
  virtual bool CanDelete() { return true; }
  virtual bool IsFileBacked() const { return false; }
  virtual void OnRenamed() {}
  virtual int WriteCCode(TextStream& stream, int index) { return 0; }
  virtual uint32_t GetSymbolKind() const { return static_cast<uint32_t>(GetKind()); }
  virtual bool IsFileMissing() const { return false; }
  // File-backed resources move their payload between file and memory
  // before a binary or script save; false when the payload is lost.
  virtual bool LoadFileIntoMemory() { return true; }
  virtual bool ExportDataToFile() { return true; }
  // Undoes the last LoadFileIntoMemory when the binary save that called it
  // fails: the resource reads its file (or holds its edits) again.
  virtual void PutBackPayload() {}
  // The full path of the payload file a save would read when that file
  // cannot be read now (deleted or locked since the document was opened),
  // with the reason; empty when the payload needs no file (it is in memory,
  // or edits hold it) or the file reads.
  virtual std::u16string UnreadablePayloadFile(std::u16string* why = nullptr) const { return {}; }
  // Appends the entries this resource contributes to binary output: itself
  // by default; string tables their blocks, image groups their images.
  virtual void CollectEntries(std::vector<ResourceEntry*>& list,
                              std::vector<std::unique_ptr<ResourceEntry>>& transient) {
    list.push_back(this);
  }

  // Entry answers from the other parts.
  ResType GetEntryType() const override { return GetType(); }
  SymbolEntry* GetNameSymbol() const override { return GetSymbol(); }
  int32_t GetNumericName() const override { return GetValue(); }
  uint16_t GetLanguage() const override { return static_cast<uint16_t>(language); }

  // Gives a new resource its identifier.
  void SetIdName(std::u16string_view text, bool create);
  // Registers the name as it comes from binary input (a string name, or the
  // digits of a number) for the resource's symbol kind and language.
  // false when the name is already used by a resource of this kind and language.
  bool SetBinaryName(std::u16string_view text, bool isString);
  bool Rename(std::u16string_view text, bool isStringName);
  // Gives back the identifier use (removal, close).
  void ReleaseName();
  bool IsStringNamed() const;
  // The name as a script statement begins with it: a string name that would
  // not read back bare is written in double quotes.
  std::u16string GetScriptName() const;

  uint32_t language = 0;
  // Read under a LANGUAGE statement that gave the language as a number:
  // the script writer writes it so, not by the names a header gave.
  bool languageByNumber = false;
};

// A file that holds a resource's data (its payload, its .dlg file) as
// messages name it: the file's full path and the resource.
std::u16string ResourceFileTitle(const std::u16string& path, const Resource& resource);

// LANGUAGE statement (when generateLanguageStatements is on) and the
// resource's own statement.
int WriteLanguageStatement(const Resource& resource, TextStream& stream);
void WriteRcText(Resource& resource, TextStream& stream);

// Names of languages from the headers the script reader has read.
struct LanguageNames {
  std::map<uint32_t, std::u16string> primary;                   // LANG_ value -> name
  std::vector<std::pair<uint32_t, std::u16string>> sublanguages;  // SUBLANG_ in reading order
  // A language id's display name as the system gives it (set by the
  // Windows shell at start-up); empty without one.
  std::function<bool(uint32_t language, std::u16string* name)> display;
};
LanguageNames& GetLanguageNames();

// Order of the resource set: true when a comes first.
bool ResourceLess(const Resource& a, const Resource& b);

// A numbered resource type, as a key of the resource order: the resources
// of that type lie together, after the custom types and lower numbers.
struct NumberedTypeKey {
  uint32_t number = 0;
};
// Whether the resource lies before every resource of the type (true) or
// after them (the second form).
bool LiesBeforeType(const Resource& r, uint32_t number);
bool LiesAfterType(const Resource& r, uint32_t number);

struct ResourceLessPtr {
  using is_transparent = void;
  bool operator()(const Resource* a, const Resource* b) const { return ResourceLess(*a, *b); }
  bool operator()(const Resource* a, NumberedTypeKey k) const { return LiesBeforeType(*a, k.number); }
  bool operator()(NumberedTypeKey k, const Resource* b) const { return LiesAfterType(*b, k.number); }
};

// The open document: the one resource set and its paths.
struct Document {
  std::vector<std::unique_ptr<Resource>> resources;  // kept in ResourceLess order
  Resource* current = nullptr;
  std::vector<ResourceEntry*> entryList;  // for one binary output
  std::vector<std::unique_ptr<ResourceEntry>> transientEntries;
  bool resMode = false;

  std::u16string path;
  std::u16string headerPath;
  // The document's file and its header as they were read or last saved
  // (empty paths: none was): a save asks before it writes over what
  // another program did to either since.
  std::u16string stampedPath, stampedHeader;
  FileStamp pathStamp, headerStamp;
  std::u16string folder;
  std::u16string previousFolder;
  // The folder that relative paths of external payload files are taken
  // against when it is not the document folder: saving a .res, an image or
  // C code elsewhere moves the document folder but not the files. Empty: the
  // document folder. Nothing uses the process's current folder.
  std::u16string payloadFolder;
  std::u16string sourcePath;
  int kind = 0;
  bool open = false;
  bool saved = true;
  bool loading = false;
  bool severalIncludes = false;
  std::vector<std::u16string> includes;
  // Headers the main script included through the include paths (as it
  // named them, with their brackets or quotes): their definitions are not
  // written to the resource header, so the written script includes them.
  std::vector<std::u16string> searchedHeaders;
  // The encoding the main script was read in (0 ANSI, 1 UTF-16, 2 UTF-8),
  // -1 when it does not tell (7-bit text, or no script): a saved script
  // keeps it. codePagePragma: the script named its code page. codePage: the
  // number its first "#pragma code_page" gave (DEFAULT: the system's), also
  // one this system does not convert; 0 without one.
  int scriptEncoding = -1;
  // The encoding the main script was read in as scriptEncoding first gave
  // it; an encoding chosen later does not change it.
  int readEncoding = -1;
  bool codePagePragma = false;
  uint32_t codePage = 0;
  // That first "#pragma code_page" stood after an #include of the main
  // script (one it named only after its headers): a save that names the
  // same code page there, and needs none before, names none before.
  bool codePageAfterIncludes = false;
  // The code page the main script's narrow numeric escapes were read in
  // (the one it names, else UTF-8 for a UTF-8 script, else the system's;
  // also for a UTF-16 script), 0 for a document not read from a script.
  // Another encoding chosen later keeps their meaning.
  uint32_t readEscapeCodePage = 0;
  // Files the main script includes (as it named them) that leave a code
  // page in force after their #include: one of them, or a file they
  // include, has a live "#pragma code_page".
  std::vector<std::u16string> codePageIncludes;
  bool userInterfaceUp = false;
  // The files that are the document's own: the ones its reader opened (the
  // script, what it includes, its payloads) and the ones its saves wrote,
  // by name and by the file system's identity (another spelling or a link
  // of one is the same file). Any other file a save would replace is a
  // user's file (IsOwnFile, document.h).
  std::set<std::u16string> ownFileNames;
  std::set<std::tuple<uint64_t, uint64_t, uint64_t>> ownFileIds;

  // Inserts in order; a resource equal to one already held is not taken and
  // is given back (the caller decides what becomes of it).
  // While a load runs, resources are appended and sorted once when it
  // finishes (FinishLoadOrder): inserting each in its place would move the
  // whole set every time. An index of the set finds duplicates meanwhile.
  std::unique_ptr<Resource> Insert(std::unique_ptr<Resource> resource);
  std::unique_ptr<Resource> Remove(Resource* resource);
  // Puts resources appended by a load into order.
  void FinishLoadOrder();
  // The first resource of a numbered type, in resource order, that the
  // predicate accepts; null when none. Also while a load runs.
  Resource* FindOfType(uint32_t number, const std::function<bool(const Resource&)>& match) const;
  void DeleteAll();

 private:
  std::set<Resource*, ResourceLessPtr> loadIndex_;
  bool unsorted_ = false;
};

Document& GetDocument();
void SetDocumentModified(bool modified);

// Puts a resource into the document: it becomes the current resource and
// takes the language in effect. A resource that duplicates one already held
// (same type, name up to case and language) is dropped with a warning in the
// log. Returns the resource kept, or null.
Resource* AddResourceToDocument(std::unique_ptr<Resource> resource, bool open);

// Factory for binary input. The kinds register their creators by type
// number; the generic creators make user (numbered type) and custom (named
// type) resources. A creator may throw when the data does not parse; the
// factory then logs a warning and keeps the data as a generic resource.
using ResourceCreator = std::function<void(const uint8_t* data, size_t size, const std::u16string& nameText,
                                           bool nameIsString, uint32_t language)>;
using GenericCreator = std::function<void(const ResType& type, const uint8_t* data, size_t size,
                                          const std::u16string& nameText, bool nameIsString, uint32_t language)>;
// An empty creator removes the type's entry.
void RegisterResourceCreator(uint32_t type, ResourceCreator creator);
void SetGenericResourceCreator(GenericCreator creator);
void CreateResourceFromData(const uint8_t* data, size_t size, const std::u16string& nameText, uint32_t nameNumber,
                            const ResType& type, bool nameIsString, bool typeIsNumber);
// "RT_DIALOG" and the like, the decimal number, or the type name.
std::u16string TypeDisplayName(const ResType& type);

}  // namespace dlg
