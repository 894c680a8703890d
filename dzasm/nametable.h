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

    // The answer of the halving search over the entries (see FindName),
    // from a hash index built when the entries are set: a copy of the name
    // kept with the index. nullptr when absent.
    const char* Lookup(uint32_t code) const {
        if (!m_slots) return SearchLookup(code);
        uint32_t h = Hash(code, m_shift);
        for (;;) {
            const Slot& s = m_slots[h];
            if (s.place == 0) return nullptr;
            if (s.code == code) return s.place == kHidden ? nullptr : m_pool + (s.place - 1);
            h = (h + 1) & m_mask;
        }
    }

protected:
    virtual void FreeItem(CCodeName& item);
    void FreeAll();

    CCodeName* m_items = nullptr;
    int m_count = 0;

private:
    // One slot per code that some entry carries, with the place of the name
    // the halving search finds for it in the pool of names (offset + 1), or
    // kHidden when the order of the entries hides the code from the search.
    struct Slot {
        uint32_t code;
        uint32_t place;  // 0 = empty slot
    };
    static constexpr uint32_t kHidden = 0xFFFFFFFFu;
    static uint32_t Hash(uint32_t code, int shift) { return static_cast<uint32_t>((code * 0x9E3779B1u) >> shift); }
    void BuildIndex();
    void FreeIndex();
    // Lookup without the index (its allocation failed).
    const char* SearchLookup(uint32_t code) const;
    Slot* m_slots = nullptr;
    char* m_pool = nullptr;  // the names found, one after another, each with its terminator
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


// Built-in message text of a code for a language type (1 English, else
// Chinese); "" for an unknown code.
const char* MessageText(int languageType, int code);

}  // namespace dzasm
