/*
 * Turns the text of a language file into an array of codes with names and answers lookups by code;
 * it also holds two built-in sets of message texts. Loading strips comments, checks the header
 * line, counts the entry lines, stores them in a second pass and hands the finished array to
 * Replace, which frees the old entries and builds a hash index. Lookups go through that index and
 * fall back to a halving search when there is none. The index is filled with the halving search's
 * own answers, so both ways agree.
 */
#include "dzasm/nametable.h"

#include <cstdlib>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "port/port.h"

namespace dzasm {

CArrayDB::~CArrayDB() {
    // FreeItem of a derived class is gone by now; the derived destructor
    // has already released the entries.
    FreeAll();
}

// The names come from malloc in LoadNameTableFromText, so they go back through free, while the
// array itself is released with delete[].
void CArrayDB::FreeItem(CCodeName& item) {
    std::free(item.name);
    item.name = nullptr;
}

// BuildIndex also calls this when one of its two allocations failed; delete[] accepts the null
// one. A null m_slots is what sends Lookup to the halving search.
void CArrayDB::FreeIndex() {
    delete[] m_slots;
    delete[] m_pool;
    m_slots = nullptr;
    m_pool = nullptr;
    m_mask = 0;
    m_shift = 32;
}

// The derived destructor calls this first and the base destructor again; the second call finds
// m_items null and returns early.
void CArrayDB::FreeAll() {
    FreeIndex();
    if (!m_items) return;
    for (int i = 0; i < m_count; ++i) FreeItem(m_items[i]);
    delete[] m_items;
    m_items = nullptr;
    m_count = 0;
}

// The array must come from new[] and its names from malloc. Names returned by earlier lookups
// point into the old pool or the old entries and dangle after this call.
void CArrayDB::Replace(CCodeName* items, int count) {
    FreeAll();
    m_items = items;
    m_count = count;
    BuildIndex();
}

namespace {

// The halving search itself: the first entry with the code on the search
// path. Entries out of order can hide a code from it.
const char* SearchName(const CCodeName* items, int count, uint32_t code) {
    int lo = 0;
    int hi = count - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        // With the codes 1, 5, 3 a search for 3 meets 5 first, goes left to 1, then ends with
        // nullptr: the entry exists but is hidden. With equal codes the one met first wins, which
        // need not be the first in the array.
        uint32_t c = items[mid].code;
        if (c == code) return items[mid].name;
        if (c < code)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

}  // namespace

void CArrayDB::BuildIndex() {
    if (!m_items || m_count <= 0) return;
    // A power of two at least twice the entries: short probe runs.
    uint32_t size = 16;
    int bits = 4;
    // For 100 entries the size grows from 16 to 256 and bits to 8. Below the cap at least half of
    // the slots stay empty, and an empty slot is what ends a probe for an absent code.
    while (size < 2u * static_cast<uint32_t>(m_count) && bits < 30) {
        size <<= 1;
        ++bits;
    }
    // The hash keeps the top bits of a 32-bit product: with 8 bits the shift is 24 and the result
    // lies in 0..255, so the first slot needs no mask.
    const int shift = 32 - bits;
    // The pool holds at most every entry's name once.
    size_t poolSize = 0;
    for (int i = 0; i < m_count; ++i) poolSize += (m_items[i].name ? std::strlen(m_items[i].name) : 0) + 1;
    // A slot stores offset + 1 in 32 bits and reserves kHidden, so larger pools cannot be
    // addressed.
    if (poolSize >= kHidden) return;  // the lookups use the halving search
    m_slots = new (std::nothrow) Slot[size];
    m_pool = new (std::nothrow) char[poolSize];
    if (!m_slots || !m_pool) {
        FreeIndex();
        return;
    }
    // Emptiness is told by place and not by code, because 0 can be the code of an entry.
    for (uint32_t i = 0; i < size; ++i) m_slots[i] = Slot{0, 0};
    size_t used = 0;
    for (int i = 0; i < m_count; ++i) {
        const uint32_t code = m_items[i].code;
        uint32_t h = Hash(code, shift);
        while (m_slots[h].place != 0 && m_slots[h].code != code) h = (h + 1) & (size - 1);
        if (m_slots[h].place != 0) continue;  // a code seen before
        // The entry's own name is not taken here: for a repeated or out-of-order code the halving
        // search may give another name or none, and the index has to return the same.
        const char* name = SearchName(m_items, m_count, code);
        m_slots[h].code = code;
        // A hidden code still occupies its slot, so the search is not repeated for a later
        // duplicate.
        if (!name) {
            m_slots[h].place = kHidden;
            continue;
        }
        const size_t n = std::strlen(name) + 1;
        std::memcpy(m_pool + used, name, n);
        // The name at offset 0 gets place 1, which keeps it apart from an empty slot.
        m_slots[h].place = static_cast<uint32_t>(used + 1);
        used += n;
    }
    m_mask = size - 1;
    m_shift = shift;
}

const char* CArrayDB::SearchLookup(uint32_t code) const { return SearchName(m_items, m_count, code); }

// The entries are released here, while the object still has this type and its own FreeItem is the
// one called.
CZASMInterCodeArrayDB::~CZASMInterCodeArrayDB() { FreeAll(); }

void CZASMInterCodeArrayDB::FreeItem(CCodeName& item) {
    std::free(item.name);
    item.name = nullptr;
}

namespace {

// The comment markers are GBK double-byte characters.
const char kBlockEnd[] = "\xA1\xB9";    // 」
const char kLineComment[] = "\xA1\xCE";  // ∥
const char kBlockStart[] = "\xA1\xB8";  // 「

// Plain comparisons work for bytes above 0x7F too, where isspace would need a conversion to
// unsigned char first.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

void TrimLeft(std::string& s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    s.erase(0, i);
}

void TrimRight(std::string& s) {
    size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1])) --n;
    s.resize(n);
}

// Character-wise search: a lead byte (0x81-0xFE) and its trail byte are
// stepped over together, so a trail byte never starts a match.
size_t FindMarker(const std::string& s, const char* marker) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // In the bytes D6 A1 B8 41 the middle two look like a block start, but D6 A1 is stepped
        // over as one character, then B8 41. A lead byte at the very end counts as a single byte.
        if (c >= 0x81 && c <= 0xFE && i + 1 < s.size()) {
            if (s[i] == marker[0] && s[i + 1] == marker[1]) return i;
            i += 2;
        } else {
            ++i;
        }
    }
    return std::string::npos;
}

// Splits text into lines at LF, dropping the CR of a CR LF pair (text mode).
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without LF is still taken; start then becomes size + 1 and the loop ends. A
        // final LF adds no empty line.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Reads up to the first character that is no hex digit. No digits at all give 0, and beyond eight
// digits the upper ones are shifted out.
uint32_t ParseHex(const char* p) {
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && IsHexDigit(p[2])) p += 2;
    uint32_t v = 0;
    while (IsHexDigit(*p)) {
        char c = *p++;
        int d = (c <= '9') ? c - '0' : (c | 0x20) - 'a' + 10;
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    return v;
}

// Position of the entry separator: the first space, or the first tab when
// the line has no space; npos for a line that is no entry.
size_t SeparatorOf(const std::string& line) {
    size_t sp = line.find(' ');
    if (sp != std::string::npos) return sp;
    return line.find('\t');
}

}  // namespace

// The order matters: an open block is closed first and the text behind it goes on through the
// other checks. A block start drops the rest of its line, and the end marker is looked for from
// the next line on.
std::string StripComments(const std::string& input, bool& inBlock) {
    std::string s = input;
    TrimLeft(s);
    if (inBlock) {
        size_t end = FindMarker(s, kBlockEnd);
        if (end == std::string::npos) return std::string();
        inBlock = false;
        s.erase(0, end + 2);
        TrimLeft(s);
    }
    // The line comment is cut before the block search, so a block start behind it does not open a
    // block.
    size_t lc = FindMarker(s, kLineComment);
    if (lc == 0) return std::string();
    if (lc != std::string::npos) s.resize(lc);
    size_t bs = FindMarker(s, kBlockStart);
    if (bs == 0) {
        inBlock = true;
        return std::string();
    }
    if (bs != std::string::npos) {
        s.resize(bs);
        inBlock = true;
    }
    TrimRight(s);
    return s;
}

// Both passes must classify lines alike, since the first sizes the array that the second fills.
// Old entries stay in place until Replace at the end.
bool LoadNameTableFromText(const std::string& text, CZASMInterCodeArrayDB& table) {
    std::vector<std::string> lines = SplitLines(text);
    bool inBlock = false;
    size_t i = 0;
    std::string header;
    for (; i < lines.size(); ++i) {
        header = StripComments(lines[i], inBlock);
        if (!header.empty()) break;
    }
    if (i == lines.size()) return true;  // nothing but blanks and comments
    // At least one character must follow the marker; the language type is the decimal number after
    // it, or 0 when no digit comes.
    if (header.size() < 7 || header.compare(0, 6, "7A6963") != 0) return false;
    {
        const char* p = header.c_str() + 6;
        while (*p && IsBlank(*p)) ++p;
        // The language type is an int: a number past its range makes the
        // header (and so the file) bad, like a wrong marker.
        int type = 0;
        while (*p >= '0' && *p <= '9') {
            const int digit = *p - '0';
            // With type 214748364 and a 32-bit int, digit 7 still passes, while digit 8 lowers the
            // limit to 214748363 and is refused before the multiplication can overflow.
            if (type > (INT_MAX - digit) / 10) return false;
            type = type * 10 + digit;
            ++p;
        }
        table.languageType = type;
    }
    ++i;
    const size_t bodyStart = i;
    // The header line itself can open a block, so the second pass must start from this state and
    // not from false.
    const bool bodyInBlock = inBlock;

    // Pass 1: count the entry lines.
    int count = 0;
    for (size_t k = bodyStart; k < lines.size(); ++k) {
        std::string line = StripComments(lines[k], inBlock);
        if (SeparatorOf(line) != std::string::npos) ++count;
    }
    if (count == 0) return true;

    CCodeName* items = new (std::nothrow) CCodeName[count];
    if (!items) return false;
    for (int k = 0; k < count; ++k) items[k] = CCodeName{0, nullptr};

    // Pass 2: store the entries.
    inBlock = bodyInBlock;
    int stored = 0;
    for (size_t k = bodyStart; k < lines.size() && stored < count; ++k) {
        std::string line = StripComments(lines[k], inBlock);
        // The line was trimmed on both sides, so the separator is neither its first nor its last
        // character: the name has at least one byte and text follows it. "abc  0x1F" gives the
        // name "abc" and the code 0x1F.
        size_t sep = SeparatorOf(line);
        if (sep == std::string::npos) continue;
        const char* rest = line.c_str() + sep + 1;
        while (*rest && IsBlank(*rest)) ++rest;
        char* name = static_cast<char*>(std::malloc(sep + 1));
        if (!name) {
            for (int m = 0; m < stored; ++m) std::free(items[m].name);
            delete[] items;
            return false;
        }
        std::memcpy(name, line.data(), sep);
        name[sep] = '\0';
        items[stored].code = ParseHex(rest);
        items[stored].name = name;
        ++stored;
    }
    // Ownership of the array and names passes to the table; stored equals count here.
    table.Replace(items, count);
    return true;
}

bool LoadNameTable(const char* path, CZASMInterCodeArrayDB& table) {
    if (!path) return false;
    std::string text;
    if (!port::ReadWholeFile(port::FromSystemCodePage(path), text)) return false;
    return LoadNameTableFromText(text, table);
}

const char* FindName(const CZASMInterCodeArrayDB& table, uint32_t code) { return table.Lookup(code); }

namespace {

struct CErrorMessage {
    int code;
    const char* text;
};

// Code 1 has no row, so a code is not an index. Both tables need the same format arguments for a
// code, because callers pass the same ones for either language. Some literals are split because a
// hex escape would swallow the digits after it.
const CErrorMessage kChineseMessages[] = {
    {0, ""},
    {2, "\n%s \xCE\xC4\xBC\xFE\xB2\xBB\xB4\xE6\xD4\xDA!"},
    {3, "\n%s \xB2\xBB\xCA\xC7" "32\xCE\xBBPE\xCE\xC4\xBC\xFE!"},
    {4, "\n\xBC\xD3\xD4\xD8 %s \xCE\xC4\xBC\xFE\xCA\xA7\xB0\xDC!"},
    {5, "\n%s \xBC\xD3\xD4\xD8\xD3\xEF\xD1\xD4\xCE\xC4\xBC\xFE\xCA\xA7\xB0\xDC!"},
    {6, "\n%s \xB4\xF2\xBF\xAA\xB7\xB4\xBB\xE3\xB1\xE0\xCE\xC4\xBC\xFE(.dza)\xCA\xA7\xB0\xDC!"},
    {7, "\xB7\xB4\xBB\xE3\xB1\xE0\xCE\xC4\xBC\xFE:%s \n\xBC\xD3\xD4\xD8\xB5\xD8\xD6\xB7:%08X  "
        "\xC8\xEB\xBF\xDA\xB5\xD8\xD6\xB7:%08X\n"},
    {8, "\n  \xB6\xCE\xBB\xF9\xB1\xBE\xD0\xC5\xCF\xA2,\xB6\xCE\xB8\xF6\xCA\xFD:%04X"},
    {9, "\n    \xB6\xCE\xC3\xFB\xB3\xC6:%s  "},
    {10, "\xBC\xD3\xD4\xD8\xB5\xD8\xD6\xB7:%08X  \xCE\xC4\xBC\xFE\xCE\xBB\xD6\xC3:%08X  "
         "\xB6\xCE\xB4\xF3\xD0\xA1:%08X  \xCC\xD8\xD5\xF7\xD6\xB5:%08X"},
    {11, "\n\n----- \xB4\xFA\xC2\xEB\xB6\xCE(%s) [\xCE\xC4\xBC\xFE\xCE\xBB\xD6\xC3:%08X  "
         "\xB6\xCE\xB4\xF3\xD0\xA1:%08X] -------\n"},
    {12, "\n\n\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD\xBF\xC9\xD6\xB4\xD0\xD0\xB6\xCE!"},
    {13, ">>>\xB3\xCC\xD0\xF2\xC8\xEB\xBF\xDA \xB3\xCC\xD0\xF2\xBD\xAB\xB4\xD3\xD5\xE2\xC0\xEF"
         "\xBF\xAA\xCA\xBC\xD6\xB4\xD0\xD0>>>\n"},
    {14, "\xC8\xAB" "0\xCA\xFD\xBE\xDD\n"},
    {15, "\xD7\xD6\xB7\xFB '%s'  //\xB7\xC7\xD6\xB8\xC1\xEE\xCA\xFD\xBE\xDD"},
    {16, "\xD7\xD6\xBD\xDA '%02X'  //\xB7\xC7\xD6\xB8\xC1\xEE\xCA\xFD\xBE\xDD"},
    {17, "\n\xD3\xEF\xD1\xD4\xC4\xDA\xC2\xEB (0x%08X) \xCE\xDE\xD0\xA7!"},
};

const CErrorMessage kEnglishMessages[] = {
    {0, ""},
    {2, "\n%s File Not Exist!"},
    {3, "\n%s Not Bit32 PE File!"},
    {4, "\nLoad %s File Faild!"},
    {5, "\n%s Load Language File Faild!"},
    {6, "\n%s Open Dzasm File(.dza) Faild!"},
    {7, "Disassembly of File:%s \nImagebase:%08X  Entry Point:%08X\n"},
    {8, "\n  Segment Information,Number of Segment:%04X"},
    {9, "\n    Name:%s  "},
    {10, "RVA:%08X  Offset:%08X  Size:%08X  Flags:%08X"},
    {11, "\n\n----- Code Segment(%s) [Segment Offset:%08X  Segment Size:%08X] -------\n"},
    {12, "\n\nNo Execute Segment!"},
    {13, ">>>Program Entry Point>>>\n"},
    {14, "Byte 0 Dup(0)\n"},
    {15, "Char '%s'  //Not Instruction Data"},
    {16, "Byte '%02X'  //Not Instruction Data"},
    {17, "\nLanguage Code (0x%08X) Invalid!"},
};

// The loop in MessageText runs over 17 rows for either table; adding a row means changing both
// tables, these checks and that loop.
static_assert(sizeof(kChineseMessages) / sizeof(kChineseMessages[0]) == 17, "17 rows");
static_assert(sizeof(kEnglishMessages) / sizeof(kEnglishMessages[0]) == 17, "17 rows");

}  // namespace

// The default language type 0 selects Chinese, so messages work before any file is loaded.
const char* MessageText(int languageType, int code) {
    const CErrorMessage* table = languageType == 1 ? kEnglishMessages : kChineseMessages;
    for (int i = 0; i < 17; ++i)
        if (table[i].code == code) return table[i].text;
    return "";
}

}  // namespace dzasm
