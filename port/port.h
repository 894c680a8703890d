// Thin operating-system layer: the only place where Linux and Windows differ.
// Portable code includes this header and never <windows.h>.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace port {

// --- Code pages -----------------------------------------------------------
// The "system code page" is the ANSI code page on Windows and GBK (936) on
// Linux. GBK is used for the tools' own built-in texts on every system.

// Converts UTF-16 to the system code page. Characters the code page cannot
// represent become '?'; *lossy (when given) tells whether that happened.
std::string ToSystemCodePage(std::u16string_view text, bool* lossy = nullptr);
// Converts system-code-page bytes to UTF-16. Invalid sequences become U+FFFD.
std::u16string FromSystemCodePage(std::string_view bytes);
// The number of the system code page (936 for GBK).
uint32_t SystemCodePageNumber();

// Decodes bytes of the code page with that number (65001: UTF-8) as the
// resource compilers do: a byte that begins no character of the code page
// becomes the character of the same number. False when this system cannot
// convert that code page (out is then left empty).
bool FromCodePage(uint32_t codePage, std::string_view bytes, std::u16string& out);
// Encodes UTF-16 in the code page with that number (65001: UTF-8). A
// character the code page cannot hold becomes '?' and sets *lossy (also
// when this system cannot convert that code page).
std::string ToCodePage(uint32_t codePage, std::u16string_view text, bool* lossy = nullptr);

std::string ToGbk(std::u16string_view text, bool* lossy = nullptr);
std::u16string FromGbk(std::string_view bytes);

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view bytes);

// --- The platform's own text ----------------------------------------------
// What passes between a program and the system as bytes (its arguments, the
// names of files, the arguments of a program it starts, its console) is in
// the platform's own encoding: the system code page on Windows; on Linux the
// character set of the user's locale (LC_ALL, LC_CTYPE, LANG), as the C
// library names it. A locale that names no character set beyond ASCII (C,
// POSIX, or one not installed) gives UTF-8, the encoding of Linux file
// names; its console keeps the tools' own GBK bytes.
std::string ToPlatformText(std::u16string_view text, bool* lossy = nullptr);
std::u16string FromPlatformText(std::string_view bytes);

// The arguments the program was started with (argv[0] first), read once in
// the platform's own encoding: on Windows from the wide command line (argc
// and argv are not used), on Linux argv decoded from the locale's
// character set.
std::vector<std::u16string> ProgramArguments(int argc, const char* const* argv);
// The same in the system code page, the form in which ZML and ZASM read
// their options (on Windows the ANSI argv as it stands). A character the
// code page cannot hold becomes '?', as in a Windows program's ANSI
// arguments.
std::vector<std::string> SystemCodePageArguments(int argc, const char* const* argv);

// --- Files ----------------------------------------------------------------
// Paths are UTF-16 in the tools' own '\' form. On Linux '\' is read as '/'
// and the path is passed to the file system as platform text.
std::string NativePath(std::u16string_view path);

bool ReadWholeFile(std::u16string_view path, std::string& out);
bool WriteWholeFile(std::u16string_view path, std::string_view data);
bool FileExists(std::u16string_view path);
// fopen with a UTF-16 path (uses _wfopen on Windows). nullptr on failure.
std::FILE* OpenFile(std::u16string_view path, const char* mode);

// Folder of the running program's executable (GetModuleFileNameW,
// /proc/self/exe; never argv[0]), without a trailing separator, in the
// tools' '\' form.
std::u16string ProgramFolder();

// --- Console --------------------------------------------------------------
// Writes GBK text to a console stream. Windows writes the GBK bytes as they
// are; Linux converts them to the locale's character set (a locale of plain
// ASCII gets the GBK bytes as they are).
void WriteGbk(std::FILE* stream, std::string_view gbk);
// Writes system-code-page text (file names, tokens) the same way.
void WriteSystem(std::FILE* stream, std::string_view text);

// --- Processes ------------------------------------------------------------
// Runs a program with arguments (no shell), captures standard output and
// standard error together. Returns the exit code, or -1 when it could not
// be started.
int RunProcess(const std::u16string& program, const std::u16string* args, int argCount,
               std::string& output);

// How RunCommandLine runs a program.
struct RunOptions {
  // Current folder of the program; empty: the caller's.
  std::u16string currentFolder;
  // Receives the output (standard output and standard error together) as it
  // arrives, in order, at most 4096 bytes at a time.
  std::function<void(std::string_view)> onChunk;
  // Called at least every idleMilliseconds while the program runs (a UI
  // passes its message pump here).
  std::function<void()> onIdle;
  int idleMilliseconds = 80;
};

// Runs a raw command line: its first word names the program, and the line
// is split into arguments by the Windows rules and the arguments are passed
// as platform text, as the tools read their command lines (on Windows the
// line goes to CreateProcess as it stands, with a hidden window). Returns the exit code, or -1 when the program could not be
// started.
int RunCommandLine(const std::u16string& commandLine, const RunOptions& options);

// Splits a command line the way the Windows C runtime does: blanks
// separate arguments, double quotes group, 2n backslashes before a quote
// give n backslashes and a grouping quote, 2n+1 give n and a literal quote;
// the first word (the program) ends at a blank outside quotes and keeps
// its backslashes.
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);

}  // namespace port
