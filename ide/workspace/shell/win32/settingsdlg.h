// The options dialog (seven grid pages), the project properties dialog
// (one grid page) and the new-item dialog (solution, project and file
// pages with the name, the path box with its folder history and the
// folder picker). The pages' contents and rules live in
// ide/workspace/commands; these classes host them in windows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ide/framework/win32/propgrid.h"
#include "ide/framework/win32/treepropsheet.h"
#include "ide/workspace/commands/newitem.h"
#include "ide/workspace/commands/optionpages.h"

// A page whose only content is a property grid, built on first display.
class CGridPage : public zfw::CResizablePage {
 public:
  explicit CGridPage(zcmd::GridPage& model)
      : CResizablePage(static_cast<UINT>(model.TemplateId()), model.IconId()), m_model(model) {}
  zcmd::GridPage& m_model;
  zfw::CPropertyGridWnd m_grid;

 protected:
  BOOL OnInitDialog() override;
  void OnSize(int cx, int cy) override;
};

// The sheet host shared by the settings dialogs.
class CGridSheetDialog : public zfw::CResizableDialog {
 public:
  CGridSheetDialog() : CResizableDialog(312) {}
  zfw::CTreePropSheet m_sheet;
  std::vector<std::unique_ptr<CGridPage>> m_pages;
  CGridPage* Page(int i) { return i >= 0 && i < static_cast<int>(m_pages.size()) ? m_pages[i].get() : nullptr; }

 protected:
  BOOL OnInitDialog() override;
  void AddGridPage(zcmd::GridPage& page) { m_pages.push_back(std::make_unique<CGridPage>(page)); }
};

class CDlgSystemOption : public CGridSheetDialog {
 public:
  CDlgSystemOption();
  zcmd::OptionPages m_options;

 protected:
  void OnOK() override;
};

class CDlgProjectProperty : public CGridSheetDialog {
 public:
  CDlgProjectProperty();
  zcmd::LinkPropertyPage m_link;

 protected:
  void OnOK() override;
};

// One page of the new-item dialog: its kinds as an icon list.
class CNewItemPage : public zfw::CResizablePage {
 public:
  CNewItemPage(UINT templateId, int icon, std::vector<std::pair<const wchar_t*, int>> entries)
      : CResizablePage(templateId, icon), m_entries(std::move(entries)) {}
  HWND m_list = nullptr;
  std::vector<std::pair<const wchar_t*, int>> m_entries;  // text, image
  int FirstSelected() const;
  void SelectEntry(int i);

 protected:
  BOOL OnInitDialog() override;
  HIMAGELIST images_ = nullptr;
};

class CDlgAddNewItemManager : public zfw::CResizableDialog {
 public:
  CDlgAddNewItemManager();
  void Init(int kind, const wchar_t* path, const wchar_t* name, bool useHistory);

  int m_kind = 0;
  std::wstring m_path, m_name, m_resultPath;
  std::wstring m_solutionPath;  // a new project's solution, whose entry must hold its path
  bool m_useHistory = true;
  zfw::CTreePropSheet m_sheet;
  CNewItemPage m_solutionPage, m_projectPage, m_filePage;
  zcmd::FolderHistory m_history;

  // "添 加" and "浏 览" (the test hook presses them too).
  void OnOkClicked();
  void OnBrowse();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override { OnOkClicked(); }
  bool OnCommand(WORD id, WORD code) override;
  INT_PTR OnMessage(UINT msg, WPARAM w, LPARAM l, bool& handled) override;

 private:
  void ApplyPreset();
  void ReadControls();
  void WriteControls();
};

// The registry section of the application profile that keeps the folder history.
class RegistryProfile : public zcmd::ProfileStore {
 public:
  explicit RegistryProfile(const std::wstring& section);
  bool Read(const std::u16string& key, std::u16string& value) override;
  void Write(const std::u16string& key, const std::u16string& value) override;
  bool Exists(const std::u16string& key) override;
  void Remove(const std::u16string& key) override;

 private:
  std::wstring path_;
};
