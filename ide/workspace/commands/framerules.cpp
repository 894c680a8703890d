/*
 * Decides what the frame's commands do without touching a window or the registry itself. Text,
 * paths and indexes come in; a target line, a drop plan or a list of registry values goes out for
 * the caller to act on. The two closing routines work through CloseAllHost and address documents
 * by index, so they rely on later documents moving up after Close. The option lists give the
 * project page both its texts and the numbers it stores, so their order matters.
 */
#include "ide/workspace/commands/framerules.h"

#include <climits>

namespace zcmd {

// Reads an optional sign and the leading digits and ignores whatever follows: "12abc" gives 11,
// "-3" gives -1. Only the last-line text uses lineCount, so a number past the end comes back
// unclamped.
int LineJumpTarget(std::u16string_view text, int lineCount) {
  if (text == u"跳到首行") return 0;
  if (text == u"跳到末行") return lineCount > 0 ? lineCount - 1 : 0;
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long n = 0;
  // Capping n at every digit keeps the long long from overflowing, however many digits are typed.
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    if ((n = n * 10 + (text[i] - u'0')) > INT_MAX) n = INT_MAX;
  if (negative) n = -n;
  if (n < 0) return -1;
  return n == 0 ? 0 : static_cast<int>(n - 1);
}

void CloseAllDocuments(CloseAllHost& host) {
  size_t i = 0;
  // i stays 0: each Close moves the next document into its place. What this pass closes stays
  // closed even when the question is then cancelled.
  while (i < host.DocumentCount()) {
    if (host.IsModified(i)) break;
    host.Close(i);
  }
  bool save = false;
  if (host.DocumentCount() > 0) {
    int answer = host.AskSaveAll();
    if (answer == 2) return;
    save = answer == 6;
  }
  // The index advances only past a document that stays open; after a Close the same index already
  // names the next one.
  for (size_t i = 0; i < host.DocumentCount();) {
    if (save && host.IsModified(i)) {
      CloseAllHost::SaveResult r = host.Save(i);
      if (r == CloseAllHost::kSaveCancelled) return;
      if (r != CloseAllHost::kSaved) {
        ++i;  // stays open with its edits
        continue;
      }
    }
    host.Close(i);
  }
}

// Saving is finished for all documents before the first Close, so a failed save can still return
// false with everything open. Documents saved before the failure remain saved.
bool CloseDocumentsToQuit(CloseAllHost& host) {
  bool modified = false;
  for (size_t i = 0; i < host.DocumentCount(); ++i) modified = modified || host.IsModified(i);
  if (modified) {
    int answer = host.AskSaveAll();
    if (answer != 6 && answer != 7) return false;
    if (answer == 6)
      for (size_t i = 0; i < host.DocumentCount(); ++i)
        if (host.IsModified(i) && host.Save(i) != CloseAllHost::kSaved) return false;
  }
  while (host.DocumentCount() > 0) host.Close(0);
  return true;
}

// The first deciding file wins: {"a.txt", "B.ZPR", "c.zsl"} is refused, because the project is met
// before the solution.
DropPlan PlanDrop(const std::vector<std::u16string>& files) {
  DropPlan plan;
  for (const auto& f : files) {
    std::u16string ext = f.size() >= 4 ? f.substr(f.size() - 4) : f;
    for (auto& c : ext)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (ext == u".zsl") {
      plan.action = DropPlan::OpenSolution;
      plan.solution = f;
      return plan;
    }
    if (ext == u".zpr") {
      plan.action = DropPlan::RefuseProject;
      return plan;
    }
  }
  return plan;
}

const std::vector<FileKind>& FileKinds() {
  static const std::vector<FileKind> kinds = {{u"zsl", 390}, {u"zpr", 389}, {u"zmp", 388}, {u"zmh", 387},
                                              {u"zam", 365}, {u"zah", 366}, {u"zfl", 423}};
  return kinds;
}

// For extension zsl with icon 390 the type is "zslfile.Document" and the icon text ends in
// ",-390"; the minus sign marks a resource id rather than a position. The program path is quoted
// so that blanks in it do not split the command.
std::vector<RegistryValue> FileTypeEntries(std::u16string_view programPath, const FileKind& kind) {
  std::u16string ext = kind.extension;
  std::u16string type = ext + u"file.Document";
  std::u16string open = u"\"" + std::u16string(programPath) + u"\" \"%1\"";
  std::u16string icon = std::u16string(programPath) + u",-";
  for (char c : std::to_string(kind.icon)) icon += static_cast<char16_t>(c);
  return {
      {u"." + ext, u"", type},
      {u"." + ext + u"\\shell\\open\\command", u"", open},
      {type, u"", u""},
      {type + u"\\DefaultIcon", u"", icon},
      {type + u"\\shell\\open\\command", u"", open},
  };
}

const std::vector<std::u16string>& ProgramTypeTexts() {
  static const std::vector<std::u16string> texts = {u"运行程序(.EXE)", u"动态链接库(.DLL)", u"库文件(.LIB)"};
  return texts;
}

const std::vector<std::u16string>& SubsystemTexts() {
  static const std::vector<std::u16string> texts = {u"控制台程序(/SUBSYSTEM:CONSOLE)",
                                                     u"WINDOWS程序(/SUBSYSTEM:WINDOWS)"};
  return texts;
}

// The sign is tested first, since a negative value cast to size_t would become a huge number.
int ClampListIndex(int value, size_t count) {
  return value < 0 || static_cast<size_t>(value) >= count ? 0 : value;
}

int IndexOfText(const std::vector<std::u16string>& list, std::u16string_view text) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == text) return static_cast<int>(i);
  return 0;
}

}  // namespace zcmd
