// PE images: the directory reader on crafted damage, and end to end against
// lld-link, llvm-readobj (its dump of every entry's data is the oracle),
// mingw's libgcc DLL and wine's 64-bit DLLs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dlgsmith/model/peimage.h"
#include "port/fs.h"
#include "port/port.h"
#include "dialog_lister.h"
#include "res_lister.h"
#include "tool_util.h"

namespace {

using dlgtest::U;
using dlgtest::RunTool;
using dlgtest::HaveTool;

void Put16(std::string& b, size_t at, unsigned v) {
  b[at] = static_cast<char>(v);
  b[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}
uint32_t Get32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(static_cast<uint8_t>(b[at + i])) << (8 * i);
  return v;
}

// The built-in image with a second section ".rsrc" at 0x2000 (raw 0x400)
// holding the given directory bytes; rawSize 0 makes it empty.
std::string ImageWith(const std::string& directory, bool emptySection = false) {
  std::string image = dlg::BuiltInImage();
  size_t nt = 0xB0, section = nt + 248 + 40;
  Put16(image, nt + 6, 2);
  std::memcpy(&image[section], ".rsrc", 5);
  Put32(image, section + 8, static_cast<uint32_t>(directory.size()));
  Put32(image, section + 12, 0x2000);
  Put32(image, section + 16, emptySection ? 0 : 0x200);
  Put32(image, section + 20, emptySection ? 0 : 0x400);
  Put32(image, nt + 24 + 96 + 16, 0x2000);
  Put32(image, nt + 24 + 96 + 20, static_cast<uint32_t>(directory.size()));
  image.resize(0x400);
  std::string raw = directory;
  raw.resize(0x200, '\0');
  return image + raw;
}

// Root -> type 10 -> name 1 -> language 0x409 -> data "abcd" at 0x58.
std::string GoodDirectory() {
  std::string d(0x5C, '\0');
  Put16(d, 14, 1);
  Put32(d, 16, 10);
  Put32(d, 20, 0x80000018);
  Put16(d, 0x18 + 14, 1);
  Put32(d, 0x18 + 16, 1);
  Put32(d, 0x18 + 20, 0x80000030);
  Put16(d, 0x30 + 14, 1);
  Put32(d, 0x30 + 16, 0x409);
  Put32(d, 0x30 + 20, 0x48);
  Put32(d, 0x48, 0x2058);
  Put32(d, 0x4C, 4);
  d.replace(0x58, 4, "abcd");
  return d;
}

TEST(PeReader, CraftedImages) {
  struct Case {
    const char* what;
    std::string image;
    bool ok;
    size_t items;
    bool problems;
  };
  std::vector<Case> cases;
  cases.push_back({"good", ImageWith(GoodDirectory()), true, 1, false});
  cases.push_back({"no resources", dlg::BuiltInImage(), true, 0, false});
  {
    std::string d = GoodDirectory();
    Put32(d, 0x18 + 20, 0x80000000);  // the name table points back at the root
    cases.push_back({"cycle to the root", ImageWith(d), true, 0, true});
  }
  {
    std::string d = GoodDirectory();
    Put32(d, 0x30 + 20, 0x80000018);  // a language entry points at a table
    cases.push_back({"fourth level", ImageWith(d), true, 0, true});
  }
  {
    std::string d = GoodDirectory();
    Put16(d, 12, 1);
    Put16(d, 14, 0);
    Put32(d, 16, 0x80000000 | 0x1FE);  // a name string at the section's last bytes
    d.resize(0x200, '\0');
    Put16(d, 0x1FE, 40);  // 40 characters that are not there
    cases.push_back({"name past the end", ImageWith(d), true, 0, true});
  }
  {
    std::string d = GoodDirectory();
    Put32(d, 0x48, 0x9000);
    cases.push_back({"data outside every section", ImageWith(d), true, 0, true});
  }
  {
    std::string d = GoodDirectory();
    Put32(d, 0x4C, 0x7FFFFFFF);
    cases.push_back({"data larger than the section", ImageWith(d), true, 0, true});
  }
  {
    std::string d = GoodDirectory();
    Put16(d, 14, 0xFFFF);
    // The extra entries are the bytes of the tables that follow; they lead
    // into the language table first, which is then not read a second time.
    cases.push_back({"more entries than fit", ImageWith(d), true, 0, true});
  }
  {
    std::string d = GoodDirectory();
    Put32(d, 20, 0x80000000 | 0x7FFFFFF0);
    cases.push_back({"table offset outside", ImageWith(d), true, 0, true});
  }
  cases.push_back({"zero-sized section", ImageWith(GoodDirectory(), true), false, 0, true});
  cases.push_back({"truncated headers", ImageWith(GoodDirectory()).substr(0, 0x150), false, 0, true});
  {
    std::string image = ImageWith(GoodDirectory());
    Put32(image, 0x3C, 0xFFFFFFF0);
    cases.push_back({"e_lfanew past the end", image, false, 0, true});
  }
  {
    std::string image = ImageWith(GoodDirectory());
    Put16(image, 0xB0 + 6, 0xFFFF);
    cases.push_back({"section count past the end", image, false, 0, true});
  }
  cases.push_back({"cut inside the data", ImageWith(GoodDirectory()).substr(0, 0x45A), true, 0, true});
  cases.push_back({"empty file", std::string(), false, 0, true});
  for (const Case& c : cases) {
    std::vector<dlg::PeResourceItem> items;
    std::vector<std::u16string> problems;
    EXPECT_EQ(dlg::ReadPeResources(c.image, items, problems), c.ok) << c.what;
    EXPECT_EQ(items.size(), c.items) << c.what;
    EXPECT_EQ(!problems.empty(), c.problems) << c.what;
    for (const dlg::PeResourceItem& item : items) {
      EXPECT_LE(item.offset + item.size, c.image.size()) << c.what;
    }
  }
  std::vector<dlg::PeResourceItem> items;
  std::vector<std::u16string> problems;
  ASSERT_TRUE(dlg::ReadPeResources(ImageWith(GoodDirectory()), items, problems));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].type.number, 10u);
  EXPECT_EQ(items[0].nameText, u"1");
  EXPECT_EQ(items[0].language, 0x409);
  EXPECT_EQ(items[0].offset, 0x458u);
  EXPECT_EQ(items[0].size, 4u);
}

TEST(PeReader, AlignUpAndBuiltInImage) {
  EXPECT_EQ(dlg::AlignUp(0, 0x200), 0u);
  EXPECT_EQ(dlg::AlignUp(1, 0x200), 0x200u);
  EXPECT_EQ(dlg::AlignUp(0x200, 0x200), 0x200u);
  EXPECT_EQ(dlg::AlignUp(0x201, 8), 0x208u);
  std::string image = dlg::BuiltInImage();
  ASSERT_EQ(image.size(), 1024u);
  EXPECT_EQ(image.substr(0, 2), "MZ");
  EXPECT_EQ(Get32(image, 0x3C), 0xB0u);
  EXPECT_EQ(image.substr(0xB0, 4), std::string("PE\0\0", 4));
  EXPECT_EQ(image.substr(0x200, 3), std::string("\xC2\x0C\x00", 3));
}

// ---- End to end ----------------------------------------------------------

// ---- Forms the editor writes in its own way ------------------------------
// Some compilers (wine's among them) write a few things differently from the
// editor, with the same meaning. Listings of such files bring both sides to
// one form, and only these forms:
// - MENUEX: a non-popup item with empty text is a separator (the system
//   shows it as one); the editor writes its MFT_SEPARATOR type bit.
// - Version information: the value-less StringFileInfo, string-table and
//   VarFileInfo headers carry wType 1 (text) in the editor's output, some
//   compilers write 0; string-table keys are hexadecimal numbers written in
//   lower case; the strings of a table are kept by key name, in that order;
//   a node's length ends at its last byte (some compilers count the
//   padding after the last child too), so lengths are recomputed from the
//   bytes that are compared.
// Every other byte is compared as it is.

uint16_t Word16(const std::string& d, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(d[at]) | static_cast<uint8_t>(d[at + 1]) << 8);
}

void PutWord16(std::string& d, size_t at, uint16_t v) {
  d[at] = static_cast<char>(v & 0xFF);
  d[at + 1] = static_cast<char>(v >> 8);
}

size_t SkipMenuExItems(std::string& d, size_t p, int depth) {
  while (depth < 64 && p < d.size()) {
    p = (p + 3) & ~size_t{3};
    if (p + 14 > d.size()) return d.size();
    uint16_t flags = Word16(d, p + 12);
    size_t q = p + 14;
    while (q + 2 <= d.size() && Word16(d, q) != 0) q += 2;
    bool emptyText = q == p + 14;
    q += 2;
    if (!(flags & 1) && emptyText) d[p + 1] = static_cast<char>(d[p + 1] | 0x08);  // dwType |= 0x800
    if (flags & 1) q = SkipMenuExItems(d, ((q + 3) & ~size_t{3}) + 4, depth + 1);
    p = q;
    if (flags & 0x80) return p;
  }
  return p;
}

struct VerNode {
  uint16_t valueLength = 0, type = 0;
  std::u16string key;
  std::string value;
  std::vector<VerNode> children;
};

// depth 0 root, 1 StringFileInfo/VarFileInfo, 2 table/Translation, 3 string.
VerNode ReadVerNode(const std::string& d, size_t pos, size_t limit, int depth, bool underStrings) {
  VerNode n;
  if (pos + 6 > limit) return n;
  size_t end = std::min<size_t>(limit, pos + Word16(d, pos));
  n.valueLength = Word16(d, pos + 2);
  n.type = Word16(d, pos + 4);
  size_t at = pos + 6;
  while (at + 2 <= end && Word16(d, at) != 0) n.key += static_cast<char16_t>(Word16(d, at)), at += 2;
  at = (at + 2 + 3) & ~size_t{3};
  bool leaf = depth == 3 || (depth == 2 && !underStrings);
  size_t valueEnd = leaf ? end : std::min(end, at + (depth == 0 ? n.valueLength : 0u));
  if (at < valueEnd) n.value = d.substr(at, valueEnd - at);
  if (leaf) return n;
  at = (valueEnd + 3) & ~size_t{3};
  while (at + 6 <= end && Word16(d, at) != 0) {
    size_t childEnd = at + Word16(d, at);
    n.children.push_back(ReadVerNode(d, at, end, depth + 1, depth == 1 ? n.key == u"StringFileInfo" : underStrings));
    at = (childEnd + 3) & ~size_t{3};
  }
  return n;
}

void WriteVerNode(std::string& out, VerNode& n, int depth) {
  size_t start = out.size();
  out.append(6, '\0');
  PutWord16(out, start + 2, n.valueLength);
  bool container = (depth == 1 || depth == 2) && n.valueLength == 0;
  PutWord16(out, start + 4, container ? 1 : n.type);
  for (char16_t c : n.key) out += static_cast<char>(c & 0xFF), out += static_cast<char>(c >> 8);
  out.append(2, '\0');
  while (out.size() % 4) out += '\0';
  out += n.value;
  for (VerNode& child : n.children) {
    while (out.size() % 4) out += '\0';
    WriteVerNode(out, child, depth + 1);
  }
  PutWord16(out, start, static_cast<uint16_t>(out.size() - start));
}

std::string CanonicalVersion(const std::string& d) {
  if (d.size() < 6) return d;
  VerNode root = ReadVerNode(d, 0, d.size(), 0, false);
  for (VerNode& info : root.children) {
    if (info.key != u"StringFileInfo") continue;
    for (VerNode& table : info.children) {
      for (char16_t& c : table.key)
        if (c >= u'A' && c <= u'F') c = static_cast<char16_t>(c - u'A' + u'a');
      std::stable_sort(table.children.begin(), table.children.end(),
                       [](const VerNode& a, const VerNode& b) { return a.key < b.key; });
    }
  }
  std::string out;
  WriteVerNode(out, root, 0);
  return out;
}

void EditorForms(std::vector<reslist::Entry>& entries) {
  for (reslist::Entry& e : entries) {
    if (e.type == "#4" && e.data.size() >= 4 && Word16(e.data, 0) == 1)
      SkipMenuExItems(e.data, 4 + Word16(e.data, 2), 0);
    else if (e.type == "#16")
      e.data = CanonicalVersion(e.data);
    else if ((e.type == "#14" || e.type == "#12") && e.data.size() >= 6) {
      // Group entries: icon groups carry colour count 0 (wine writes the
      // palette size); cursor heights are doubled as llvm-rc and windres
      // write them (wine writes the plain height). Both compare without them.
      // A PNG image's size comes from its header (wine writes 0 x 0): an
      // entry with one side of 0 (256 and more) compares as 0 x 0.
      for (size_t at = 6; at + 14 <= e.data.size(); at += 14) {
        if (e.type == "#14") {
          e.data[at + 2] = 0;
          if (e.data[at] == 0 || e.data[at + 1] == 0) e.data[at] = e.data[at + 1] = 0;
        } else {
          e.data[at + 2] = e.data[at + 3] = 0;
        }
      }
    }
    else if (e.type == "#5") {
      // Controls smaller than their type's minimum are enlarged about their
      // centre, by rules the lister does not model for every type in these
      // images: dialogs compare without control positions and sizes here
      // (styles, ids, classes and texts still count). The llvm-rc and
      // mingw .dlg round trips check geometry.
      std::string text;
      if (dlglist::Describe(e.data, true, text))
        e.data = std::regex_replace(text, std::regex(" -?[0-9]+,-?[0-9]+,-?[0-9]+,-?[0-9]+ id "), " id ");
    }
  }
}

// Data written from a model is padded to a DWORD; resource compilers leave
// the last bytes of menus and string blocks unpadded, so listings compare
// entries padded alike.
// Dialog templates compare after the differences the writer makes by design.
std::string PaddedListing(std::vector<reslist::Entry>& entries, bool editorForms = false) {
  if (editorForms) EditorForms(entries);
  for (reslist::Entry& e : entries) {
    std::string text;
    if (e.type == "#5" && dlglist::Describe(e.data, true, text)) e.data = text;
    while (e.data.size() % 4) e.data.push_back(0);
  }
  return reslist::Normalised(entries, true);
}

std::string ResListing(const std::string& path, bool editorForms = false) {
  std::vector<reslist::Entry> entries;
  std::string why;
  EXPECT_TRUE(reslist::List(ReadAll(path), entries, why)) << path << ": " << why;
  return PaddedListing(entries, editorForms);
}

// The entries llvm-readobj shows, in the lister's normalised form; the data
// RVAs are collected on the side.
std::string ReadobjListing(const std::string& image, std::vector<uint32_t>* rvas = nullptr,
                           bool editorForms = false) {
  std::string out;
  EXPECT_EQ(RunTool("llvm-readobj", {"--coff-resources", image}, out), 0) << out;
  std::vector<reslist::Entry> entries;
  std::istringstream in(out);
  std::string line, type, name;
  auto label = [](const std::string& l, const std::string& key) {
    std::string rest = l.substr(l.find(key) + key.size());
    rest = rest.substr(0, rest.rfind(" ["));
    size_t id = rest.find("(ID ");
    if (id != std::string::npos) return "#" + rest.substr(id + 4, rest.find(')', id) - id - 4);
    if (rest.rfind("ID ", 0) == 0) return "#" + rest.substr(3);  // a type number without a known name
    return rest;
  };
  bool inData = false;
  while (std::getline(in, line)) {
    if (line.find("Type: ") != std::string::npos) {
      type = label(line, "Type: ");
    } else if (line.find("Name: ") != std::string::npos) {
      name = label(line, "Name: ");
    } else if (line.find("Language: (ID ") != std::string::npos) {
      reslist::Entry e;
      e.type = type;
      e.name = name;
      e.language = std::stoul(label(line, "Language: ").substr(1));
      entries.push_back(e);
    } else if (line.find("DataRVA: ") != std::string::npos) {
      if (rvas) rvas->push_back(std::stoul(line.substr(line.find("0x")), nullptr, 16));
    } else if (line.find("Data (") != std::string::npos) {
      inData = true;
    } else if (inData && line.find(')') != std::string::npos && line.find(':') == std::string::npos) {
      inData = false;
    } else if (inData) {
      std::string hex = line.substr(line.find(':') + 1);
      hex = hex.substr(0, hex.find('|'));
      for (size_t i = 0; i < hex.size(); ++i) {
        if (!isxdigit(static_cast<unsigned char>(hex[i]))) continue;
        entries.back().data.push_back(static_cast<char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
        ++i;
      }
    }
  }
  return PaddedListing(entries, editorForms);
}

class PeConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"llvm-rc", "lld-link", "llvm-readobj"})
      if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    dir_ = port::NativePath(port::FullPath(u"pe_e2e"));
    std::string out;
    RunTool("/bin/rm", {"-rf", dir_}, out);
    port::CreateFolderPath(U(dir_));
    for (const char* f : {"app.rc", "app.ico", "app.cur", "app.bmp", "manifest.xml", "page.html", "data.bin"})
      port::CopyOneFile(U(std::string(DLG_FIXTURES) + "/" + f), U(dir_ + "/" + f), true);
    ASSERT_EQ(RunTool("llvm-rc", {"-I", "/usr/share/mingw-w64/include", "-fo", dir_ + "/app.res", "--", dir_ + "/app.rc"}, out), 0)
        << out;
  }
  int Dlgsmith(const std::string& in, const std::string& out, std::string& messages) {
    return RunTool(DLGSMITH_EXE, {"-convert", in, out}, messages);
  }
  int Link(const std::string& out, std::vector<std::string> inputs) {
    std::vector<std::string> args = {"/dll", "/noentry", "/machine:x86", "/out:" + out};
    args.insert(args.end(), inputs.begin(), inputs.end());
    std::string messages;
    int rc = RunTool("lld-link", args, messages);
    EXPECT_EQ(rc, 0) << messages;
    return rc;
  }
  std::string dir_;
};

TEST_F(PeConversion, LinkedDllToResMatchesReadobj) {
  ASSERT_EQ(Link(dir_ + "/app.dll", {dir_ + "/app.res"}), 0);
  std::string messages;
  ASSERT_EQ(Dlgsmith(dir_ + "/app.dll", dir_ + "/out.res", messages), 0) << messages;
  std::string expected = ResListing(dir_ + "/app.res");
  EXPECT_EQ(ReadobjListing(dir_ + "/app.dll"), expected);
  EXPECT_EQ(ResListing(dir_ + "/out.res"), expected);
  // The script and C outputs work from an image too.
  EXPECT_EQ(Dlgsmith(dir_ + "/app.dll", dir_ + "/out.c", messages), 0) << messages;
}

// A dialog's split button and command link, which no control type covers,
// come out of an image as they went in.
TEST_F(PeConversion, ControlsNoTypeCoversLeaveTheImage) {
  std::string out, messages;
  port::WriteWholeFile(U(dir_ + "/links.rc"),
                       "200 DIALOGEX 0, 0, 277, 161\nSTYLE 0x80C80840\nFONT 9, \"Segoe UI\", 400, 0, 0x1\nBEGIN\n"
                       "  CONTROL \"Backup\\nCreate a new backup.\", 1000, \"Button\", 0x5001200F, 16, 9, 254, 65\n"
                       "  CONTROL \"Find\", 1001, \"Button\", 0x5001000C, 16, 86, 80, 17\nEND\n");
  ASSERT_EQ(RunTool("llvm-rc", {"-fo", dir_ + "/links.res", "--", dir_ + "/links.rc"}, out), 0) << out;
  ASSERT_EQ(Link(dir_ + "/links.dll", {dir_ + "/links.res"}), 0);
  ASSERT_EQ(Dlgsmith(dir_ + "/links.dll", dir_ + "/links.out.res", messages), 0) << messages;
  EXPECT_EQ(ResListing(dir_ + "/links.out.res"), ResListing(dir_ + "/links.res"));
}

TEST_F(PeConversion, ResToNewDllUsesTheBuiltInImage) {
  std::string messages;
  ASSERT_EQ(Dlgsmith(dir_ + "/app.res", dir_ + "/new.dll", messages), 0) << messages;
  EXPECT_FALSE(port::FileExists(U(dir_ + "/new.dll.1")));
  std::vector<uint32_t> rvas;
  std::string expected = ResListing(dir_ + "/app.res");
  EXPECT_EQ(ReadobjListing(dir_ + "/new.dll", &rvas), expected);
  ASSERT_FALSE(rvas.empty());
  for (uint32_t rva : rvas) EXPECT_EQ(rva % 8, 0u) << std::hex << rva;
  std::string image = ReadAll(dir_ + "/new.dll");
  size_t section = 0xB0 + 248 + 40;
  EXPECT_EQ(image.substr(section, 6), std::string(".rsrc\0", 6));
  EXPECT_EQ(Get32(image, section + 12), 0x2000u);
  EXPECT_EQ(Get32(image, section + 20), 0x400u);
  EXPECT_EQ(image.size() % 0x200, 0u);
  // Round trip back to .res.
  ASSERT_EQ(Dlgsmith(dir_ + "/new.dll", dir_ + "/back.res", messages), 0) << messages;
  EXPECT_EQ(ResListing(dir_ + "/back.res"), expected);
  // Saving over an existing image keeps a numbered backup.
  ASSERT_EQ(Dlgsmith(dir_ + "/app.res", dir_ + "/new.dll", messages), 0) << messages;
  EXPECT_EQ(ReadAll(dir_ + "/new.dll.1"), image);
  EXPECT_EQ(ReadobjListing(dir_ + "/new.dll"), expected);
  ASSERT_EQ(Dlgsmith(dir_ + "/new.dll", dir_ + "/new.dll", messages), 0) << messages;
  EXPECT_TRUE(port::FileExists(U(dir_ + "/new.dll.2")));
  EXPECT_EQ(ReadobjListing(dir_ + "/new.dll"), expected);
}

// Every section's bytes, by name, where llvm-readobj places them.
std::string SectionBytes(const std::string& image, const std::string& name) {
  std::string out;
  EXPECT_EQ(RunTool("llvm-readobj", {"--sections", image}, out), 0);
  std::istringstream in(out);
  std::string line, current;
  uint32_t size = 0;
  while (std::getline(in, line)) {
    if (line.find("Name: ") != std::string::npos) {
      current = line.substr(line.find("Name: ") + 6);
      current = current.substr(0, current.find(' '));
    } else if (current == name && line.find("RawDataSize: ") != std::string::npos) {
      size = std::stoul(line.substr(line.find(": ") + 2));
    } else if (current == name && line.find("PointerToRawData: ") != std::string::npos) {
      uint32_t at = std::stoul(line.substr(line.find("0x")), nullptr, 16);
      std::string bytes = ReadAll(image);
      return at <= bytes.size() ? bytes.substr(at, size) : std::string();
    }
  }
  return {};
}

TEST_F(PeConversion, WritesIntoMingwDllWithSymbolTable) {
  const std::string gcc = "/usr/lib/gcc/i686-w64-mingw32/12-posix/libgcc_s_dw2-1.dll";
  if (!port::FileExists(U(gcc))) GTEST_SKIP() << "no mingw libgcc DLL";
  port::CopyOneFile(U(gcc), U(dir_ + "/gcc.dll"), true);
  std::string messages;
  ASSERT_EQ(Dlgsmith(dir_ + "/app.res", dir_ + "/gcc.dll", messages), 0) << messages;
  EXPECT_TRUE(port::FileExists(U(dir_ + "/gcc.dll.1")));  // rewritten in place: the backup stays
  EXPECT_EQ(ReadobjListing(dir_ + "/gcc.dll"), ResListing(dir_ + "/app.res"));
  std::string before, after;
  ASSERT_EQ(RunTool("llvm-readobj", {"--sections", "--symbols", gcc}, before), 0);
  ASSERT_EQ(RunTool("llvm-readobj", {"--sections", "--symbols", dir_ + "/gcc.dll"}, after), 0) << after;
  auto count = [](const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(before, "Symbol {"), count(after, "Symbol {"));
  EXPECT_GT(count(after, "Symbol {"), 100u);
  for (const char* name : {".text", ".data", ".rdata", ".eh_frame", ".edata", ".idata", ".reloc", ".debug_info",
                           ".debug_str"}) {
    std::string a = SectionBytes(gcc, name), b = SectionBytes(dir_ + "/gcc.dll", name);
    EXPECT_FALSE(a.empty()) << name;
    EXPECT_EQ(a, b) << name;
  }
}

TEST_F(PeConversion, GrowingRsrcMovesReloc) {
  if (!HaveTool("llvm-mc")) GTEST_SKIP() << "llvm-mc is not installed";
  // Code with absolute addresses gives lld a .reloc section after .rsrc.
  port::WriteWholeFile(U(dir_ + "/code.s"),
                       ".text\nf:\n movl v, %eax\n movl w, %ecx\n ret\n.data\nv: .long 1\nw: .long v\n");
  std::string out;
  ASSERT_EQ(RunTool("llvm-mc", {"-triple=i686-pc-windows-msvc", "-filetype=obj", "-o", dir_ + "/code.obj",
                                dir_ + "/code.s"}, out), 0) << out;
  port::WriteWholeFile(U(dir_ + "/small.rc"), "1 RCDATA { \"x\" }\n");
  ASSERT_EQ(RunTool("llvm-rc", {"-fo", dir_ + "/small.res", "--", dir_ + "/small.rc"}, out), 0) << out;
  ASSERT_EQ(Link(dir_ + "/code.dll", {"/safeseh:no", dir_ + "/code.obj", dir_ + "/small.res"}), 0);
  std::string relocsBefore;
  ASSERT_EQ(RunTool("llvm-readobj", {"--coff-basereloc", dir_ + "/code.dll"}, relocsBefore), 0);
  ASSERT_NE(relocsBefore.find("Address"), std::string::npos);
  std::string messages;
  ASSERT_EQ(Dlgsmith(dir_ + "/app.res", dir_ + "/code.dll", messages), 0) << messages;
  EXPECT_EQ(ReadobjListing(dir_ + "/code.dll"), ResListing(dir_ + "/app.res"));
  std::string relocsAfter, sections;
  ASSERT_EQ(RunTool("llvm-readobj", {"--coff-basereloc", dir_ + "/code.dll"}, relocsAfter), 0);
  auto body = [](const std::string& s) { return s.substr(s.find("BaseReloc")); };
  EXPECT_EQ(body(relocsBefore), body(relocsAfter));
  ASSERT_EQ(RunTool("llvm-readobj", {"--sections", dir_ + "/code.dll"}, sections), 0);
  EXPECT_NE(sections.find(".reloc"), std::string::npos);
  // Round trip of the rewritten image.
  ASSERT_EQ(Dlgsmith(dir_ + "/code.dll", dir_ + "/code.res", messages), 0) << messages;
  EXPECT_EQ(ResListing(dir_ + "/code.res"), ResListing(dir_ + "/app.res"));
}

TEST_F(PeConversion, RefusedWritesLeaveTheTarget) {
  ASSERT_EQ(Link(dir_ + "/app.dll", {dir_ + "/app.res"}), 0);
  std::string image = ReadAll(dir_ + "/app.dll");
  port::WriteWholeFile(U(dir_ + "/cut.dll"), image.substr(0, 0x150));
  std::vector<std::string> targets = {dir_ + "/cut.dll"};
  const std::string wine64 = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/comctl32.dll";
  if (port::FileExists(U(wine64))) {
    port::CopyOneFile(U(wine64), U(dir_ + "/pe64.dll"), true);
    targets.push_back(dir_ + "/pe64.dll");
  }
  for (const std::string& target : targets) {
    std::string before = ReadAll(target), messages;
    EXPECT_EQ(Dlgsmith(dir_ + "/app.res", target, messages), 1) << target;
    EXPECT_FALSE(messages.empty());
    EXPECT_EQ(ReadAll(target), before) << target;
    EXPECT_FALSE(port::FileExists(U(target + ".1"))) << target;
  }
  // A damaged image as input fails cleanly too.
  std::string messages;
  EXPECT_EQ(Dlgsmith(dir_ + "/cut.dll", dir_ + "/cut.res", messages), 1);
  EXPECT_FALSE(port::FileExists(U(dir_ + "/cut.res")));
}

TEST_F(PeConversion, WineDllsMatchReadobj) {
  const std::string folder = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/";
  int checked = 0;
  for (const char* dll : {"comctl32.dll", "shell32.dll", "user32.dll", "wordpad.exe", "winecfg.exe"}) {
    std::string path = folder + dll;
    if (!port::FileExists(U(path))) continue;
    std::string messages;
    std::string res = dir_ + "/" + dll + ".res";
    ASSERT_EQ(Dlgsmith(path, res, messages), 0) << dll << messages;
    EXPECT_EQ(ResListing(res, true), ReadobjListing(path, nullptr, true)) << dll;
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "no wine DLLs here";
}

}  // namespace

namespace {

size_t Occurrences(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

TEST_F(PeConversion, NameStringsAreStoredOnce) {
  // FOO and BAR are each a type name and a resource name, in several types.
  port::WriteWholeFile(U(dir_ + "/names.rc"),
                       "FOO RCDATA { \"a\" }\nFOO BAR { \"b\" }\nBAR FOO { \"c\" }\nbar RCDATA { \"d\" }\n");
  std::string out;
  ASSERT_EQ(RunTool("llvm-rc", {"-fo", dir_ + "/names.res", "--", dir_ + "/names.rc"}, out), 0) << out;
  std::string messages;
  ASSERT_EQ(Dlgsmith(dir_ + "/names.res", dir_ + "/names.dll", messages), 0) << messages;
  EXPECT_EQ(ReadobjListing(dir_ + "/names.dll"), ResListing(dir_ + "/names.res"));
  std::string image = ReadAll(dir_ + "/names.dll");
  EXPECT_EQ(Occurrences(image, std::string("\x03\0F\0O\0O\0", 8)), 1u);
  EXPECT_EQ(Occurrences(image, std::string("\x03\0B\0A\0R\0", 8)), 1u);
}

}  // namespace
