// The windows dialog (command 131): the open documents with their paths;
// activates one, saves or closes the chosen ones through the documents'
// own save and close (a document without a path asks for a name, a
// modified one asks before it closes).
#pragma once

class CMainFrame;

void ShowWindowsDialog(CMainFrame& frame);
