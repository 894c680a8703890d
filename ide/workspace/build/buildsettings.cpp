#include "ide/workspace/build/buildsettings.h"

#include <cstdio>

#include "foundation/inputlist.h"
#include "ide/framework/documents.h"
#include "ide/workspace/build/toolpaths.h"
#include "ide/workspace/model/paths.h"
#include "ide/workspace/model/project.h"
#include "port/fs.h"
#include "port/port.h"

namespace {

const char16_t* ModeName(bool debug) { return debug ? u"调试版输出" : u"纯净版输出"; }

}  // namespace

std::u16string StoredSettingPath(const std::u16string& projectFilePath, const std::u16string& typed,
                                 const std::u16string& label, std::u16string* refusal) {
  if (refusal) refusal->clear();
  const std::u16string placeholder = CProjectInfo().placeholder;
  if (typed.empty() || typed.compare(0, placeholder.size(), placeholder) == 0) return typed;
  if (IsAbsoluteStoredPath(typed)) {
    std::u16string rest;
    std::u16string folder = GetDirectoryPart(projectFilePath);
    if (!folder.empty() && folder.back() == u'\\') folder.pop_back();
    if (!folder.empty() && zfw::PathInFolder(typed, folder, &rest)) {
      // Kept relative to the project, so that a moved project keeps its
      // outputs beside it; a typed trailing backslash stays.
      if (rest.empty() || rest[0] != u'\\') rest = u"\\" + rest;
      if (typed.back() == u'\\' && rest.back() != u'\\') rest += u'\\';
      return placeholder + u"." + rest;
    }
    return typed;
  }
  if (refusal)
    *refusal = label + u" \"" + typed + u"\" 既不是完整路径，也不以 " + placeholder +
               u" 开头：请输入完整路径（如 C:\\输出\\）或 " + placeholder + u".\\ 开头的路径。";
  return std::u16string();
}

bool IsBuildOutputOrFree(const std::u16string& path, bool program) {
  port::FileFacts facts;
  if (!port::GetFileFacts(path, facts)) return true;
  if (facts.isFolder) return false;
  // Debug data is the build's own kind of file: its name says so.
  if (!program) return true;
  // A program image: what a link writes there.
  char head[2] = {};
  std::FILE* f = port::OpenFile(path, "rb");
  if (!f) return false;
  size_t n = std::fread(head, 1, 2, f);
  std::fclose(f);
  return n == 2 && head[0] == 'M' && head[1] == 'Z';
}

bool IsInputListOrFree(const std::u16string& path) {
  port::FileFacts facts;
  if (!port::GetFileFacts(path, facts)) return true;
  if (facts.isFolder) return false;
  std::string bytes;
  std::vector<std::u16string> paths;
  if (!port::ReadWholeFile(path, bytes) || !ReadInputList(bytes, paths)) return false;
  for (const std::u16string& listed : paths)
    if (!IsAbsoluteStoredPath(listed)) return false;
  return true;
}

std::u16string InputListRefusal(const std::u16string& outputPath) {
  std::u16string list = InputListPath(outputPath);
  if (IsInputListOrFree(list)) return std::u16string();
  return u"生成会覆盖不是生成得到的文件 " + list + u"（编译器在这里记下编译读过的文件）：请移走或改名这个文件。";
}

std::u16string BuildModeRefusal(const CProjectInfo& project, bool debug) {
  const std::u16string& storedDir = debug ? project.debugIntermediateDir : project.releaseIntermediateDir;
  const std::u16string& storedTarget = debug ? project.debugTargetPath : project.releaseTargetPath;
  std::u16string mode = ModeName(debug);
  std::u16string dir = project.GetIntermediateDir(debug);
  std::u16string target = project.GetTargetPath(debug);
  if (dir.empty())
    return mode + u"的中间文件目录 \"" + storedDir + u"\" 不是可用的路径：请在工程属性中设置它。";
  if (target.empty() || target.back() == u'\\')
    return mode + u"的生成文件名 \"" + storedTarget + u"\" 不是可用的文件路径：请在工程属性中设置它。";
  // The program (and its debug data beside it) must not replace a file the
  // build did not make: the project file, a folder, or any file there that
  // is not a program (or debug data). Where the outputs lie (below the code
  // folder, in the project's own folder) is no matter.
  std::u16string outputs[] = {target, StripExtension(target) + u".zdb"};
  for (size_t i = 0; i < (debug ? 2u : 1u); ++i) {
    const std::u16string& out = outputs[i];
    if (zfw::SameFilePath(out, project.projectFilePath))
      return mode + u"的生成文件名 \"" + storedTarget + u"\" 会覆盖工程自己的文件 " + out +
             u"：请不要用工程文件的名称。";
    if (!IsBuildOutputOrFree(out, i == 0))
      return mode + u"的生成文件名 \"" + storedTarget + u"\" 会覆盖不是生成得到的文件 " + out +
             u"：请换一个文件名，或者先移走这个文件。";
  }
  return std::u16string();
}

std::u16string BuildSharedRefusal(const CProjectInfo& project) {
  if (project.programType == 2)
    return u"程序类型 库文件(.LIB) 还不能生成：请在工程属性中选择 运行程序(.EXE) 或 动态链接库(.DLL)。";
  std::u16string d = project.GetIntermediateDir(true), r = project.GetIntermediateDir(false);
  if (!d.empty() && !r.empty() && zfw::SameFilePath(d, r))
    return u"调试版和纯净版的中间文件目录相同 (" + d + u")：两种版本的目标文件会混在一起，请为它们设置不同的目录。";
  std::u16string dt = project.GetTargetPath(true), rt = project.GetTargetPath(false);
  if (!dt.empty() && !rt.empty() && zfw::SameFilePath(dt, rt))
    return u"调试版和纯净版的生成文件名相同 (" + dt + u")：请为它们设置不同的文件。";
  return std::u16string();
}

std::u16string SolutionSharingRefusal(const CProjectInfo& project, const std::vector<const CProjectInfo*>& others) {
  for (const CProjectInfo* other : others) {
    if (!other || zfw::SameFilePath(other->projectFilePath, project.projectFilePath)) continue;
    for (bool mine : {true, false})
      for (bool theirs : {true, false}) {
        std::u16string a = project.GetIntermediateDir(mine), b = other->GetIntermediateDir(theirs);
        if (!a.empty() && !b.empty() && zfw::SameFilePath(a, b))
          return u"工程 " + other->name + u" 也用中间文件目录 " + a +
                 u"：两个工程同名源文件的目标文件会互相覆盖、被对方链接，请为每个工程设置自己的目录。";
        std::u16string p = project.GetTargetPath(mine), q = other->GetTargetPath(theirs);
        if (!p.empty() && !q.empty() && zfw::SameFilePath(p, q))
          return u"工程 " + other->name + u" 的生成文件名也是 " + p + u"：请为每个工程设置不同的文件。";
      }
    // Programs of one name in one folder (a DLL and an executable) would
    // write one debug data file.
    std::u16string p = project.GetTargetPath(true), q = other->GetTargetPath(true);
    if (!p.empty() && !q.empty() && zfw::SameFilePath(StripExtension(p) + u".zdb", StripExtension(q) + u".zdb"))
      return u"工程 " + other->name + u" 的调试版程序和本工程的调试版程序共用调试数据文件 " + StripExtension(p) +
             u".zdb：请为它们设置不同的文件名或目录。";
  }
  return std::u16string();
}

namespace {

// `path` written as "<工程>..\…" (one "..\" a folder climbed from the
// project's folder) when that names the same item; `otherwise` when the
// two share no folder.
std::u16string ClimbingSettingPath(const CProjectInfo& project, const std::u16string& path,
                                   const std::u16string& otherwise) {
  std::u16string folder = GetDirectoryPart(project.projectFilePath);
  if (!folder.empty() && folder.back() == u'\\') folder.pop_back();
  std::u16string climb;
  for (int up = 0; up < 8; ++up) {
    size_t sep = folder.rfind(u'\\');
    if (sep == std::u16string::npos || sep == 0) break;
    folder.resize(sep);
    climb += up == 0 ? u".." : u"\\..";
    std::u16string rest;
    if (folder.size() < 3 || !zfw::PathInFolder(path, folder, &rest)) continue;
    if (rest.empty() || rest[0] != u'\\') rest = u"\\" + rest;
    std::u16string stored = project.placeholder + climb + rest;
    if (path.back() == u'\\' && stored.back() != u'\\') stored += u'\\';
    if (zfw::SameFilePath(project.ResolvePath(stored), path)) return stored;
    break;
  }
  return otherwise;
}

}  // namespace

bool CarrySettingsOnRename(CProjectInfo& project, const std::u16string& from, const std::u16string& to) {
  bool changed = false;
  for (std::u16string* stored : {&project.codeDir, &project.resourceDir, &project.debugIntermediateDir,
                                 &project.debugTargetPath, &project.releaseIntermediateDir,
                                 &project.releaseTargetPath}) {
    std::u16string resolved = project.ResolvePath(*stored);
    std::u16string rest;
    if (resolved.empty() || !zfw::PathInFolder(resolved, from, &rest)) continue;
    std::u16string moved = to;
    if (!moved.empty() && moved.back() == u'\\') moved.pop_back();
    moved += rest;
    if (resolved.back() == u'\\' && (moved.empty() || moved.back() != u'\\')) moved += u'\\';
    std::u16string why;
    std::u16string next = StoredSettingPath(project.projectFilePath, moved, u"", &why);
    if (!why.empty()) continue;
    // A setting written from the project's folder ("<工程>..\共享代码\")
    // keeps that form when the item goes elsewhere beside the project, so
    // that moving the solution still moves it along.
    bool fromProject = stored->compare(0, project.placeholder.size(), project.placeholder) == 0;
    if (fromProject && next.compare(0, project.placeholder.size(), project.placeholder) != 0)
      next = ClimbingSettingPath(project, moved, next);
    if (next == *stored) continue;
    *stored = next;
    changed = true;
  }
  return changed;
}

std::u16string SettingsMoveRefusal(const CProjectInfo& project, const std::u16string& from, const std::u16string& to) {
  CProjectInfo moved;
  moved.CopySettingsFrom(project);
  if (!CarrySettingsOnRename(moved, from, to)) return std::u16string();
  std::u16string why = ProjectStoreRefusal(moved);
  if (why.empty()) {
    // Only what the carried settings break: a project that could not be
    // built before is told so by the build, as it was.
    for (int rule = 0; rule < 3 && why.empty(); ++rule) {
      auto refusal = [rule](const CProjectInfo& p) {
        return rule == 2 ? BuildSharedRefusal(p) : BuildModeRefusal(p, rule == 0);
      };
      std::u16string after = refusal(moved);
      if (!after.empty() && refusal(project).empty()) why = after;
    }
  }
  if (why.empty()) return why;
  return u"不能把 " + from + u" 移到 " + to + u"：工程 " + project.name + u" 的设置会随之改到新的位置，那样无法生成：" + why;
}
