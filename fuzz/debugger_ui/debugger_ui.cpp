// The debugger windows' handling of outside input: a "BinaryData" block
// that any program may put on the clipboard, pasted into a hex view at a
// position; a clipboard text checked and normalised by the hex number box;
// and watch rows built from variable descriptions whose sizes, offsets
// and dimensions need not agree with their value bytes, whole or opened
// row by row, with structures whose members share one list at every level
// (a type whose members are of its own type).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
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
  v.hasValue = !(flags & 2);
  int members = depth < 2 ? r.Byte() % 4 : 0;
  for (int i = 0; i < members; ++i) v.members.push_back(Variable(r, depth + 1));
  return v;
}

// A structure of k members of its own type, levels deep, each level's
// members sharing the list below them, as the tracer hands such a type over.
zdbg::WatchVariable SelfReferencing(Reader& r) {
  int k = 1 + r.Byte() % 8, levels = r.Byte() % 9;
  zdbg::WatchVariable proto = Variable(r, 2);
  proto.hasType = true;
  proto.typeKind = 2 + (r.Byte() & 1);
  zdbg::WatchMembers below;
  for (int level = 0; level < levels; ++level) {
    std::vector<zdbg::WatchVariable> members;
    for (int i = 0; i < k; ++i) {
      zdbg::WatchVariable m = proto;
      m.address = r.Byte();
      if (r.Byte() & 1) m.dims = {static_cast<int32_t>(r.Byte() % 5)};
      m.members = below;
      members.push_back(m);
    }
    below = zdbg::WatchMembers(std::make_shared<const std::vector<zdbg::WatchVariable>>(std::move(members)));
  }
  proto.members = below;
  return proto;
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
    bool lazy = mode & 4;
    int count = 1 + r.Byte() % 4;
    for (int i = 0; i < count; ++i) list.push_back(lazy && (r.Byte() & 1) ? SelfReferencing(r) : Variable(r, 0));
    if (!lazy) {
      std::vector<zdbg::WatchRow> rows = zdbg::BuildWatchRows(list);
      zdbg::DumpWatchRows(rows);
      return 0;
    }
    // Open rows as a user does: a path of picks, then everything under one
    // row up to a budget.
    zdbg::WatchTree tree(list);
    std::vector<const zdbg::WatchRow*> opened;
    for (const zdbg::WatchRow& root : tree.Roots()) {
      const zdbg::WatchRow* row = &root;
      while (r.n && tree.Expand(*row) && !row->children.empty()) row = &row->children[r.Byte() % row->children.size()];
    }
    if (!tree.Roots().empty()) tree.ExpandAll(tree.Roots()[r.Byte() % tree.Roots().size()], opened, 3000);
    zdbg::DumpWatchRows(tree.Roots());
  }
  return 0;
}
