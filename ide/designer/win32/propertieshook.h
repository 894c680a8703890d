// Properties pane steps of the IDE's test hook: edit a row of either grid
// as a person does, press the pane's toolbar buttons and dump both grids.
#pragma once

#include <functional>
#include <string>

#include "ide/framework/win32/frame.h"

namespace zdesigner {

// Runs the steps form-prop, form-event, form-pane and form-props-dump;
// false for any other step.
bool PropertiesTestStep(const std::wstring& cmd, const std::wstring& arg, zfw::CMDIFrameWndEx* frame,
                        const std::function<void(const std::wstring&)>& log);

}  // namespace zdesigner
