// Properties pane steps of the IDE's test hook: edit a row of either grid
// as a person does, press the pane's toolbar buttons and dump both grids.
#pragma once

#include <functional>
#include <string>

#include "ide/framework/win32/frame.h"

namespace testhook {
class VerbTable;
}

namespace zdesigner {

// Adds the properties pane's verbs to the hook's verb table: form-prop,
// form-prop-type, form-event, form-pane and form-props-dump.
void AddPropertiesVerbs(testhook::VerbTable& table, const std::function<zfw::CMDIFrameWndEx*()>& frame,
                        const std::function<void(const std::wstring&)>& log);

}  // namespace zdesigner
