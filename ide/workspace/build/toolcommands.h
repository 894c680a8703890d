// The command lines of the outside tools (compilers, linker, resource
// compiler, PE disassembler), the checks made before each run and the rule
// that decides success: the output file must exist afterwards.
#pragma once

#include <string>

#include <vector>

class BuildHost;

// The files a link takes from the intermediate folder (names without the
// folder): the objects and compiled resources of the project's sources.
struct LinkInputs {
  std::vector<std::u16string> objects, resources;
};

// The longest command line the system starts.
constexpr size_t kMaxCommandLine = 32767;

// One input of the link as its response file names it: quoted, and a name
// that begins with '-' or '/' given as a path in the current folder, so
// that the linker reads it as a file, not an option.
std::u16string LinkInputArgument(const std::u16string& name);
// The response file of a link: each input on a line of its own, in UTF-16
// with a byte-order mark.
std::string LinkResponseText(const std::vector<std::u16string>& names);
// The response file's name in the intermediate folder: the program's name
// with ".rsp".
std::u16string LinkResponseFileName(const std::u16string& targetPath);

class ToolCommands {
 public:
  explicit ToolCommands(BuildHost& host) : host_(host) {}

  // The folder tools start in (empty: the caller's); the link sets it to the
  // intermediate folder, as the IDE makes that its current folder.
  std::u16string currentFolder;

  // Compiles one source; the compiler's exit code (0, or 1 for a form
  // block) when it exits so and the object file exists afterwards, else -1
  // with the failure told (the exit code, or the missing object).
  int RunCompiler(const std::u16string& debugDataPath, const std::u16string& compilerPath,
                  std::u16string objectPath, const std::u16string& sourcePath,
                  const std::u16string& languagePath, bool debug);
  // Links the given objects and compiled resources of the intermediate
  // folder (null: every one that is there), named in a response file there
  // (removed afterwards). When the linker leaves no
  // program, the output says so with the linker's exit code (its own
  // messages are already there).
  bool RunLinker(const std::u16string& subsystemOption, const std::u16string& linkerPath,
                 const std::u16string& intermediateFolder, const std::u16string& targetPath, bool dll,
                 const std::u16string& defFiles, const LinkInputs* inputs = nullptr);
  // Appends the names of the folder's ".obj" files, then its ".res" files
  // (not recursive).
  void CollectLinkInputNames(const std::u16string& folder, std::vector<std::u16string>& names);
  bool RunResourceCompiler(const std::u16string& toolPath, const std::u16string& scriptPath,
                           std::u16string outputPath);
  bool DisassemblePeFile(const std::u16string& disassemblerPath, std::u16string outputPath,
                         const std::u16string& peFilePath, const std::u16string& languagePath);
  // Starts a built program in folder, or says that it is missing.
  void LaunchProgram(const std::u16string& path, const std::u16string& folder);

  // Runs a command line through the host; a line the system would refuse
  // is not started (-1).
  int Run(const std::u16string& commandLine);

 private:
  std::u16string ToolText(const std::u16string& path);
  // "<tool>退出码 N", or that the tool did not start or ended abnormally.
  static std::u16string ExitText(const std::u16string& tool, int code);

  BuildHost& host_;
};
