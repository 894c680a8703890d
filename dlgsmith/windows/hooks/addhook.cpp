// The test hook's verbs for the Add commands (64-bit test build):
//
// (The Add commands' file dialogs are answered by the shell hook's
// file-answer verb.)
//   select-kind KIND N (selects the document's Nth resource of a kind code
//                        in the tree, counted from 0: labels can repeat)
//   dump-resources FILE (one line per document resource: kind, type,
//                        name, language, payload; then the active editor)
#include <windows.h>

#include <cstdio>
#include <string>

#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/windows/editorbase/resourcewindow.h"
#include "dlgsmith/windows/panels/addresource.h"
#include "dlgsmith/windows/mainwindow/mainwindow.h"
#include "dlgsmith/windows/hooks/testhook.h"
#include "port/fs.h"
#include "port/port.h"

namespace dlg {

namespace {

bool WriteText(const std::string& path, const std::string& text) {
  std::FILE* f = port::OpenFile(port::FromUtf8(path), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

std::string DumpResources() {
  std::string text;
  for (auto& r : GetDocument().resources) {
    const ResType type = r->GetType();
    text += "resource " + std::to_string(r->GetKind()) + " " +
            (type.isName ? port::ToUtf8(type.name) : "#" + std::to_string(type.number)) + " " +
            port::ToUtf8(r->GetName()) + " " + std::to_string(r->language);
    if (auto* file = dynamic_cast<FileResource*>(r.get()))
      text += file->InMemory() ? " memory " + std::to_string(file->Memory().GetSize())
                               : " file " + port::ToUtf8(file->GetExternalFile());
    text += "\n";
  }
  if (ResourceWindow* editor = ActiveEditor()) text += "active " + port::ToUtf8(editor->GetTitle()) + "\n";
  return text;
}

}  // namespace

bool RunAddHookVerb(const std::string& command, const std::string& rest, std::string& log) {
  if (command == "select-kind") {
    int kind = -1, n = 0;
    std::sscanf(rest.c_str(), "%d %d", &kind, &n);
    for (auto& r : GetDocument().resources)
      if (r->GetKind() == kind && n-- == 0) {
        GetMainWindow()->Tree()->SelectResource(r.get());
        return true;
      }
    log += "no such resource\n";
    return true;
  }
  if (command == "dump-resources") {
    if (!WriteText(rest, DumpResources())) log += "dump failed\n";
    return true;
  }
  return false;
}

void AddAddHookVerbs(testhook::VerbTable& table, std::string& log) {
  AddHookVerb(table, "select-kind", [&log](const std::string& rest) { RunAddHookVerb("select-kind", rest, log); });
  AddHookVerb(table, "dump-resources", [&log](const std::string& rest) { RunAddHookVerb("dump-resources", rest, log); });
}

}  // namespace dlg
