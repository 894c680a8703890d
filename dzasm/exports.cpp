/*
 * Passes the C interface on to the one State() object, which holds the name table, the byte stream
 * and the noted external address. A name table must be loaded and a stream started, by one call or
 * two, before lines are asked for. The caller then fetches lines until the end test gives 1;
 * position and external address can be read between lines.
 */
#include "dzasm/dzasm.h"

#include "dzasm/line.h"
#include "dzasm/nametable.h"

using dzasm::State;

extern "C" {

DZI_API int DZI_CALL dzi_LoadLanguageFile(const char* path) {
    return dzasm::LoadNameTable(path, State().names) ? 1 : -5;
}

DZI_API int DZI_CALL dzi_GetLanguageType(void) { return State().names.languageType; }

DZI_API int DZI_CALL dzi_DzasmInit(const uint8_t* data, unsigned size, uint32_t baseAddress) {
    dzasm::LibraryState& st = State();
    st.stream.data = data;
    st.stream.size = size;
    st.stream.position = 0;
    st.stream.baseAddress = baseAddress;
    // An address noted for the previous stream must not show up in the new one.
    st.externAddress = 0;
    st.externKind = 0;
    return 0;
}

DZI_API int DZI_CALL dzi_DzasmBegin(const char* languageFile, const uint8_t* data, unsigned size,
                                    uint32_t baseAddress) {
    if (dzi_LoadLanguageFile(languageFile) != 1) return -5;
    dzi_DzasmInit(data, size, baseAddress);
    return 1;
}

DZI_API unsigned DZI_CALL dzi_GetDzasmDataCurPos(void) { return State().stream.position; }

DZI_API int DZI_CALL dzi_GetDzasmExternAddr(uint32_t* address, int* kind) {
    const dzasm::LibraryState& st = State();
    if (address) *address = st.externAddress;
    if (kind) *kind = st.externKind;
    return st.externKind;
}

DZI_API void DZI_CALL dzi_SetDzasmExternAddr(uint32_t address, int kind) {
    State().externAddress = address;
    State().externKind = kind;
}

DZI_API int DZI_CALL dzi_DzasmData(char* line) {
    try {
        return dzasm::DisassembleLine(line);
    } catch (...) {
        // Nothing may cross the C interface.
        if (line) line[0] = '\0';
        return -1;
    }
}

DZI_API int DZI_CALL dzi_isEnd(void) {
    const dzasm::DzasmStream& s = State().stream;
    // A stream of size 0 is at its end at once, as 0 >= 0.
    return s.position >= s.size ? 1 : 0;
}

}  // extern "C"

#if defined(_WIN32)
// The entry point does nothing for any reason and reports success.
extern "C" int __stdcall DllMain(void*, unsigned long, void*) { return 1; }
#endif
