/*
 * Asks the user what an add command needs to know and passes the answers to the functions that
 * create and file the resource. RunAddCommand is the entry: it picks the questions by command
 * number, and a cancelled one returns an empty result before anything is filed. The dialogs hand
 * their answers back in different ways: the source dialog through its return code, the custom-type
 * dialog through a state struct on the caller's stack, and the bitmap dialog through the shared
 * LastNewBitmapChoice. Number fields are edit controls subclassed with NumberFieldProc, which asks
 * the parent dialog for their range.
 */
#include "dlgsmith/windows/panels/addresource.h"

#include <commctrl.h>
#include <commdlg.h>

#include <string>

#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/kinds/images.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/symbols.h"

#include "dlgsmith/shell/numberfield.h"
#include "dlgsmith/windows/kit/filedialog.h"

namespace dlg {

namespace {

// Together with NumberFieldProc this id names the subclass, so setting and removing it must use
// the same pair.
constexpr UINT_PTR kNumberFieldId = 0x4E46;

// On Windows wchar_t and char16_t are both 16 bits wide, so copying unit by unit keeps the text
// unchanged.
std::wstring Wide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

std::u16string U16(const wchar_t* s) { return std::u16string(s, s + wcslen(s)); }

// The filter of the open-file dialog for a kind.
const wchar_t* FileFilter(int kind) {
  // Each filter is a list of label and pattern pairs with a null after every string. The literal's
  // own terminator adds the second null that ends the list.
  switch (kind) {
    case kKindBitmap: return L"Bitmap files (*.bmp)\0*.bmp\0All files (*.*)\0*.*\0";
    case kKindIconGroup: return L"Icon files (*.ico)\0*.ico\0All files (*.*)\0*.*\0";
    case kKindCursorGroup: return L"Cursor files (*.cur)\0*.cur\0All files (*.*)\0*.*\0";
    case kKindManifest: return L"Manifest files (*.xml;*.manifest)\0*.xml;*.manifest\0All files (*.*)\0*.*\0";
    case kKindHtml: return L"HTML files (*.htm;*.html)\0*.htm;*.html\0All files (*.*)\0*.*\0";
  }
  return L"All files (*.*)\0*.*\0";
}

const wchar_t* DefaultExtension(int kind) {
  switch (kind) {
    case kKindBitmap: return L"bmp";
    case kKindIconGroup: return L"ico";
    case kKindCursorGroup: return L"cur";
    case kKindManifest: return L"xml";
    case kKindHtml: return L"html";
  }
  return nullptr;
}

// Where a new manifest's generated file goes (script documents).
bool AskManifestFile(HWND owner, std::u16string& path) {
  kit::FileDialogRequest request;
  request.owner = owner;
  request.save = true;
  request.filter = FileFilter(kKindManifest);
  request.defaultExtension = L"xml";
  request.initialName = L"manifest.xml";
  request.initialFolder = Wide(GetDocument().folder);
  std::wstring chosen;
  if (!kit::AskFileName(request, chosen)) return false;
  path = std::u16string(chosen.begin(), chosen.end());
  return true;
}

// Carries the dialog's result to AskCustomType. It stays null unless OK was pressed with a type
// that could be made.
struct CustomTypeState {
  std::unique_ptr<FileResource> made;
};

INT_PTR CALLBACK CustomTypeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored the pointer, as some messages arrive earlier. Only the OK
  // branch uses it.
  auto* state = reinterpret_cast<CustomTypeState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      // The custom type names known so far (numbered from 0x10000 up).
      for (uint32_t n = 0x10000;; ++n) {
        const std::u16string* name = CustomTypeName(n);
        if (!name) break;
        SendDlgItemMessageW(dialog, 1092, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(*name).c_str()));
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        wchar_t text[256] = L"";
        GetDlgItemTextW(dialog, 1092, text, 256);
        const bool ordinal = IsDlgButtonChecked(dialog, 1093) == BST_CHECKED;
        std::unique_ptr<FileResource> made = NewResourceOfType(U16(text), ordinal);
        // A type that cannot be made leaves the dialog open, so the user can correct the entry or
        // cancel.
        if (!made) {
          if (ordinal) ShowMessage(u"Invalid ordinal identifier", u"Dlgsmith", kMbIconError);
          else MessageBeep(MB_OK);
          return TRUE;
        }
        state->made = std::move(made);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
  }
  return FALSE;
}


// A hidden edit control that tries a keystroke or a paste on a copy of the
// field's text first.
HWND AuxiliaryEdit() {
  // Created on first use and shared by all number fields. That works because each trial sets its
  // text and selection afresh.
  static HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_POPUP | ES_AUTOHSCROLL, 0, 0, 0, 0, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
  return edit;
}

std::wstring TextOf(HWND window, int limit) {
  // The extra place is for the terminating null that GetWindowTextW writes; the text is then cut
  // to the length really copied.
  std::wstring text(static_cast<size_t>(limit) + 1, L'\0');
  const int length = GetWindowTextW(window, text.data(), limit + 1);
  text.resize(static_cast<size_t>(std::max(0, length)));
  return text;
}

LRESULT CALLBACK NumberFieldProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  switch (message) {
    case WM_CHAR:
    // The message is tried on the copy with the same selection, because typing or pasting replaces
    // the selected text. With "125" and the caret after the 2, typing x makes the copy "12x5"; the
    // beep follows and the field never sees the key. An accepted message goes on to the real field
    // through DefSubclassProc.
    case WM_PASTE: {
      HWND aux = AuxiliaryEdit();
      SetWindowTextW(aux, TextOf(edit, 124).c_str());
      DWORD start = 0, end = 0;
      SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      SendMessageW(aux, EM_SETSEL, start, end);
      SendMessageW(aux, message, wParam, lParam);
      const std::wstring result = TextOf(aux, 200);
      if (!IsNumberFieldText(std::u16string(result.begin(), result.end()))) {
        MessageBeep(0xFFFFFFFF);
        return 0;
      }
      break;
    }
    case WM_KILLFOCUS: {
      // The edit control finishes losing the focus before its text is replaced.
      LRESULT r = DefSubclassProc(edit, message, wParam, lParam);
      // These limits stand when the parent does not answer the two range messages, which write
      // straight into the variables.
      int lowest = 0, highest = 0x7FFFFFFF;
      HWND parent = GetParent(edit);
      SendMessageW(parent, UM_GET_MIN, 0, reinterpret_cast<LPARAM>(&lowest));
      SendMessageW(parent, UM_GET_MAX, 0, reinterpret_cast<LPARAM>(&highest));
      const std::wstring text = TextOf(edit, 32);
      if (auto settled = SettleNumberField(std::u16string(text.begin(), text.end()), lowest, highest))
        SetWindowTextW(edit, Wide(*settled).c_str());
      return r;
    }
    case WM_NCDESTROY:
      // The subclass has to come off before the window is gone; the message itself still goes down
      // the chain below.
      RemoveWindowSubclass(edit, NumberFieldProc, kNumberFieldId);
      break;
  }
  return DefSubclassProc(edit, message, wParam, lParam);
}

INT_PTR CALLBACK SourceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CheckRadioButton(dialog, 1090, 1091, 1090);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) EndDialog(dialog, IsDlgButtonChecked(dialog, 1090) == BST_CHECKED ? 1 : 2);
      else if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}

// A side that cannot be read, such as an empty field, counts as 0 in the size text.
void UpdateSizeLabel(HWND dialog) {
  BOOL okW = FALSE, okH = FALSE;
  const int w = static_cast<int>(GetDlgItemInt(dialog, 1081, &okW, FALSE));
  const int h = static_cast<int>(GetDlgItemInt(dialog, 1083, &okH, FALSE));
  const int type = static_cast<int>(SendDlgItemMessageW(dialog, 1085, CB_GETCURSEL, 0, 0));
  SetDlgItemTextW(dialog, 1086, Wide(NewBitmapSizeText(okW ? w : 0, okH ? h : 0, type)).c_str());
}

INT_PTR CALLBACK NewBitmapDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const NewBitmapChoice& last = LastNewBitmapChoice();
      // The up-down controls get the same 1 to 10000 that UM_GET_MIN and UM_GET_MAX report for
      // typed text; change them together.
      for (int id : {1082, 1084}) SendDlgItemMessageW(dialog, id, UDM_SETRANGE32, 1, 10000);
      SetDlgItemInt(dialog, 1081, static_cast<UINT>(last.width), FALSE);
      SetDlgItemInt(dialog, 1083, static_cast<UINT>(last.height), FALSE);
      SubclassNumberEdit(GetDlgItem(dialog, 1081));
      SubclassNumberEdit(GetDlgItem(dialog, 1083));
      // The order matters: the list position is kept as typeIndex and later picks the depth from
      // kNewBitmapDepths. The count must also agree with the check against 5 on OK.
      for (const wchar_t* t : {L"Monochrome (1-bit)", L"16 Colors (4-bit)", L"256 Colors (8-bit)", L"True Color (24-bit)",
                               L"Windows XP (32-bit)"})
        SendDlgItemMessageW(dialog, 1085, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
      SendDlgItemMessageW(dialog, 1085, CB_SETCURSEL, static_cast<WPARAM>(last.typeIndex), 0);
      // Filling the two fields already triggers EN_CHANGE, but at that point the type list has no
      // selection yet, so the text is worked out again here.
      UpdateSizeLabel(dialog);
      return TRUE;
    }
    case UM_GET_MIN:
      *reinterpret_cast<int*>(lParam) = 1;
      return TRUE;
    case UM_GET_MAX:
      *reinterpret_cast<int*>(lParam) = 10000;
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if ((id == 1081 || id == 1083) && HIWORD(wParam) == EN_CHANGE) UpdateSizeLabel(dialog);
      else if (id == 1085 && HIWORD(wParam) == CBN_SELCHANGE) UpdateSizeLabel(dialog);
      else if (id == IDOK) {
        // A reference to the shared choice: writing to it both remembers the values for the next
        // time and hands them to RunAddCommand.
        NewBitmapChoice& last = LastNewBitmapChoice();
        BOOL ok = FALSE;
        // Clamped here as well, because Enter can press OK while the field still has the focus,
        // before WM_KILLFOCUS has settled its text.
        last.width = ClampBitmapSide(static_cast<int>(GetDlgItemInt(dialog, 1081, &ok, TRUE)));
        last.height = ClampBitmapSide(static_cast<int>(GetDlgItemInt(dialog, 1083, &ok, TRUE)));
        const LRESULT type = SendDlgItemMessageW(dialog, 1085, CB_GETCURSEL, 0, 0);
        // With no type selected the index is -1, and the previous type is kept.
        if (type >= 0 && type < 5) last.typeIndex = static_cast<int>(type);
        EndDialog(dialog, IDOK);
      } else if (id == IDCANCEL) {
        EndDialog(dialog, 0);
      }
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

void SubclassNumberEdit(HWND edit) { SetWindowSubclass(edit, NumberFieldProc, kNumberFieldId, 0); }

// A dialog that cannot be created gives -1, which matches no case in RunAddCommand and so ends
// like a cancel.
int AskNewResourceSource(HWND owner) {
  return static_cast<int>(
      DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(136), owner, SourceDialogProc, 0));
}

bool AskNewBitmap(HWND owner) {
  return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(137), owner, NewBitmapDialogProc, 0) == IDOK;
}

bool BrowseForFile(HWND owner, int kind, std::u16string& path) {
  kit::FileDialogRequest request;
  request.owner = owner;
  request.filter = FileFilter(kind);
  request.defaultExtension = DefaultExtension(kind);
  request.initialFolder = Wide(GetDocument().folder);
  std::wstring chosen;
  if (!kit::AskFileName(request, chosen)) return false;
  path = std::u16string(chosen.begin(), chosen.end());
  return true;
}

std::unique_ptr<FileResource> AskCustomType(HWND owner) {
  // The state may live on the stack, since DialogBoxParamW returns only after the dialog has
  // closed.
  CustomTypeState state;
  if (DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128), owner, CustomTypeProc,
                      reinterpret_cast<LPARAM>(&state)) != IDOK)
    return nullptr;
  return std::move(state.made);
}

AddedResources RunAddCommand(HWND owner, int command) {
  // An empty result stands for no open document, a cancelled question and an unknown command
  // alike.
  if (!GetDocument().open) return {};
  switch (command) {
    case 40102: return AddNewDialog();
    case 40101: return AddNewMenu();
    case 40104: return AddNewAccelerators();
    case 40105: return AddNewVersion();
    case 40106: return AddNewToolbar();
    case 40103: {
      // The suggested language is passed by reference, and the string table is made with whatever
      // it holds after the dialog.
      uint32_t language = NewResourceLanguage();
      if (!ChooseLanguage(owner, language)) return {};
      return AddNewStringTable(language);
    }
    case 40099:
    case 40100:
    case 40110: {
      const int kind = command == 40099 ? kKindBitmap : command == 40100 ? kKindIconGroup : kKindCursorGroup;
      switch (AskNewResourceSource(owner)) {
        case 1: {
          std::u16string path;
          if (!BrowseForFile(owner, kind, path)) return {};
          return AddResourceFromFile(NewFileBackedResource(kind), path);
        }
        // A new icon or cursor group needs no further question; only a bitmap asks for its size
        // and depth.
        case 2:
          if (kind != kKindBitmap) return AddNewImageGroup(kind == kKindCursorGroup);
          if (!AskNewBitmap(owner)) return {};
          {
            const NewBitmapChoice& c = LastNewBitmapChoice();
            return AddNewBitmap(c.width, c.height, kNewBitmapDepths[c.typeIndex]);
          }
      }
      return {};
    }
    case 40109: {
      // Checked before any question, so the user is not asked for a file that could not be used.
      if (FindManifest()) {
        ShowMessage(u"Only one Manifest is allowed", u"Error", kMbIconError);
        return {};
      }
      std::u16string path;
      if (ShowMessage(u"Do you want Dlgsmith to generate a manifest.xml file for you?", u"Dlgsmith",
                      kMbYesNo | kMbIconQuestion) == kIdYes) {
        // A binary document takes the generated manifest with an empty path; for other documents
        // the user first chooses where the file goes.
        if (IsBinaryDocument()) return AddBuiltInManifest(u"");
        if (!AskManifestFile(owner, path)) return {};
        return AddBuiltInManifest(path);
      }
      if (!BrowseForFile(owner, kKindManifest, path)) return {};
      return AddResourceFromFile(NewFileBackedResource(kKindManifest), path);
    }
    case 40098: {
      std::unique_ptr<FileResource> made = AskCustomType(owner);
      if (!made) return {};
      std::u16string path;
      if (!BrowseForFile(owner, made->GetKind(), path)) {
        // The resource is dropped here without being filed, so its name is given up first. On
        // success, ownership moves into AddResourceFromFile.
        made->ReleaseName();
        return {};
      }
      return AddResourceFromFile(std::move(made), path);
    }
  }
  return {};
}

}  // namespace dlg
