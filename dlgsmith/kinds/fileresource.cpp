#include "dlgsmith/kinds/fileresource.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <unordered_map>

#include "dlgsmith/model/document.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/paths.h"
#include "dlgsmith/model/stagedfiles.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"
#include "port/fs.h"
#include "port/port.h"

namespace dlg {

const char kBuiltInManifest[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\r\n"
    "<dependency>\r\n"
    "<dependentAssembly>\r\n"
    "<assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\" "
    "processorArchitecture=\"*\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>\r\n"
    "</dependentAssembly>\r\n"
    "</dependency>\r\n"
    "</assembly>";
static_assert(sizeof kBuiltInManifest - 1 == 381, "the built-in manifest is 381 bytes");

namespace {

int Seek64(std::FILE* f, int64_t offset, int origin) {
#ifdef _WIN32
  return _fseeki64(f, offset, origin);
#else
  return fseeko(f, static_cast<off_t>(offset), origin);
#endif
}

int64_t Tell64(std::FILE* f) {
#ifdef _WIN32
  return _ftelli64(f);
#else
  return static_cast<int64_t>(ftello(f));
#endif
}

// A payload file that cannot be opened, named by its full path (a script
// names it from its own folder) and with the resource it belongs to.
void ReportFileError(const std::u16string& path, const Resource* owner) {
  const int error = errno;  // the failure's, before the path is made whole
  const std::u16string text =
      owner ? ResourceFileTitle(PayloadPath(path), *owner) : port::FullPath(PayloadPath(path));
  errno = error;
  ShowLastError(text, kMbIconError);
  LogEntry(kLogError, u"Cannot open " + text);
}

// Closes a payload's staged file once its content went in (`whole`: all
// of it): false when the write or the close failed, with the system's
// error code (errno) of the first that failed in *error (0 when unknown).
bool CloseWritten(std::FILE* f, bool whole, int* error) {
  *error = whole ? 0 : errno;
  if (std::fclose(f) != 0) {
    if (!*error) *error = errno;
    return false;
  }
  return whole;
}

}  // namespace

// --- FileSource ------------------------------------------------------------------------

bool FileSource::IsMissing() const {
  port::FileFacts facts;
  return !port::GetFileFacts(PayloadPath(path_), facts);
}

void FileSource::WriteScriptName(TextStream& s) const {
  s.PutChar(u'"');
  WriteEscaped(s, path_);
  s.PutChar(u'"');
}

int64_t FileSource::GetSize() const {
  std::FILE* f = port::OpenFile(PayloadPath(path_), "rb");
  if (!f) return -1;
  int64_t size = -1;
  if (Seek64(f, 0, SEEK_END) == 0) size = Tell64(f);
  std::fclose(f);
  return size;
}

int64_t FileSource::WriteToFrom(std::FILE* out, int64_t skip) {
  const std::u16string full = PayloadPath(path_);
  NoteRead(full);
  std::FILE* f = port::OpenFile(full, "rb");
  if (!f) return -1;
  if (skip > 0 && Seek64(f, skip, SEEK_SET) != 0) {
    std::fclose(f);
    return -1;
  }
  int64_t written = 0;
  char chunk[4096];
  for (;;) {
    size_t n = std::fread(chunk, 1, sizeof chunk, f);
    if (n && std::fwrite(chunk, 1, n, out) != n) {
      written = -1;
      break;
    }
    written += static_cast<int64_t>(n);
    if (n < sizeof chunk) break;
  }
  std::fclose(f);
  return written;
}

bool FileSource::OpenForWrite() {
  Close();
  const std::u16string target = PayloadPath(path_);
  // Another program's change to the file this source read is asked about;
  // declined, nothing is written and a running save fails, told nothing more.
  if (!MayWriteOver(target)) {
    SaveOutputFailed(target);
    return false;
  }
  // Within a save the new content is staged with the save's other files,
  // and becomes the stamp once it is in place.
  file_ = OpenSaveOutput(target);
  if (!file_) {
    ReportFileError(path_, owner_);
    SaveOutputFailed(target);
  } else if (!RunningSave()) {
    written_ = true;
  } else if (!stampedPath_.empty()) {
    RunningSave()->AfterCommit([this] { NoteWritten(); });
  }
  return file_ != nullptr;
}

bool FileSource::OpenForRead() {
  Close();
  const std::u16string full = PayloadPath(path_);
  NoteRead(full);
  file_ = port::OpenFile(full, "rb");
  return file_ != nullptr;
}

size_t FileSource::Read(void* buffer, size_t n) { return file_ ? std::fread(buffer, 1, n, file_) : 0; }
size_t FileSource::Write(const void* buffer, size_t n) { return file_ ? std::fwrite(buffer, 1, n, file_) : 0; }

void FileSource::Seek(int64_t offset, int mode) {
  if (file_) Seek64(file_, offset, mode == 0 ? SEEK_SET : mode == 1 ? SEEK_CUR : SEEK_END);
}

void FileSource::Close() {
  if (file_) std::fclose(file_);
  if (file_ && written_) NoteWritten();
  file_ = nullptr;
  written_ = false;
}

void FileSource::NoteRead(const std::u16string& full) {
  if (!stampedPath_.empty()) {
    if (stampedPath_ == full) return;
    // Another spelling of the same file keeps the stamp.
    if (port::SameFile(stampedPath_, full)) {
      stampedPath_ = full;
      return;
    }
  }
  // Taken before the bytes are read: a change made while they are read is
  // a change since. A file that is not there has nothing to compare with.
  stamp_ = StampOfFile(full);
  stampedPath_ = stamp_.exists ? full : std::u16string();
}

void FileSource::ForgetStamp() {
  stampedPath_.clear();
  stamp_ = FileStamp();
}

void FileSource::NoteWritten() {
  stampedPath_.clear();
  NoteRead(PayloadPath(path_));
}

bool FileSource::MayWriteOver(const std::u16string& target) const {
  // The file as it was read (one look at the disk) needs nothing more.
  if (stampedPath_.empty() || DiskChangeSince(stamp_, target) == DiskChange::kNone) return true;
  if (RunningSave() && RunningSave()->Staged(target)) return true;
  return MayWriteOverDisk(stampedPath_, stamp_, target);
}

bool FileSource::ReadAll(std::vector<uint8_t>& out, int64_t skip) {
  out.clear();
  const std::u16string full = PayloadPath(path_);
  NoteRead(full);
  std::FILE* f = port::OpenFile(full, "rb");
  if (!f) {
    ReportFileError(path_, owner_);
    return false;
  }
  if (skip > 0) Seek64(f, skip, SEEK_SET);
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) {
    out.clear();
    ReportFileError(path_, owner_);
    return false;
  }
  out.insert(out.end(), 4, 0);
  out.resize(out.size() - 4);  // keep the zero bytes in the capacity only
  out.reserve(out.size() + 4);
  return true;
}

int64_t FileSource::GetOpenSize() const {
  if (!file_) return -1;
  int64_t here = Tell64(file_);
  Seek64(file_, 0, SEEK_END);
  int64_t size = Tell64(file_);
  Seek64(file_, here, SEEK_SET);
  return size;
}

// --- MemorySource ---------------------------------------------------------------------

void MemorySource::WriteScriptName(TextStream& s) const { WriteText(s, u"\"?\""); }

int64_t MemorySource::WriteToFrom(std::FILE* file, int64_t skip) {
  if (skip < 0) skip = 0;
  if (static_cast<size_t>(skip) >= data_.size()) return 0;
  size_t n = data_.size() - static_cast<size_t>(skip);
  if (std::fwrite(data_.data() + skip, 1, n, file) != n) return -1;
  return static_cast<int64_t>(n);
}

bool MemorySource::OpenForWrite() {
  writeBuffer_.Clear();
  writing_ = true;
  return true;
}

bool MemorySource::OpenForRead() {
  readPosition_ = 0;
  return true;
}

size_t MemorySource::Read(void* buffer, size_t n) {
  size_t left = readPosition_ < data_.size() ? data_.size() - readPosition_ : 0;
  if (n > left) n = left;
  if (n) std::memcpy(buffer, data_.data() + readPosition_, n);
  readPosition_ += n;
  return n;
}

size_t MemorySource::Write(const void* buffer, size_t n) {
  writing_ = true;
  writeBuffer_.PutBytes(buffer, n);
  return n;
}

void MemorySource::SetData(const void* data, size_t n) {
  if (n == 0 || !data) {
    data_.clear();
    data_.shrink_to_fit();
    return;
  }
  const uint8_t* p = static_cast<const uint8_t*>(data);
  data_.assign(p, p + n);
}

void MemorySource::Seek(int64_t offset, int mode) {
  if (writing_ && writeBuffer_.GetSize() > 0) {
    writeBuffer_.Seek(static_cast<int32_t>(offset), 0);
    return;
  }
  int64_t base = mode == 0 ? 0 : mode == 1 ? static_cast<int64_t>(readPosition_) : static_cast<int64_t>(data_.size());
  int64_t p = base + offset;
  if (p < 0) p = 0;
  readPosition_ = static_cast<size_t>(p);
}

void MemorySource::Close() {
  if (writing_ && writeBuffer_.GetSize() > 0) {
    data_ = writeBuffer_.ToArray();
    writeBuffer_.Clear();
  }
  writing_ = false;
}

bool MemorySource::ReadAll(std::vector<uint8_t>& out, int64_t skip) {
  if (skip < 0) skip = 0;
  size_t from = static_cast<size_t>(skip) < data_.size() ? static_cast<size_t>(skip) : data_.size();
  out.assign(data_.begin() + from, data_.end());
  out.reserve(out.size() + 4);
  return true;
}

// --- FileResource ------------------------------------------------------------------------

std::u16string FileResource::GetExternalFile() const {
  return storage_ == &file_ || held_ ? file_.GetPath() : std::u16string();
}

bool FileResource::RenameExternalFile(const std::u16string& path) {
  if (storage_ != &file_ && !held_) return false;
  file_.SetPath(path);
  return true;
}

void FileResource::WriteScript(TextStream& s) {
  WritePadded(s, GetScriptName(), 19);
  const std::u16string keyword = GetKeyword();
  WritePadded(s, keyword, 15);
  // A quoted type right before the quoted file name would be joined with it
  // into one string (as adjacent strings are): a memory option that changes
  // nothing stands between them.
  if (!keyword.empty() && keyword[0] == u'"') WriteText(s, u"MOVEABLE ");
  (held_ ? static_cast<DataSource&>(file_) : *storage_).WriteScriptName(s);
}

int64_t FileResource::Serialise(BinaryBuffer&) {
  int64_t size = storage_->GetSize();
  // An empty payload is written with no data: 0 would mean "in the buffer", which is empty too.
  return size < 0 ? -1 : size;
}

int64_t FileResource::WriteData(std::FILE* file) { return storage_->WriteTo(file); }

namespace {

// The font directory of binary output: the number of fonts, then per font
// its ordinal and its directory entry, the first 113 bytes of its header
// (FONTDIRENTRY) followed by the device and face names the header points
// to (empty when the header does not point inside the file).
class FontDirEntry : public ResourceEntry {
 public:
  explicit FontDirEntry(uint16_t language) : language_(language) { name_.second.stringName = true; }
  ResType GetEntryType() const override { return ResType::Number(7); }
  SymbolEntry* GetNameSymbol() const override { return &name_; }
  uint16_t GetLanguage() const override { return language_; }
  bool IsTransient() const override { return true; }
  int64_t Serialise(BinaryBuffer& b) override {
    std::vector<UserResource*> fonts;
    for (auto& r : GetDocument().resources)
      if (r->GetKind() == kKindUser && static_cast<UserResource*>(r.get())->TypeNumber() == 8)
        fonts.push_back(static_cast<UserResource*>(r.get()));
    b.PutWord(static_cast<uint16_t>(fonts.size()));
    for (UserResource* font : fonts) {
      std::vector<uint8_t> data;
      if (!font->GetDataSource() || !font->GetDataSource()->ReadAll(data, 0)) return -1;
      size_t size = data.size();
      b.PutWord(static_cast<uint16_t>(font->GetValue()));
      constexpr size_t kEntry = 113;
      for (size_t i = 0; i < kEntry; ++i) b.PutByte(i < size ? data[i] : 0);
      auto name = [&](size_t field) {
        uint32_t offset = 0;
        for (int k = 3; k >= 0; --k) offset = offset << 8 | (field + k < size ? data[field + k] : 0);
        for (size_t i = offset; offset != 0 && i < size && data[i] != 0; ++i) b.PutByte(data[i]);
        b.PutByte(0);
      };
      name(0x65);  // dfDevice
      name(0x69);  // dfFace
    }
    return 0;
  }

 private:
  mutable SymbolEntry name_{u"FONTDIR", Symbol{}};
  uint16_t language_;
};

}  // namespace

void UserResource::CollectEntries(std::vector<ResourceEntry*>& list,
                                  std::vector<std::unique_ptr<ResourceEntry>>& transient) {
  list.push_back(this);
  if (type_ != 8) return;
  for (const auto& e : transient)
    if (dynamic_cast<FontDirEntry*>(e.get())) return;
  // A directory read with the fonts (from a .res or PE image) is kept instead.
  for (auto& r : GetDocument().resources)
    if (r->GetKind() == kKindUser && static_cast<UserResource*>(r.get())->TypeNumber() == 7) return;
  transient.push_back(std::make_unique<FontDirEntry>(static_cast<uint16_t>(language)));
  list.push_back(transient.back().get());
}

bool FileResource::LoadFileIntoMemory() {
  loadedFrom_ = held_ ? LoadedFrom::HeldEdits : LoadedFrom::Memory;
  held_ = false;  // held edits become the payload of the binary form
  if (storage_ == &memory_) return true;
  std::vector<uint8_t> data;
  if (!file_.ReadAll(data, GetFileHeaderSize())) return false;
  memory_.TakeData(std::move(data));
  storage_ = &memory_;
  loadedFrom_ = LoadedFrom::File;
  Reload();
  return true;
}

void FileResource::PutBackPayload() {
  if (loadedFrom_ == LoadedFrom::HeldEdits) {
    held_ = true;
  } else if (loadedFrom_ == LoadedFrom::File) {
    memory_.SetData(nullptr, 0);
    storage_ = &file_;
    Reload();
  }
  loadedFrom_ = LoadedFrom::Memory;
}

std::u16string FileResource::UnreadablePayloadFile(std::u16string* why) const {
  if (storage_ != &file_) return {};
  const std::u16string path = port::FullPath(PayloadPath(file_.GetPath()));
  errno = 0;
  std::FILE* f = port::OpenFile(path, "rb");
  if (f) {
    std::fclose(f);
    return {};
  }
  if (why) why->clear();
  if (why && errno != 0)
    for (const char* p = std::strerror(errno); *p; ++p) *why += static_cast<char16_t>(static_cast<unsigned char>(*p));
  return path;
}

bool FileResource::HoldEdits() {
  if (storage_ == &memory_) return true;
  std::vector<uint8_t> data;
  if (!file_.ReadAll(data, GetFileHeaderSize())) return false;
  memory_.TakeData(std::move(data));
  storage_ = &memory_;
  held_ = true;
  return true;
}

void FileResource::HoldWholeEdits() {
  if (storage_ == &memory_) return;
  memory_.SetData(nullptr, 0);
  storage_ = &memory_;
  held_ = true;
}

namespace {

std::u16string PayloadKey(const std::u16string& path) { return FileNameKey(port::FullPath(PayloadPath(path))); }

// The payload files the document's resources read, counted by file once per
// save: every resource whose held edits the save writes asks whether another
// one reads its file, and looking at every resource for each would cost the
// square of their number. The count follows the files a save gives
// resources (NoteReaderMoved).
struct PayloadReaders {
  uint64_t save = 0;
  std::unordered_map<std::u16string, int> count;
};

PayloadReaders& Readers() {
  static PayloadReaders readers;
  return readers;
}

// A resource of the running save reads its payload from `to` from now on
// (from `from`, none when empty).
void NoteReaderMoved(const std::u16string& from, const std::u16string& to) {
  PayloadReaders& readers = Readers();
  if (!RunningSave() || readers.save != RunningSave()->Serial()) return;
  if (!from.empty()) --readers.count[PayloadKey(from)];
  if (!to.empty()) ++readers.count[PayloadKey(to)];
}

// Does another resource of the document read its payload from the file?
bool FileNamedByOther(const Resource& self, const std::u16string& path) {
  const std::u16string key = PayloadKey(path);
  StagedFiles* save = RunningSave();
  if (!save) {
    for (const auto& r : GetDocument().resources) {
      if (r.get() == &self || !r->IsFileBacked()) continue;
      const auto& other = static_cast<const FileResource&>(*r);
      if (other.HasExternalFile() && PayloadKey(other.GetExternalFile()) == key) return true;
    }
    return false;
  }
  PayloadReaders& readers = Readers();
  if (readers.save != save->Serial()) {
    readers.save = save->Serial();
    readers.count.clear();
    for (const auto& r : GetDocument().resources) {
      if (!r->IsFileBacked()) continue;
      const auto& one = static_cast<const FileResource&>(*r);
      if (one.HasExternalFile()) ++readers.count[PayloadKey(one.GetExternalFile())];
    }
  }
  auto it = readers.count.find(key);
  const int count = it == readers.count.end() ? 0 : it->second;
  const auto& own = static_cast<const FileResource&>(self);
  const bool counted = own.HasExternalFile() && PayloadKey(own.GetExternalFile()) == key;
  return count > (counted ? 1 : 0);
}

// "tb1.bmp" for "tb.bmp": the first name of that form, in the file's
// folder, that no file and no file of the running save has.
std::u16string FreeNameBeside(const std::u16string& path) {
  size_t cut = path.find_last_of(u"\\/");
  cut = cut == std::u16string::npos ? 0 : cut + 1;
  size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos || dot < cut) dot = path.size();
  for (uint32_t n = 1;; ++n) {
    std::u16string name = path.substr(0, dot) + FormatUnsigned(n) + path.substr(dot);
    const std::u16string full = PayloadPath(name);
    if (!port::FileExists(full) && !(RunningSave() && RunningSave()->Staged(full))) return name;
  }
}

}  // namespace

bool FileResource::CommitHeldEdits() {
  if (!held_) return true;
  // A file another resource reads too keeps what that one reads: the edits
  // go to a file of their own, which the resource (and its script) names.
  const std::u16string oldPath = file_.GetPath();
  const bool shared = FileNamedByOther(*this, oldPath);
  const std::u16string path = shared ? FreeNameBeside(oldPath) : oldPath;
  const std::u16string target = PayloadPath(path);
  // Within a save the payload is one of its staged files: it is put in
  // place with the rest of the save or not at all, and the edits stay held
  // until then. Alone, it is still written beside its file first.
  StagedFiles own;
  StagedFiles* files = RunningSave() ? RunningSave() : &own;
  // Over its own file the edits ask first when another program changed,
  // deleted or renamed it since Dlgsmith read it; declined, the file stays
  // the other program's, the save fails and the edits stay held.
  if (!shared && !file_.MayWriteOver(target)) {
    files->MarkFailed(target);
    return false;
  }
  std::FILE* f = files->Open(target);
  if (!f) {
    ReportFileError(path, this);
    files->MarkFailed(target);
    return false;
  }
  errno = 0;
  const int64_t written = WriteFileForm(memory_, f);
  int error = 0;
  const bool ok = CloseWritten(f, written == memory_.GetSize(), &error) && !SaveStepFails(SaveStep::Write, target);
  if (!ok) {
    ReportSaveError(WriteErrorText(ResourceFileTitle(target, *this), error));
    files->MarkFailed(target);
    return false;
  }
  if (shared) {
    LogEntry(kLogMessage, u"The file " + oldPath + u" is read by other resources too: the edited " + GetName() +
                              u" is written to " + path + u".");
    file_.SetPath(path);
    NoteReaderMoved(oldPath, path);
  }
  if (files != &own) {
    files->AfterCommit([this] { ReleaseHeldEdits(); });
    if (shared) files->IfNotCommitted([this, oldPath] { file_.SetPath(oldPath); });
    return true;
  }
  if (!FinishStagedSave(own, target, true)) {
    file_.SetPath(oldPath);
    return false;
  }
  ReleaseHeldEdits();
  return true;
}

void FileResource::ReleaseHeldEdits() {
  memory_.SetData(nullptr, 0);
  storage_ = &file_;
  held_ = false;
  // The file Dlgsmith wrote is what a later write compares with.
  file_.NoteWritten();
}

void FileResource::DropHeldEdits() {
  if (!held_) return;
  memory_.SetData(nullptr, 0);
  storage_ = &file_;
  held_ = false;
  // The file is read again as it is now.
  file_.ForgetStamp();
  Reload();
}

bool FileResource::ReadFromPath(const std::u16string& path) {
  const std::u16string oldPath = file_.GetPath();
  const bool oldHeld = held_;
  DataSource* const oldStorage = storage_;
  std::vector<uint8_t> oldData = memory_.Data();
  const std::u16string oldStamped = file_.stampedPath_;
  const FileStamp oldStamp = file_.stamp_;
  memory_.SetData(nullptr, 0);
  held_ = false;
  storage_ = &file_;
  file_.SetPath(path);
  file_.ForgetStamp();
  if (Reload()) return true;
  file_.SetPath(oldPath);
  file_.stampedPath_ = oldStamped;
  file_.stamp_ = oldStamp;
  memory_.TakeData(std::move(oldData));
  storage_ = oldStorage;
  held_ = oldHeld;
  Reload();
  return false;
}

std::u16string FileResource::FreeFileName() const {
  for (uint32_t n = 1;; ++n) {
    std::u16string name = GetTypeWord() + FormatUnsigned(n) + u"." + GetFileExtension();
    const std::u16string path = PayloadPath(name);
    // A name another payload of the running save has taken is not free either.
    if (!port::FileExists(path) && !(RunningSave() && RunningSave()->Staged(path))) return name;
  }
}

bool FileResource::ExportDataToFile() {
  if (storage_ == &file_) return true;
  // Edits held for the resource's own file go into that file.
  if (held_) return CommitHeldEdits();
  // Within a save the file is one of its staged files, put in place with
  // the script or not at all. The resource names it at once, so that the
  // script does; a save that fails takes that back, and the payload stays
  // in memory until the file is in place.
  StagedFiles own;
  StagedFiles* files = RunningSave() ? RunningSave() : &own;
  const std::u16string name = FreeFileName();
  const std::u16string target = PayloadPath(name);
  std::FILE* f = files->Open(target);
  if (!f) {
    ReportFileError(name, this);
    files->MarkFailed(target);
    return false;
  }
  errno = 0;
  const int64_t written = WriteFileForm(memory_, f);
  int error = 0;
  const bool ok = CloseWritten(f, written == memory_.GetSize(), &error) && !SaveStepFails(SaveStep::Write, target);
  if (!ok) {
    ReportSaveError(WriteErrorText(ResourceFileTitle(target, *this), error));
    files->MarkFailed(target);
    return false;
  }
  const std::u16string oldPath = file_.GetPath();
  storage_ = &file_;
  file_.SetPath(name);
  NoteReaderMoved(std::u16string(), name);
  if (files == &own) {
    if (!FinishStagedSave(own, target, true)) {
      storage_ = &memory_;
      file_.SetPath(oldPath);
      return false;
    }
    memory_.SetData(nullptr, 0);
    file_.NoteWritten();
    return true;
  }
  files->AfterCommit([this] {
    memory_.SetData(nullptr, 0);
    file_.NoteWritten();
  });
  files->IfNotCommitted([this, oldPath] {
    storage_ = &memory_;
    file_.SetPath(oldPath);
  });
  return true;
}

void FileResource::SetNameAndPath(std::u16string_view name, const std::u16string* path) {
  SetIdName(name.empty() ? std::u16string_view(GetDefaultIdPrefix()) : name, true);
  if (path && (storage_ == &file_ || held_)) file_.SetPath(*path);
}

bool FileResource::InitFromData(const uint8_t* data, size_t size, std::u16string_view name, bool nameIsString,
                                uint32_t lang) {
  storage_ = &memory_;
  memory_.SetData(data, size);
  language = lang;
  return SetBinaryName(name, nameIsString);
}

void FileResource::InitNew(std::u16string_view name) {
  held_ = false;
  if (IsBinaryDocument()) {
    storage_ = &memory_;
    SetNameAndPath(name, nullptr);
  } else {
    std::u16string file = FreeFileName();
    storage_ = &file_;
    SetNameAndPath(name, &file);
  }
  OnDataChanged();
}

void FileResource::InitFromScript(std::u16string_view name, const std::u16string& path) {
  held_ = false;
  storage_ = &file_;
  file_.ForgetStamp();
  SetNameAndPath(name, &path);
}

bool FileResource::TakeChosenFile(const std::u16string& path, const std::u16string& scriptPath, bool binaryDocument) {
  // A new payload replaces whatever an editor held.
  if (binaryDocument) {
    std::string bytes;
    if (!port::ReadWholeFile(path, bytes)) {
      ReportFileError(path, nullptr);
      return false;
    }
    memory_.TakeData(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    storage_ = &memory_;
    held_ = false;
    return true;
  }
  memory_.SetData(nullptr, 0);
  storage_ = &file_;
  held_ = false;
  file_.SetPath(scriptPath);
  file_.ForgetStamp();
  return true;
}

std::u16string UserResource::GetKeyword() const { return FormatUnsigned(type_); }

void UserResource::SetType(uint16_t type) {
  type_ = type;
  if (!GetSymbol()) SetIdName(u"IDR_" + FormatUnsigned(type) + u"_", true);
}

namespace {
std::map<std::u16string, uint32_t>& CustomTypes() {
  static std::map<std::u16string, uint32_t> types;
  return types;
}
}  // namespace

uint32_t RegisterCustomType(const std::u16string& name) {
  auto& types = CustomTypes();
  auto it = types.find(name);
  if (it != types.end()) return it->second;
  uint32_t number = 0x10000 + static_cast<uint32_t>(types.size());
  types.emplace(name, number);
  return number;
}

const std::u16string* CustomTypeName(uint32_t number) {
  for (const auto& [name, n] : CustomTypes())
    if (n == number) return &name;
  return nullptr;
}

void CustomResource::SetTypeNameOnly(const std::u16string& name) {
  typeName_ = name;
  typeNumber_ = RegisterCustomType(name);
}

void CustomResource::SetTypeName(const std::u16string& name) {
  SetTypeNameOnly(name);
  if (!GetSymbol()) SetIdName(u"IDR_" + name.substr(0, 10), true);
}

// --- Adding and the factory ----------------------------------------------------------------

Resource* AddManifestResource(std::unique_ptr<Resource> resource, bool activate) {
  if (!resource) return nullptr;  // new manifests are made by the window kit's command
  return AddResourceToDocument(std::move(resource), activate);
}

Resource* AddHtmlResource(std::unique_ptr<Resource> resource) {
  if (!resource) return nullptr;
  return AddResourceToDocument(std::move(resource), false);
}

Resource* AddCustomResource(std::unique_ptr<Resource> resource, bool activate) {
  if (!resource) return nullptr;
  return AddResourceToDocument(std::move(resource), activate);
}

namespace {

// Files a resource made from binary data, or drops it when its name is
// already taken by a resource of the same kind and language.
template <typename T>
bool FromData(std::unique_ptr<T>& r, const uint8_t* data, size_t size, const std::u16string& name, bool isString,
              uint32_t language, const ResType& type) {
  if (r->InitFromData(data, size, name, isString, language)) return true;
  LogEntry(kLogWarning, GetUiString(965) + u" (" + TypeDisplayName(type) + u", " + name + u")");
  return false;
}

}  // namespace

void RegisterFileResourceKinds() {
  RegisterResourceCreator(24, [](const uint8_t* data, size_t size, const std::u16string& name, bool isString,
                                 uint32_t language) {
    auto r = std::make_unique<ManifestResource>();
    if (FromData(r, data, size, name, isString, language, ResType::Number(24))) AddManifestResource(std::move(r), false);
  });
  RegisterResourceCreator(23, [](const uint8_t* data, size_t size, const std::u16string& name, bool isString,
                                 uint32_t language) {
    auto r = std::make_unique<HtmlResource>();
    if (FromData(r, data, size, name, isString, language, ResType::Number(23))) AddHtmlResource(std::move(r));
  });
  SetGenericResourceCreator([](const ResType& type, const uint8_t* data, size_t size, const std::u16string& name,
                               bool isString, uint32_t language) {
    if (type.isName) {
      auto r = std::make_unique<CustomResource>();
      r->SetTypeNameOnly(type.name);
      if (FromData(r, data, size, name, isString, language, type)) AddCustomResource(std::move(r), false);
    } else {
      auto r = std::make_unique<UserResource>(static_cast<uint16_t>(type.number));
      if (FromData(r, data, size, name, isString, language, type)) AddCustomResource(std::move(r), false);
    }
  });
}

}  // namespace dlg
