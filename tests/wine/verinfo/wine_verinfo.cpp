// wine_verinfo IMAGE [KEY...]: the version information of an image as the
// system's version API reads it, in UTF-8:
//   FileVersion a,b,c,d | ProductVersion a,b,c,d | FileOS 0x... | FileType 0x...
//   Translation llllcccc (one line per pair, in stored order)
//   llllcccc NAME = VALUE (the standard keys and the KEYs given, when present)
// Exit 1 when the image has no version information.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text, size_t length) {
  if (length == 0) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), size, nullptr, nullptr);
  return out;
}

const wchar_t* const kStandardKeys[] = {L"Comments",         L"CompanyName",    L"FileDescription", L"FileVersion",
                                        L"InternalName",     L"LegalCopyright", L"LegalTrademarks", L"OriginalFilename",
                                        L"PrivateBuild",     L"ProductName",    L"ProductVersion",  L"SpecialBuild"};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: wine_verinfo IMAGE [KEY...]\n");
    return 2;
  }
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(argv[1], &handle);
  if (size == 0) {
    std::fprintf(stderr, "no version information (error %lu)\n", GetLastError());
    return 1;
  }
  std::vector<unsigned char> data(size);
  if (!GetFileVersionInfoW(argv[1], 0, size, data.data())) {
    std::fprintf(stderr, "GetFileVersionInfoW failed (error %lu)\n", GetLastError());
    return 1;
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || length < sizeof *fixed) {
    std::fprintf(stderr, "no fixed part\n");
    return 1;
  }
  std::printf("FileVersion %lu,%lu,%lu,%lu\n", fixed->dwFileVersionMS >> 16, fixed->dwFileVersionMS & 0xFFFF,
              fixed->dwFileVersionLS >> 16, fixed->dwFileVersionLS & 0xFFFF);
  std::printf("ProductVersion %lu,%lu,%lu,%lu\n", fixed->dwProductVersionMS >> 16, fixed->dwProductVersionMS & 0xFFFF,
              fixed->dwProductVersionLS >> 16, fixed->dwProductVersionLS & 0xFFFF);
  std::printf("FileOS 0x%lx\nFileType 0x%lx\n", fixed->dwFileOS, fixed->dwFileType);

  WORD* pairs = nullptr;
  if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&pairs), &length)) length = 0;
  std::vector<std::wstring> keys(std::begin(kStandardKeys), std::end(kStandardKeys));
  for (int i = 2; i < argc; ++i) keys.emplace_back(argv[i]);
  for (UINT i = 0; i + 1 < length / 2; i += 2) {
    wchar_t block[16];
    swprintf(block, 16, L"%04x%04x", pairs[i], pairs[i + 1]);
    std::printf("Translation %s\n", Utf8(block, wcslen(block)).c_str());
    for (const std::wstring& key : keys) {
      const std::wstring path = L"\\StringFileInfo\\" + std::wstring(block) + L"\\" + key;
      wchar_t* value = nullptr;
      UINT units = 0;
      if (!VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&value), &units)) continue;
      // The length counts the terminating zero when there is one.
      size_t n = value ? wcsnlen(value, units) : 0;
      std::printf("%s %s = %s\n", Utf8(block, wcslen(block)).c_str(), Utf8(key.c_str(), key.size()).c_str(),
                  Utf8(value, n).c_str());
    }
  }
  return 0;
}
