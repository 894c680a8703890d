// The solution explorer pane (150): a tree control that mirrors the
// solution tree model, with the explorer's commands and context menus.
#pragma once

#include "ide/framework/win32/panes.h"

#include <commctrl.h>
#include "ide/workspace/shell/solutiontree.h"

class CFileView : public zfw::CDockablePane, public zshell::TreeSink, public zshell::DocumentHost {
 public:
  CFileView();
  ~CFileView() override;
  bool CreatePane(HWND frame);

  zshell::CSolutionTree m_tree;
  zshell::CFileViewModel m_model;
  HWND m_treeCtrl = nullptr;
  HWND m_toolBar = nullptr;

  bool OpenSolution(const std::wstring& path);
  void SaveSolution() { m_model.SaveSolution(); }
  bool HasSolution() const { return m_tree.SolutionItem() != nullptr; }
  // The project the build commands act on: the selected item's project.
  CProjectInfo* GetSelectedProject() const { return m_tree.GetSelectedProject(); }
  zshell::TreeItem* FindByLabelPath(const std::wstring& labels) const;

  // TreeSink
  void Inserted(zshell::TreeItem* item) override;
  void Removing(zshell::TreeItem* item) override;
  void Changed(zshell::TreeItem* item) override;
  void Selected(zshell::TreeItem* item) override;
  int FileImage(const std::u16string& path) override;
  // DocumentHost
  bool QuerySaveDocumentsUnder(const std::u16string& prefix) override;
  void CloseDocuments(const std::u16string& path, bool prefix) override;
  void OpenSourceFile(const std::u16string& path) override;
  void ShellOpen(const std::u16string& path) override;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
  void AdjustLayout(int cx, int cy) override;

 private:
  void OnContextMenu(int x, int y);
  zshell::TreeItem* ItemOf(HTREEITEM h) const;
  HIMAGELIST images_ = nullptr;
  bool syncing_ = false;
};
