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
  zfw::CDocument* FindOpenDocument(const std::wstring& path) const;
  void SaveDocumentsUnder(const std::wstring& prefix);
  void CloseDocuments(const std::wstring& path, bool prefix);
  // Documents of a renamed file (exactly from) or folder (prefix: from
  // and to end in a backslash) take the new path, with their titles.
  void MoveDocuments(const std::wstring& from, const std::wstring& to, bool prefix);
  // Asks about modified documents under the prefix; false when cancelled.
  bool QuerySaveDocumentsUnder(const std::wstring& prefix);
  std::vector<zfw::CDocument*> AllDocuments() const;
};

extern CZLIDEApp g_app;
