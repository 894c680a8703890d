/*
 * Holds the default script template and the one Settings object, which is built on the first
 * GetSettings call and shared by later callers.
 */
#include "dlgsmith/model/options.h"

namespace dlg {

const char16_t kDefaultScriptTemplate[] =
    u"#include <windows.h>\r\n#include <commctrl.h>\r\n#include <richedit.h>\r\n"
    u"#include \"%RESOURCE_HEADER%\"\r\n\r\n%RESOURCES%";

void Settings::SetHeaderName(const std::u16string& name) {
  headerName = name.empty() ? u"resource.h" : name;
  quotedHeaderName = u"\"" + headerName + u"\"";
}

Settings& GetSettings() {
  static Settings settings;
  return settings;
}

}  // namespace dlg
