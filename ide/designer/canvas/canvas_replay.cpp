// canvas-replay: plays a script of mouse and key events on a canvas of
// basic objects and prints the saved canvas (the paper line and one line
// per object). The canvas library's own end-to-end check.
//
// Script lines (blank lines and lines starting with # are skipped):
//   client W H              the window's client size (before the first event)
//   paper W H               the paper size (0 0: follow the client size)
//   grid W H | snap on|off | restraint 0|1|2 | zoom Z | margins L T R B
//   object L T R B [TITLE [NAME]]   adds an object
//   down X Y [ctrl] [shift] | move X Y | up X Y | dblclick X Y
//   rdown X Y | rup X Y | mdown X Y | wheel DELTA
//   click X Y [ctrl]        down and up at one point
//   drag X1 Y1 X2 Y2 [ctrl] down, one move, up
//   key NAME [shift] [ctrl] NAME: left right up down delete insert enter
//                           escape pageup pagedown add subtract or a letter
//   command ID              a window-menu or object command
//   align left|right|top|bottom|size
//   undo | cut | copy | paste | group | ungroup | selectall | duplicate
//   save                    prints the canvas
//   selection               prints "selected:" and the selected indexes
// Without a save the canvas is printed once at the end.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "ide/designer/canvas/diagram_editor.h"
#include "port/port.h"

using namespace canvas;

namespace {

class ReplayHost : public CDiagramEditorHost {
 public:
  bool IsKeyDown(unsigned key) override {
    return (key == kKeyShift && shift) || (key == kKeyControl && ctrl);
  }
  CPoint CursorPosition() override { return cursor; }
  bool shift = false, ctrl = false;
  CPoint cursor;
};

unsigned KeyCode(const std::string& name) {
  static const struct { const char* name; unsigned key; } kNames[] = {
      {"left", kKeyLeft},       {"right", kKeyRight},   {"up", kKeyUp},         {"down", kKeyDown},
      {"delete", kKeyDelete},   {"insert", kKeyInsert}, {"enter", kKeyEnter},   {"escape", kKeyEscape},
      {"pageup", kKeyPageUp},   {"pagedown", kKeyPageDown}, {"add", kKeyAdd},   {"subtract", kKeySubtract},
  };
  for (const auto& n : kNames)
    if (name == n.name) return n.key;
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return static_cast<unsigned>(name[0] - 'a' + 'A');
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return static_cast<unsigned>(name[0]);
  return 0;
}

void Print(CDiagramEditor& editor) {
  std::vector<std::u16string> lines;
  editor.Save(lines);
  for (const std::u16string& line : lines) std::cout << port::ToUtf8(line) << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: canvas-replay script.txt\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "canvas-replay: cannot read " << argv[1] << "\n";
    return 2;
  }
  ReplayHost host;
  CDiagramEditor editor;
  editor.SetHost(&host);
  CDiagramEntityContainer document;
  bool created = false, printed = false;
  int clientW = 400, clientH = 300;
  auto ensure = [&] {
    if (created) return;
    editor.Create(CRect(0, 0, clientW, clientH), &document);
    created = true;
  };

  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string verb;
    if (!(words >> verb) || verb[0] == '#') continue;
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    auto has = [&](const char* flag) {
      for (const std::string& a : args)
        if (a == flag) return true;
      return false;
    };
    auto num = [&](size_t i, int& out) {
      if (i >= args.size()) return false;
      char* end = nullptr;
      long v = std::strtol(args[i].c_str(), &end, 10);
      if (*end) return false;
      out = static_cast<int>(v);
      return true;
    };
    auto fail = [&](const char* why) {
      std::cerr << argv[1] << ":" << number << ": " << why << ": " << line << "\n";
      return 1;
    };
    int a = 0, b = 0, c = 0, d = 0;
    unsigned flags = (has("ctrl") ? kMouseControl : 0u) | (has("shift") ? kMouseShift : 0u);
    host.ctrl = has("ctrl");
    host.shift = has("shift");

    if (verb == "client") {
      if (!num(0, a) || !num(1, b) || a < 0 || b < 0) return fail("expected a width and a height");
      clientW = a;
      clientH = b;
      if (created) editor.OnSize(a, b);
      continue;
    }
    ensure();
    if (verb == "paper") {
      if (!num(0, a) || !num(1, b) || a < 0 || b < 0) return fail("expected a width and a height");
      document.SetVirtualSize(CSize(a, b));
      editor.UpdateScrollbars();
    } else if (verb == "grid") {
      if (!num(0, a) || !num(1, b) || a <= 0 || b <= 0) return fail("expected a positive grid size");
      editor.SetGridSize(CSize(a, b));
    } else if (verb == "snap") {
      editor.SetSnapToGrid(has("on"));
    } else if (verb == "restraint") {
      if (!num(0, a) || a < 0 || a > 2) return fail("expected 0, 1 or 2");
      editor.SetRestraints(a);
    } else if (verb == "margins") {
      if (!num(0, a) || !num(1, b) || !num(2, c) || !num(3, d)) return fail("expected four margins");
      editor.SetMargins(a, b, c, d);
    } else if (verb == "zoom") {
      if (args.empty()) return fail("expected a zoom");
      editor.SetZoom(std::strtod(args[0].c_str(), nullptr));
    } else if (verb == "object") {
      if (!num(0, a) || !num(1, b) || !num(2, c) || !num(3, d)) return fail("expected four edges");
      auto* o = new CDiagramEntity;
      o->SetRect(a, b, c, d);
      if (args.size() > 4) o->SetTitle(port::FromUtf8(args[4]));
      if (args.size() > 5) o->SetName(port::FromUtf8(args[5]));
      document.Add(o);
    } else if (verb == "down" || verb == "move" || verb == "up" || verb == "click" || verb == "dblclick" ||
               verb == "rdown" || verb == "rup" || verb == "mdown") {
      if (!num(0, a) || !num(1, b)) return fail("expected a point");
      CPoint p(a, b);
      host.cursor = p;
      if (verb == "down") editor.OnLButtonDown(flags, p);
      if (verb == "move") editor.OnMouseMove(flags | kMouseLeft, p);
      if (verb == "up") editor.OnLButtonUp(flags, p);
      if (verb == "click") {
        editor.OnLButtonDown(flags, p);
        editor.OnLButtonUp(flags, p);
      }
      if (verb == "dblclick") editor.OnLButtonDblClk(flags, p);
      if (verb == "rdown") editor.OnRButtonDown(flags, p);
      if (verb == "rup") editor.OnRButtonUp(flags, p);
      if (verb == "mdown") editor.OnMButtonDown(flags, p);
    } else if (verb == "drag") {
      if (!num(0, a) || !num(1, b) || !num(2, c) || !num(3, d)) return fail("expected two points");
      editor.OnLButtonDown(flags, CPoint(a, b));
      host.cursor = CPoint(c, d);
      editor.OnMouseMove(flags | kMouseLeft, CPoint(c, d));
      editor.OnLButtonUp(flags, CPoint(c, d));
    } else if (verb == "wheel") {
      if (!num(0, a)) return fail("expected a wheel delta");
      editor.OnMouseWheel(0, a, host.cursor);
    } else if (verb == "key") {
      unsigned key = args.empty() ? 0 : KeyCode(args[0]);
      if (!key) return fail("unknown key");
      editor.OnKeyDown(key);
    } else if (verb == "command") {
      if (!num(0, a) || a <= 0) return fail("expected a command number");
      editor.OnCommand(static_cast<unsigned>(a));
    } else if (verb == "align") {
      std::string how = args.empty() ? "" : args[0];
      if (how == "left") editor.AlignLeft();
      else if (how == "right") editor.AlignRight();
      else if (how == "top") editor.AlignTop();
      else if (how == "bottom") editor.AlignBottom();
      else if (how == "size") editor.MakeSameSize();
      else return fail("expected left, right, top, bottom or size");
    } else if (verb == "undo") {
      editor.Undo();
    } else if (verb == "cut") {
      editor.Cut();
    } else if (verb == "copy") {
      editor.Copy();
    } else if (verb == "paste") {
      editor.Paste();
    } else if (verb == "group") {
      editor.OnGroup();
    } else if (verb == "ungroup") {
      editor.OnUngroup();
    } else if (verb == "selectall") {
      editor.SelectAll();
    } else if (verb == "duplicate") {
      editor.DuplicateSelected();
    } else if (verb == "save") {
      Print(editor);
      printed = true;
    } else if (verb == "selection") {
      std::cout << "selected:";
      for (int i = 0; i < document.GetSize(); ++i)
        if (document.GetAt(i)->IsSelected()) std::cout << " " << i;
      std::cout << "\n";
    } else {
      return fail("unknown command");
    }
  }
  ensure();
  if (!printed) Print(editor);
  return 0;
}
