// File-backed and data resources: a payload held in an external file or in
// memory (manifests, HTML pages, resources of other numbered types and of
// named types), moved between the two when the document is saved in the
// other family of formats.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/resource.h"
#include "foundation/diskchange.h"

namespace dlg {

class DataSource {
 public:
  virtual ~DataSource() = default;
  virtual bool IsMissing() const = 0;
  virtual bool IsFile() const = 0;
  bool IsMemory() const { return !IsFile(); }
  virtual void SetPath(const std::u16string& path) {}
  virtual void WriteScriptName(TextStream& stream) const = 0;
  virtual int64_t GetSize() const = 0;
  int64_t WriteTo(std::FILE* file) { return WriteToFrom(file, 0); }
  // Bytes written, or -1 when the payload cannot be read.
  virtual int64_t WriteToFrom(std::FILE* file, int64_t skip) = 0;
  virtual bool OpenForWrite() = 0;
  virtual bool OpenForRead() = 0;
  virtual size_t Read(void* buffer, size_t n) = 0;
  virtual size_t Write(const void* buffer, size_t n) = 0;
  virtual void SetData(const void* data, size_t n) = 0;
  virtual void TakeData(std::vector<uint8_t> data) = 0;
  virtual void Seek(int64_t offset, int mode) = 0;
  virtual void Close() = 0;
  // The payload after skip bytes, followed by 4 zero bytes (not counted).
  virtual bool ReadAll(std::vector<uint8_t>& out, int64_t skip) = 0;
  virtual int64_t GetOpenSize() const = 0;
};

class FileSource : public DataSource {
 public:
  ~FileSource() override { Close(); }
  bool IsMissing() const override;
  bool IsFile() const override { return true; }
  void SetPath(const std::u16string& path) override { path_ = path; }
  const std::u16string& GetPath() const { return path_; }
  // The resource whose payload the file holds, named in its error boxes.
  void SetOwner(const Resource* owner) { owner_ = owner; }
  void WriteScriptName(TextStream& stream) const override;
  int64_t GetSize() const override;
  int64_t WriteToFrom(std::FILE* file, int64_t skip) override;
  bool OpenForWrite() override;
  bool OpenForRead() override;
  size_t Read(void* buffer, size_t n) override;
  size_t Write(const void* buffer, size_t n) override;
  void SetData(const void* data, size_t n) override { Write(data, n); }
  void TakeData(std::vector<uint8_t> data) override { Write(data.data(), data.size()); }
  void Seek(int64_t offset, int mode) override;
  void Close() override;
  bool ReadAll(std::vector<uint8_t>& out, int64_t skip) override;
  int64_t GetOpenSize() const override;

  // The file as Dlgsmith first read it (since the path named another file
  // or the stamp was forgotten) or last wrote it: a write over the file
  // asks before it replaces another program's change, delete or rename
  // since then (MayWriteOverDisk). A file never read has no stamp and
  // is written without a question.
  // The next read takes the stamp afresh.
  void ForgetStamp();
  // Dlgsmith wrote the file: what is on disk now is the stamp.
  void NoteWritten();
  // Whether the source may write over its file at `target` (its path for
  // the file system): the question when another program changed it since
  // the stamp. A file that a running save has staged already was decided
  // by that save.
  bool MayWriteOver(const std::u16string& target) const;

 private:
  // Takes the stamp before a read of the file at `full` (PayloadPath of
  // the path), unless the stamp is of that file already.
  void NoteRead(const std::u16string& full);
  // A resource that tries another file puts its stamp back when it fails.
  friend class FileResource;

  std::u16string path_;
  std::FILE* file_ = nullptr;
  const Resource* owner_ = nullptr;
  std::u16string stampedPath_;
  FileStamp stamp_;
  bool written_ = false;  // the open file was opened for writing outside a save
};

class MemorySource : public DataSource {
 public:
  bool IsMissing() const override { return false; }
  bool IsFile() const override { return false; }
  void WriteScriptName(TextStream& stream) const override;
  int64_t GetSize() const override { return static_cast<int64_t>(data_.size()); }
  int64_t WriteToFrom(std::FILE* file, int64_t skip) override;
  bool OpenForWrite() override;
  bool OpenForRead() override;
  size_t Read(void* buffer, size_t n) override;
  size_t Write(const void* buffer, size_t n) override;
  void SetData(const void* data, size_t n) override;
  void TakeData(std::vector<uint8_t> data) override { data_ = std::move(data); }
  void Seek(int64_t offset, int mode) override;
  void Close() override;
  bool ReadAll(std::vector<uint8_t>& out, int64_t skip) override;
  int64_t GetOpenSize() const override { return GetSize(); }
  void CopyTo(DataSource& destination) const { destination.Write(data_.data(), data_.size()); }
  const std::vector<uint8_t>& Data() const { return data_; }

 private:
  std::vector<uint8_t> data_;
  BinaryBuffer writeBuffer_;
  bool writing_ = false;
  size_t readPosition_ = 0;
};

class FileResource : public Resource {
 public:
  FileResource() : storage_(&file_) { file_.SetOwner(this); }
  FileResource(const FileResource&) = delete;
  FileResource& operator=(const FileResource&) = delete;

  // Resource answers.
  DataSource* GetDataSource() override { return storage_; }
  std::u16string GetExternalFile() const override;
  bool RenameExternalFile(const std::u16string& path) override;
  void WriteScript(TextStream& stream) override;
  bool IsFileBacked() const override { return true; }
  bool IsFileMissing() const override { return storage_->IsMissing(); }
  int64_t Serialise(BinaryBuffer& buffer) override;
  int64_t WriteData(std::FILE* file) override;
  bool NeedsPadding() const override { return false; }
  bool LoadFileIntoMemory() override;
  void PutBackPayload() override;
  std::u16string UnreadablePayloadFile(std::u16string* why = nullptr) const override;
  bool ExportDataToFile() override;

  // Family operations.
  virtual bool Reload() { return true; }
  virtual std::u16string GetFileExtension() const = 0;
  virtual std::u16string GetTypeWord() const = 0;
  virtual bool OnDataChanged() { return false; }
  virtual int64_t WriteFileForm(DataSource& source, std::FILE* file) { return source.WriteTo(file); }
  virtual int64_t GetFileHeaderSize() const { return 0; }
  std::u16string GetKeyword() const override = 0;
  virtual std::u16string GetDefaultExtension() const { return u".*"; }
  virtual void SetNameAndPath(std::u16string_view name, const std::u16string* path);

  // Binary input: the payload in memory, the name registered as it came.
  bool InitFromData(const uint8_t* data, size_t size, std::u16string_view name, bool nameIsString, uint32_t language);
  // A new resource: in memory for a binary document, else a new file name.
  void InitNew(std::u16string_view name);
  // Script input: the name and the external file.
  void InitFromScript(std::u16string_view name, const std::u16string& path);
  // The payload of a file the user chose, the name unchanged: a binary
  // document reads the whole file into memory, a script keeps the path.
  // false when a binary document cannot read the file.
  bool TakeChosenFile(const std::u16string& path, const std::u16string& scriptPath, bool binaryDocument);

  // The payload is named by an external file (also while edits are held).
  bool HasExternalFile() const { return storage_ == &file_ || held_; }
  // The resource reads its payload from another file from now on (path as
  // the script writes it); held edits are dropped. When Reload fails
  // everything is as it was (path, held edits) and the result is false.
  bool ReadFromPath(const std::u16string& path);

  MemorySource& Memory() { return memory_; }
  FileSource& File() { return file_; }
  bool InMemory() const { return storage_ == &memory_; }

  // Held edits: an editor changing a payload that lives in an external file
  // first moves the payload into memory, so its edits reach the file only
  // when they are committed (the document's save) and closing without
  // saving leaves the file as it was. The file keeps naming the resource
  // (script name, external file) meanwhile.
  // Starts holding; false (with the message) when the file cannot be read.
  // A payload already in memory needs nothing: true.
  bool HoldEdits();
  // Starts holding for an editor that writes the whole payload next (an
  // image it shows, an icon group's images): the file is not read, so a
  // file another program deleted or renamed meanwhile is not written at
  // the edit; the save asks about it. A payload in memory needs nothing.
  void HoldWholeEdits();
  bool HasHeldEdits() const { return held_; }
  // Writes the held payload into its file and goes back to the file; false
  // (with the message, still holding) when the file cannot be written.
  // Within a running save the file is one of the save's staged files, and
  // the resource goes back to the file when the save has put it in place.
  bool CommitHeldEdits();
  // Forgets the held payload and reads the resource from its file again.
  void DropHeldEdits();
  // The held payload is what the file holds now: the resource reads the
  // file again from now on (a staged save calls this once it is in place).
  void ReleaseHeldEdits();

 protected:
  // "resource1.bin", the first name of the form that does not exist in the
  // current folder.
  std::u16string FreeFileName() const;

  MemorySource memory_;
  FileSource file_;
  DataSource* storage_;
  bool held_ = false;
  // Where the last LoadFileIntoMemory took the payload from.
  enum class LoadedFrom { Memory, File, HeldEdits } loadedFrom_ = LoadedFrom::Memory;
};

class ManifestResource : public FileResource {
 public:
  int GetKind() const override { return kKindManifest; }
  ResType GetType() const override { return ResType::Number(24); }
  std::u16string GetDefaultIdPrefix() const override { return u"1"; }
  std::u16string GetFileExtension() const override { return u"xml"; }
  std::u16string GetTypeWord() const override { return u"manifest"; }
  std::u16string GetKeyword() const override { return u"RT_MANIFEST"; }
  std::u16string GetDefaultExtension() const override { return u".xml"; }
};

class HtmlResource : public FileResource {
 public:
  int GetKind() const override { return kKindHtml; }
  int GetImageIndex() const override { return 131; }
  ResType GetType() const override { return ResType::Number(23); }
  std::u16string GetDefaultIdPrefix() const override { return u"IDR_HTML"; }
  std::u16string GetFileExtension() const override { return u"html"; }
  std::u16string GetTypeWord() const override { return u"html"; }
  std::u16string GetKeyword() const override { return u"HTML"; }
};

class UserResource : public FileResource {
 public:
  explicit UserResource(uint16_t type = 0) : type_(type) {}
  int GetKind() const override { return kKindUser; }
  ResType GetType() const override { return ResType::Number(type_); }
  std::u16string GetDefaultIdPrefix() const override { return GetName(); }
  uint32_t GetSymbolKind() const override { return type_ + 0x1000000u; }
  std::u16string GetFileExtension() const override { return u"bin"; }
  std::u16string GetTypeWord() const override { return u"resource"; }
  std::u16string GetKeyword() const override;
  // Stores the type; a resource without a name yet gets "IDR_<type>_" made unique.
  void SetType(uint16_t type);
  // Fonts (type 8) also give binary output its font directory (RT_FONTDIR,
  // named "FONTDIR"), made once for all the document's fonts.
  void CollectEntries(std::vector<ResourceEntry*>& list,
                      std::vector<std::unique_ptr<ResourceEntry>>& transient) override;
  uint16_t TypeNumber() const { return type_; }

 private:
  uint16_t type_;
};

// Custom type names and their internal numbers, 0x10000 upward, kept until
// the program ends.
uint32_t RegisterCustomType(const std::u16string& name);
const std::u16string* CustomTypeName(uint32_t number);

class CustomResource : public FileResource {
 public:
  int GetKind() const override { return kKindCustom; }
  ResType GetType() const override { return ResType::Name(typeName_); }
  std::u16string GetDefaultIdPrefix() const override { return GetName(); }
  uint32_t GetSymbolKind() const override { return typeNumber_; }
  std::u16string GetFileExtension() const override { return u"bin"; }
  std::u16string GetTypeWord() const override { return u"resource"; }
  // The type name as a statement writes it (quoted when it would not read back bare).
  std::u16string GetKeyword() const override { return ScriptTypeText(typeName_); }
  // Registers the name; a resource without a name yet gets "IDR_" and the
  // first 10 characters of the type name, made unique.
  void SetTypeName(const std::u16string& name);
  // Registers the name without giving the resource a default name.
  void SetTypeNameOnly(const std::u16string& name);

 private:
  std::u16string typeName_;
  uint32_t typeNumber_ = 0;
};

// The built-in manifest text (381 bytes, UTF-8).
extern const char kBuiltInManifest[];

// The add operations that file the kinds of this family in the document.
Resource* AddManifestResource(std::unique_ptr<Resource> resource, bool activate);
Resource* AddHtmlResource(std::unique_ptr<Resource> resource);
Resource* AddCustomResource(std::unique_ptr<Resource> resource, bool activate);

// Registers the factory entries of this family: manifests, HTML pages and
// the generic user and custom resources.
void RegisterFileResourceKinds();

}  // namespace dlg
