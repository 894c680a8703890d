// Windows-side checks of the port layer and the foundation library's
// conversions, meant to run under wine64 with LANG=zh_CN.UTF-8 (ANSI code
// page 936). The expectations are the ones the native tests hold; the GBK
// bytes below were produced by iconv(1).
//
//   wine_port_test            runs every check; exit code 0 when all pass
//   wine_port_test --child C A...
//                             helper mode for the process checks: prints its
//                             folder and arguments, writes to stderr, exits C
//
// The checks work in the current folder and leave "中文目录\环境.xml" and
// "中文目录\文件 名.txt" behind so that the calling script can look at the
// names the file system received.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/wstring.h"
#include "foundation/xmlenvelope.h"
#include "port/fs.h"
#include "port/port.h"

namespace {

int g_checks = 0;
int g_failures = 0;

std::string Show(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out + "\"";
}
std::string Show(const std::u16string& s) { return "u" + Show(port::ToUtf8(s)); }
std::string Show(long long v) { return std::to_string(v); }

void Fail(const char* file, int line, const std::string& what) {
  ++g_failures;
  std::printf("FAILED %s:%d: %s\n", file, line, what.c_str());
  std::fflush(stdout);
}

#define CHECK(cond)                                           \
  do {                                                        \
    ++g_checks;                                               \
    if (!(cond)) Fail(__FILE__, __LINE__, "CHECK(" #cond ")"); \
  } while (0)

#define CHECK_EQ(expected, actual)                                                        \
  do {                                                                                    \
    ++g_checks;                                                                           \
    auto&& e_ = (expected);                                                               \
    auto&& a_ = (actual);                                                                 \
    if (!(e_ == a_))                                                                      \
      Fail(__FILE__, __LINE__,                                                            \
           std::string(#actual) + " is " + Show(a_) + ", expected " + Show(e_));          \
  } while (0)

std::string Bytes(const char* s) { return std::string(s); }
std::u16string Str(const CWString& s) { return std::u16string(s.GetText(), s.GetLength()); }

// --- Code pages -------------------------------------------------------------

void CodePages() {
  // The native test's samples with their GBK bytes (iconv -f UTF-8 -t GBK).
  struct Sample { const char16_t* text; const char* gbk; };
  const Sample samples[] = {
      {u"", ""},
      {u"abc", "abc"},
      {u"Z\u8BED\u8A00\u6587\u4EF6", "Z\xD3\xEF\xD1\xD4\xCE\xC4\xBC\xFE"},  // Z语言文件
      {u"\u9519\u8BEF \u884C: 1 \u5217: 2",                                    // 错误 行: 1 列: 2
       "\xB4\xED\xCE\xF3 \xD0\xD0: 1 \xC1\xD0: 2"},
      {u"\u5426\u5219\u5982\u679C \u8BBE \u6267\u884C \u5F53",                 // 否则如果 设 执行 当
       "\xB7\xF1\xD4\xF2\xC8\xE7\xB9\xFB \xC9\xE8 \xD6\xB4\xD0\xD0 \xB5\xB1"},
      {u"tab\tand\r\nline", "tab\tand\r\nline"},
  };
  for (const Sample& s : samples) {
    bool lossy = true;
    CHECK_EQ(Bytes(s.gbk), port::ToGbk(s.text, &lossy));
    CHECK(!lossy);
    CHECK_EQ(std::u16string(s.text), port::FromGbk(s.gbk));
    // Under LANG=zh_CN.UTF-8 the system code page is GBK too.
    CHECK_EQ(Bytes(s.gbk), port::ToSystemCodePage(s.text, &lossy));
    CHECK(!lossy);
    CHECK_EQ(std::u16string(s.text), port::FromSystemCodePage(s.gbk));
  }
  CHECK_EQ(936LL, static_cast<long long>(GetACP()));

  bool lossy = false;
  CHECK_EQ(Bytes("a?b"), port::ToGbk(u"a\u0E01b", &lossy));  // Thai letter: not in GBK
  CHECK(lossy);
  lossy = false;
  CHECK_EQ(Bytes("a?b"), port::ToSystemCodePage(u"a\u0E01b", &lossy));
  CHECK(lossy);

  // Code pages that refuse the no-best-fit flag still convert, and report
  // a loss by what does not come back.
  struct PageSample { uint32_t codePage; const char16_t* text; const char* bytes; bool lossy; };
  const PageSample pageSamples[] = {
      {54936, u"Z\u8BED\u8A00\u6587\u4EF6", "Z\xD3\xEF\xD1\xD4\xCE\xC4\xBC\xFE", false},  // GB18030
      {50220, u"abc", "abc", false},                                                       // ISO-2022-JP
      {65000, u"abc", "abc", false},                                                       // UTF-7
      {65000, u"a+b", "a+-b", false},
  };
  for (const PageSample& s : pageSamples) {
    if (!IsValidCodePage(s.codePage)) continue;  // not every wine has them
    lossy = !s.lossy;
    CHECK_EQ(Bytes(s.bytes), port::ToCodePage(s.codePage, s.text, &lossy));
    CHECK(lossy == s.lossy);
  }

  std::u16string w = port::FromGbk(std::string("a\x81", 2));
  CHECK(!w.empty() && w[0] == u'a');

  std::u16string utf = u"x\u00e9\u4e2d\U0001F600";
  CHECK_EQ(utf, port::FromUtf8(port::ToUtf8(utf)));
}

// --- Files --------------------------------------------------------------------

const char16_t kDir[] = u"\u4E2D\u6587\u76EE\u5F55";                  // 中文目录
const char16_t kFile[] = u"\u4E2D\u6587\u76EE\u5F55\\\u6587\u4EF6 \u540D.txt";  // 中文目录\文件 名.txt

void Files() {
  CreateDirectoryW(reinterpret_cast<const wchar_t*>(kDir), nullptr);
  DWORD attrs = GetFileAttributesW(reinterpret_cast<const wchar_t*>(kDir));
  CHECK(attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY));

  const std::string data("x\0y\r\n\xD6\xD0", 7);
  CHECK(port::WriteWholeFile(kFile, data));
  std::string back;
  CHECK(port::ReadWholeFile(kFile, back));
  CHECK_EQ(data, back);  // binary: no CRLF translation either way
  CHECK(port::FileExists(kFile));
  // The same file seen through Win32 directly.
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW(reinterpret_cast<const wchar_t*>(kFile), &found);
  CHECK(h != INVALID_HANDLE_VALUE);
  if (h != INVALID_HANDLE_VALUE) {
    CHECK_EQ(std::u16string(u"\u6587\u4EF6 \u540D.txt"),
             std::u16string(reinterpret_cast<const char16_t*>(found.cFileName)));
    CHECK_EQ(7LL, static_cast<long long>(found.nFileSizeLow));
    FindClose(h);
  }
  std::FILE* f = port::OpenFile(kFile, "rb");
  CHECK(f != nullptr);
  if (f) {
    char c[3] = {};
    CHECK_EQ(3LL, static_cast<long long>(std::fread(c, 1, 3, f)));
    CHECK_EQ(std::string("x\0y", 3), std::string(c, 3));
    std::fclose(f);
  }
  CHECK(!port::ReadWholeFile(u"no\\such\\file", back));
  CHECK(!port::FileExists(u"no\\such\\file"));
  CHECK(port::OpenFile(u"no\\such\\file", "rb") == nullptr);
  // Forward slashes work as well on Windows.
  CHECK(port::WriteWholeFile(u"./port_file.bin", std::string("x\0y", 3)));
  CHECK(port::ReadWholeFile(u".\\port_file.bin", back));
  CHECK_EQ(std::string("x\0y", 3), back);
}

// --- Renames to another spelling, files another program holds --------------

// The names a folder lists, in the file system's own spelling.
std::u16string Listed(const std::u16string& folder) {
  std::vector<port::FolderEntry> entries;
  port::ListFolder(folder, entries);
  std::u16string names;
  for (const auto& e : entries) names += e.name + u";";
  return names;
}

void RenamesAndHolders() {
  const std::u16string dir = u"rename_case";
  port::CreateFolderPath(dir + u"\\sub");
  // Only the letter case changes, for a file and for a folder: the file
  // system takes both spellings for one file, and the rename happens.
  struct Case {
    const char16_t* from;
    const char16_t* to;
    const char16_t* listed;
  } cases[] = {
      {u"abc.zmp", u"ABC.zmp", u"ABC.zmp;"},
      {u"pq.zfl", u"PQ.ZFL", u"PQ.ZFL;"},
      {u"\u7a97\u4f53.zpr", u"\u7a97\u4f53.ZPR", u"\u7a97\u4f53.ZPR;"},
      {u"s\u00e9.zsl", u"S\u00c9.zsl", u"S\u00c9.zsl;"},
  };
  for (const Case& c : cases) {
    const std::u16string folder = dir + u"\\" + c.from + u".d";
    port::CreateFolderPath(folder);
    CHECK(port::WriteWholeFile(folder + u"\\" + c.from, "text"));
    CHECK(port::RenamePath(folder + u"\\" + c.from, folder + u"\\" + c.to) == port::FsResult::Ok);
    CHECK_EQ(std::u16string(c.listed), Listed(folder));
    std::string back;
    CHECK(port::ReadWholeFile(folder + u"\\" + c.to, back) && back == "text");
  }
  CHECK(port::RenamePath(dir + u"\\sub", dir + u"\\SUB") == port::FsResult::Ok);
  CHECK(Listed(dir).find(u"SUB;") != std::u16string::npos);
  // Another file of that name: refused, both kept.
  const std::u16string other = dir + u"\\other";
  port::CreateFolderPath(other);
  CHECK(port::WriteWholeFile(other + u"\\a.txt", "a"));
  CHECK(port::WriteWholeFile(other + u"\\b.txt", "b"));
  CHECK(port::RenamePath(other + u"\\a.txt", other + u"\\B.TXT") == port::FsResult::AlreadyExists);
  CHECK_EQ(std::u16string(u"a.txt;b.txt;"), Listed(other));

  // A file another program holds open (reading shared, as an editor
  // does): a whole-file write over it is refused as in use, not as access
  // denied, and the file stays as it was; a read-only file is read-only.
  const std::u16string held = dir + u"\\held.zpr";
  CHECK(port::WriteWholeFile(held, "old"));
  HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(held.c_str()), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  CHECK(h != INVALID_HANDLE_VALUE);
  port::WriteFault fault = port::WriteFault::None;
  CHECK(port::WriteFileWhole(held, "new", &fault) != port::WholeWrite::Ok);
  CHECK_EQ(static_cast<long long>(port::WriteFault::InUse), static_cast<long long>(fault));
  CHECK(port::RemoveFile(held) == port::FsResult::InUse);
  CHECK(port::ReadAccess(held) == port::FsResult::Ok);  // reading is shared
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  // Held sharing nothing, the file cannot even be read: it is there, and
  // the system says it is in use (not that it is gone).
  h = CreateFileW(reinterpret_cast<const wchar_t*>(held.c_str()), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  CHECK(h != INVALID_HANDLE_VALUE);
  port::FileFacts heldFacts;
  CHECK(port::GetFileFacts(held, heldFacts) && !heldFacts.isFolder);
  std::string none;
  CHECK(!port::ReadWholeFile(held, none));
  CHECK(port::ReadAccess(held) == port::FsResult::InUse);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  CHECK(port::ReadAccess(held) == port::FsResult::Ok);
  CHECK(port::ReadAccess(dir + u"\\none.zpr") == port::FsResult::NotFound);
  std::string back;
  CHECK(port::ReadWholeFile(held, back) && back == "old");
  CHECK(Listed(dir).find(u"held.zpr;") != std::u16string::npos);
  CHECK(Listed(dir).find(u".~") == std::u16string::npos);  // nothing left beside it
  SetFileAttributesW(reinterpret_cast<const wchar_t*>(held.c_str()), FILE_ATTRIBUTE_READONLY);
  CHECK(port::WriteFileWhole(held, "new", &fault) == port::WholeWrite::ReadOnly);
  SetFileAttributesW(reinterpret_cast<const wchar_t*>(held.c_str()), FILE_ATTRIBUTE_NORMAL);
}

// Generated names (fixed seed) of every document kind, each renamed to a
// spelling with letters of another case: the file system decides whether
// the two names are one file; either way the rename goes through, the
// folder lists exactly the new name, and the text is the file's.
void GeneratedCaseRenames() {
  struct Pair {
    char16_t lower, upper;
  };
  static const Pair kLetters[] = {{u'a', u'A'}, {u'q', u'Q'}, {u'z', u'Z'}, {u'\u00e9', u'\u00c9'},
                                  {u'\u0434', u'\u0414'}, {u'\u03c9', u'\u03a9'}, {u'\u0131', u'I'},
                                  {u'\u00df', u'\u1e9e'}, {u'\uff41', u'\uff21'}};
  static const char16_t kOthers[] = u"0_ \u4e2d\u6587-";
  static const char16_t* const kEndings[] = {u".zmp", u".zmh", u".zfl", u".zpr", u".zsl", u".zasm", u".rc"};
  uint32_t seed = 101;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  const std::u16string dir = u"rename_generated";
  int renamed = 0;
  for (int i = 0; i < 60; ++i) {
    std::u16string from, to;
    const int length = 1 + static_cast<int>(next(8));
    for (int k = 0; k < length; ++k) {
      if (next(4) == 0) {
        char16_t c = kOthers[next(sizeof kOthers / sizeof kOthers[0] - 1)];
        from += c;
        to += c;
      } else {
        const Pair& p = kLetters[next(sizeof kLetters / sizeof kLetters[0])];
        from += next(2) ? p.upper : p.lower;
        to += next(2) ? p.upper : p.lower;
      }
    }
    if (from.back() == u' ' || from.front() == u' ') continue;  // Windows drops a name's trailing blanks
    std::u16string ending = kEndings[next(sizeof kEndings / sizeof kEndings[0])];
    from += ending;
    to += next(2) ? ending : std::u16string(u".") + std::u16string(ending.begin() + 1, ending.end());
    if (next(2))
      for (char16_t& c : to)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    if (from == to) continue;
    const std::u16string folder = dir + u"\\" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                                  std::u16string(1, static_cast<char16_t>(u'0' + i / 26));
    port::CreateFolderPath(folder);
    const std::string text = "case " + std::to_string(i);
    CHECK(port::WriteWholeFile(folder + u"\\" + from, text));
    const port::FsResult r = port::RenamePath(folder + u"\\" + from, folder + u"\\" + to);
    CHECK_EQ(0LL, static_cast<long long>(r));
    CHECK_EQ(to + u";", Listed(folder));
    std::string back;
    CHECK(port::ReadWholeFile(folder + u"\\" + to, back) && back == text);
    ++renamed;
  }
  CHECK(renamed >= 40);
}

// --- Program folder and processes ---------------------------------------------

std::u16string Self() { return port::ProgramFolder() + u"\\wine_port_test.exe"; }

void ProgramFolderAndProcesses() {
  std::u16string folder = port::ProgramFolder();
  CHECK(!folder.empty());
  CHECK(folder.empty() || folder.back() != u'\\');
  CHECK(port::FileExists(Self()));

  std::string out;
  {
    std::u16string args[] = {u"--child", u"3", u"plain"};
    CHECK_EQ(3LL, static_cast<long long>(port::RunProcess(Self(), args, 3, out)));
    CHECK_EQ("folder=" + port::ToUtf8(folder) + "\n[plain]\nerr\n", out);
  }
  {
    // Quoting: blanks, quotes, trailing backslashes, backslashes before a
    // quote, an empty argument and Chinese text (the child receives its
    // arguments in the ANSI code page). Each argument must arrive unchanged
    // and as one argument.
    std::u16string args[] = {u"--child", u"0",         u"two words",  u"a\"b",  u"c:\\dir\\",
                             u"d\\\\\"e", u"f\\\"g h", u"",           u"\u4E2D \u6587"};
    CHECK_EQ(0LL, static_cast<long long>(port::RunProcess(Self(), args, 9, out)));
    CHECK_EQ("folder=" + port::ToUtf8(folder) +
                 "\n[two words]\n[a\"b]\n[c:\\dir\\]\n[d\\\\\"e]\n[f\\\"g h]\n[]\n"
                 "[\xD6\xD0 \xCE\xC4]\nerr\n",
             out);
  }
  {
    // Negative exit codes come back as they were returned (ZML answers -1 .. -4).
    std::u16string args[] = {u"--child", u"-3"};
    CHECK_EQ(-3LL, static_cast<long long>(port::RunProcess(Self(), args, 2, out)));
  }
  CHECK_EQ(-1LL, static_cast<long long>(port::RunProcess(u"C:\\no\\such\\program.exe", nullptr, 0, out)));

  // A copy of this program in a folder with a Chinese name and a blank in its
  // own name: the process starts and sees its own folder.
  std::string image;
  CHECK(port::ReadWholeFile(Self(), image));
  std::u16string copy = std::u16string(kDir) + u"\\\u5B50 \u7A0B\u5E8F.exe";  // 子 程序.exe
  CHECK(port::WriteWholeFile(copy, image));
  wchar_t full[MAX_PATH];
  DWORD n = GetFullPathNameW(reinterpret_cast<const wchar_t*>(copy.c_str()), MAX_PATH, full, nullptr);
  CHECK(n > 0 && n < MAX_PATH);
  std::u16string fullCopy(reinterpret_cast<const char16_t*>(full), n);
  std::u16string copyFolder = fullCopy.substr(0, fullCopy.find_last_of(u'\\'));
  std::u16string args[] = {u"--child", u"7", u"x"};
  CHECK_EQ(7LL, static_cast<long long>(port::RunProcess(fullCopy, args, 3, out)));
  CHECK_EQ("folder=" + port::ToUtf8(copyFolder) + "\n[x]\nerr\n", out);
  DeleteFileW(full);
}

int Child(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::printf("folder=%s\n", port::ToUtf8(port::ProgramFolder()).c_str());
  for (int i = 3; i < argc; ++i) std::printf("[%s]\n", argv[i]);
  std::fflush(stdout);
  std::fputs("err\n", stderr);
  std::fflush(stderr);
  return std::atoi(argv[2]);
}

// --- Foundation conversions ---------------------------------------------------

void WStringConversions() {
  const std::string gbk = "\xD6\xD0\xCE\xC4 abc";  // 中文 abc
  CWString s;
  CHECK(s.AssignMultiByte(gbk.c_str()));
  CHECK_EQ(std::u16string(u"\u4E2D\u6587 abc"), Str(s));
  char buf[CWString::kMultiByteBufferSize];
  bool truncated = true;
  CHECK_EQ(static_cast<long long>(gbk.size()), static_cast<long long>(s.ToMultiByte(buf, &truncated)));
  CHECK(!truncated);
  CHECK_EQ(gbk, std::string(buf));
  char* all = s.ToMultiByteAlloc();
  CHECK(all != nullptr);
  if (all) CHECK_EQ(gbk, std::string(all));
  std::free(all);
  s.AssignMultiByte(nullptr);
  CHECK(s.IsEmpty());

  // Cuts fall on character boundaries; the allocating form holds everything.
  struct Case { std::u16string text; int bytes; bool truncated; };
  const Case cases[] = {
      {std::u16string(255, u'a'), 255, false},
      {std::u16string(256, u'a'), 255, true},
      {std::u16string(300, u'\u4E2D'), 254, true},
      {u"a" + std::u16string(300, u'\u4E2D'), 255, true},
      {u"ab" + std::u16string(300, u'\u4E2D'), 254, true},
  };
  for (const Case& c : cases) {
    CWString t(c.text.c_str());
    char cut[CWString::kMultiByteBufferSize + 16];
    std::memset(cut, 0x55, sizeof cut);
    bool tr = !c.truncated;
    int n = t.ToMultiByte(cut, &tr);
    CHECK_EQ(static_cast<long long>(c.bytes), static_cast<long long>(n));
    CHECK(tr == c.truncated);
    CHECK(cut[n] == 0);
    CHECK(cut[CWString::kMultiByteBufferSize] == 0x55);
    std::string full = port::ToGbk(c.text);
    CHECK_EQ(full.substr(0, n), std::string(cut, n));
    char* whole = t.ToMultiByteAlloc();
    CHECK(whole != nullptr);
    if (whole) CHECK_EQ(full, std::string(whole));
    std::free(whole);
  }
}

void XmlEnvelopeWithChinesePath() {
  // 中文目录\环境.xml in the system code page, as the tools pass paths.
  const std::u16string wide = std::u16string(kDir) + u"\\\u73AF\u5883.xml";
  const std::string path = port::ToSystemCodePage(wide);
  CHECK_EQ(Bytes("\xD6\xD0\xCE\xC4\xC4\xBF\xC2\xBC\\\xBB\xB7\xBE\xB3.xml"), path);

  TiXmlDocument doc;
  CHECK(InitXmlDocument(path.c_str(), &doc, 3, false));
  TiXmlElement* root = FindXmlRoot(&doc);
  CHECK(root != nullptr);
  if (root) {
    TiXmlElement item("\xCE\xC4\xBC\xFE");  // GBK element name 文件
    item.InsertEndChild(TiXmlText("  two  spaces\nand a line end\n"));
    root->InsertEndChild(item);
  }
  CHECK(SaveXmlFile(&doc, path.c_str()));
  CHECK(port::FileExists(wide));

  std::string text;
  CHECK(port::ReadWholeFile(wide, text));
  CHECK_EQ(0LL, static_cast<long long>(text.find("<?xml version=\"1.0\" encoding=\"GB2312\" ?>")));
  CHECK(text.find(std::string("<") + kXmlRootName + " TYPE=\"3\">") != std::string::npos);

  TiXmlDocument back;
  CHECK_EQ(3LL, static_cast<long long>(LoadXmlFile(&back, path.c_str())));
  TiXmlElement* backRoot = FindXmlRoot(&back);
  CHECK(backRoot != nullptr);
  TiXmlElement* e = backRoot ? backRoot->FirstChildElement("\xCE\xC4\xBC\xFE") : nullptr;
  CHECK(e != nullptr);
  const char* stored = e ? e->GetText() : nullptr;
  CHECK_EQ(std::string("  two  spaces\nand a line end\n"), std::string(stored ? stored : "(null)"));
  TiXmlDocument missing;
  CHECK_EQ(-1LL, static_cast<long long>(LoadXmlFile(&missing, "\xD6\xD0\\none.xml")));
}

// The loader reads GBK byte by byte even when the declaration names no
// encoding (TinyXML's UTF-8 reading would swallow the '<' after the lead byte
// 0xE4), and refuses a damaged file that ends inside a UTF-8 lead sequence.
void XmlEnvelopeReadsBytes() {
  const std::string text = "\xCE\xC4\xE4\xB8";  // 文涓
  CHECK(port::WriteWholeFile(u"nodecl.xml", std::string("<?xml version=\"1.0\"?><") + kXmlRootName +
                                               " TYPE=\"5\"><t>" + text + "</t></" + kXmlRootName + ">"));
  TiXmlDocument doc;
  CHECK_EQ(5LL, static_cast<long long>(LoadXmlFile(&doc, "nodecl.xml")));
  TiXmlElement* root = FindXmlRoot(&doc);
  TiXmlElement* t = root ? root->FirstChildElement("t") : nullptr;
  const char* got = t ? t->GetText() : nullptr;
  CHECK_EQ(text, std::string(got ? got : "(null)"));

  CHECK(port::WriteWholeFile(u"damaged.zdb", std::string("<?xml><\xFE \xF1=\"\xF1", 13)));
  TiXmlDocument damaged;
  CHECK_EQ(-1LL, static_cast<long long>(LoadXmlFile(&damaged, "damaged.zdb")));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) return Child(argc, argv);
  CodePages();
  Files();
  ProgramFolderAndProcesses();
  WStringConversions();
  XmlEnvelopeWithChinesePath();
  XmlEnvelopeReadsBytes();
  RenamesAndHolders();
  GeneratedCaseRenames();
  std::printf("wine_port_test: %d checks, %d failed\n", g_checks, g_failures);
  return g_failures == 0 ? 0 : 1;
}
