/*
 * Pairs the bytes another program left on disk with a callable that runs a real save over them,
 * one row per kind of file. Small byte builders make the bitmap, icon and cursor payloads, and the
 * Dlgsmith rows share one helper that opens, optionally edits, saves and closes the global
 * document, so two such saves cannot overlap. Where a save starts from a sibling file, the row's
 * `beside` step and its save derive the same sibling name from the path, and `beside` has to run
 * first.
 */
#include "tests/saveroads/kinds.h"

#include "dlgsmith/kinds/fileresource.h"
#include "dlgsmith/model/document.h"
#include "dlgsmith/model/options.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/shell/log.h"
#include "foundation/xmlenvelope.h"
#include "ide/designer/model/form_code.h"
#include "ide/designer/model/form_writer.h"
#include "ide/framework/filesave.h"
#include "ide/workspace/model/project.h"
#include "ide/workspace/model/solution.h"
#include "port/fs.h"
#include "port/port.h"

namespace saveroads {

using namespace dlg;

namespace {

std::string Ansi(const std::u16string& s) { return port::ToSystemCodePage(s); }

// Without a separator, find_last_of gives npos and npos + 1 wraps to 0, so the whole path comes
// back.
std::u16string FileName(const std::u16string& path) { return path.substr(path.find_last_of(u"\\/") + 1); }

// A BITMAPINFOHEADER with its pixels, the rows 4-byte aligned.
std::string Dib(uint32_t width, uint32_t height, uint32_t bits, uint32_t heightField, size_t extra) {
  // Rounds a row up to a multiple of 4: 5 pixels of 24 bits take 15 bytes and become (15 + 3) / 4
  // * 4 = 16.
  const size_t stride = (width * bits / 8 + 3) / 4 * 4;
  // The height in the header is passed apart from the rows written, because an icon's header
  // counts its mask as well: 32 there for 16 rows of pixels.
  std::string dib = Le(40, 4) + Le(width, 4) + Le(heightField, 4) + Le(1, 2) + Le(bits, 2) + Le(0, 4) +
                    Le(0, 4) + Le(0, 4) + Le(0, 4) + Le(0, 4) + Le(0, 4);
  // The pattern depends on the index alone, so two calls with the same sizes give equal bytes.
  // `extra` adds bytes after the pixels, such as an icon's mask.
  for (size_t i = 0; i < stride * height + extra; ++i) dib += static_cast<char>(i * 7 + 3);
  return dib;
}

// Dlgsmith's save of the script at `script` (opened, its payload edited
// when asked: the last byte changed, and saved); the reason of a refusal
// holds what the log says.
bool SaveDlgsmith(const std::u16string& script, bool editPayload, std::u16string* why) {
  // The document is global: one still open from before is closed first, marked saved so that it
  // carries no pending change into the close.
  GetDocument().saved = true;
  CloseDocument();
  if (!OpenDocument(script)) {
    if (why) *why = u"not opened";
    return false;
  }
  bool ok = true;
  if (editPayload) {
    FileResource* payload = nullptr;
    // The last file-backed resource wins; the payload rows' scripts name just one.
    for (auto& r : GetDocument().resources)
      if (r->IsFileBacked()) payload = static_cast<FileResource*>(r.get());
    ok = payload && payload->HoldEdits();
    if (ok) {
      std::vector<uint8_t> data = payload->Memory().Data();
      // XOR with a nonzero value cannot give the same byte back, so the edit is a real change.
      // back() needs a payload that is not empty.
      data.back() ^= 0x5A;
      payload->Memory().SetData(data.data(), data.size());
      payload->OnDataChanged();
    }
  }
  // Set even when no payload was edited: the script and header rows change nothing in the
  // document, yet their save has to write.
  GetDocument().saved = false;
  // A failed edit skips the save and is reported below as a refusal too.
  ok = ok && SaveDocument(false);
  if (!ok && why) {
    *why = u"not saved";
    for (const auto& e : GetShellLog().Entries()) *why += u"\n" + e.text;
  }
  // Runs after a refusal as well, so a failed save leaves no open document to the next row.
  GetDocument().saved = true;
  CloseDocument();
  return ok;
}

}  // namespace

// Cuts at the last dot of the whole path, so the file name needs an ending of its own: "a.zmh"
// with ".zfl" gives "a.zfl".
std::u16string WithEnding(const std::u16string& path, const std::u16string& ending) {
  return path.substr(0, path.rfind(u'.')) + ending;
}

// Low byte first: Le(54, 4) gives 36 00 00 00 in hex. `bytes` may be at most 4, as a shift by 32
// or more is undefined for a 32-bit value.
std::string Le(uint32_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
  return out;
}

// The pixels start at 54, after 14 bytes of file header and 40 of bitmap header. BmpFile(4, 2) has
// 2 rows of 12 bytes, so its size field says 14 + 40 + 24 = 78.
std::string BmpFile(uint32_t width, uint32_t height) {
  std::string dib = Dib(width, height, 24, height, 0);
  return "BM" + Le(static_cast<uint32_t>(14 + dib.size()), 4) + Le(0, 4) + Le(54, 4) + dib;
}

// The image starts at 22, after a 6-byte header and one 16-byte entry. It holds 40 + 16 * 64 + 64
// = 1128 bytes, the last 64 being a one-bit mask with rows padded to 4 bytes. The entry's two
// middle fields are planes and bits for an icon, but the hot spot (3, 5) for a cursor.
std::string IconFile(uint16_t type) {
  std::string image = Dib(16, 16, 32, 32, 16 * 4);
  return Le(0, 2) + Le(type, 2) + Le(1, 2) + std::string("\x10\x10\x00\x00", 4) +
         (type == 1 ? Le(1, 2) + Le(32, 2) : Le(3, 2) + Le(5, 2)) + Le(static_cast<uint32_t>(image.size()), 4) +
         Le(22, 4) + image;
}

// A row's old bytes must differ from what its save writes, since the tests reject a reference save
// that leaves them unchanged.
std::vector<Kind> Kinds(const FormTexts& form, const CFormCodeWords& words) {
  std::vector<Kind> kinds;
  kinds.push_back({"code", u".zl", Ansi(u"函数 主() { 返回 0; }\n"),
                   [](const std::u16string& path, std::u16string* why) {
                     return zfw::WriteFileWhole(path, Ansi(u"函数 主() { 返回 1; }\r\n"), why);
                   }});
  kinds.push_back({"form", u".zfl", "old form\r\n", [&form, &words](const std::u16string& path, std::u16string* why) {
                     // Works on a copy stripped of companion and handlers, so this row covers the
                     // form file alone and keeps the default count of one file.
                     FormTexts texts = form;
                     texts.companion.clear();
                     texts.handlers.clear();
                     texts.registrations.clear();
                     texts.handlerNames.clear();
                     return SaveFormFiles(path, texts, why, &words);
                   }});
  // The form beside the companion is saved; the companion goes with it.
  kinds.push_back({"companion", u".zmh", Ansi(u"// 用户的代码\r\n"),
                   [&form, &words](const std::u16string& path, std::u16string* why) {
                     return SaveFormFiles(WithEnding(path, u".zfl"), form, why, &words);
                   },
                   [](const std::u16string& path) { port::WriteWholeFile(WithEnding(path, u".zfl"), "old form\r\n"); },
                   2, false});
  // The old files are valid, nearly empty envelopes because the writers read the existing file and
  // keep what is not theirs. The rows store the bytes, so these documents may end with the
  // function.
  TiXmlDocument project, solution;
  InitXmlDocument("p", &project, kXmlTypeProject, false);
  InitXmlDocument("s", &solution, kXmlTypeSolution, false);
  kinds.push_back({"project", u".zpr", XmlFileBytes(&project), [](const std::u16string& path, std::u16string* why) {
                     CProjectFileData data;
                     std::string name = Ansi(u"新的工程");
                     std::copy(name.begin(), name.end(), data.name);
                     return WriteProjectFile(Ansi(path).c_str(), data, why);
                   }});
  kinds.push_back({"solution", u".zsl", XmlFileBytes(&solution), [](const std::u16string& path, std::u16string* why) {
                     CSolutionFileData data;
                     data.SetName(u"新的方案");
                     return WriteSolutionFile(Ansi(path).c_str(), data, why);
                   }});
  kinds.push_back({"dlgsmith script", u".rc", "STRINGTABLE\r\nBEGIN\r\n  1, \"old\"\r\nEND\r\n",
                   [](const std::u16string& path, std::u16string* why) { return SaveDlgsmith(path, false, why); },
                   nullptr, 2});
  // The header the script includes, which the save writes with it (its
  // name is Dlgsmith's setting).
  kinds.push_back({"dlgsmith header", u".h", "#define  IDS_OLD  1  // by hand\n",
                   [](const std::u16string& path, std::u16string* why) {
                     // The header name is a global setting, so it is pointed at the file under
                     // test and put back whether or not the save succeeds; otherwise later rows
                     // would save under this header's name.
                     std::u16string kept = GetSettings().headerName;
                     GetSettings().SetHeaderName(FileName(path));
                     bool ok = SaveDlgsmith(WithEnding(path, u".rc"), false, why);
                     GetSettings().SetHeaderName(kept);
                     return ok;
                   },
                   [](const std::u16string& path) {
                     // IDS_OLD comes from the included header and IDS_NEW only from the script,
                     // which gives the header a name it does not hold yet.
                     port::WriteWholeFile(WithEnding(path, u".rc"),
                                          "#include \"" + Ansi(FileName(path)) +
                                              "\"\r\n#define IDS_NEW 2\r\nSTRINGTABLE\r\nBEGIN\r\n  IDS_OLD, \"x\"\r\n"
                                              "  IDS_NEW, \"y\"\r\nEND\r\n");
                   },
                   2, false});
  // Dlgsmith's payloads: the files a script names. An editor's change to a
  // payload is held until the document's save, which writes the payload
  // file with the script and its header, all put in place together or not
  // at all.
  struct Payload {
    const char* name;
    std::u16string ending;
    std::string bytes;   // the payload file before the save
    std::string script;  // the script's statements before the file name
  };
  // The strip is 32 wide for two 16-pixel buttons; the separator has no picture. The raw data
  // passes its length, 13, because it begins with a zero byte that would end a plain literal.
  const Payload payloads[] = {
      {"dlgsmith bitmap", u".bmp", BmpFile(4, 2), "PICTURE BITMAP \""},
      {"dlgsmith icon", u".ico", IconFile(1), "APPICON ICON \""},
      {"dlgsmith cursor", u".cur", IconFile(2), "POINTER CURSOR \""},
      {"dlgsmith toolbar strip", u".bmp", BmpFile(32, 15),
       "TOOLS TOOLBAR 16, 15\r\nBEGIN\r\n  BUTTON 100\r\n  SEPARATOR\r\n  BUTTON 101\r\nEND\r\nTOOLS BITMAP \""},
      {"dlgsmith data", u".bin", std::string("\x00\x01\x02payload\xff\r\n", 13), "BLOB RCDATA \""},
  };
  for (const Payload& p : payloads) {
    // Copied so that the lambda owns its text: the array is gone once this function returns, while
    // the rows live on.
    const std::string script = p.script;
    kinds.push_back({p.name, p.ending, p.bytes,
                     [](const std::u16string& path, std::u16string* why) {
                       return SaveDlgsmith(WithEnding(path, u".rc"), true, why);
                     },
                     [script](const std::u16string& path) {
                       // The statements end in an open quote, which the file name and this closing
                       // quote complete: PICTURE BITMAP "a.bmp".
                       port::WriteWholeFile(WithEnding(path, u".rc"), script + Ansi(FileName(path)) + "\"\r\n");
                     },
                     3, false});
  }
  return kinds;
}

}  // namespace saveroads
