/*
 * Fills the "File" rows of the Properties panel for a file-backed resource and carries edits of
 * them back to the resource. A typed path and a browsed one both end in ShowSetFilePath, which
 * sets the path and then has the editor refreshed and its rows rebuilt. The yes/no row goes
 * another way: the editor window passes the change to FilePathRows::OnPropertyChanged and rebuilds
 * the rows itself when that returns true. The dialog choosing between a relative and an absolute
 * path is reached only through the registered designator.
 */
#include "dlgsmith/windows/editors/filepathrows.h"

#include "dlgsmith/edit/filepaths.h"
#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/windows/editorbase/resourcewindow.h"
#include "dlgsmith/windows/panels/addresource.h"
#include "dlgsmith/windows/kit/propertygrid.h"

namespace dlg {

namespace {

// The UI texts "Yes" and "No".
constexpr int32_t kYesNoTexts[2] = {42, 43};
// Dialog 127's controls.
enum : int { kDesignationRelative = 1111, kDesignationAbsolute = 1112, kDesignationPath = 1113 };

std::wstring W(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// The window whose rows these are, and its resource when it is file-backed.
ResourceWindow* EditorOf(PropertyTarget* target) { return dynamic_cast<ResourceWindow*>(target); }
// Null for a null editor as well as for a resource without a file, so callers test only this
// result before using the editor.
FileResource* ResourceOf(ResourceWindow* editor) {
  return editor ? dynamic_cast<FileResource*>(&editor->GetResource()) : nullptr;
}

// The resource reads another file, or the path changed form: the editor
// shows it, the script is to be written again, the rows show the new path.
void PathChanged(ResourceWindow& editor) {
  editor.Refresh();
  SetDocumentModified(true);
  // In a FileResourceWindow this runs FilePathRows::AddTo again, replacing the path row's text
  // while its handler is still running; the handlers must not rely on the old text afterwards.
  editor.ShowProperties();
}

// Returns an empty string on success. A refused path has already been reported to the user, and
// neither the editor nor the document's modified mark is touched.
std::u16string ShowSetFilePath(ResourceWindow& editor, FileResource& resource, const std::u16string& path) {
  std::u16string error = SetFilePath(resource, path);
  if (!error.empty()) {
    ShowMessage(error, u"Error", kMbIconError);
    return error;
  }
  PathChanged(editor);
  return {};
}

// A typed path. One edit at a time: the message box of a refused path
// must not apply the same text again when the edit loses the focus.
uint32_t PathTyped(PropertyItem*, char16_t* text, int32_t length, PropertyTarget* target, int32_t) {
  static bool applying = false;
  // The copy is taken before the text is freed, and the freeing comes before the early return, so
  // a nested or refused call releases its text too.
  const std::u16string value(text ? text : u"", text ? static_cast<size_t>(length) : 0);
  FreePropertyText(text);
  ResourceWindow* editor = EditorOf(target);
  FileResource* resource = ResourceOf(editor);
  if (applying || !resource) return 0;
  // A refused text: the grid shows the old path again.
  applying = true;
  const bool ok = ShowSetFilePath(*editor, *resource, value).empty();
  applying = false;
  return ok ? (kPropAccepted | kPropNoUndo) : 0;
}

// "...": a file of the resource's kind, put through "Path designation".
intptr_t BrowsePath(PropertyItem*, PropertyTarget* target) {
  ResourceWindow* editor = EditorOf(target);
  FileResource* resource = ResourceOf(editor);
  std::u16string chosen;
  if (!resource || !BrowseForFile(editor->Handle(), resource->GetKind(), chosen)) return 0;
  ShowSetFilePath(*editor, *resource, AskRelativePath(PayloadFolder(), chosen));
  return 0;  // the rows were made again
}

struct DesignationState {
  const PathDesignation* choice;
  std::u16string result;
};

// Only previews the path of the checked button; the result is settled on OK.
void ShowChosenForm(HWND dialog, const DesignationState& state) {
  const bool relative = IsDlgButtonChecked(dialog, kDesignationRelative) == BST_CHECKED;
  SetDlgItemTextW(dialog, kDesignationPath, W(relative ? state.choice->relative : state.choice->absolute).c_str());
}

INT_PTR CALLBACK DesignationProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored the pointer; messages sent earlier, such as WM_SETFONT,
  // must not use it.
  auto* state = reinterpret_cast<DesignationState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      state = reinterpret_cast<DesignationState*>(lParam);
      SetWindowTextW(dialog, W(GetUiString(208)).c_str());
      SetDlgItemTextW(dialog, kDesignationAbsolute, W(GetUiString(209)).c_str());
      SetDlgItemTextW(dialog, kDesignationRelative, W(GetUiString(210)).c_str());
      SetDlgItemTextW(dialog, IDOK, W(GetUiString(196)).c_str());
      // The check comes before ShowChosenForm, which reads the buttons to pick the path it
      // displays.
      CheckRadioButton(dialog, kDesignationRelative, kDesignationAbsolute, kDesignationRelative);
      ShowChosenForm(dialog, *state);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kDesignationRelative:
        case kDesignationAbsolute:
          if (HIWORD(wParam) == BN_CLICKED) ShowChosenForm(dialog, *state);
          return TRUE;
        case IDOK:
          // Nothing to do for the absolute button: AskWithDialog starts the result with the
          // absolute path.
          if (IsDlgButtonChecked(dialog, kDesignationRelative) == BST_CHECKED) state->result = state->choice->relative;
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:  // closed: the absolute path
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// The state can live on the stack because the dialog is modal. Cancel and a dialog that could not
// be created both differ from IDOK and give the absolute path.
std::u16string AskWithDialog(const PathDesignation& choice) {
  DesignationState state{&choice, choice.absolute};
  HWND owner = GetActiveWindow();
  if (DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(127), owner, DesignationProc,
                      reinterpret_cast<LPARAM>(&state)) != IDOK)
    return choice.absolute;
  return state.result;
}

}  // namespace

void InstallPathDesignationDialog() { SetPathDesignator(AskWithDialog); }

FilePathRows::FilePathRows() {
  InitCategoryItem(category_, u"File");
  path_.InitDefault();
  path_.kind = kItemText | kItemButton | kItemOwnsValue;
  path_.name = u"Path";
  path_.help = u"Specifies the file path.";
  path_.handler.change = PathTyped;
  path_.browse = BrowsePath;
  yesNo_.count = 2;
  yesNo_.texts = kYesNoTexts;
  absolute_.InitDefault();
  absolute_.kind = kItemChoice;
  // The row points into this object, so the object must stay in place while the row is in use.
  absolute_.handler.choices = &yesNo_;
  absolute_.name = u"Absolute path";
  absolute_.help = u"Specifies if the file path is absolute or relative to the current project path.";
}

void FilePathRows::AddTo(kit::PropertyGrid& grid, FileResource& resource) {
  if (!resource.HasExternalFile()) return;
  const std::u16string& path = resource.File().GetPath();
  path_.SetText(NewPropertyText(path));
  // Choice 0 is Yes, 1 is No: "C:\a.bin" has a colon at index 1 and gives 0, "res\a.bin" gives 1.
  // The length test keeps an empty path from being indexed.
  absolute_.SetChoice(path.size() >= 2 && path[1] == u':' ? 0 : 1);
  grid.AddItem(&category_);
  grid.AddItem(&path_);
  grid.AddItem(&absolute_);
}

// True means the item is one of these rows, false leaves it to the caller. The path row needs no
// work here, as PathTyped has already applied it.
bool FilePathRows::OnPropertyChanged(PropertyItem* item, FileResource& resource) {
  if (item != &absolute_) return item == &path_ || item == &category_;
  const bool absolute = absolute_.Choice() == 0;
  if (!SetFilePathAbsolute(resource, absolute)) {
    ShowMessage(resource.File().GetPath() + u"\r\nThe path has no form relative to the script's folder.", u"Dlgsmith",
                kMbIconWarning);
    // The path was not converted, so the row goes back to Yes.
    absolute_.SetChoice(0);
  } else {
    SetDocumentModified(true);
  }
  return true;
}

}  // namespace dlg
