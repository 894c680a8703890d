/*
 * Produces the code view's text through the model's writers and converts such text to RTF, each
 * function filling a local buffer and returning its contents.
 */
#include "dlgsmith/edit/codeview.h"

#include "dlgsmith/model/ccode.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/textstream.h"
#include "dlgsmith/script/rtf.h"

namespace dlg {

std::u16string CodeViewText(bool cCode, Resource* resource) {
  TextBuffer text;
  if (resource)
    WriteRcText(*resource, text);
  else if (cCode)
    WriteCCode(text);
  else
    WriteRcScript(text, true);
  return text.ToString();
}

std::string CodeViewRtf(const std::u16string& text, bool* complete) {
  MemoryTextStream rtf;
  int result = WriteRcAsRtf(text, rtf);
  // The flag is optional, and the RTF is returned whatever the result.
  if (complete) *complete = result == 1;
  return rtf.ToString();
}

}  // namespace dlg
