// A stand-in for the external linker under wine (Debian has no Windows
// lld-link): records the command line it was given, one argument a line
// after the raw line, with its current folder, into link_record.txt beside
// itself (UTF-8), and writes the /OUT: file so that the link counts as
// done. An argument "@file" (a response file, UTF-16 with a byte-order
// mark, one argument a line) is recorded as the arguments it holds, as a
// linker reads them. scripts/wine-smoke replays the recorded line natively
// with lld-link.
// With a file link_fails.txt beside it, it fails as a linker does: prints
// that file's text, writes no program and ends with exit code 3.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* s) {
  int n = WideCharToMultiByte(CP_UTF8, 0, s, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, s, -1, out.data(), n, nullptr, nullptr);
  return out;
}

// The arguments of a response file: one a line, quotes taken off.
std::vector<std::wstring> ResponseArguments(const wchar_t* path) {
  std::vector<std::wstring> args;
  FILE* f = _wfopen(path, L"rb");
  if (!f) return args;
  std::wstring text;
  unsigned char pair[2];
  while (std::fread(pair, 1, 2, f) == 2) text += static_cast<wchar_t>(pair[0] | (pair[1] << 8));
  std::fclose(f);
  if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(L"\r\n", start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring a = text.substr(start, end - start);
    start = end + 1;
    if (a.size() >= 2 && a.front() == L'"' && a.back() == L'"') a = a.substr(1, a.size() - 2);
    if (!a.empty()) args.push_back(a);
  }
  return args;
}

}  // namespace

int main() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring record(self);
  record = record.substr(0, record.find_last_of(L'\\') + 1) + L"link_record.txt";
  wchar_t folder[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, folder);
  const wchar_t* line = GetCommandLineW();
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(line, &argc);
  FILE* f = _wfopen(record.c_str(), L"wb");
  if (!f || !argv) return 2;
  std::fprintf(f, "line %s\nfolder %s\n", Utf8(line).c_str(), Utf8(folder).c_str());
  std::wstring out;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == L'@') {
      for (const std::wstring& a : ResponseArguments(argv[i] + 1)) std::fprintf(f, "arg %s\n", Utf8(a.c_str()).c_str());
      continue;
    }
    std::fprintf(f, "arg %s\n", Utf8(argv[i]).c_str());
    if (wcsncmp(argv[i], L"/OUT:", 5) == 0) out = argv[i] + 5;
  }
  std::fclose(f);
  std::wstring failure = record.substr(0, record.find_last_of(L'\\') + 1) + L"link_fails.txt";
  if (FILE* fails = _wfopen(failure.c_str(), L"rb")) {
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fails)) > 0) std::fwrite(buf, 1, n, stdout);
    std::fclose(fails);
    std::fflush(stdout);
    return 3;
  }
  if (out.empty()) return 1;
  FILE* target = _wfopen(out.c_str(), L"wb");
  if (!target) return 1;
  std::fputs("MZ", target);
  std::fclose(target);
  return 0;
}
