// The solution explorer's remaining commands: new solutions, projects and
// files through the new-item dialog, adding and removing projects, project
// properties, new folders, deleting, and the tree's label editing, keys and
// dragging, over the portable tree commands.
#pragma once

#include <windows.h>

#include <string>

class CFileView;
namespace zshell {
struct TreeItem;
}

void AddExplorerCommands(CFileView& view);
// Messages of the pane that these commands handle (tree notifications,
// the drag's mouse messages); true when handled, with the result.
bool HandleExplorerMessage(CFileView& view, UINT msg, WPARAM w, LPARAM l, LRESULT& result);

// What the test hook drives: a label edit as the user ends it, and a drop.
bool ExplorerRename(CFileView& view, zshell::TreeItem* item, const std::wstring& text);
bool ExplorerDrop(CFileView& view, zshell::TreeItem* dragged, zshell::TreeItem* target);
// The drag in progress: "dragging=0|1 image=0|1 [hotspot=x,y] [item=…] [target=…]".
std::string ExplorerDragState(CFileView& view);
#ifdef ZLIDE_TEST_HOOK
// The test build answers the next 添加工程 file dialog with this path instead of showing it.
void AnswerNextFileDialog(const std::wstring& path);
#endif
