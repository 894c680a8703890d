// Verbs of the test hook for the content views and the code view (64-bit
// test build), driven as a person uses them:
//   text-type TEXT (the Plain Text view's text selected whole and TEXT typed over it)
//   editor-save (the active editor's Save, as the tab's Save command runs it)
//   xml-select ROW (the XML Tree's item of a row, counted from 0 in the tree's order)
//   code-text FILE (the code view's text as its rich edit holds it, lines ending CR LF)
//   code-format FILE (the code view's text in runs of one colour and weight:
//     "R,G,B bold|plain<TAB>text" a line, CR, LF and backslash in the text
//     written as \r, \n and \\)
#include <windows.h>
#include <richedit.h>

#include <string>

#include "dlgsmith/windows/editors/codewindow.h"
#include "dlgsmith/windows/editors/contentwindow.h"
#include "dlgsmith/windows/editors/textwindow.h"
#include "dlgsmith/windows/editors/xmlwindow.h"
#include "dlgsmith/windows/editorbase/resourcewindow.h"
#include "port/fs.h"
#include "port/port.h"

namespace dlg {

namespace {

std::string RunsOf(HWND rich) {
  GETTEXTLENGTHEX length{GTL_NUMCHARS | GTL_PRECISE, 1200};
  const LRESULT count = SendMessageW(rich, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0);
  std::u16string text(static_cast<size_t>(count > 0 ? count : 0) + 1, u'\0');
  GETTEXTEX get{};
  get.cb = static_cast<DWORD>(text.size() * sizeof(char16_t));
  get.flags = GT_DEFAULT;
  get.codepage = 1200;
  const LRESULT got = SendMessageW(rich, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get),
                                   reinterpret_cast<LPARAM>(&text[0]));
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  std::string out, key, run;
  auto flush = [&] {
    if (!run.empty()) out += key + "\t" + run + "\n";
    run.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    SendMessageW(rich, EM_SETSEL, static_cast<WPARAM>(i), static_cast<LPARAM>(i + 1));
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    SendMessageW(rich, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    const COLORREF c = format.crTextColor;
    const std::string k = std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," +
                          std::to_string(GetBValue(c)) + ((format.dwEffects & CFE_BOLD) ? " bold" : " plain");
    if (k != key) {
      flush();
      key = k;
    }
    const char16_t ch = text[i];
    if (ch == u'\\') run += "\\\\";
    else if (ch == u'\r') run += "\\r";
    else if (ch == u'\n') run += "\\n";
    else run += port::ToUtf8(std::u16string(1, ch));
  }
  flush();
  SendMessageW(rich, EM_SETSEL, 0, 0);
  return out;
}

}  // namespace

bool RunViewHookVerb(const std::string& command, const std::string& rest, std::string& log) {
  if (command != "text-type" && command != "editor-save" && command != "xml-select" && command != "code-text" &&
      command != "code-format")
    return false;
  ResourceWindow* active = ActiveEditor();
  if (command == "editor-save") {
    if (!active) log += "no editor\n";
    else if (!active->Save()) log += "not saved\n";
    return true;
  }
  if (command == "code-text" || command == "code-format") {
    auto* code = dynamic_cast<CodeWindow*>(active);
    if (!code || !code->RichEdit()) {
      log += "no code view\n";
      return true;
    }
    const std::string text = command == "code-text" ? port::ToUtf8(code->DumpText()) : RunsOf(code->RichEdit());
    port::WriteWholeFile(port::FromUtf8(rest), text);
    return true;
  }
  auto* window = dynamic_cast<FileResourceWindow*>(active);
  ContentView* view = window ? window->View() : nullptr;
  if (command == "text-type") {
    auto* text = dynamic_cast<TextView*>(view);
    if (!text) {
      log += "no text view\n";
      return true;
    }
    HWND edit = text->Handle();
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    std::u16string typed = port::FromUtf8(rest);
    for (char16_t c : typed) SendMessageW(edit, WM_CHAR, c, 1);
    return true;
  }
  auto* tree = dynamic_cast<XmlTreeView*>(view);
  if (!tree) log += "no xml view\n";
  else if (!tree->SelectRow(static_cast<size_t>(std::stoul(rest)))) log += "no such row\n";
  return true;
}

}  // namespace dlg
