// Document operations: open, close, save and save as, the file kinds, and
// the loads that run on the calling thread. Script reading and PE images
// plug in through loaders and writers that their code registers.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>
#include <string_view>

#include "foundation/diskchange.h"

namespace dlg {

class StagedFiles;
struct Document;

enum FileKind : int { kFileUnsupported = 0, kFileScript = 1, kFilePe = 2, kFileRes = 3, kFileC = 4 };

int GetFileKind(std::u16string_view path);
bool IsBinaryDocument();
const std::u16string& GetDocumentPath();
void ClearDocumentPath();

// Loaders and writers that later parts provide. A missing one makes the
// kind unsupported for that direction.
struct DocumentHooks {
  std::function<bool(const std::u16string& path)> parseScript;   // reads a script into the document
  std::function<bool(std::FILE* file)> loadPe;                   // reads a PE image's resources
  std::function<bool(const std::u16string& path, bool basedOnCopy)> writePe;
  // Steps of the resource kinds run once a file is loaded (links between
  // resources: pictures to images, dialogs to menus), in registration order.
  std::vector<std::function<void()>> finishLoadSteps;
};
DocumentHooks& GetDocumentHooks();

// Opens a file. In conversion mode nothing is created for a missing input.
// true when the document was loaded completely.
bool OpenDocument(const std::u16string& path);
// Notes the document's file and its header as they are on disk now (when
// they are read or written), so that a later save asks before it writes
// over another program's change, delete or rename of either; Forget...
// drops the note (a document read from no file).
void NoteDiskFiles(Document& doc);
void ForgetDiskFiles(Document& doc);
// Whether a save may write the file at path, noted (stamp) when Dlgsmith
// read or last wrote it at `stamped` (the document's script and header, a
// resource's payload file): when another program changed, deleted or
// renamed it since, the user decides (Yes/No, No the default). A
// conversion has no one to ask: it keeps the other program's file and
// logs why nothing was saved. A file noted at no path, or at another file
// than path, is not asked about.
bool MayWriteOverDisk(const std::u16string& stamped, const FileStamp& stamp, const std::u16string& path);
// The document's own files (Document::ownFileNames): NoteOwnFiles adds
// files it read or wrote (full paths; normalized: as port::FullPath gives
// them), ForgetOwnFiles drops them all (a document read anew). IsOwnFile:
// whether the file is one of them, by its name or, for another spelling of
// it, by the file system's identity.
void NoteOwnFiles(Document& doc, const std::vector<std::u16string>& paths, bool normalized = false);
void ForgetOwnFiles(Document& doc);
bool IsOwnFile(const Document& doc, const std::u16string& path);
// Starts a new script document: the empty script and its header are written
// at once.
bool NewDocument(const std::u16string& path);
// Closes the open document after ConfirmLeaveDocument; false when it stays
// open.
bool CloseDocument();
// Whether the open document holds anything its file does not: a change of
// the resource set or an edit an editor still holds.
bool HasUnsavedChanges();
// "NAME has been modified. Do you want to save changes?" with the
// document's file name.
std::u16string SaveChangesQuestion();
// Every road out of a document (closing it, quitting, opening another)
// comes here first. With unsaved changes it asks SaveChangesQuestion: Yes
// saves as Save does (the editors' held edits included), No drops the
// changes, Cancel keeps the document. False when the document stays open:
// Cancel, or a save that failed (its own message says why).
bool ConfirmLeaveDocument();
bool SaveDocument(bool saveAs);
// The encoding the user chose (0 ANSI, 1 UTF-16, 2 UTF-8): the setting for
// new scripts, and the one the open document's script is saved in from now
// on, whatever it was read in.
void ChooseScriptEncoding(int encoding);
// Saves under a new name, which becomes the document's path. A C file is
// an export instead: the C code is written there and the document keeps its
// own path and kind.
bool SaveDocumentAs(const std::u16string& path);
// Tells why a save stops: in the log, and in a message box when a person
// is there to see it (not in conversion mode).
void ReportSaveError(const std::u16string& message);
// Ends a save whose files were staged: when ok they are put in place (a
// failure says which file); whatever the save left on disk that it did not
// mean to is said, with where. True when the files are in place.
bool FinishStagedSave(StagedFiles& files, const std::u16string& path, bool ok);

// Conversion mode: no user interface, missing inputs are errors.
void SetConversionMode(bool on);
bool InConversionMode();
// The command line's conversion: nobody can answer its questions, so a
// Save As into another folder that would replace files there refuses.
void SetConversionRefusesReplacing(bool on);

// Folder and file-name helpers in the tools' '\' form.
std::u16string FolderOf(std::u16string_view path);
std::u16string JoinPath(std::u16string_view folder, std::u16string_view name);
// The folder that relative payload paths are taken against (the script's),
// and an external payload file's path for the file system.
std::u16string PayloadFolder();
std::u16string PayloadPath(std::u16string_view path);
bool IsAbsolutePath(std::u16string_view path);

}  // namespace dlg
