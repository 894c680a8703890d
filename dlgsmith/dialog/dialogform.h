// Dialog resources: the form (header values, font, base units, controls),
// the binary dialog template in both forms, the DIALOG/DIALOGEX statement and
// the C code that builds the dialog from ordinary windows.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dlgsmith/dialog/controls.h"
#include "dlgsmith/model/resource.h"

namespace dlg {

class BinaryBuffer;
class DialogResource;

struct DialogFont {
  int32_t pointSize = 8;
  int32_t height = 0;  // -MulDiv(points, dpi, 72)
  int32_t weight = 0;
  // The template's italic byte as read (any non-zero value is italic).
  uint8_t italic = 0;
  uint8_t charset = 1;
  std::u16string face;
};

class DialogForm {
 public:
  static constexpr size_t kMaxControls = 65535;

  DialogForm(int32_t pointSize, std::u16string_view face, int32_t weight, uint8_t italic, uint8_t charset,
             const std::u16string* caption, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t style,
             uint32_t exStyle, const std::u16string* className);
  ~DialogForm();
  DialogForm(const DialogForm&) = delete;
  DialogForm& operator=(const DialogForm&) = delete;

  Control* AddControl(ControlTemplate& t);
  Control* FindControl(int32_t serial) const;
  void RemoveControl(int32_t serial);
  int32_t NewSerial();
  const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }
  // The control order is the tab and drawing order; the editor rearranges it.
  std::vector<std::unique_ptr<Control>>& MutableControls() { return controls_; }

  void ComputeBaseUnits();
  int32_t ToPixelX(int32_t du) const;
  int32_t ToPixelY(int32_t du) const;
  int32_t ToDialogX(int32_t px) const;
  int32_t ToDialogY(int32_t px) const;
  void UpdatePixelSize();

  bool UsesIconResource(int32_t value) const;
  bool UsesBitmapResource(int32_t value) const;

  // The linked menu (issue 20 brings menu resources): its ID name and value.
  void SetMenuResource(SymbolicId* menu) { menu_ = menu; }
  SymbolicId* GetMenuResource() const { return menu_; }

  DialogResource* owner = nullptr;
  bool extended = false;
  uint32_t style = 0, exStyle = 0;
  int32_t x = 0, y = 0, cx = 0, cy = 0;
  bool hasCaption = false;
  std::u16string caption;  // script form
  bool wideCaption = false;  // written L"..." (as the script wrote it)
  std::u16string className;
  // A class the template names by an ordinal (FFFF nnnn) or the script by a
  // number (CLASS 42): kept as that ordinal while className is empty.
  uint16_t classAtom = 0;
  uint32_t helpId = 0;  // DIALOGEX only
  DialogFont font;
  // The dialog names its font (FONT, DS_SETFONT). Without one the template
  // holds no font block and the system font is used: font then holds only
  // what the editor draws with.
  bool hasFont = true;
  // What the writers go by: a style the editor gave DS_SETFONT names a font too.
  bool NamesFont() const { return hasFont || (style & 0x40) != 0; }
  int32_t zoom = 0;
  int32_t baseWidth = 6, baseHeight = 13;
  int32_t pixelWidth = 0, pixelHeight = 0;
  int32_t pixelX = 0, pixelY = 0;
  // Menu reference read from a file, resolved after loading.
  int32_t menuNumber = -1;
  std::u16string menuName;

 private:
  std::vector<std::unique_ptr<Control>> controls_;
  std::set<int32_t> serials_;
  int32_t scanFrom_ = 0;
  SymbolicId* menu_ = nullptr;
};

// Seeds the serial-number generator (runs repeat; tests choose the seed).
void SeedDialogSerials(uint32_t seed);

// Template reading and writing. ReadDialogTemplate throws ReadPastEnd on
// data that ends early.
std::unique_ptr<DialogForm> ReadDialogTemplate(const uint8_t* data, size_t size);
void WriteDialogTemplate(const DialogForm& form, BinaryBuffer& buffer);

// Script statement and C code. The statement's keyword: DIALOG or DIALOGEX.
std::u16string DialogKeyword(const DialogForm& form);
int WriteRcDialog(TextStream& s, const DialogForm& form, std::u16string_view idName);
int WriteDialogStyleNames(TextStream& s, uint32_t style);
int WriteDialogWindowStyleNames(TextStream& s, uint32_t style, bool startSeries);
int WriteDialogCCode(TextStream& s, DialogForm& form, int index);

class DialogResource : public Resource {
 public:
  DialogResource() = default;
  ~DialogResource() override;
  // Gives the resource its ID (a default one when name is empty) and adopts
  // the form, or builds the default new dialog.
  void Init(std::unique_ptr<DialogForm> form, std::u16string_view name);
  DialogForm* GetForm() const { return form_.get(); }

  int GetKind() const override { return kKindDialog; }
  ResType GetType() const override { return ResType::Number(5); }
  std::u16string GetKeyword() const override;
  std::u16string GetDefaultIdPrefix() const override { return u"IDD_DIALOG"; }
  void WriteScript(TextStream& stream) override;
  int WriteCCode(TextStream& stream, int index) override;
  int64_t Serialise(BinaryBuffer& buffer) override;

 private:
  std::unique_ptr<DialogForm> form_;
};

// The default new dialog.
std::unique_ptr<DialogForm> CreateDefaultDialogForm();
// The factory entry for type 5: parses first, so that a template that does
// not parse leaves nothing registered.
void CreateDialogResource(const uint8_t* data, size_t size, const std::u16string& name, bool nameIsString,
                          uint32_t language);
// Resolves every dialog's pending menu reference once menus exist (a hook
// that the menu kind fills in), and every queued picture.
void FinishDialogLoad();
using MenuResolver = SymbolicId* (*)(int32_t number, const std::u16string& name);
void SetDialogMenuResolver(MenuResolver resolver);

// Registers the dialog kind with the resource factory.
void RegisterDialogKind();

// Applies the settings file's "default" element of one control type.
void ApplyControlTypeDefault(const std::u16string& type, const std::u16string* name, const std::u16string* id,
                             const int* width, const int* height, const bool* force);

}  // namespace dlg
