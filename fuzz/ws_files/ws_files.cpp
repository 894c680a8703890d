// Fuzzes the readers of the IDE's workspace files: project, solution and
// option XML files and the editor configuration files (.zhc). The first
// byte picks the reader, the rest is the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "ide/workspace/model/editorconfig.h"
#include "ide/workspace/model/options.h"
#include "ide/workspace/model/paths.h"
#include "ide/workspace/model/project.h"
#include "ide/workspace/model/solution.h"
#include "port/port.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const std::u16string path = port::FromUtf8("ws_files_" + std::to_string(getpid()) + ".tmp");
  static const std::string ansiPath = port::ToSystemCodePage(path);
  std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (!port::WriteWholeFile(path, body)) return 0;
  switch (data[0] % 6) {
    case 0: {
      CProjectInfo info;
      if (LoadProjectInfo(path, info)) {
        info.GetCodeDir();
        info.GetTargetPath(true);
        // Writing back what was read must work on the same file.
        SaveProjectFile(info, path);
        LoadProjectInfo(path, info);
      }
      break;
    }
    case 1: {
      CSolutionFileData solution;
      std::u16string why;
      bool read = ReadSolutionFile(ansiPath.c_str(), solution, &why);
      // A file not read says why.
      if (!read && why.empty()) __builtin_trap();
      if (read) {
        WriteSolutionFile(ansiPath.c_str(), solution);
        for (const CSolutionProjectEntry& e : solution.projects) {
          std::u16string p = ToWideString(e.path);
          MakeAbsolutePath(u"D:\\w\\s.zsl", p);
          MakeRelativePath(u"D:\\w\\s.zsl", p);
        }
      }
      break;
    }
    case 2: {
      CSystemOptions options;
      options.Load(path);
      options.Save(path);
      break;
    }
    case 3: {
      CSyntaxWordLists words;
      LoadAsmSyntaxWords(path, words);
      LoadZmlSyntaxWords(path, words);
      break;
    }
    case 4: {
      CQuickInputConfig config;
      LoadZasmQuickInput(path, config);
      LoadZmlQuickInput(path, config);
      std::u16string text, comment;
      char16_t accelerator;
      for (const auto& group : config.zasmGroups)
        for (size_t i = 0; i < group.size(); ++i) GetQuickInputEntry(group, i, text, comment, accelerator);
      for (const auto& entry : config.zmlEntries) ParseQuickInputEntry(entry, text, comment, accelerator);
      ReadTemplateText(path, text);
      break;
    }
    default: {
      CWordTipTables tables;
      std::u16string paths[4] = {path, u"", u"", u""};
      tables.Load(paths);
      break;
    }
  }
  return 0;
}
