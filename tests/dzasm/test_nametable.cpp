// Language-file reader, name lookup and message tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dzasm/nametable.h"

using dzasm::CZASMInterCodeArrayDB;
using dzasm::FindName;
using dzasm::LoadNameTableFromText;

namespace {

// GBK comment markers.
const std::string kLine = "\xA1\xCE";   // ∥
const std::string kOpen = "\xA1\xB8";   // 「
const std::string kClose = "\xA1\xB9";  // 」

std::string Name(const CZASMInterCodeArrayDB& t, uint32_t code) {
    const char* n = FindName(t, code);
    return n ? n : "<none>";
}

TEST(DzasmNameTable, HeaderAndLanguageType) {
    const struct {
        std::string text;
        bool ok;
        int type;
    } cases[] = {
        {"7A69631\nMOV 40000192\n", true, 1},
        {"7A6963 2\nMOV 40000192\n", true, 2},
        {"7A6963x\nMOV 40000192\n", true, 0},
        {"7A696\nMOV 40000192\n", false, -1},
        {"7a6963 1\nMOV 40000192\n", false, -1},
        {"\r\n  \n" + kLine + " comment\r\n7A6963 1\r\nMOV 40000192\r\n", true, 1},
        // The type is an int: the largest one loads, one more is a bad file.
        {"7A6963 2147483647\nMOV 40000192\n", true, 2147483647},
        {"7A6963 000000000001\nMOV 40000192\n", true, 1},
        {"7A6963 2147483648\nMOV 40000192\n", false, -1},
        {"7A69639999999999\nMOV 40000192\n", false, -1},
    };
    for (const auto& c : cases) {
        CZASMInterCodeArrayDB t;
        t.languageType = -1;
        EXPECT_EQ(LoadNameTableFromText(c.text, t), c.ok) << c.text;
        EXPECT_EQ(t.languageType, c.type) << c.text;
        if (c.ok) {
            EXPECT_EQ(Name(t, 0x40000192), "MOV");
        }
    }
}

TEST(DzasmNameTable, EntriesAndComments) {
    CZASMInterCodeArrayDB t;
    std::string text = "7A6963 1\n" + std::string("ZERO zz\n") + "A B C 10\n" + kOpen + " block\n" + kClose +
                       "ADD 40000006\n" + "MOV\t40000192 " + kLine + " note\n" + "JUNK\n" + "X 0x40000193\n";
    ASSERT_TRUE(LoadNameTableFromText(text, t));
    EXPECT_EQ(t.GetCount(), 5);
    EXPECT_EQ(Name(t, 0x40000006), "ADD");
    EXPECT_EQ(Name(t, 0xB), "A");  // the code is parsed from the rest: "B C 10" gives 0xB
    EXPECT_EQ(Name(t, 0x40000192), "MOV");
    EXPECT_EQ(Name(t, 0), "ZERO");
    EXPECT_EQ(Name(t, 0x40000193), "X");
    // Larger than every code: nothing, and nothing read past the table.
    EXPECT_EQ(Name(t, 0xFFFFFFFF), "<none>");

    // A block comment runs at least to the end of its line, even past its close.
    bool in = false;
    EXPECT_EQ(dzasm::StripComments("ADD 1 " + kOpen + " x " + kClose + " MOV 2", in), "ADD 1");
    EXPECT_TRUE(in);
    // A trail byte equal to a marker's lead byte does not start a marker.
    in = false;
    std::string tricky = "\xB0\xA1\xCE";  // a GBK character whose trail byte is A1, then CE
    EXPECT_EQ(dzasm::StripComments(tricky, in), tricky);
}

TEST(DzasmNameTable, BlankFileKeepsEntries) {
    CZASMInterCodeArrayDB t;
    ASSERT_TRUE(LoadNameTableFromText("7A6963 1\nMOV 40000192\n", t));
    EXPECT_TRUE(LoadNameTableFromText("\n\n" + kLine + " only comments\n", t));
    EXPECT_EQ(Name(t, 0x40000192), "MOV");
    // A header without entries keeps them too (but sets the type).
    EXPECT_TRUE(LoadNameTableFromText("7A6963 2\n", t));
    EXPECT_EQ(t.languageType, 2);
    EXPECT_EQ(Name(t, 0x40000192), "MOV");
    EXPECT_EQ(t.GetCount(), 1);
}

TEST(DzasmNameTable, ShippedFilesAreSortedAndComplete) {
    for (const char* rel : {"dzasm/language/english.zic", "dzasm/language/chinese.zic"}) {
        CZASMInterCodeArrayDB t;
        ASSERT_TRUE(dzasm::LoadNameTable((std::string(ZT_SOURCE_DIR) + "/" + rel).c_str(), t)) << rel;
        for (int i = 1; i < t.GetCount(); ++i) EXPECT_LT(t.At(i - 1).code, t.At(i).code) << rel << " entry " << i;
        // Every fixed word the formatter looks up.
        for (uint32_t c : {4176u, 4177u, 4178u, 4179u, 4180u, 4181u, 4182u, 0x1C000001u, 0x1C000005u, 0x4000028Au})
            EXPECT_NE(Name(t, c), "<none>") << rel << " " << std::hex << c;
        for (uint32_t c = 16509; c <= 16543; ++c) EXPECT_NE(Name(t, c), "<none>") << rel << " " << c;
    }
}

// The halving search as the lookup must answer it, on the entries in file
// order (which need not be sorted).
const char* ReferenceSearch(const CZASMInterCodeArrayDB& t, uint32_t code) {
    int lo = 0, hi = t.GetCount() - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        if (t.At(mid).code == code) return t.At(mid).name;
        if (t.At(mid).code < code)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

TEST(DzasmNameTable, LookupAnswersAsTheHalvingSearch) {
    // Sorted, sorted with duplicates, nearly sorted and shuffled tables of
    // several sizes: a code the search cannot reach stays unnamed, and of
    // duplicates the one the search meets first is the answer.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    int compared = 0;
    for (int order = 0; order < 4; ++order) {
        for (int size : {0, 1, 2, 3, 7, 16, 17, 100, 513}) {
            std::vector<uint32_t> codes;
            for (int i = 0; i < size; ++i) codes.push_back(order == 1 ? next() % (size / 2 + 1) : next() % (4 * size + 8));
            std::sort(codes.begin(), codes.end());
            if (order == 2)
                for (int i = 0; i + 1 < size; i += 9) std::swap(codes[i], codes[i + 1]);
            if (order == 3)
                for (int i = size - 1; i > 0; --i) std::swap(codes[i], codes[next() % (i + 1)]);
            std::string text = "7A6963 1\n";
            for (int i = 0; i < size; ++i) {
                char entry[40];
                std::snprintf(entry, sizeof entry, "N%d_%X %X\n", i, codes[i], codes[i]);
                text += entry;
            }
            CZASMInterCodeArrayDB t;
            ASSERT_TRUE(LoadNameTableFromText(text, t));
            ASSERT_EQ(t.GetCount(), size);
            for (uint32_t code = 0; code < 4u * size + 10; ++code) {
                const char* want = ReferenceSearch(t, code);
                const char* got = FindName(t, code);
                ASSERT_EQ(want == nullptr, got == nullptr) << order << " " << size << " " << code;
                if (want) ASSERT_STREQ(got, want) << order << " " << size << " " << code;
                ++compared;
            }
            EXPECT_EQ(FindName(t, 0xFFFFFFFFu), ReferenceSearch(t, 0xFFFFFFFFu));
        }
    }
    EXPECT_GT(compared, 10000);
}

TEST(DzasmNameTable, LookupFollowsAReload) {
    CZASMInterCodeArrayDB t;
    ASSERT_TRUE(LoadNameTableFromText("7A6963 1\nMOV 40000192\nADD 40000006\n", t));
    EXPECT_EQ(Name(t, 0x40000192), "MOV");
    ASSERT_TRUE(LoadNameTableFromText("7A6963 1\nSUB 40000318\nXMOV 40000192\n", t));
    EXPECT_EQ(Name(t, 0x40000318), "SUB");
    EXPECT_EQ(Name(t, 0x40000192), "<none>");  // out of order: the search misses it
    EXPECT_EQ(Name(t, 0x40000006), "<none>");
}

TEST(DzasmNameTable, Messages) {
    EXPECT_STREQ(dzasm::MessageText(1, 16), "Byte '%02X'  //Not Instruction Data");
    EXPECT_STREQ(dzasm::MessageText(0, 17), "\n\xD3\xEF\xD1\xD4\xC4\xDA\xC2\xEB (0x%08X) \xCE\xDE\xD0\xA7!");
    EXPECT_STREQ(dzasm::MessageText(2, 15), dzasm::MessageText(0, 15));
    EXPECT_STREQ(dzasm::MessageText(1, 1), "");
}

}  // namespace
