// Verbs of the test hook for the image editor, driven as a person uses it
// (presses in the palette's colour grid, presses and drags on the picture,
// the Elements list's double click and context menu commands):
//   image-tool pen|fill|temporary | image-colour CELL [right] | image-opacity N
//   image-click X Y [right] (a press and release on image pixel X, Y)
//   image-drag X Y X Y ... (pressed on the first pixel, moved over the others, released)
//   image-wheel DELTA (with Control: one zoom step)
//   image-select N (a double click on the Nth row of the Elements list)
//   image-format N open|add|remove|compressed (the list's context menu on row N)
//   dump-pixels FILE (width, height, bit count, then each row's pixels as RRGGBBAA)
//   image-state FILE (zoom, tool, the Elements rows and the current one)
#include <windows.h>

#include <sstream>
#include <vector>

#include "dlgsmith/edit/imageviews.h"
#include "dlgsmith/windows/editors/imagepanels.h"
#include "dlgsmith/windows/editors/imagewindow.h"
#include "dlgsmith/windows/editorbase/resourcewindow.h"
#include "port/fs.h"
#include "port/port.h"

namespace dlg {

namespace {

void Press(HWND window, POINT at, bool right) {
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  SendMessageW(window, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON,
               MAKELPARAM(at.x, at.y));
}

void Release(HWND window, POINT at, bool right) {
  SendMessageW(window, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

std::string StateText(ImageWindow& w) {
  std::ostringstream out;
  out << "zoom " << w.Zoom() << "\n";
  const int tool = w.CurrentTool();
  out << "tool " << (tool == kCmdImagePen ? "pen" : tool == kCmdImageFill ? "fill" : std::to_string(tool)) << "\n";
  if (ImageGroupResource* group = w.Group()) {
    for (const auto& entry : group->Entries()) {
      std::string text = port::ToUtf8(ElementRowText(*entry));
      for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, " ");
      out << "element " << text << (entry.get() == group->current ? " <current>" : "") << "\n";
    }
  }
  return out.str();
}

}  // namespace

bool RunImageHookVerb(const std::string& command, const std::string& rest, std::string& log) {
  if (command.rfind("image-", 0) != 0 && command != "dump-pixels") return false;
  auto* w = dynamic_cast<ImageWindow*>(ActiveEditor());
  if (!w) {
    log += "no image editor\n";
    return true;
  }
  std::istringstream args(rest);
  HWND canvas = w->CanvasHandle();
  if (command == "image-tool") {
    const int tool = rest == "fill" ? kCmdImageFill : rest == "pen" ? kCmdImagePen : kCmdImageTemporary;
    w->OnCommand(tool, 0);
  } else if (command == "image-colour") {
    int cell = 0;
    std::string side;
    args >> cell >> side;
    PalettePane& palette = PalettePane::Get();
    if (!palette.GridWindow() || cell < 0 || cell >= palette.CellCount()) {
      log += "no such colour\n";
      return true;
    }
    const POINT at = palette.CellPoint(cell);
    const bool right = side == "right";
    SendMessageW(palette.GridWindow(), right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, 0, MAKELPARAM(at.x, at.y));
    SendMessageW(palette.GridWindow(), right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  } else if (command == "image-opacity") {
    PalettePane::Get().SetOpacity(std::stoi(rest));
  } else if (command == "image-click") {
    int x = 0, y = 0;
    std::string side;
    args >> x >> y >> side;
    const POINT at = w->PixelPoint(x, y);
    Press(canvas, at, side == "right");
    Release(canvas, at, side == "right");
  } else if (command == "image-drag") {
    std::vector<POINT> points;
    int x, y;
    while (args >> x >> y) points.push_back({x, y});
    if (points.empty()) {
      log += "no points\n";
      return true;
    }
    POINT at = w->PixelPoint(points[0].x, points[0].y);
    Press(canvas, at, false);
    for (size_t i = 1; i < points.size(); ++i) {
      at = w->PixelPoint(points[i].x, points[i].y);
      SendMessageW(canvas, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    }
    Release(canvas, at, false);
  } else if (command == "image-wheel") {
    const int delta = std::stoi(rest);
    SendMessageW(canvas, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(static_cast<short>(delta))), 0);
  } else if (command == "image-select") {
    HWND list = ElementsPane::Get().List();
    if (!list || !w->Group()) {
      log += "no elements\n";
      return true;
    }
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(std::stoi(rest)), 0);
    SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_DBLCLK),
                 reinterpret_cast<LPARAM>(list));
  } else if (command == "image-format") {
    int row = 0;
    std::string what;
    args >> row >> what;
    ImageGroupResource* group = w->Group();
    ImageEntry* entry =
        group && row >= 0 && static_cast<size_t>(row) < group->Entries().size() ? group->Entries()[row].get() : nullptr;
    const int cmd = what == "open" ? kCmdOpenFormat : what == "add" ? kCmdAddFormat
                    : what == "remove" ? kCmdRemoveFormat : what == "compressed" ? kCmdCompressed : 0;
    if (!group || !cmd || (cmd != kCmdAddFormat && !entry)) {
      log += "no such format command\n";
      return true;
    }
    w->RunElementCommand(cmd, entry);
  } else if (command == "dump-pixels") {
    port::WriteWholeFile(port::FromUtf8(rest), port::ToUtf8(w->DumpText()));
  } else if (command == "image-state") {
    port::WriteWholeFile(port::FromUtf8(rest), StateText(*w));
  } else {
    log += "unknown command\n";
  }
  return true;
}

}  // namespace dlg
