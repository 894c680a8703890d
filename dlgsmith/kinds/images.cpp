#include "dlgsmith/kinds/images.h"

namespace dlg {

Resource* FindImageResource(std::u16string_view name, uint32_t type, uint32_t language) {
  std::u16string wanted = UpperAscii(name);
  for (auto& r : GetDocument().resources) {
    ResType t = r->GetType();
    if (t.isName || t.number != type) continue;
    if (language != 0 && r->language != language) continue;
    if (UpperAscii(r->GetName()) == wanted) return r.get();
  }
  return nullptr;
}

}  // namespace dlg
