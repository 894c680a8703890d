// A check program of the 64-bit build, run under wine: opens a resource
// script and, for every dialog, compares what the editor computes with what
// the system's dialog manager does (base units against MapDialogRect of a
// dialog in the same font; every control of the template Dlgsmith writes at
// the canvas's pixel rectangle), creates the previews (own classes get no
// window, a rich edit previews as "EDIT", a list box takes its window's
// height), opens the test dialog (one window per control, of its class;
// IDOK closes it), drives an editor script when one is given, and saves a
// picture of each canvas. Prints one line per finding; exit 1 on a mismatch.
//
//   dlgsmith_dialogcheck SCRIPT.rc OUTFOLDER [EDITOR-SCRIPT]
//   dlgsmith_dialogcheck --frames   (canvas frame times, 50 and 200 controls)
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dlgsmith/dialog/editor.h"
#include "dlgsmith/dialog/geometry.h"
#include "dlgsmith/dialog/preview.h"
#include "dlgsmith/dialog/replay.h"
#include "dlgsmith/windows/dialog/dialogwin.h"
#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/shell/commandline.h"
#include "port/fs.h"
#include "port/port.h"

using namespace dlg;

namespace {

int failures = 0;

std::string A(const std::u16string& s) { return port::ToUtf8(s); }
std::string A(const wchar_t* s) { return port::ToUtf8(reinterpret_cast<const char16_t*>(s)); }

void Report(bool good, const std::string& text) {
  std::printf("%s %s\n", good ? "ok" : "FAIL", text.c_str());
  if (!good) ++failures;
}

bool ClassExists(const std::u16string& name) {
  WNDCLASSEXW wc{sizeof wc};
  const wchar_t* n = reinterpret_cast<const wchar_t*>(name.c_str());
  return GetClassInfoExW(nullptr, n, &wc) || GetClassInfoExW(GetModuleHandleW(nullptr), n, &wc);
}

INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

bool SaveBitmap(HDC dc, HBITMAP bitmap, int width, int height, const std::string& path) {
  BITMAPINFOHEADER info{sizeof info, width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  int stride = (width * 3 + 3) & ~3;
  std::vector<uint8_t> pixels(static_cast<size_t>(stride) * height);
  GetDIBits(dc, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  info.biHeight = height;  // bottom-up in the file
  BITMAPFILEHEADER file{0x4D42, 0, 0, 0, sizeof(BITMAPFILEHEADER) + sizeof info};
  file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fwrite(&file, sizeof file, 1, f);
  std::fwrite(&info, sizeof info, 1, f);
  for (int row = height - 1; row >= 0; --row) std::fwrite(&pixels[static_cast<size_t>(row) * stride], stride, 1, f);
  std::fclose(f);
  return true;
}

void CheckDialog(DialogResource& resource, const std::string& outFolder, const std::u16string& script, int index) {
  DialogForm& form = *resource.GetForm();
  std::string name = A(resource.GetName());
  // 1. The template Dlgsmith writes, given to the dialog manager.
  HWND real = CreateDialogFromWrittenTemplate(form, PlainProc);
  bool creatable = true;
  for (const auto& c : form.Controls()) {
    ControlWindowSpec plan = TestWindowSpec(*c);
    creatable = creatable && plan.create && ClassExists(plan.className);
  }
  if (!real && creatable) Report(false, name + ": the dialog manager refused the template");
  if (!real) std::printf("info %s: the dialog manager refused the template (a class it cannot create)\n", name.c_str());
  if (real) {
  RECT units{0, 0, 4, 8};
  MapDialogRect(real, &units);
  Report(units.right == form.baseWidth && units.bottom == form.baseHeight,
         name + ": base units " + std::to_string(form.baseWidth) + "x" + std::to_string(form.baseHeight) +
             ", MapDialogRect " + std::to_string(units.right) + "x" + std::to_string(units.bottom));
  size_t i = 0;
  for (HWND child = GetWindow(real, GW_CHILD); child && i < form.Controls().size();
       child = GetWindow(child, GW_HWNDNEXT), ++i) {
    while (i < form.Controls().size() && !ClassExists(form.Controls()[i]->GetClassName())) ++i;
    if (i >= form.Controls().size()) break;
    const Control& c = *form.Controls()[i];
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, real, reinterpret_cast<POINT*>(&r), 2);
    // Drop-down combo boxes and list boxes size their height themselves,
    // an up-down control its width, a rebar and an etched line their whole
    // rectangle.
    const bool etched = c.GetTypeCode() == kCtlPicture && ((c.style & 0x1F) == 0x10 || (c.style & 0x1F) == 0x11);
    if (c.GetTypeCode() == kCtlRebar || etched) {
      std::printf("info %s: %s sizes itself\n", name.c_str(), A(c.GetName()).c_str());
      continue;
    }
    bool ownHeight = c.GetTypeCode() == kCtlComboBox || (c.GetTypeCode() == kCtlListBox && !(c.style & 0x100));
    // An auto-buddy up-down control attaches to the control before it,
    // which gives up the up-down's width.
    const bool autoBuddy = c.GetTypeCode() == kCtlSpin && (c.style & 0x10);
    const bool buddy = i + 1 < form.Controls().size() && form.Controls()[i + 1]->GetTypeCode() == kCtlSpin &&
                       (form.Controls()[i + 1]->style & 0x10);
    if (autoBuddy) {
      std::printf("info %s: %s attaches to its buddy\n", name.c_str(), A(c.GetName()).c_str());
      continue;
    }
    bool ownWidth = c.GetTypeCode() == kCtlSpin || buddy;
    bool same = r.left == c.px && r.top == c.py && (ownWidth || r.right - r.left == c.pcx) &&
                (ownHeight || r.bottom - r.top == c.pcy);
    Report(same, name + ": " + A(c.GetName()) + " placed at " + std::to_string(r.left) + "," +
                     std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
                     std::to_string(r.bottom - r.top) + ", canvas " + std::to_string(c.px) + "," +
                     std::to_string(c.py) + " " + std::to_string(c.pcx) + "x" + std::to_string(c.pcy));
  }
  DestroyWindow(real);
  }

  // 2. Previews on a host window.
  HWND host = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  PreviewSet previews;
  Report(previews.Create(form, host), name + ": preview dialog created");
  for (const auto& cp : form.Controls()) {
    const Control& c = *cp;
    HWND w = previews.WindowOf(c);
    wchar_t cls[64] = L"";
    if (w) GetClassNameW(w, cls, 64);
    ControlWindowSpec plan = PreviewWindowSpec(c);
    std::string line = name + ": preview " + A(c.GetName()) + " " + (w ? A(cls) : std::string("(none)"));
    // A class that cannot be created leaves the control without a preview.
    bool good = (plan.create && ClassExists(plan.className)) == (w != nullptr);
    if (c.GetTypeCode() == kCtlRichEdit) good = good && lstrcmpiW(cls, L"EDIT") == 0;
    if (w && c.GetTypeCode() == kCtlListBox) {
      // The control keeps its own height; the window of a list box with
      // integral height may round it down to whole items.
      RECT r{};
      GetWindowRect(w, &r);
      const bool integral = !(c.style & 0x100);
      good = good && c.pcy == form.ToPixelY(c.cy) &&
             (r.bottom - r.top == c.pcy || (integral && r.bottom - r.top < c.pcy));
      line += " height " + std::to_string(r.bottom - r.top);
    }
    Report(good, line);
  }

  // 3. An editor on the form; the script, then the canvas picture.
  LayoutAids aids;
  UndoRecorder recorder;
  {
    FormEditor editor(form, recorder, aids);
    // The script's parts between lines "picture" each end with a picture
    // of the canvas (a drag may still be in progress there).
    std::vector<std::u16string> parts(1);
    size_t pos = 0;
    while (pos < script.size()) {
      size_t end = script.find(u'\n', pos);
      if (end == std::u16string::npos) end = script.size();
      std::u16string line = script.substr(pos, end - pos);
      if (!line.empty() && line.back() == u'\r') line.pop_back();
      if (line == u"picture") parts.emplace_back();
      else parts.back() += line + u"\n";
      pos = end + 1;
    }
    for (size_t k = 0; k < parts.size(); ++k) {
      if (!script.empty()) {
        std::u16string out;
        Report(RunEditorScript(editor, parts[k], out), name + ": editor script part " + std::to_string(k));
        std::printf("%s", A(out).c_str());
        if (editor.Mode() == DragMode::kNone)
          for (const auto& cp : form.Controls()) previews.CreateControlPreview(*cp);
      }
      HDC screen = GetDC(nullptr);
      int width = form.ToPixelX(form.cx), height = form.ToPixelY(form.cy);
      HDC dc = CreateCompatibleDC(screen);
      HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
      HGDIOBJ old = SelectObject(dc, bitmap);
      previews.Paint(dc, editor);
      SelectObject(dc, old);
      std::string path = outFolder + "/canvas" + std::to_string(index) + (k ? "_" + std::to_string(k) : "") + ".bmp";
      Report(SaveBitmap(dc, bitmap, width, height, path), name + ": canvas picture " + path);
      DeleteObject(bitmap);
      DeleteDC(dc);
      ReleaseDC(nullptr, screen);
    }
    editor.CancelDrag();
  }
  previews.Destroy();
  DestroyWindow(host);

  // 4. The test dialog: one window per control that can be created, of its class.
  HWND test = CreateTestDialog(form, nullptr);
  if (!test) {
    Report(false, name + ": test dialog not created");
    return;
  }
  size_t expected = 0, matched = 0;
  HWND child = GetWindow(test, GW_CHILD);
  for (const auto& cp : form.Controls()) {
    ControlWindowSpec plan = TestWindowSpec(*cp);
    if (!plan.create || !ClassExists(plan.className)) continue;
    ++expected;
    wchar_t cls[64] = L"";
    if (child) GetClassNameW(child, cls, 64);
    if (child && lstrcmpiW(cls, reinterpret_cast<const wchar_t*>(plan.className.c_str())) == 0) ++matched;
    else std::printf("  test window %s: class %s, want %s\n", A(cp->GetName()).c_str(), A(cls).c_str(),
                     A(plan.className).c_str());
    if (child) child = GetWindow(child, GW_HWNDNEXT);
  }
  Report(matched == expected, name + ": test dialog has " + std::to_string(matched) + " of " +
                                  std::to_string(expected) + " windows of their classes");
  if (form.GetMenuResource()) {
    HMENU shown = GetMenu(test);
    Report(shown && GetMenuItemCount(shown) > 0, name + ": the linked menu shows in the test dialog (" +
                                                      std::to_string(shown ? GetMenuItemCount(shown) : 0) + " items)");
  }
  SendMessageW(test, WM_COMMAND, IDOK, 0);
  Report(!IsWindowVisible(test), name + ": IDOK closes the test dialog");
  DestroyWindow(test);
}

// Canvas frame time: one mouse step of dragging N selected controls,
// handled and painted (controls printed from their previews).
void FrameTimes() {
  for (int count : {50, 200}) {
    DialogForm form(8, u"MS Shell Dlg", 400, false, 1, nullptr, 0, 0, 400, 300, 0x80C800C0, 0, nullptr);
    for (int i = 0; i < count; ++i) {
      ControlTemplate t;
      t.type = (i % 3 == 0) ? kCtlButton : (i % 3 == 1) ? kCtlEdit : kCtlCheckBox;
      t.style = (i % 3 == 1) ? 0x50810080 : (i % 3 == 0) ? 0x50010000 : 0x50010003;
      t.x = 10 + (i % 10) * 38;
      t.y = 10 + (i / 10) * 14;
      t.cx = 34, t.cy = 12;
      form.AddControl(t);
    }
    HWND host = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    PreviewSet previews;
    previews.Create(form, host);
    LayoutAids aids;
    aids.SetSnapVisible(true);
    UndoRecorder recorder;
    FormEditor editor(form, recorder, aids);
    editor.SelectAll();
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, form.ToPixelX(form.cx), form.ToPixelY(form.cy));
    HGDIOBJ old = SelectObject(dc, bitmap);
    const Control& first = *form.Controls().front();
    editor.OnLButtonDown(0, first.px + 3, first.py + 3);
    const int steps = 100;
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&a);
    for (int i = 1; i <= steps; ++i) {
      editor.OnMouseMove(kMkLButton, first.px + 3 + (i % 20), first.py + 3 + (i % 7));
      previews.Paint(dc, editor);
    }
    QueryPerformanceCounter(&b);
    editor.CancelDrag();
    double ms = 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart) / steps;
    std::printf("frame %d selected controls: %.2f ms\n", count, ms);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    previews.Destroy();
    DestroyWindow(host);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && lstrcmpW(argv[1], L"--frames") == 0) {
    INITCOMMONCONTROLSEX all{sizeof all, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&all);
    static GdiTextMetrics gdi;
    SetTextMetrics(&gdi);
    InitializeDlgsmith();
    RegisterDialogKind();
    FrameTimes();
    std::fflush(stdout);
    ExitProcess(0);
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: dlgsmith_dialogcheck SCRIPT.rc OUTFOLDER [EDITOR-SCRIPT]\n");
    return 2;
  }
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_INTERNET_CLASSES |
                                                     ICC_COOL_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  LoadLibraryW(L"riched20.dll");
  static GdiTextMetrics metrics;
  SetTextMetrics(&metrics);
  InitializeDlgsmith();
  RegisterDialogKind();
  std::u16string rc = reinterpret_cast<const char16_t*>(argv[1]);
  std::string out = A(argv[2]);
  std::u16string script;
  if (argc > 3) {
    std::string bytes;
    port::ReadWholeFile(reinterpret_cast<const char16_t*>(argv[3]), bytes);
    script = port::FromUtf8(bytes);
  }
  SetConversionMode(true);
  if (!OpenDocument(rc)) {
    std::printf("FAIL cannot open %s\n", A(rc).c_str());
    return 1;
  }
  SetConversionMode(false);
  int index = 0;
  for (const auto& r : GetDocument().resources)
    if (r->GetKind() == kKindDialog) CheckDialog(static_cast<DialogResource&>(*r), out, script, index++);
  std::printf("%d dialogs, %d failures\n", index, failures);
  std::fflush(stdout);
  CloseDocument();
  SetTextMetrics(nullptr);
  // The window classes and fonts go with the process.
  ExitProcess(failures ? 1 : 0);
}
