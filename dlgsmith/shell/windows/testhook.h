// The scripted test hook of the 64-bit test build (see testhook.cpp).
#pragma once

namespace dlg {
// Reads DLGSMITH_TEST_SCRIPT and starts playing it; nothing without it.
void StartTestHook();
}  // namespace dlg
