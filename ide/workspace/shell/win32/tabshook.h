// The test hook's steps for the document tab groups: clicks, right clicks
// and drags on the tab strips as a person makes them, and a dump of the
// groups to the script's log.
#pragma once

#include <string>

class CMainFrame;

namespace testhook {
class VerbTable;
}

void AddTabVerbs(testhook::VerbTable& table, CMainFrame* const* frame, void (*log)(const std::wstring& line));

// A right click on the tab of the frame's n-th open document (in opening order).
void RightClickTab(CMainFrame* frame, int n, void (*log)(const std::wstring& line));
