// Lists the resources of an image the way Windows programs see them: the
// image is mapped as a data file and enumerated by type, name and language;
// every name must be found again with FindResourceW and FindResourceExW.
// Prints one "type name language size" line per resource and the count;
// exits 1 when a lookup fails or the image cannot be mapped.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

int g_count = 0;
int g_missed = 0;

std::wstring Label(LPCWSTR id) {
  if (IS_INTRESOURCE(id)) return L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(id));
  return id;
}

BOOL CALLBACK OnLanguage(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR) {
  HRSRC found = FindResourceExW(module, type, name, language);
  DWORD size = found ? SizeofResource(module, found) : 0;
  if (!found) ++g_missed;
  std::wprintf(L"%ls %ls %04X %lu%ls\n", Label(type).c_str(), Label(name).c_str(), language,
               static_cast<unsigned long>(size), found ? L"" : L" NOT FOUND");
  ++g_count;
  return TRUE;
}

BOOL CALLBACK OnName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR) {
  if (!FindResourceW(module, name, type)) {
    ++g_missed;
    std::wprintf(L"FindResourceW misses %ls %ls\n", Label(type).c_str(), Label(name).c_str());
  }
  EnumResourceLanguagesW(module, type, name, OnLanguage, 0);
  return TRUE;
}

BOOL CALLBACK OnType(HMODULE module, LPWSTR type, LONG_PTR) {
  EnumResourceNamesW(module, type, OnName, 0);
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fwprintf(stderr, L"usage: wine_res_lister image\n");
    return 2;
  }
  HMODULE module = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) {
    std::fwprintf(stderr, L"cannot map %ls (error %lu)\n", argv[1], GetLastError());
    return 1;
  }
  EnumResourceTypesW(module, OnType, 0);
  FreeLibrary(module);
  std::wprintf(L"%d resources, %d lookups failed\n", g_count, g_missed);
  return g_missed == 0 && g_count > 0 ? 0 : 1;
}
