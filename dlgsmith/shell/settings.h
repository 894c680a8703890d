// The settings file "Dlgsmith.xml" next to the program: read once at
// start-up, written when the options are confirmed and at an accepted close.
#pragma once

#include <string>

class TiXmlElement;

namespace dlg {

// The "dialog" and "imageEditor" elements, kept as data until their editors
// apply them.
struct DialogEditorSettings {
  int autoResizeType = 0;
  int gridWidth = 5, gridHeight = 5;
  bool gridVisible = false;
  int marginSize = 7;
  bool marginVisible = false;
  int snapSepSize = 5, snapSmallSepSize = 2;
  bool snapVisible = false;
};

struct ImageEditorSettings {
  bool pixelGrid = true;
  bool textureGrid = true;
  uint32_t textureColor1 = 0x00CCCCCC;
  uint32_t textureColor2 = 0x00FFFFFF;
  uint32_t background = 0x00F5DCD7;
  uint32_t invertBackground = 0x008040FF;
};

DialogEditorSettings& GetDialogEditorSettings();
ImageEditorSettings& GetImageEditorSettings();
// The "dialog" element's "default" children, kept as read until the control
// types exist to take them.
std::string& DialogDefaultsXml();

void ResetDialogEditorSettings();
// Reads the file; a missing or malformed file leaves every setting as it was.
// The language file of a language other than "Default" replaces the UI texts.
bool LoadSettingsFrom(const std::u16string& path);
bool SaveSettingsTo(const std::u16string& path);
// The program folder's "Dlgsmith.xml".
void LoadSettings();
void SaveSettings();
// The first start: no settings file could be read and no include path is
// configured. The program then asks once whether to configure them and
// writes the settings file, whatever the answer, so that the next start
// is no first start.
bool IncludePathsQuestionDue();
bool IncludePathsQuestionDue(bool settingsRead);

bool ReadBoolSetting(const TiXmlElement* parent, const char* child, bool defaultValue);
void WriteBoolSetting(TiXmlElement* parent, const char* child, bool value);

}  // namespace dlg
