// Documents drawn over each field's domain, and the roads out of them.
//
// Generate builds a .res file from a seed, written here apart from
// Dlgsmith's writers: accelerator tables (every key with each flag), menus
// (separators, empty items with IDs, every option), string tables (NUL and
// every character class), dialogs (captions, control texts, MENU names that
// are numbers, strings that look like numbers, or hold quotes and blanks)
// and data under names and types that are numbers, look like numbers, begin
// with signs or brackets, hold quotes, blanks or backslashes, one name in
// several languages. Texts draw from control characters, quotes and
// backslashes, characters inside and outside the ANSI code page, pairs and
// lone surrogates.
//
// CheckRoads opens that file and saves it by every road: .res, a script in
// each encoding with and without .dlg files (read back, and opened then
// saved in place unchanged), and C. What comes back must be what the .res
// save wrote; a road that refuses must say so naming a resource and leave
// no file behind. With oracles set, llvm-rc and windres read the UTF-8
// script to the same entries.
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace domaingen {

struct Options {
  // Only what both compilers read the same way from a script: names and
  // types without quotes, ASCII keys without modifiers or caret forms, no
  // dialogs (their binary forms differ by design).
  bool compilers = false;
};

struct Generated {
  std::string res;                        // the .res file
  std::vector<std::u16string> names;      // each resource's name as a message gives it
  std::vector<std::u16string> texts;      // every text, name and type
  std::vector<std::u16string> nameTexts;  // the string names and types
  std::set<std::string> versionValues;    // "NAME/KEY HEX" of each version value
};

Generated Generate(uint32_t seed, const Options& options);

// "" when every road brings back what the .res save wrote; else what
// differed, road by road. The folder is made empty first. Dlgsmith must be
// initialised, in conversion mode, with the include path of its headers.
std::string CheckRoads(const Generated& document, const std::u16string& folder, bool oracles);

// Scripts laid out as real projects lay them out, drawn from a seed: a
// section per language, each after its own "#pragma code_page" (1252,
// 1251, 936 or 65001, raw text in that code page and narrow escapes of
// it), decoy pragmas in a comment and in a skipped #if branch, an included
// script with a pragma of its own, dialogs whose names fold together only
// beyond ASCII (Uber/uber, E/e, Cyrillic), device names and names too long
// for a file name, string names spelt like a macro of the script, like
// IDC_STATIC beside 65535, like keywords and numbers, and names and types
// holding line breaks, backslashes, characters above 7Fh or spelt like
// keywords. Data goes in payload files beside the script.
struct Layout {
  std::vector<std::pair<std::string, std::string>> files;  // name and bytes; the first is the script
  // A folder of the drawn set (files "inc/NAME") that is no folder of the
  // script's: Dlgsmith and the compilers find its headers through their
  // include folders.
  std::string searchFolder;
  // A "#pragma code_page" the script template (Preferences) holds after
  // its includes; 0: the default template.
  uint32_t templateCodePage = 0;
  // What names the resources of one type and name (or the strings of one
  // ID) that stand in several languages, as a refusal names them.
  std::vector<std::u16string> translated;
  // Saved along encoding chains as well: ANSI to UTF-16 to UTF-8 to ANSI.
  bool chains = false;
  // Strings that only an empty string in another language holds under the
  // same ID, as a refusal without LANGUAGE statements names them.
  std::vector<std::u16string> emptyClashes;
  // The set each save writes is also written into folders that already
  // hold a file of one of its names: the user's own (refused, naming it,
  // nothing written) or the bytes the save writes (accepted).
  bool occupiedFolders = false;
};

struct LayoutOptions {
  // Sections in 932, 936, 949, 950, 1251, 1252 and 65001, whose texts and
  // names hold characters whose second byte is a backslash (two in a row,
  // before a quote, at a string's end) in strings, menus, captions,
  // control texts and names; decoy pragmas in line and block comments, in
  // #if 0 and in an #ifdef of a name nothing defines, also before the
  // first live pragma; the user's resource.h naming a code page of its
  // own; an included script with its pragma between two sections; text
  // before the script's first live pragma (read in the system code page).
  bool everyCodePage = false;
  // A section that follows the #include of a file that named a code page
  // (resource.h or an included script) without a pragma of its own,
  // written in the code page that file left in force, as windres reads it.
  bool readerCases = false;
  // Names and types llvm-rc reads too: numbers and identifiers nothing
  // defines, none in quotes (llvm-rc refuses a quoted name or type).
  bool plainNames = false;
  // The scope of what included files set: the user's resource.h leaves
  // the code page to a header it includes (one or two deep); the section
  // after an included script takes the LANGUAGE that script set; the
  // script's lines end in LF, CR LF or a lone CR, or a mix of them.
  bool scopeCases = false;
  // Projects as users keep them: a header found through the include
  // folders naming a code page of its own; the script template holding a
  // pragma; a translated project (a dialog, a menu, strings and data of
  // the same IDs in two languages, the data of both in one payload file);
  // payload files shared by several resources; an included script whose
  // resources before its own LANGUAGE take the one in force at its
  // #include; narrow escapes in the text read in the system code page;
  // saves along encoding chains.
  bool projectCases = false;
  // What a save writes beside the script: a header the user's resource.h
  // includes from a subfolder; and string tables with empty strings, in a
  // language of their own or beside another language's text in one block,
  // sometimes under an ID the other language holds. Every set written is
  // also saved into folders that hold a file of each of its names.
  bool setCases = false;
};
Layout GenerateLayout(uint32_t seed, const LayoutOptions& options = {});

// One combination of the settings a script save goes by.
struct ScriptSetting {
  int encoding = 0;  // 0 ANSI (the system code page), 1 UTF-16, 2 UTF-8
  bool bom = false;
  bool dlgFiles = false;
  bool languageStatements = true;
};
// Every combination the program offers: LANGUAGE statements on and off,
// ANSI, UTF-8 and UTF-16 with and without a byte-order mark (ANSI has
// none), .dlg files on and off.
std::vector<ScriptSetting> EveryScriptSetting();

// "" when windres reads the script as Dlgsmith does, and reads every
// script Dlgsmith writes from it (by default ANSI, UTF-8 and UTF-16, with
// and without .dlg files; else under each setting given) to the same
// resources, IDs and data compared whole; Dlgsmith reads each one back to
// what it read first, and saves it in place unchanged byte for byte.
// llvm-rc judges the scripts it reads. A UTF-16 file set, which neither
// compiler reads, is judged converted to UTF-8 by iconv. With LANGUAGE
// statements off every resource reads in the one language a script
// without them has, and is compared in it, string by string (the blocks
// of several languages become one); where resources of one name stand in
// several languages such a save must be refused, naming them and the
// setting, with no file written. Without LANGUAGE statements the .res
// Dlgsmith wrote is saved as a script too: refused (naming a string) only
// where a language holds a block of empty strings beside another
// language's, or where the script's save is refused; else the strings
// read back (windres, Dlgsmith) as the .res holds them.
std::string CheckLayout(const Layout& layout, const std::u16string& folder,
                        const std::vector<ScriptSetting>& settings = {});

// A project folder as users keep several scripts in one: app.rc includes
// the user's resource.h (by a drawn spelling: "./", "..\" back into its
// folder, a subfolder and back), which the C code uses too and which may
// include a header up a folder (shared/); version.rc in the same folder
// reads its own ver.h or no header; with .dlg files on, a .dlg file of
// app.rc's dialog's name that app.rc never included; hand-edited
// resources in res/app.rc2 naming their payload from the project's folder
// (with a decoy of that name beside the included file).
struct OwnedSet {
  std::vector<std::pair<std::string, std::string>> files;  // paths below the drawn folder; the first is proj/app.rc
  std::string headerSpelling;
  bool dlgFiles = false;
  bool userDlg = false;
  uint32_t depth = 0;  // the folder the set is also written into: out, out/v2 or out/v2/v3
};
OwnedSet GenerateOwnedSet(uint32_t seed);

// "" when the dlgsmith program given (its -convert, as a build and a save
// in place use it) keeps to what the set owns and names files as the
// compilers do: version.rc saved in place is refused naming resource.h,
// nothing written; app.rc saved in place is refused naming a .dlg file it
// never included, and otherwise keeps every other file byte for byte;
// windres and llvm-rc build the original, the set saved in place and the
// set written at another depth alike, and Dlgsmith reads each as windres
// reads the original.
std::string CheckOwnedSet(const OwnedSet& set, const std::u16string& folder, const std::string& dlgsmith);

}  // namespace domaingen
