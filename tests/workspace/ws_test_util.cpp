/*
 * Supports the workspace tests by preparing folders and running shell commands whose results the
 * tests check. Paths stay in the '\' form until Quoted or ReadAll turns them into native or UTF-8
 * text. Run is the base for the program checks: IsValidGbk and HaveProgram only look at its exit
 * status.
 */
#include "ws_test_util.h"

#include <sys/wait.h>

#include <cstdio>
#include <vector>

#include "port/fs.h"
#include "port/port.h"
#include "tests/support/test_files.h"

namespace wst {

namespace {

// Removes a folder tree (the scratch folders hold no links).
void RemoveTree(const std::u16string& folder) {
  std::vector<port::FolderEntry> entries;
  if (!port::ListFolder(folder, entries)) return;
  for (const port::FolderEntry& e : entries) {
    std::u16string path = Join(folder, e.name);
    // Contents go before their folder. A reparse point is not entered, so what it leads to stays.
    if (e.facts.isFolder && !e.facts.isReparsePoint) {
      RemoveTree(path);
      port::RemoveFolder(path);
    } else {
      port::RemoveFile(path);
    }
  }
}

}  // namespace

std::u16string ScratchFolder(const std::string& name) {
  std::u16string folder = port::FullPath(u"scratch\\" + port::FromUtf8(name));
  RemoveTree(folder);
  port::CreateFolderPath(folder);
  return folder;
}

std::u16string Join(const std::u16string& folder, const std::u16string& name) {
  return (!folder.empty() && folder.back() == u'\\') ? folder + name : folder + u"\\" + name;
}

std::string Ansi(const std::u16string& text) { return port::ToSystemCodePage(text); }

std::string ReadAll(const std::u16string& path) { return ::ReadAll(port::ToUtf8(path)); }

int Run(const std::string& command, std::string* output) {
  // The shell merges stderr into stdout, so error messages land in the captured text too.
  std::FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  if (output) *output = out;
  // -1 also stands for a command that ended without a normal exit, such as by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const std::u16string& path) {
  std::string native = port::NativePath(path);
  std::string out = "'";
  // A single quote closes the string, adds an escaped quote and reopens it: it's becomes
  // 'it'\''s'.
  for (char c : native) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

bool IsValidGbk(const std::string& bytes) {
  // Gives each call in this process its own file name: gbk-check-0, then gbk-check-1.
  static int counter = 0;
  std::u16string file = port::FullPath(u"scratch\\gbk-check-" + port::FromUtf8(std::to_string(counter++)));
  port::CreateFolderPath(port::FullPath(u"scratch"));
  port::WriteWholeFile(file, bytes);
  return Run("iconv -f CP936 -t UTF-8 " + Quoted(file) + " >/dev/null") == 0;
}

bool HaveProgram(const char* name) { return Run(std::string("command -v ") + name + " >/dev/null") == 0; }

}  // namespace wst
