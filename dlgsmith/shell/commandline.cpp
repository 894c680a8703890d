/*
 * Turns the program's arguments into actions and carries out a conversion from start to exit code.
 * ScanCommandLine walks the arguments in order and hands a conversion to RunConversion, whose
 * result becomes the exit code in ScanResult. RunConversion calls InitializeDlgsmith itself,
 * switches the global message sink, log echo and conversion flags for its own duration, then opens
 * the input and saves it under the output's name. Failures inside it end in a return of 1, through
 * Fail once there may be an output to remove.
 */
#include "dlgsmith/shell/commandline.h"

#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/kinds/kinds.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/peimage.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/script/reader.h"
#include "dlgsmith/shell/log.h"
#include "dlgsmith/shell/settings.h"
#include "foundation/inputlist.h"
#include "port/fs.h"
#include "port/port.h"

namespace dlg {

void InitializeDlgsmith() {
  // Later calls return at once, so RunConversion can call this whether or not the caller has
  // started up already. The log is set before the settings and the registrations.
  static bool done = false;
  if (done) return;
  done = true;
  SetLog(&GetShellLog());
  LogEntry(kLogMessage, u"Dlgsmith started");
  LoadSettings();
  RegisterFileResourceKinds();
  RegisterKindResources();
  RegisterPeImages();
  RegisterDialogKind();
  RegisterScriptReader();
}

ScanResult ScanCommandLine(const std::vector<std::u16string>& args) {
  ScanResult result;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::u16string& a = args[i];
    // The first argument that is not an option ends the scan, so whatever follows it is ignored.
    if (a.empty() || a[0] != u'-') {
      result.fileToOpen = a;
      break;
    }
    std::u16string option = a.substr(1);
    if (option == u"delete") {
      // The increment consumes the file name, so the loop does not take it for a file to open.
      // Scanning then goes on, and several deletions can share one command line.
      if (i + 1 < args.size()) port::RemoveFile(args[++i]);
    } else if (option == u"convert") {
      // With the arguments "prog -convert a" the sum is 3 - 1 - 1 = 1, so the scan ends with
      // converted still false.
      if (args.size() - i - 1 < 2) break;
      result.converted = true;
      result.exitCode = RunConversion(args[i + 1], args[i + 2]);
      return result;
    }
  }
  return result;
}

namespace {

// An empty output means there is nothing to remove.
int Fail(const std::u16string& output, bool outputExisted) {
  // Nothing is left behind: an output that this run created is removed.
  if (!output.empty() && !outputExisted) port::RemoveFile(output);
  return 1;
}

}  // namespace

int RunConversion(const std::u16string& input, const std::u16string& output) {
  InitializeDlgsmith();
  SetConversionMode(true);
  SetConversionRefusesReplacing(true);
  StandardErrorSink sink;
  MessageSink* previousSink = GetMessageSink();
  SetMessageSink(&sink);
  GetShellLog().SetEcho(true);
  // Puts the global state back on each way out of the function. It is declared after sink, so it
  // is destroyed first and the previous sink is back in place before sink dies.
  struct Restore {
    MessageSink* sink;
    ~Restore() {
      SetMessageSink(sink);
      GetShellLog().SetEcho(false);
      SetConversionMode(false);
      SetConversionRefusesReplacing(false);
    }
  } restore{previousSink};

  // These live outside the try block so that the handler can tell Fail what to remove. While
  // outputPath is empty, nothing is.
  std::u16string outputPath;
  bool outputExisted = false;
  try {
    int inKind = GetFileKind(input);
    if (inKind == kFileUnsupported || inKind == kFileC) {
      PrintToStandardError(GetUiString(974) + u" (" + input + u")");
      return 1;
    }
    if (GetFileKind(output) == kFileUnsupported) {
      PrintToStandardError(GetUiString(974) + u" (" + output + u")");
      return 1;
    }
    std::u16string inputPath = port::FullPath(input);
    if (!port::FileExists(inputPath)) {
      PrintToStandardError(u"The file " + inputPath + u" does not exist.");
      return 1;
    }
    // The output goes into the input's folder when it names no folder.
    outputPath = output;
    if (FolderOf(outputPath).empty()) outputPath = JoinPath(FolderOf(inputPath), outputPath);
    outputPath = port::FullPath(outputPath);
    outputExisted = port::FileExists(outputPath);

    // A load or save that returns true but raised the log's error count is still treated as
    // failed.
    int errorsBefore = GetShellLog().errors;
    if (!OpenDocument(inputPath) || GetShellLog().errors != errorsBefore) {
      CloseDocument();
      // Nothing has been written yet, so whatever stands at the output path is left alone.
      return Fail({}, true);
    }
    if (!SaveDocumentAs(outputPath) || GetShellLog().errors != errorsBefore) {
      CloseDocument();
      return Fail(outputPath, outputExisted);
    }
    // A script compiled to a .res leaves the list of the files it read
    // beside it, from which a build learns what the .res depends on.
    if (inKind == kFileScript && GetFileKind(outputPath) == kFileRes) {
      const std::u16string list = InputListPath(outputPath);
      if (!port::WriteWholeFile(list, InputListText(ScriptFilesRead()))) {
        PrintToStandardError(u"Cannot write " + list);
        // A failed write may leave part of a list, so the list goes as well as the .res.
        port::RemoveFile(list);
        CloseDocument();
        return Fail(outputPath, outputExisted);
      }
    }
    GetDocument().saved = true;
    CloseDocument();
    return 0;
  } catch (...) {
    PrintToStandardError(u"An error occured. Dlgsmith will exit.");
    return Fail(outputPath, outputExisted);
  }
}

}  // namespace dlg
