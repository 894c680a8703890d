// The settings dialogs' pages apart from their windows: each page's data
// members, the groups and items its grid gets on first display, and the
// read-back by position on OK. The options dialog has seven pages, the
// project properties one; the window side hosts these grids.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ide/framework/propgrid.h"
#include "ide/workspace/model/look.h"

struct CSystemOptions;
struct CProjectInfo;

namespace zcmd {

// A grid page: the grid exists once the page was first shown; StoreValues
// reads it back only then.
class GridPage {
 public:
  virtual ~GridPage() = default;
  // Builds the grid with the page's groups; a second call does nothing.
  // Answers the grid.
  zfw::CMFCPropertyGridCtrl* Build();
  void StoreValues() {
    if (m_grid) Store(*m_grid);
  }
  zfw::CMFCPropertyGridCtrl* Grid() const { return m_grid.get(); }
  virtual int TemplateId() const = 0;
  virtual const char16_t* Caption() const = 0;
  virtual int IconId() const = 0;

 protected:
  virtual void AddItems(zfw::CMFCPropertyGridCtrl& grid) = 0;
  virtual void Store(const zfw::CMFCPropertyGridCtrl& grid) = 0;

 private:
  std::unique_ptr<zfw::CMFCPropertyGridCtrl> m_grid;
};

class CommonOptionPage : public GridPage {
 public:
  int32_t m_updateAtStart = 0;
  int TemplateId() const override { return 382; }
  const char16_t* Caption() const override { return u"常规项"; }
  int IconId() const override { return 383; }

 protected:
  void AddItems(zfw::CMFCPropertyGridCtrl& grid) override;
  void Store(const zfw::CMFCPropertyGridCtrl& grid) override;
};

// The compiler, assembler, linker and disassembler pages: file items.
class ProgramOptionPage : public GridPage {
 public:
  enum Which { Zml, Zasm, Linker, Dzasm };
  explicit ProgramOptionPage(Which which) : m_which(which) {}
  std::u16string m_programPath;   // the linker page's m_linkerPath
  std::u16string m_languageFile;  // not on the linker page
  int TemplateId() const override;
  const char16_t* Caption() const override;
  int IconId() const override;

 protected:
  void AddItems(zfw::CMFCPropertyGridCtrl& grid) override;
  void Store(const zfw::CMFCPropertyGridCtrl& grid) override;

 private:
  Which m_which;
};

class EditorOptionPage : public GridPage {
 public:
  explicit EditorOptionPage(bool zasm) : m_colors(zasm ? 21 : 10), m_zasm(zasm) {}
  std::u16string m_syntaxWordFile, m_selectListFile, m_templateDir, m_autoCompleteFile, m_tipFile;
  std::vector<ColorRef> m_colors;
  LogFont m_font;
  int32_t m_showLineNumbers = 0, m_showBookmarks = 0, m_showFolding = 0, m_autoSave = 0;
  int TemplateId() const override { return m_zasm ? 313 : 387; }
  const char16_t* Caption() const override { return m_zasm ? u"汇编编辑器" : u"中间语言编辑器"; }
  int IconId() const override { return 328; }
  bool IsZasm() const { return m_zasm; }

 protected:
  void AddItems(zfw::CMFCPropertyGridCtrl& grid) override;
  void Store(const zfw::CMFCPropertyGridCtrl& grid) override;

 private:
  bool m_zasm;
};

// The seven pages of the options dialog, in tree order.
class OptionPages {
 public:
  CommonOptionPage common;
  ProgramOptionPage zml{ProgramOptionPage::Zml};
  ProgramOptionPage zasm{ProgramOptionPage::Zasm};
  ProgramOptionPage linker{ProgramOptionPage::Linker};
  EditorOptionPage zmlEdit{false};
  EditorOptionPage zasmEdit{true};
  ProgramOptionPage dzasm{ProgramOptionPage::Dzasm};

  std::vector<GridPage*> Pages();
  // The caller's copy into the pages before the modal run.
  void CopyFrom(const CSystemOptions& options);
  // OK: every page that has a grid reads it back, in tree order.
  void StoreValues();
  // True when any page's grid has its marking of modified values on.
  bool AnyPageChanged();
  // The copy back after OK (the update flag as 0 or 1).
  void CopyTo(CSystemOptions& options) const;
  // After StoreValues: the first value the option file cannot hold, as a
  // message; empty when all fit.
  std::u16string StoreRefusal() const;
};

// The project properties' only page ("链接器", template 376).
class LinkPropertyPage : public GridPage {
 public:
  std::u16string m_codeDir, m_resourceDir;
  int32_t m_programType = 0, m_subsystem = 0;
  std::u16string m_debugIntermediateDir, m_debugTargetPath, m_releaseIntermediateDir, m_releaseTargetPath;
  int TemplateId() const override { return 376; }
  const char16_t* Caption() const override { return u"链接器"; }
  int IconId() const override { return 329; }
  void CopyFrom(const CProjectInfo& project);
  void CopyTo(CProjectInfo& project) const;
  // After StoreValues: stores each folder and output path in the form that
  // reads back as the file typed, then answers the first setting that
  // cannot be kept (not storable in the project file, not a path, an output
  // over a file of the project, the two modes sharing a folder or program,
  // a kind that cannot be built), as a message; empty when all hold.
  std::u16string StoreRefusal();
  // The project file the paths are taken from (set by CopyFrom).
  std::u16string m_projectFilePath;

 protected:
  void AddItems(zfw::CMFCPropertyGridCtrl& grid) override;
  void Store(const zfw::CMFCPropertyGridCtrl& grid) override;
};

// The default colour ("默认") of an editor page's colour row.
ColorRef EditorDefaultColor(bool zasm, size_t row);

}  // namespace zcmd
