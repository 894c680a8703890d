#include "ide/workspace/build/toolcommands.h"

#include <vector>

#include "ide/workspace/build/buildhost.h"
#include "ide/workspace/build/buildsettings.h"
#include "ide/workspace/build/toolpaths.h"
#include "foundation/inputlist.h"
#include "port/fs.h"
#include "port/port.h"

std::u16string ToolCommands::ToolText(const std::u16string& path) {
  // Quoted: without an 8.3 form a blank in the path would split it.
  return Quoted(host_.ShortPath(path));
}

int ToolCommands::Run(const std::u16string& commandLine) {
  if (commandLine.size() > kMaxCommandLine) return -1;
  return host_.RunToolCaptured(commandLine, currentFolder);
}

int ToolCommands::RunCompiler(const std::u16string& debugDataPath, const std::u16string& compilerPath,
                              std::u16string objectPath, const std::u16string& sourcePath,
                              const std::u16string& languagePath, bool debug) {
  if (compilerPath.empty()) {
    host_.PrintOutput(u"未指定编译器路径\n");
    return -1;
  }
  if (!PathExists(compilerPath, false)) {
    host_.PrintOutput(u"编译器 \"" + compilerPath + u"\" 不存在\n");
    return -1;
  }
  std::u16string tool = ToolText(compilerPath);
  if (objectPath.empty()) {
    size_t dot = sourcePath.rfind(u'.');
    objectPath = (dot == std::u16string::npos ? sourcePath : sourcePath.substr(0, dot)) + u".obj";
  }
  // The compiler writes the list of what it read beside the object: never
  // over a file of the user's of that name.
  std::u16string refusal = InputListRefusal(objectPath);
  if (!refusal.empty()) {
    host_.PrintOutput(u"错误：" + refusal + u"\n");
    host_.PrintOutput(u"编译 " + sourcePath + u" 失败\n");
    return -1;
  }
  host_.RemoveFile(objectPath);
  // With the list of what the last compile read: one that a compiler
  // listing nothing leaves must not stand for this run.
  host_.RemoveFile(InputListPath(objectPath));
  std::u16string args = u" --in-source-file " + Quoted(sourcePath) + u" --in-language-file " + Quoted(languagePath);
  if (!objectPath.empty()) args += u" --out-obj-file " + Quoted(objectPath);
  if (debug) args += u" --debug  --in-debug-file " + Quoted(debugDataPath);
  int code = Run(tool + u" " + args);
  // 0 compiled, 1 compiled with a form block; anything else (an error exit,
  // a crash, a compiler that did not start) is a failure, told even when
  // the compiler said nothing.
  if ((code == 0 || code == 1) && PathExists(objectPath, false)) return code;
  if (code == 0 || code == 1) {
    host_.PrintOutput(u"编译 " + sourcePath + u" 失败 (编译器没有生成目标文件 " + objectPath + u")\n");
  } else {
    host_.RemoveFile(objectPath);
    host_.RemoveFile(InputListPath(objectPath));
    host_.PrintOutput(u"编译 " + sourcePath + u" 失败 (" + ExitText(u"编译器", code) + u")\n");
  }
  return -1;
}

std::u16string ToolCommands::ExitText(const std::u16string& tool, int code) {
  if (code == -1) return tool + u"没有启动或异常终止";
  return tool + u"退出码 " + port::FromUtf8(std::to_string(code));
}

std::u16string LinkInputArgument(const std::u16string& name) {
  // A name the linker would read as an option ("-x.obj", "/x.obj") or as
  // another response file ("@x.obj": linkers expand those inside response
  // files too, quoted or not) is given as a path in the current folder.
  bool optionLike = !name.empty() && (name[0] == u'-' || name[0] == u'/' || name[0] == u'@');
  return Quoted(optionLike ? u".\\" + name : name);
}

std::string LinkResponseText(const std::vector<std::u16string>& names) {
  // UTF-16 with its byte-order mark: every linker reads it so, whatever the
  // system code page, and any file name can be spelt in it.
  std::u16string text;
  for (const std::u16string& name : names) text += LinkInputArgument(name) + u"\r\n";
  std::string bytes = "\xff\xfe";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xff);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

std::u16string LinkResponseFileName(const std::u16string& targetPath) {
  size_t slash = targetPath.rfind(u'\\');
  std::u16string name = slash == std::u16string::npos ? targetPath : targetPath.substr(slash + 1);
  return StripExtension(name) + u".rsp";
}

void ToolCommands::CollectLinkInputNames(const std::u16string& folder, std::vector<std::u16string>& names) {
  std::vector<port::FolderEntry> entries;
  if (!port::ListFolder(folder, entries)) return;
  std::vector<std::u16string> resources;
  for (const port::FolderEntry& e : entries) {
    if (e.facts.isFolder) continue;
    std::u16string ext = LowerExtension(e.name);
    if (ext == u"obj") names.push_back(e.name);
    else if (ext == u"res") resources.push_back(e.name);
  }
  names.insert(names.end(), resources.begin(), resources.end());
}

bool ToolCommands::RunLinker(const std::u16string& subsystemOption, const std::u16string& linkerPath,
                             const std::u16string& intermediateFolder, const std::u16string& targetPath, bool dll,
                             const std::u16string& defFiles, const LinkInputs* inputs) {
  if (linkerPath.empty()) {
    host_.PrintOutput(u"未指定链接器路径\n");
    return false;
  }
  if (!PathExists(linkerPath, false)) {
    host_.PrintOutput(u"链接器 \"" + linkerPath + u"\" 不存在\n");
    return false;
  }
  std::u16string tool = ToolText(linkerPath);
  std::u16string folder = intermediateFolder;
  if (!folder.empty() && folder.back() == u'\\') folder.pop_back();
  if (!PathExists(folder, true)) {
    host_.PrintOutput(u"目录 \"" + intermediateFolder + u"\" 不存在\n");
    return false;
  }
  std::u16string options;
  if (dll) {
    options += u" /DLL";
    size_t start = 0;
    for (size_t end; (end = defFiles.find(u'\n', start)) != std::u16string::npos; start = end + 1)
      options += u" /DEF:" + Quoted(defFiles.substr(start, end - start));
  }
  // The compilers' and the assembler's objects carry no safe-exception-handler
  // table (no @feat.00): the link must not require one.
  options += u" /SAFESEH:NO";
  options += subsystemOption;
  if (port::Refused(host_.RemoveFile(targetPath))) {
    host_.PrintOutput(targetPath + u" 文件拒绝写入\n");
    return false;
  }
  std::vector<std::u16string> names;
  if (inputs) {
    names = inputs->objects;
    names.insert(names.end(), inputs->resources.begin(), inputs->resources.end());
  } else {
    CollectLinkInputNames(folder, names);
  }
  // The inputs reach the linker through a response file, so that a project
  // of any size links within the system's command-line limit. It is the
  // build's own file, written where no file is and removed after the link:
  // a user's file of its name (a hand link's response file) is never
  // replaced nor removed.
  std::u16string responseName = LinkResponseFileName(targetPath);
  for (int n = 1; PathExists(folder + u"\\" + responseName, true); ++n) {
    if (n > 99) {
      host_.PrintOutput(u"无法写入链接输入文件 " + folder + u"\\" + LinkResponseFileName(targetPath) + u"\n");
      return false;
    }
    responseName = StripExtension(LinkResponseFileName(targetPath)) + u"~" + port::FromUtf8(std::to_string(n)) + u".rsp";
  }
  std::u16string responseFile = folder + u"\\" + responseName;
  if (!port::WriteWholeFile(responseFile, LinkResponseText(names))) {
    host_.PrintOutput(u"无法写入链接输入文件 " + responseFile + u"\n");
    return false;
  }
  std::u16string line = tool + u" @" + Quoted(responseName) + u" /OUT:" + Quoted(targetPath) + u" " + options;
  host_.PrintOutput(u"正在链接...\n");
  currentFolder = folder;
  int code = Run(line);
  host_.RemoveFile(responseFile);
  // A linker that reports an error may still leave a file behind: only a
  // zero exit with the program there is a link.
  if (code == 0 && PathExists(targetPath, false)) return true;
  std::u16string reason = code == 0 ? u"链接器没有生成 " + targetPath
                          : code == -1 ? u"链接器没有启动或异常终止"
                                       : u"链接器退出码 " + port::FromUtf8(std::to_string(code));
  if (code != 0) host_.RemoveFile(targetPath);
  host_.PrintOutput(u"程序链接失败 (" + reason + u")\n");
  return false;
}

bool ToolCommands::RunResourceCompiler(const std::u16string& toolPath, const std::u16string& scriptPath,
                                       std::u16string outputPath) {
  if (!PathExists(scriptPath, false)) {
    host_.PrintOutput(u"没有 " + scriptPath + u" 资源文件，跳过资源编译\n");
    return false;
  }
  if (toolPath.empty()) {
    host_.PrintOutput(u"未指定资源编译器路径\n");
    return false;
  }
  if (!PathExists(toolPath, false)) {
    host_.PrintOutput(u"资源编译器 \"" + toolPath + u"\" 不存在\n");
    return false;
  }
  std::u16string tool = ToolText(toolPath);
  if (outputPath.empty()) outputPath = StripExtension(scriptPath) + u".res";
  std::u16string refusal = InputListRefusal(outputPath);
  if (!refusal.empty()) {
    host_.PrintOutput(u"错误：" + refusal + u"\n");
    host_.PrintOutput(u"编译 " + outputPath + u" 资源文件失败\n");
    return false;
  }
  host_.RemoveFile(outputPath);
  // The list of what the last run read goes with it: a compiler that
  // lists nothing must not leave an older run's list in force.
  host_.RemoveFile(InputListPath(outputPath));
  int code = Run(tool + u" -convert " + Quoted(scriptPath) + u" " + Quoted(outputPath));
  if (code == 0 && PathExists(outputPath, false)) return true;
  if (code != 0) host_.RemoveFile(outputPath);
  host_.PrintOutput(u"编译 " + outputPath + u" 资源文件失败" +
                    (code != 0 ? u" (" + ExitText(u"资源编译器", code) + u")" : std::u16string()) + u"\n");
  return false;
}

bool ToolCommands::DisassemblePeFile(const std::u16string& disassemblerPath, std::u16string outputPath,
                                     const std::u16string& peFilePath, const std::u16string& languagePath) {
  if (disassemblerPath.empty()) {
    host_.PrintOutput(u"未指定反汇编器路径\n");
    return false;
  }
  if (!PathExists(disassemblerPath, false)) {
    host_.PrintOutput(u"反汇编器 \"" + disassemblerPath + u"\" 不存在\n");
    return false;
  }
  std::u16string tool = ToolText(disassemblerPath);
  if (outputPath.empty()) {
    size_t dot = peFilePath.rfind(u'.');
    outputPath = (dot == std::u16string::npos ? peFilePath : peFilePath.substr(0, dot)) + u".dza";
  }
  host_.RemoveFile(outputPath);
  std::u16string args = u" --in-pe-file " + Quoted(peFilePath) + u" --in-language-file " + Quoted(languagePath);
  if (!outputPath.empty()) args += u" --out-dzasm-file " + Quoted(outputPath);
  host_.PrintOutput(u"正在反汇编 \"" + peFilePath + u"\" 文件...\n");
  int code = Run(tool + u" " + args);
  return PathExists(outputPath, false) && code == 0;
}

void ToolCommands::LaunchProgram(const std::u16string& path, const std::u16string& folder) {
  if (!PathExists(path, false)) {
    host_.PrintOutput(u"启动程序失败：程序 " + path + u" 不存在\n");
    return;
  }
  host_.PrintOutput(u"正在启动 " + path + u" 程序\n");
  host_.StartProgram(path, folder);
}
