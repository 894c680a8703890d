// Form designer steps of the IDE's test hook (win64 test build): make,
// open, save and close forms, drop toolbox items, click and drag on the
// current canvas, and dump the designed windows and their live controls.
#pragma once

#include <functional>
#include <string>

#include "ide/framework/win32/docview.h"
#include "ide/framework/win32/frame.h"

namespace zdesigner {

// Runs one step whose name starts with "form-"; false for any other step.
bool DesignerTestStep(const std::wstring& cmd, const std::wstring& arg, zfw::CMDIFrameWndEx* frame,
                      zfw::CDocTemplate* formTemplate, const std::function<void(const std::wstring&)>& log);

}  // namespace zdesigner
