// The main frame's remaining commands (options, file associations, update
// check, home page, help, resource editor, new solution, the line-jump
// box, the windows and toolbar dialogs, close all, Explorer on the active
// document), registered into the frame's command table.
#pragma once

class CMainFrame;

void AddRemainingFrameCommands(CMainFrame& frame);
// The options command: the dialog, then save and apply after OK.
void RunOptionsDialog(CMainFrame& frame);
// The documents' part of quitting: every question first, then every close
// (zcmd::CloseDocumentsToQuit). false when the user kept them open.
bool CloseDocumentsToQuit(CMainFrame& frame);
