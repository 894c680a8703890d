// The "File" rows of the Properties panel for file-backed resources whose
// payload is named by an external file: "Path" (the path as the script
// writes it, typed in place or chosen with "...") and "Absolute path"
// (Yes/No: the stored path absolute or relative to the script's folder),
// and the question "Path designation" a chosen file is put through.
#pragma once

#include <windows.h>

#include <string>

#include "dlgsmith/model/propertyitem.h"

namespace dlg {

class FileResource;
namespace kit {
class PropertyGrid;
}

// Makes AskRelativePath ask with dialog 127 "Path designation".
void InstallPathDesignationDialog();

class FilePathRows {
 public:
  FilePathRows();
  FilePathRows(const FilePathRows&) = delete;
  FilePathRows& operator=(const FilePathRows&) = delete;

  // Adds the rows to the grid (between its BeginUpdate and EndUpdate) while
  // the resource's payload is named by an external file.
  void AddTo(kit::PropertyGrid& grid, FileResource& resource);
  // "Absolute path" chosen in the grid: the path changes form (a warning
  // when no relative form exists). False for rows that are not these.
  bool OnPropertyChanged(PropertyItem* item, FileResource& resource);

 private:
  PropertyItem category_, path_, absolute_;
  ChoiceTable yesNo_;
};

}  // namespace dlg
