// The application object: loads SciLexer.dll from the program folder,
// registers the two document templates, creates the main frame and acts
// on the command line; also the document enumeration the frame, the
// build driver and the solution tree use.
#pragma once

#include "ide/framework/win32/app.h"
#include "ide/framework/win32/docview.h"

class CZLIDEApp : public zfw::CWinAppEx {
 public:
  BOOL InitInstance() override;
  int ExitInstance() override;
  // A new form needs the form library, as an opened one does.
  bool PrepareNewDocument(zfw::CDocTemplate* t) override { return t != m_formTemplate || LoadFormParser(); }

  zfw::CDocTemplate* m_codeTemplate = nullptr;
  zfw::CDocTemplate* m_formTemplate = nullptr;
  int m_lookId = 214;
  HMODULE m_sciLexerModule = nullptr;
  HMODULE m_formParserModule = nullptr;
  int m_versionMajor = 0, m_versionMinor = 0, m_versionBuild = 0, m_versionRevision = 0;

  zfw::CDocument* OpenDocumentFile(const std::wstring& path);
  // A new document is saved into the folder of the tree's selected project
  // (else the start-up project's).
  std::wstring DefaultSaveFolder() const override;
  bool LoadFormParser();
  // Every lookup of documents by path names files as zfw::SameFilePath
  // and zfw::PathInFolder do: any spelling of a file finds its document.
  zfw::CDocument* FindOpenDocument(const std::wstring& path) const;
  // Saves the modified documents in the folder or below it; false when one
  // of them was not saved.
  bool SaveDocumentsUnder(const std::wstring& folder);
  // Closes, without asking, the document of the file path (prefix: every
  // document in the folder path or below it).
  void CloseDocuments(const std::wstring& path, bool prefix);
  // Documents of a renamed file (from) or folder (prefix) take the new path,
  // with their titles.
  void MoveDocuments(const std::wstring& from, const std::wstring& to, bool prefix);
  // Asks about modified documents in the folder or below it; false when cancelled.
  bool QuerySaveDocumentsUnder(const std::wstring& folder);
  // The same for the document of the file path (prefix: in the folder path
  // or below it), one question per modified document as its close asks.
  bool QuerySaveDocuments(const std::wstring& path, bool prefix);
  std::vector<zfw::CDocument*> AllDocuments() const;
};

extern CZLIDEApp g_app;
