// The dialog editor driven by arbitrary command scripts (clicks, drags,
// keys, layout and clipboard commands, property rows, undo and redo) on a
// form with controls of the special geometries; afterwards the selection
// must name live controls, every step must undo and redo, and the template
// must still be written.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/dialog/editor.h"
#include "dlgsmith/dialog/replay.h"
#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/shell/commandline.h"
#include "port/port.h"

namespace {

void Check(const dlg::FormEditor& editor, const dlg::DialogForm& form) {
  for (dlg::Control* c : editor.Selection()) {
    bool found = false;
    for (const auto& owned : form.Controls()) found = found || owned.get() == c;
    if (!found || !c->IsSelected()) std::abort();
  }
  if (editor.Primary() && !editor.Primary()->IsSelected()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool initialised = [] {
    dlg::InitializeDlgsmith();
    dlg::RegisterDialogKind();
    return true;
  }();
  (void)initialised;
  if (size > 4096) return 0;
  dlg::CloseDocument();
  dlg::ClearControlClipboard();
  dlg::SeedDialogSerials(1);
  auto form = std::make_unique<dlg::DialogForm>(8, u"MS Shell Dlg", 0, false, 1, nullptr, 0, 0, 200, 120,
                                                0x90C800C8, 0, nullptr);
  struct Seed { int type; uint32_t style; int x, y, cx, cy; } seeds[] = {
      {dlg::kCtlButton, 0x50010000, 10, 10, 50, 14},  {dlg::kCtlComboBox, 0x50210002, 70, 10, 60, 80},
      {dlg::kCtlGroupBox, 0x50000007, 5, 40, 100, 60}, {dlg::kCtlPicture, 0x50000007, 120, 40, 30, 30},
      {dlg::kCtlEdit, 0x50810080, 20, 60, 40, 12},    {dlg::kCtlSpin, 0x50000036, 60, 60, 11, 12},
  };
  for (const auto& s : seeds) {
    dlg::ControlTemplate t;
    t.type = static_cast<uint16_t>(s.type);
    t.style = s.style;
    t.x = s.x, t.y = s.y, t.cx = s.cx, t.cy = s.cy;
    form->AddControl(t);
  }
  dlg::LayoutAids aids;
  dlg::UndoRecorder recorder;
  {
    dlg::FormEditor editor(*form, recorder, aids);
    std::u16string out;
    dlg::RunEditorScript(editor, port::FromUtf8(std::string(reinterpret_cast<const char*>(data), size)), out);
    Check(editor, *form);
    editor.CancelDrag();
    recorder.History().Undo(editor, 1000);
    Check(editor, *form);
    recorder.History().Redo(editor, 1000);
    Check(editor, *form);
    dlg::BinaryBuffer buffer;
    dlg::WriteDialogTemplate(*form, buffer);
  }
  form.reset();
  dlg::ClearControlClipboard();
  return 0;
}
