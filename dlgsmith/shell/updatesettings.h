// Where updates come from, kept in the settings file as one element after
// "autoCheckUpdate":
//   <update address="https://example.org/dlgsmith/" publicKey="04...">
// Both are empty in a fresh installation; the update check stays off the
// network until both are set (key format: dlgsmith/update/signature.h).
#pragma once

#include "dlgsmith/shell/update.h"

class TiXmlElement;

namespace dlg {

UpdateSource& GetUpdateSource();
// A missing "update" element leaves the source as it was; a present one
// sets both, a missing attribute reading as empty.
void ReadUpdateSettings(const TiXmlElement* root);
void WriteUpdateSettings(TiXmlElement* root);

}  // namespace dlg
