// The debugger windows' handling of outside input: a "BinaryData" block
// that any program may put on the clipboard, pasted into a hex view at a
// position; a clipboard text checked and normalised by the hex number box;
// and watch rows built from variable descriptions whose sizes, offsets
// and dimensions need not agree with their value bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ide/debugger/ui/hexnumber.h"
#include "ide/debugger/ui/hexview.h"
#include "ide/debugger/ui/watchrows.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  uint32_t U32() { return Byte() | Byte() << 8 | Byte() << 16 | static_cast<uint32_t>(Byte()) << 24; }
  std::vector<uint8_t> Bytes(size_t max) {
    size_t k = std::min<size_t>(Byte() % (max + 1), n);
    std::vector<uint8_t> out(p, p + k);
    p += k;
    n -= k;
    return out;
  }
};

zdbg::WatchVariable Variable(Reader& r, int depth) {
  zdbg::WatchVariable v;
  v.name = u"v";
  v.typeName = u"t";
  uint8_t flags = r.Byte();
  v.hasType = flags & 1;
  v.typeKind = static_cast<int32_t>(r.Byte() % 7);
  v.typeNumber = static_cast<int32_t>(r.Byte()) - 8;
  v.typeSize = static_cast<int32_t>(r.U32());
  v.address = r.U32();
  int dims = r.Byte() % 4;
  for (int i = 0; i < dims; ++i) v.dims.push_back(static_cast<int32_t>(r.U32() % 70000) - 8);
  v.value = r.Bytes(64);
  int members = depth < 2 ? r.Byte() % 4 : 0;
  for (int i = 0; i < members; ++i) v.members.push_back(Variable(r, depth + 1));
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r{data, size};
  uint8_t mode = r.Byte();
  if (mode % 3 == 0) {
    // Paste a block into a view of up to 300 bytes at a caret or selection.
    std::vector<uint8_t> buffer(r.Byte() + r.Byte() % 45);
    zdbg::HexViewModel v;
    v.SetMetrics(1 + r.Byte() % 12, 1 + r.Byte() % 20);
    v.SetBytesPerRow(r.Byte() % 33, r.Byte() & 1);
    v.SetShowAddress(r.Byte() & 1);
    v.SetShowChars(r.Byte() & 1);
    v.SetData(static_cast<uint32_t>(buffer.size()), buffer.empty() ? nullptr : buffer.data());
    v.SetClientSize(r.Byte() * 4, r.Byte() * 2);
    v.SetFocus(true);
    v.SetCaret(r.U32() % (buffer.size() + 1), r.Byte() & 1);
    if (r.Byte() & 1) v.KeyDown(zdbg::HexKey::kRight, true);
    std::vector<uint8_t> block(r.p, r.p + r.n);
    v.Paste(block.data(), block.size());
    v.CopyText();
    v.CopyBlock();
    v.Caret();
    for (uint32_t row = 0; row < v.rowCount() && row < 64; ++row) v.RowHex(row), v.RowChars(row);
  } else if (mode % 3 == 1) {
    zdbg::HexNumberEdit e;
    std::vector<uint8_t> t = r.Bytes(12);
    for (uint8_t b : t) e.text += static_cast<char16_t>(b);
    e.selStart = r.Byte() % (e.text.size() + 1);
    e.selEnd = e.selStart + r.Byte() % (e.text.size() - e.selStart + 1);
    std::u16string paste;
    while (r.n >= 2) paste += static_cast<char16_t>(r.Byte() | r.Byte() << 8);
    zdbg::HexNumberPasteAcceptable(e, paste);
    std::u16string n = zdbg::HexNumberNormalizePaste(paste);
    zdbg::HexNumberValue(n);
    zdbg::HexNumberConvert(n);
    zdbg::HexNumberMenu(e, true, false, &paste);
    char16_t ch = paste.empty() ? u'0' : paste[0];
    zdbg::HexNumberFilterChar(e, &ch);
  } else {
    std::vector<zdbg::WatchVariable> list;
    int count = 1 + r.Byte() % 4;
    for (int i = 0; i < count; ++i) list.push_back(Variable(r, 0));
    std::vector<zdbg::WatchRow> rows = zdbg::BuildWatchRows(list);
    zdbg::DumpWatchRows(rows);
  }
  return 0;
}
