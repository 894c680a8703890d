#include "dlgsmith/windows/editors/codewindow.h"

#include <richedit.h>

#include <memory>
#include <vector>

#include "dlgsmith/edit/codeview.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"

namespace dlg {

namespace {

// Stands for the code view in the shell's editor map and tab strip.
class CodeViewResource : public Resource {
 public:
  bool IsResource() const override { return false; }
  int GetKind() const override { return kKindCodeView; }
  int GetImageIndex() const override { return 10; }
  bool CanRename() const override { return false; }
  bool CanDelete() override { return false; }
  void WriteScript(TextStream&) override {}
  ResType GetType() const override { return ResType::Number(0); }
};

// The rich edit library from the system folder (never one found next to
// the program or in the current folder).
bool LoadRichEdit() {
  static const bool loaded = [] {
    wchar_t folder[MAX_PATH];
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH - 14) return false;
    std::wstring path(folder, n);
    path += L"\\riched20.dll";
    return LoadLibraryW(path.c_str()) != nullptr;
  }();
  return loaded;
}

// Courier New at 10 points, the font of generated code.
HFONT CodeFont() {
  static HFONT font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"Courier New");
  return font;
}

}  // namespace

Resource& CodeViewDocument() {
  static CodeViewResource document;
  return document;
}

CodeWindow::~CodeWindow() = default;

bool CodeWindow::CreateEditorWindow(HWND parent) {
  if (!LoadRichEdit()) return false;
  if (!Create(0, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 100, 100, parent)) return false;
  rich_ = CreateWindowExA(0, "RichEdit20A", "",
                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_READONLY | ES_MULTILINE, 0, 0, 100,
                          100, hwnd_, nullptr, nullptr, nullptr);
  if (!rich_) return false;
  // No limit on the text's length.
  SendMessageW(rich_, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
  return true;
}

void CodeWindow::DestroyEditorWindow() { rich_ = nullptr; }

std::u16string CodeWindow::GetTitle() const { return GetUiString(186); }

void CodeWindow::RefreshCodeView(bool cCode, Resource* resource) {
  if (rich_) ShowRtfText(rich_, CodeViewText(cCode, resource));
}

void ShowRtfText(HWND richEdit, const std::u16string& text) {
  SendMessageW(richEdit, WM_SETFONT, reinterpret_cast<WPARAM>(CodeFont()), TRUE);
  const std::string rtf = CodeViewRtf(text);
  // The control was made with the 8-bit class: the RTF goes in as bytes.
  SetWindowTextA(richEdit, rtf.c_str());
}

std::u16string CodeWindow::DumpText() {
  if (!rich_) return {};
  // Lines end CR LF in the text handed out, so they are counted so too.
  GETTEXTLENGTHEX length{GTL_USECRLF | GTL_NUMCHARS | GTL_PRECISE, 1200};
  const LRESULT count = SendMessageW(rich_, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0);
  if (count <= 0) return {};
  std::vector<wchar_t> buffer(static_cast<size_t>(count) + 1);
  GETTEXTEX get{};
  get.cb = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  get.flags = GT_USECRLF;
  get.codepage = 1200;
  const LRESULT got = SendMessageW(rich_, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get),
                                   reinterpret_cast<LPARAM>(buffer.data()));
  return std::u16string(reinterpret_cast<const char16_t*>(buffer.data()), static_cast<size_t>(got > 0 ? got : 0));
}

LRESULT CodeWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE && rich_) {
    MoveWindow(rich_, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
    return 0;
  }
  if (message == WM_COMMAND && lParam && reinterpret_cast<HWND>(lParam) == rich_) return 0;
  return KindEditorWindow::HandleMessage(message, wParam, lParam);
}

bool RunCodeViewCommand(int command, LPARAM parameter, const std::function<bool(Resource*)>& activate) {
  Document& document = GetDocument();
  if (!document.open || (command != 40010 && command != 40121 && command != 42012)) return false;
  Resource* resource = nullptr;
  if (command == 42012) {
    // The parameter comes through the message queue: only a resource of the
    // open document is used.
    for (const auto& r : document.resources)
      if (reinterpret_cast<LPARAM>(r.get()) == parameter) resource = r.get();
    if (!resource) return false;
  }
  if (!activate(&CodeViewDocument())) return false;
  auto* view = dynamic_cast<CodeWindow*>(ActiveEditor());
  if (!view) return false;
  view->RefreshCodeView(command == 40121, resource);
  return true;
}

}  // namespace dlg
