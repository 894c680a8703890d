/*
 * Moves the one process-wide update source between memory and the settings XML; reading and
 * writing both go through GetUpdateSource.
 */
#include "dlgsmith/shell/updatesettings.h"

#include <tinyxml.h>

#include "port/port.h"

namespace dlg {

UpdateSource& GetUpdateSource() {
  static UpdateSource source;
  return source;
}

void ReadUpdateSettings(const TiXmlElement* root) {
  const TiXmlElement* e = root ? root->FirstChildElement("update") : nullptr;
  if (!e) return;
  const char* address = e->Attribute("address");
  const char* key = e->Attribute("publicKey");
  UpdateSource& source = GetUpdateSource();
  source.address = address ? port::FromUtf8(address) : std::u16string();
  source.publicKey = key ? key : "";
}

// InsertEndChild adds a copy, so the local element may end here. Unlike in ReadUpdateSettings,
// root must not be null.
void WriteUpdateSettings(TiXmlElement* root) {
  const UpdateSource& source = GetUpdateSource();
  TiXmlElement e("update");
  e.SetAttribute("address", port::ToUtf8(source.address));
  e.SetAttribute("publicKey", source.publicKey);
  root->InsertEndChild(e);
}

}  // namespace dlg
