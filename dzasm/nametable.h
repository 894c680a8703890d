// Name table of the disassembler: the spellings of instruction, register and
// operator codes read from a language file, and the built-in message texts.
#pragma once

#include <cstdint>
#include <string>

namespace dzasm {

// One entry: a code of the keyword code space and its spelling (system code
// page bytes, GBK for Chinese files).
struct CCodeName {
    uint32_t code;
    char* name;
};

// Array of entries in file order with its count.
class CArrayDB {
public:
    CArrayDB() = default;
    virtual ~CArrayDB();
    CArrayDB(const CArrayDB&) = delete;
    CArrayDB& operator=(const CArrayDB&) = delete;

    int GetCount() const { return m_count; }
    const CCodeName& At(int i) const { return m_items[i]; }
    // Replaces the entries with a new array (taking ownership).
    void Replace(CCodeName* items, int count);

    // The answer of the halving search over the entries (see FindName) from
    // a hash index built when the entries are set; *length receives the
    // name's length. nullptr when absent.
    const char* Lookup(uint32_t code, uint32_t* length) const {
        if (!m_slots) return SearchLookup(code, length);
        uint32_t h = Hash(code, m_shift);
        for (;;) {
            const Slot& s = m_slots[h];
            if (s.lengthPlusOne == 0) break;
            if (s.code == code) {
                if (length) *length = s.lengthPlusOne - 1;
                return s.name;
            }
            h = (h + 1) & m_mask;
        }
        if (length) *length = 0;
        return nullptr;
    }

protected:
    virtual void FreeItem(CCodeName& item);
    void FreeAll();

    CCodeName* m_items = nullptr;
    int m_count = 0;

private:
    // One slot per code that some entry carries: the name the halving
    // search finds for it (nullptr when the order of the entries hides it).
    struct Slot {
        const char* name;
        uint32_t code;
        uint32_t lengthPlusOne;  // 0 = empty slot
    };
    static uint32_t Hash(uint32_t code, int shift) { return static_cast<uint32_t>((code * 0x9E3779B1u) >> shift); }
    void BuildIndex();
    // Lookup without the index (its allocation failed).
    const char* SearchLookup(uint32_t code, uint32_t* length) const;
    Slot* m_slots = nullptr;
    uint32_t m_mask = 0;
    int m_shift = 32;
};

// The library's table: the entries plus the language type of the file.
class CZASMInterCodeArrayDB : public CArrayDB {
public:
    ~CZASMInterCodeArrayDB() override;
    int languageType = 0;

protected:
    void FreeItem(CCodeName& item) override;
};

// Removes comments from one line of a language file (the markers are GBK
// double-byte characters); `inBlock` carries the block-comment state.
std::string StripComments(const std::string& line, bool& inBlock);

// Loads a language file (path in the system code page) into the table.
bool LoadNameTable(const char* path, CZASMInterCodeArrayDB& table);
// Same, from the file's bytes already in memory.
bool LoadNameTableFromText(const std::string& text, CZASMInterCodeArrayDB& table);

// Halving search over the entries by unsigned code; nullptr when absent.
const char* FindName(const CZASMInterCodeArrayDB& table, uint32_t code);
// The same answer with the name's length.
inline const char* FindName(const CZASMInterCodeArrayDB& table, uint32_t code, uint32_t* length) {
    return table.Lookup(code, length);
}

// Built-in message text of a code for a language type (1 English, else
// Chinese); "" for an unknown code.
const char* MessageText(int languageType, int code);

}  // namespace dzasm
