// Toolbar resources: the reader against hand-made bytes, and ZLIDE's own
// resource script compiled by windres (an independent compiler): every
// toolbar reads, its image strip holds one 16x15 image per button, and no
// resource (string blocks included) is written twice.
// Also the line-jump box's reading of its text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ide/framework/toolbarres.h"

using namespace zfw;

namespace {

std::vector<uint8_t> Words(std::initializer_list<int> words) {
  std::vector<uint8_t> b;
  for (int w : words) {
    b.push_back(static_cast<uint8_t>(w & 0xFF));
    b.push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
  }
  return b;
}

}  // namespace

TEST(ToolBarResource, ButtonsTakeImagesInOrderSkippingSeparators) {
  std::vector<uint8_t> b = Words({1, 16, 15, 5, 32903, 0, 57603, 0, 57664});
  ToolBarResource r;
  ASSERT_TRUE(ParseToolBarResource(b.data(), b.size(), r));
  EXPECT_EQ(r.imageWidth, 16);
  EXPECT_EQ(r.imageHeight, 15);
  ASSERT_EQ(r.items.size(), 5u);
  const int commands[] = {32903, 0, 57603, 0, 57664}, images[] = {0, -1, 1, -1, 2};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(r.items[i].command, commands[i]) << i;
    EXPECT_EQ(r.items[i].image, images[i]) << i;
  }
  EXPECT_EQ(r.ImageCount(), 3);
}

TEST(ToolBarResource, RefusesWhatIsNotAToolbar) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"header cut short", Words({1, 16, 15})},
      {"version 2", Words({2, 16, 15, 1, 100})},
      {"no image width", Words({1, 0, 15, 1, 100})},
      {"items past the end", Words({1, 16, 15, 3, 100, 101})},
      // The DWORD layout some resource compilers write for their TOOLBAR statement.
      {"dword layout", {16, 0, 0, 0, 15, 0, 0, 0, 1, 0, 0, 0, 0x87, 0x80, 0, 0}},
  };
  for (const Case& c : cases) {
    ToolBarResource r;
    EXPECT_FALSE(ParseToolBarResource(c.bytes.data(), c.bytes.size(), r)) << c.what;
    EXPECT_TRUE(r.items.empty()) << c.what;
  }
  std::vector<uint8_t> none = Words({1, 16, 15, 0});
  ToolBarResource r;
  EXPECT_TRUE(ParseToolBarResource(none.data(), none.size(), r));
  EXPECT_EQ(r.ImageCount(), 0);
}

#ifdef ZT_WINDRES
namespace {

struct Resource {
  int type = 0, id = 0;
  std::vector<uint8_t> data;
};

// Walks a .res file: each entry a header (sizes, type, name, ...) and data.
std::vector<Resource> ReadRes(const std::vector<uint8_t>& d) {
  auto u32 = [&](size_t p) { return d[p] | d[p + 1] << 8 | d[p + 2] << 16 | static_cast<uint32_t>(d[p + 3]) << 24; };
  auto u16 = [&](size_t p) { return d[p] | d[p + 1] << 8; };
  std::vector<Resource> out;
  size_t p = 0;
  while (p + 16 <= d.size()) {
    uint32_t dataSize = u32(p), headerSize = u32(p + 4);
    size_t q = p + 8;
    int ids[2] = {-1, -1};
    for (int& id : ids) {
      if (u16(q) == 0xFFFF) {
        id = u16(q + 2);
        q += 4;
      } else {
        while (u16(q)) q += 2;
        q += 2;
      }
    }
    if (p + headerSize + dataSize > d.size()) break;
    out.push_back({ids[0], ids[1], std::vector<uint8_t>(d.begin() + static_cast<long>(p + headerSize),
                                                        d.begin() + static_cast<long>(p + headerSize + dataSize))});
    p = (p + headerSize + dataSize + 3) & ~size_t{3};
  }
  return out;
}

}  // namespace

TEST(ToolBarResource, ZlideToolbarsMatchTheirImageStrips) {
  std::string rc = std::string(ZT_SOURCE_DIR) + "/ide/workspace/shell/win32/zlide.rc";
  // The script includes the dialogs of the other parts of the IDE.
  std::string src = ZT_SOURCE_DIR;
  std::string cmd = std::string(ZT_WINDRES) + " -c 65001 -I \"" + src + "\" -I \"" + src +
                    "/ide/debugger/windows\" -O res -i \"" + rc + "\" -o zlide_toolbars.res";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream f("zlide_toolbars.res", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::map<int, std::vector<uint8_t>> bitmaps;
  std::map<int, ToolBarResource> toolbars;
  std::map<std::pair<int, int>, int> written;
  for (const Resource& r : ReadRes(bytes)) {
    // Each resource once: a string block written by two scripts loses one.
    if (r.type >= 0 && r.id >= 0) EXPECT_EQ(++written[std::make_pair(r.type, r.id)], 1) << "type " << r.type << " id " << r.id;
    if (r.type == 2) bitmaps[r.id] = r.data;
    if (r.type == 241) {
      ToolBarResource t;
      ASSERT_TRUE(ParseToolBarResource(r.data.data(), r.data.size(), t)) << "toolbar " << r.id;
      toolbars[r.id] = t;
    }
  }
  // The six toolbars of the frame (the standard one in both image depths)
  // and the solution explorer's, with their button counts.
  const std::map<int, int> buttons = {{128, 9}, {129, 10}, {355, 6}, {352, 27}, {354, 42}, {391, 5}, {421, 9},
                                      {169, 1}};
  EXPECT_EQ(toolbars.size(), buttons.size());
  for (const auto& [id, count] : buttons) {
    ASSERT_TRUE(toolbars.count(id)) << id;
    EXPECT_EQ(toolbars[id].ImageCount(), count) << id;
    ASSERT_TRUE(bitmaps.count(id)) << "no bitmap " << id;
    const std::vector<uint8_t>& bmp = bitmaps[id];  // BITMAPINFOHEADER, then the pixels
    ASSERT_GE(bmp.size(), 40u);
    int width = bmp[4] | bmp[5] << 8, height = bmp[8] | bmp[9] << 8;
    EXPECT_EQ(width, 16 * count) << id;
    EXPECT_EQ(height, 15) << id;
  }
  // The form editor's toolbar shows pictures, each its own, not text
  // labels in a grey-edged box.
  {
    const std::vector<uint8_t>& bmp = bitmaps[421];
    int count = 9, width = 16 * count, height = 15, stride = (width * 3 + 3) & ~3;
    auto pixel = [&](int x, int y) {
      size_t at = 40 + static_cast<size_t>((height - 1 - y) * stride + x * 3);
      return at + 2 < bmp.size() ? (bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16) : -1;
    };
    std::set<std::vector<int>> seen;
    for (int i = 0; i < count; ++i) {
      std::vector<int> picture;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < 16; ++x) picture.push_back(pixel(16 * i + x, y));
      EXPECT_TRUE(seen.insert(picture).second) << "image " << i << " repeats another";
      int grey = 0xC0C0C0, corners = 0;
      for (auto [x, y] : {std::pair{0, 2}, {15, 2}, {0, 13}, {15, 13}}) corners += pixel(16 * i + x, y) == grey;
      EXPECT_LT(corners, 4) << "image " << i << " is a labelled box";
    }
  }
  // The standard toolbar of 129 has the resource editor before the options.
  std::vector<int> standard;
  for (const ToolBarItem& i : toolbars[129].items) standard.push_back(i.command);
  EXPECT_EQ(standard, (std::vector<int>{32903, 32916, 0, 57603, 33084, 57635, 57634, 57637, 0, 33082, 32786, 0, 57664}));
  // The tree's five images.
  ASSERT_TRUE(bitmaps.count(367));
  EXPECT_EQ(bitmaps[367][4] | bitmaps[367][5] << 8, 5 * 16);
  std::remove("zlide_toolbars.res");
}
#endif

