// Form designer steps of the IDE's test hook (win64 test build): make,
// open, save and close forms, drop toolbox items, click and drag on the
// current canvas, and dump the designed windows and their live controls.
#pragma once

#include <functional>
#include <string>

#include "ide/framework/win32/docview.h"
#include "ide/framework/win32/frame.h"

namespace testhook {
class VerbTable;
}

namespace zdesigner {

// What the form verbs act on: the frame, the form template (loading the
// form library first; null when it cannot be loaded), and the log that
// takes FAIL lines.
struct DesignerHookContext {
  std::function<zfw::CMDIFrameWndEx*()> frame;
  std::function<zfw::CDocTemplate*()> formTemplate;
  std::function<void(const std::wstring&)> log;
};

// Adds the form verbs to the hook's verb table: form-new PATH, form-save
// [PATH], form-close, form-drop KIND X Y, form-click / form-dblclick X Y
// and form-drag X Y X2 Y2 (each with optional "ctrl" and "shift"),
// form-key NAME [shift] [ctrl], form-toolbox [FILE], form-activate NAME,
// form-dump FILE, and the properties pane's verbs.
void AddDesignerVerbs(testhook::VerbTable& table, const DesignerHookContext& context);

}  // namespace zdesigner
