// Loads and saves at the edges: picture controls that name data the image
// kinds refused, symbol entries shared by objects deleted in any order,
// image entries and their padding, names that only read back in quotes,
// style bits without a name, names holding U+0000, payload files found
// from the script's folder whatever the current folder is, and the limits
// of the script reader's recursion and macro expansion. The sanitizer build
// runs these too: the first two once read and wrote freed or foreign memory.
#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "dlgsmith/dialog/controls.h"
#include "dlgsmith/dialog/dialogform.h"
#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/kinds/images.h"
#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/headerfile.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/symbols.h"
#include "dlgsmith/script/reader.h"
#include "dlgsmith/shell/commandline.h"
#include "dlgsmith/shell/log.h"
#include "port/fs.h"
#include "port/port.h"
#include "res_lister.h"
#include "tool_util.h"

using namespace dlg;

namespace {

using dlgtest::HaveTool;
using dlgtest::RunTool;
using dlgtest::U;

std::string U8(const std::u16string& s) { return port::ToUtf8(s); }

// One .res entry with the header as resource compilers write it. A string
// name is written counted through its length (a U+0000 inside stays) and
// the header size covers it, as other tools do for such names.
struct Entry {
  std::u16string type;  // empty with typeNumber set: a numbered type
  uint16_t typeNumber = 0;
  std::u16string name;  // used when nameIsString
  uint16_t nameNumber = 0;
  bool nameIsString = false;
  uint16_t language = 0x409;
  std::string data;
};

void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::string ResFile(const std::vector<Entry>& entries) {
  std::string out;
  Put32(out, 0), Put32(out, 32), Put32(out, 0xFFFF), Put32(out, 0xFFFF);
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  for (const Entry& e : entries) {
    std::string h;
    if (e.type.empty() && e.typeNumber) {
      Put16(h, 0xFFFF), Put16(h, e.typeNumber);
    } else {
      for (char16_t c : e.type) Put16(h, c);
      Put16(h, 0);
    }
    if (e.nameIsString) {
      for (char16_t c : e.name) Put16(h, c);
      Put16(h, 0);
    } else {
      Put16(h, 0xFFFF), Put16(h, e.nameNumber);
    }
    while ((h.size() + 8) % 4) h += '\0';
    Put32(h, 0), Put16(h, 0x1030), Put16(h, e.language), Put32(h, 0), Put32(h, 0);
    Put32(out, static_cast<uint32_t>(e.data.size()));
    Put32(out, static_cast<uint32_t>(h.size() + 8));
    out += h + e.data;
    while (out.size() % 4) out += '\0';
  }
  return out;
}

// A 2 x 2, 24-bit BMP file whose info header is the 124-byte V5 form: a
// script reads it; the binary readers take only the 40-byte form.
// A 24-bit bitmap file with a long info header: 124 bytes (V5), or 64 (the
// OS/2 2.x form, which Dlgsmith does not read).
std::string LongHeaderBitmap(uint32_t headerSize) {
  std::string info;
  Put32(info, headerSize), Put32(info, 2), Put32(info, 2), Put16(info, 1), Put16(info, 24), Put32(info, 0);
  Put32(info, 16);
  while (info.size() < headerSize) info += '\0';
  std::string pixels(16, '\x7F');
  std::string file = "BM";
  Put32(file, static_cast<uint32_t>(14 + info.size() + pixels.size()));
  Put32(file, 0);
  Put32(file, static_cast<uint32_t>(14 + info.size()));
  return file + info + pixels;
}

class LoadSave : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeDlgsmith();
    SetConversionMode(true);
    GetDocument().saved = true;
    CloseDocument();
    GetShellLog().Clear();
    // Written scripts include <windows.h>: the shipped headers answer it.
    savedIncludes_ = GetSettings().includePaths;
    savedLanguages_ = GetLanguageNames();
    GetSettings().includePaths = {port::FromUtf8(std::string(DLG_SOURCE) + "/include")};
    folder_ = port::FullPath(u"loadsave_robust");
    std::string out;
    RunTool("/bin/rm", {"-rf", port::NativePath(folder_)}, out);
    port::CreateFolderPath(folder_);
  }
  void TearDown() override {
    GetDocument().saved = true;
    CloseDocument();
    SetConversionMode(false);
    GetSettings().includePaths = savedIncludes_;
    GetLanguageNames() = savedLanguages_;  // the headers read here leave no names behind
  }
  std::u16string Path(const std::u16string& name) { return folder_ + u"/" + name; }
  void Write(const std::u16string& name, const std::string& bytes) { port::WriteWholeFile(Path(name), bytes); }
  std::string Read(const std::u16string& name) {
    std::string bytes;
    port::ReadWholeFile(Path(name), bytes);
    return bytes;
  }
  bool Open(const std::u16string& name) {
    GetDocument().saved = true;
    CloseDocument();
    return OpenDocument(Path(name));
  }
  std::vector<reslist::Entry> List(const std::u16string& name) {
    std::vector<reslist::Entry> entries;
    std::string why;
    EXPECT_TRUE(reslist::List(Read(name), entries, why)) << why;
    return entries;
  }
  Resource* Find(int kind) {
    for (auto& r : GetDocument().resources)
      if (r->GetKind() == kind) return r.get();
    return nullptr;
  }
  bool LogHas(const std::u16string& text) {
    for (const auto& e : GetShellLog().Entries())
      if (e.text.find(text) != std::u16string::npos) return true;
    return false;
  }
  std::u16string folder_;
  std::vector<std::u16string> savedIncludes_;
  LanguageNames savedLanguages_;
};

// Runs fn on a thread with a 1 MB stack, the size Windows gives a
// program's main thread.
void OnSmallStack(const std::function<void()>& fn) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 1 << 20);
  pthread_t thread;
  auto run = [](void* p) -> void* {
    (*static_cast<const std::function<void()>*>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&fn)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

}  // namespace

// A picture control shows only a bitmap or icon resource: data of those
// types that a binary reader refused stays a generic resource, which the
// picture must not take for an image.
TEST_F(LoadSave, PictureOfRefusedBitmapStaysUnlinked) {
  Write(u"v5.bmp", LongHeaderBitmap(64));
  Write(u"pic.rc",
        "1 BITMAP \"v5.bmp\"\n"
        "10 DIALOGEX 0, 0, 100, 60\nBEGIN\n"
        "  CONTROL 1, 2, \"Static\", 0x5000000E, 4, 4, 20, 20\n"  // SS_BITMAP naming bitmap 1
        "  CONTROL 1, 3, \"Static\", 0x50000003, 30, 4, 20, 20\n"  // SS_ICON naming a missing icon 1
        "END\n");
  ASSERT_TRUE(Open(u"pic.rc"));
  ASSERT_TRUE(SaveDocumentAs(Path(u"pic.res")));
  const std::string written = Read(u"pic.res");
  ASSERT_TRUE(Open(u"pic.res"));
  Resource* generic = Find(kKindUser);
  ASSERT_NE(generic, nullptr);  // the unread bitmap is kept as generic RT_BITMAP data
  EXPECT_EQ(Find(kKindBitmap), nullptr);
  auto* dialog = static_cast<DialogResource*>(Find(kKindDialog));
  ASSERT_NE(dialog, nullptr);
  for (const auto& c : dialog->GetForm()->Controls()) {
    ASSERT_EQ(c->GetTypeCode(), kCtlPicture);
    EXPECT_EQ(static_cast<const PictureControl&>(*c).imageResource, nullptr);
  }
  // Nothing is lost on the way through: .res to .res keeps every byte.
  ASSERT_TRUE(SaveDocumentAs(Path(u"again.res")));
  EXPECT_EQ(Read(u"again.res"), written);
}

// A bitmap with a V5 header is a bitmap: the picture control shows it, and
// .res to .res keeps every byte.
TEST_F(LoadSave, PictureOfV5BitmapIsLinked) {
  Write(u"v5.bmp", LongHeaderBitmap(124));
  Write(u"pic.rc",
        "1 BITMAP \"v5.bmp\"\n"
        "10 DIALOGEX 0, 0, 100, 60\nBEGIN\n"
        "  CONTROL 1, 2, \"Static\", 0x5000000E, 4, 4, 20, 20\n"
        "END\n");
  ASSERT_TRUE(Open(u"pic.rc"));
  ASSERT_TRUE(SaveDocumentAs(Path(u"pic.res")));
  const std::string written = Read(u"pic.res");
  ASSERT_TRUE(Open(u"pic.res"));
  EXPECT_EQ(Find(kKindUser), nullptr);
  ASSERT_NE(Find(kKindBitmap), nullptr);
  auto* dialog = static_cast<DialogResource*>(Find(kKindDialog));
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->GetForm()->Controls().size(), 1u);
  EXPECT_NE(static_cast<const PictureControl&>(*dialog->GetForm()->Controls()[0]).imageResource, nullptr);
  ASSERT_TRUE(SaveDocumentAs(Path(u"again.res")));
  EXPECT_EQ(Read(u"again.res"), written);
}

// A symbol entry lives as long as any object uses its name: a menu item
// and a dialog control both named 0 (a separator of a binary menu, a
// control with ID 0) give it back in either order, and nothing reads a
// freed entry when the document closes.
TEST(SymbolOwnership, SharedNumericNameOutlivesEachHolder) {
  for (bool itemFirst : {true, false}) {
    SymbolTable t;
    int menu = 0, dialog = 0;
    SymbolEntry* item = t.AddItemSymbol(nullptr, &menu, 0);
    ASSERT_TRUE(item);
    SymbolEntry* control = t.AddControlSymbol(u"0", &dialog, 0);
    ASSERT_EQ(control, item);  // one entry, one value: name and value agree
    EXPECT_EQ(control->second.value, 0);
    if (itemFirst) t.ReleaseItemSymbol(u"0", &menu);
    else t.ReleaseControlSymbol(u"0", &dialog);
    ASSERT_EQ(t.Find(u"0"), item) << itemFirst;  // the other holder still uses it
    EXPECT_EQ(item->first, u"0");
    if (itemFirst) t.ReleaseControlSymbol(u"0", &dialog);
    else t.ReleaseItemSymbol(u"0", &menu);
    EXPECT_EQ(t.Find(u"0"), nullptr);
    EXPECT_EQ(t.ByValue().count(0), 0u);
    // A dropped entry stays readable for holders until the table is reset.
    EXPECT_EQ(item->first, u"0");
  }
}

TEST_F(LoadSave, MenuAndDialogSharingAnIdCloseCleanly) {
  std::string menu;
  // A MENU template: one separator (ID 0), one item 40001.
  Put16(menu, 0), Put16(menu, 0);
  Put16(menu, 0), Put16(menu, 0), Put16(menu, 0);
  Put16(menu, 0x80), Put16(menu, 40001);
  for (char16_t ch : std::u16string(u"Go")) Put16(menu, ch);
  Put16(menu, 0);
  std::string dialog;
  // A DIALOG template naming MENU 102, with one control of ID 0.
  Put32(dialog, 0x80C80000), Put32(dialog, 0), Put16(dialog, 1);
  Put16(dialog, 0), Put16(dialog, 0), Put16(dialog, 100), Put16(dialog, 50);
  Put16(dialog, 0xFFFF), Put16(dialog, 102);  // menu
  Put16(dialog, 0), Put16(dialog, 0);          // class, title
  while (dialog.size() % 4) dialog += '\0';
  Put32(dialog, 0x50000000), Put32(dialog, 0);
  Put16(dialog, 1), Put16(dialog, 1), Put16(dialog, 40), Put16(dialog, 10), Put16(dialog, 0);
  Put16(dialog, 0xFFFF), Put16(dialog, 0x82);  // Static
  Put16(dialog, 0), Put16(dialog, 0);
  Write(u"shared.res", ResFile({{u"", 4, u"", 102, false, 0x409, menu}, {u"", 5, u"", 101, false, 0x409, dialog}}));
  for (bool dialogFirst : {false, true}) {
    ASSERT_TRUE(Open(u"shared.res"));
    ASSERT_NE(Find(kKindMenu), nullptr);
    ASSERT_NE(Find(kKindDialog), nullptr);
    EXPECT_NE(GetSymbolTable().Find(u"0"), nullptr);
    if (dialogFirst) {
      // Removing the dialog first leaves the menu item's entry alive.
      std::unique_ptr<Resource> dialog = GetDocument().Remove(Find(kKindDialog));
      dialog->ReleaseName();
      dialog.reset();
      EXPECT_NE(GetSymbolTable().Find(u"0"), nullptr);
    }
    // Closing deletes the menu before the dialog (the order of the set).
    GetDocument().saved = true;
    EXPECT_TRUE(CloseDocument());
  }
}

// An image keeps its exact size inside its entry; the padding to the next
// header lies between entries and is not counted, so the group's size and
// the image's agree and survive a second conversion.
TEST_F(LoadSave, ImageEntriesKeepTheirExactSize) {
  const std::string ico = ReadAll(std::string(DLG_FIXTURES) + "/png103.ico");
  ASSERT_EQ(ico.size(), 6u + 16u + 103u);
  Write(u"png103.ico", ico);
  Write(u"icon.rc", "1 ICON \"png103.ico\"\n");
  ASSERT_TRUE(Open(u"icon.rc"));
  ASSERT_TRUE(SaveDocumentAs(Path(u"icon.res")));
  ASSERT_TRUE(Open(u"icon.res"));
  ASSERT_TRUE(SaveDocumentAs(Path(u"again.res")));
  for (const char16_t* name : {u"icon.res", u"again.res"}) {
    const std::string bytes = Read(name);
    EXPECT_EQ(bytes.size() % 4, 0u);
    size_t icons = 0;
    for (const reslist::Entry& e : List(name)) {
      if (e.type == "#3") {
        ++icons;
        EXPECT_EQ(e.data, ico.substr(22)) << U8(name);
      }
      if (e.type == "#14") {
        ASSERT_EQ(e.data.size(), 20u);
        EXPECT_EQ(static_cast<uint8_t>(e.data[14]) | static_cast<uint8_t>(e.data[15]) << 8, 103) << U8(name);
      }
    }
    EXPECT_EQ(icons, 1u);
  }
  if (HaveTool("llvm-rc")) {
    std::string out;
    ASSERT_EQ(RunTool("llvm-rc", {"-fo", port::NativePath(Path(u"llvm.res")), "--", port::NativePath(Path(u"icon.rc"))}, out), 0)
        << out;
    std::vector<reslist::Entry> theirs = List(u"llvm.res"), ours = List(u"icon.res");
    EXPECT_EQ(reslist::Normalised(theirs, true), reslist::Normalised(ours, true));
  }
}

// A string name or a type name that would not read back bare is written in
// double quotes; the script reads it back as the same name.
TEST_F(LoadSave, OddNamesAreQuotedAndReadBack) {
  struct Case {
    std::u16string type, name;
    uint16_t nameNumber;
  } cases[] = {
      {u"", u"A B", 0}, {u"", u"", 0}, {u"", u"12X", 0}, {u"", u"Q\"T", 0}, {u"", u"SEMI;COLON", 0},
      {u"", u"STRINGTABLE", 0}, {u"MY TYPE", u"", 5}, {u"", u"", 6} /* an empty type name */,
  };
  std::vector<Entry> entries;
  for (const Case& c : cases) {
    Entry e;
    if (c.type.empty() && c.nameNumber != 6) e.typeNumber = 10;  // RCDATA
    else e.type = c.type;
    e.nameIsString = c.nameNumber == 0;
    e.name = c.name;
    e.nameNumber = c.nameNumber;
    e.data = "payload" + U8(c.name);
    entries.push_back(e);
  }
  Write(u"odd.res", ResFile(entries));
  ASSERT_TRUE(Open(u"odd.res"));
  const size_t count = GetDocument().resources.size();
  EXPECT_EQ(count, std::size(cases));
  port::CreateFolderPath(Path(u"script"));
  ASSERT_TRUE(SaveDocumentAs(Path(u"script/odd.rc")));
  const std::string script = Read(u"script/odd.rc");
  EXPECT_NE(script.find("\"A B\""), std::string::npos) << script;
  EXPECT_NE(script.find("\"Q\"\"T\""), std::string::npos) << script;
  EXPECT_NE(script.find("\"MY TYPE\""), std::string::npos) << script;
  ASSERT_TRUE(Open(u"script/odd.rc")) << U8(LastScriptError().text) << " line " << LastScriptError().line;
  EXPECT_EQ(GetDocument().resources.size(), count);
  ASSERT_TRUE(SaveDocumentAs(Path(u"back.res")));
  EXPECT_EQ(reslist::Normalised(List(u"back.res"), true), reslist::Normalised(List(u"odd.res"), true));
}

// Extended-style bits without a name are written as a number: a dialog's
// EXSTYLE and a control's extended style come back whole.
TEST_F(LoadSave, UnnamedExtendedStyleBitsSurvive) {
  Write(u"ex.rc",
        "1 DIALOGEX 0, 0, 60, 40\nSTYLE 0x80C00000\nEXSTYLE 0x01000A00\nBEGIN\n"
        "  LTEXT \"x\", 5, 1, 1, 20, 8, 0, 0x00400000 | 0x00000800\n"
        "END\n");
  for (const char16_t* name : {u"ex.rc", u"ex2.rc"}) {
    ASSERT_TRUE(Open(name)) << U8(name);
    auto* dialog = static_cast<DialogResource*>(Find(kKindDialog));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetForm()->exStyle, 0x01000A00u) << U8(name);
    ASSERT_EQ(dialog->GetForm()->Controls().size(), 1u);
    EXPECT_EQ(dialog->GetForm()->Controls()[0]->exStyle, 0x00400800u) << U8(name);
    ASSERT_TRUE(SaveDocumentAs(Path(u"ex2.rc")));
  }
  if (HaveTool("llvm-rc")) {
    std::string out;
    EXPECT_EQ(RunTool("llvm-rc", {"-I", "/usr/share/mingw-w64/include", "-fo", port::NativePath(Path(u"ex2.res")), "--",
                                  port::NativePath(Path(u"ex2.rc"))},
                      out),
              0)
        << out;
  }
}

// A name holding U+0000 (PE images count their names, so they can hold
// one) is read whole, with the rest of the header in place; .res files and
// scripts cannot store it, so saving one there is an error, while an image
// keeps it.
TEST_F(LoadSave, NamesHoldingZeroUnits) {
  const std::u16string name(u"NA\0ED", 5);
  Write(u"nul.res", ResFile({{u"", 10, name, 0, true, 0x0407, "zero"}, {u"", 10, u"", 5, false, 0x0409, "five"}}));
  ASSERT_TRUE(Open(u"nul.res"));
  ASSERT_EQ(GetDocument().resources.size(), 2u);
  bool found = false;
  for (auto& r : GetDocument().resources) {
    if (r->GetName() != name) continue;
    found = true;
    EXPECT_EQ(r->GetLanguage(), 0x0407);  // the fixed fields are read where they are
  }
  EXPECT_TRUE(found);
  EXPECT_FALSE(SaveDocumentAs(Path(u"out.res")));
  EXPECT_TRUE(LogHas(u"U+0000"));
  GetShellLog().Clear();
  EXPECT_FALSE(SaveDocumentAs(Path(u"out.rc")));
  EXPECT_TRUE(LogHas(u"U+0000"));
  if (HaveTool("llvm-readobj")) {
    ASSERT_TRUE(SaveDocumentAs(Path(u"out.dll")));
    std::string listing;
    ASSERT_EQ(RunTool("llvm-readobj", {"--coff-resources", port::NativePath(Path(u"out.dll"))}, listing), 0) << listing;
    EXPECT_NE(listing.find(std::string("Name: NA\0ED", 11)), std::string::npos) << listing;
  }
}

// Payload files named by relative paths are found from the script's folder
// when the output goes elsewhere, and saving leaves the current folder as
// it was.
TEST_F(LoadSave, PayloadsResolveAgainstTheScriptFolder) {
  port::CreateFolderPath(Path(u"res"));
  port::CreateFolderPath(Path(u"obj"));
  Write(u"res/data.bin", "DATA");
  Write(u"res/app.rc", "1 RCDATA \"data.bin\"\n2 RCDATA \"sub/more.bin\"\n");
  port::CreateFolderPath(Path(u"res/sub"));
  Write(u"res/sub/more.bin", "MORE");
  const std::u16string before = port::CurrentFolder();
  ASSERT_TRUE(Open(u"res/app.rc"));
  EXPECT_EQ(port::CurrentFolder(), before);
  ASSERT_TRUE(SaveDocumentAs(Path(u"obj/app.res")));
  EXPECT_EQ(port::CurrentFolder(), before);
  std::string all;
  for (const reslist::Entry& e : List(u"obj/app.res")) all += e.data;
  EXPECT_EQ(all, "DATAMORE");
  // Saved as a script elsewhere, the files move along with it, and a .res
  // written from there finds them.
  ASSERT_TRUE(Open(u"res/app.rc"));
  port::CreateFolderPath(Path(u"copy"));
  ASSERT_TRUE(SaveDocumentAs(Path(u"copy/app.rc")));
  EXPECT_EQ(Read(u"copy/data.bin"), "DATA");
  EXPECT_EQ(Read(u"copy/sub/more.bin"), "MORE");
  ASSERT_TRUE(SaveDocumentAs(Path(u"obj/again.res")));
  EXPECT_EQ(Read(u"obj/again.res"), Read(u"obj/app.res"));
  EXPECT_EQ(port::CurrentFolder(), before);
}

// Conditional sections nest by recursion: a depth no header reaches ends
// with a message instead of the stack, also on a 1 MB stack.
TEST_F(LoadSave, DeepConditionalsEndWithAMessage) {
  auto nested = [](int depth) {
    std::string text = "#define A 1\n";
    for (int i = 0; i < depth; ++i) text += "#if A\n";
    text += "1 RCDATA \"d.bin\"\n";
    for (int i = 0; i < depth; ++i) text += "#endif\n";
    return text;
  };
  Write(u"d.bin", "d");
  Write(u"ok.rc", nested(100));
  Write(u"deep.rc", nested(3000));
  bool okLoaded = false, deepLoaded = true;
  std::u16string deepError;
  OnSmallStack([&] {
    okLoaded = Open(u"ok.rc");
    deepLoaded = Open(u"deep.rc");
    deepError = LastScriptError().text;
  });
  EXPECT_TRUE(okLoaded);
  EXPECT_FALSE(deepLoaded);
  EXPECT_EQ(deepError, u"#if nested too deeply.");
}

// A macro use may expand to a bounded amount of text: macros that double
// at every level end with a message at once instead of running for minutes.
TEST_F(LoadSave, MacroExpansionIsBounded) {
  auto chain = [](int levels, const char* use) {
    std::string text = "#define M0 1\n";
    for (int i = 1; i <= levels; ++i)
      text += "#define M" + std::to_string(i) + " (M" + std::to_string(i - 1) + "-1+M" + std::to_string(i - 1) + ")\n";
    return text + use;
  };
  const std::string table = "STRINGTABLE\nBEGIN\n M%d \"x\"\nEND\n";
  auto use = [&](int levels) {
    char buf[64];
    std::snprintf(buf, sizeof buf, table.c_str(), levels);
    return std::string(buf);
  };
  Write(u"small.rc", chain(8, use(8).c_str()));
  EXPECT_TRUE(Open(u"small.rc")) << U8(LastScriptError().text);
  struct Case {
    const char16_t* file;
    std::string text;
  } cases[] = {
      {u"text.rc", chain(24, use(24).c_str())},
      {u"cond.rc", chain(24, "#if M24\n#endif\n")},
  };
  // The refusal is the bound's own message: the read stopped when the
  // macro work reached the bound. The work of reads under the bound is
  // counted in instructions by bench/dlgsmith_macros; the time limits here
  // are outer limits for a read that runs away, not a judgement of the
  // machine's speed.
  const auto runaway = std::chrono::minutes(2);
  for (const Case& c : cases) {
    Write(c.file, c.text);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Open(c.file)) << U8(c.file);
    EXPECT_EQ(LastScriptError().text, u"M24: macro expansion too large.");
    EXPECT_LT(std::chrono::steady_clock::now() - start, runaway) << U8(c.file);
  }
  // Uses that each stay under the bound, many times over in a short text:
  // a macro's value and expansion are worked out once and reused, so such
  // a text reads in the time its length takes, in a condition and in a
  // header's definition (M16 is 1: MANY is 400).
  std::string many = "M16";
  for (int i = 1; i < 400; ++i) many += "+M16";
  Write(u"many_if.rc", chain(16, ("#if (" + many + ") == 400\n" + use(16) + "#endif\n").c_str()));
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(Open(u"many_if.rc")) << U8(LastScriptError().text);
  EXPECT_EQ(GetDocument().resources.size(), 1u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, runaway);
  HeaderReading reading;
  EXPECT_TRUE(ReadHeaderTextForTest(port::FromUtf8(chain(16, ("#define MANY (" + many + ")\n").c_str())), reading));
  ASSERT_FALSE(reading.definitions.empty());
  EXPECT_EQ(reading.definitions.back().name, u"MANY");
  EXPECT_TRUE(reading.definitions.back().valueKnown);
  EXPECT_EQ(reading.definitions.back().value, 400);
  // What the expansions of a read write is bounded by the read's length:
  // 65,536 strings (each use under the bound) used 400 times.
  std::string strings = "#define S0 \"x\"\n";
  for (int i = 1; i <= 16; ++i)
    strings += "#define S" + std::to_string(i) + " S" + std::to_string(i - 1) + " S" + std::to_string(i - 1) + "\n";
  for (int i = 0; i < 400; ++i) strings += "S16\n";
  Write(u"many_text.rc", strings);
  EXPECT_FALSE(Open(u"many_text.rc"));
  EXPECT_EQ(LastScriptError().text, u"S16: macro expansion too large.");
  EXPECT_TRUE(reading.definitions[16].valueKnown);  // M16 alone
}
