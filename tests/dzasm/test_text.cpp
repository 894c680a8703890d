// The bounded text the lines are composed in, and the formatter's promise
// that a failed line leaves the caller's text as it was.
#include <string>
#include <vector>

#include "dz_test_util.h"
#include "dzasm/formatter.h"
#include "dzasm/nametable.h"

using dzasm::Text;

namespace {

TEST(DzasmText, AddCutsAtTheCapacity) {
    const struct {
        size_t cap;
        std::vector<std::string> pieces;
        std::string text;
        bool cut;
    } cases[] = {
        {8, {"abc", "de"}, "abcde", false},
        {8, {"abcdefg"}, "abcdefg", false},   // exactly the room
        {8, {"abcdefgh"}, "abcdefg", true},   // one more
        {8, {"abcd", "efgh", "ij"}, "abcdefg", true},
        {8, {"abcdefg", ""}, "abcdefg", false},  // an empty piece cuts nothing
        {1, {"a"}, "", true},
        {1, {""}, "", false},
    };
    for (const auto& c : cases) {
        std::vector<char> buf(c.cap + 4, '\x55');
        Text t(buf.data(), c.cap);
        for (const std::string& p : c.pieces) t.Add(p.c_str());
        EXPECT_EQ(std::string(t.Str()), c.text);
        EXPECT_EQ(t.Length(), c.text.size());
        EXPECT_EQ(t.Truncated(), c.cut) << c.text;
        for (size_t i = c.cap; i < buf.size(); ++i) EXPECT_EQ(buf[i], '\x55');

        // The same pieces with their lengths.
        std::vector<char> buf2(c.cap + 4, '\x55');
        Text t2(buf2.data(), c.cap);
        for (const std::string& p : c.pieces) t2.Add(p.data(), p.size());
        EXPECT_EQ(std::string(t2.Str()), c.text);
        EXPECT_EQ(t2.Truncated(), c.cut) << c.text;
    }
    Text none(nullptr, 0);
    none.Add("x");
    none.Add("x", 1);
    EXPECT_EQ(none.Extend(0), nullptr);
    EXPECT_EQ(none.Length(), 0u);
}

TEST(DzasmText, ExtendOnlyWhatFits) {
    char buf[8];
    Text t(buf, sizeof buf);
    char* d = t.Extend(4);
    ASSERT_NE(d, nullptr);
    std::memcpy(d, "abcd", 4);
    EXPECT_EQ(std::string(t.Str()), "abcd");
    EXPECT_EQ(t.Extend(4), nullptr);  // three bytes of room left
    EXPECT_EQ(t.Length(), 4u);
    EXPECT_FALSE(t.Truncated());
    d = t.Extend(3);
    ASSERT_NE(d, nullptr);
    std::memcpy(d, "efg", 3);
    EXPECT_EQ(std::string(t.Str()), "abcdefg");
}

CInsnOperands DecodeOps(const std::string& hex) {
    dztest::Decoded d = dztest::Decode(dztest::Hex(hex));
    EXPECT_TRUE(d.ok()) << hex;
    return d.ops;
}

TEST(DzasmText, FailedLineLeavesTheTextAsItWas) {
    // MOV without its name; EAX and ECX named.
    dzasm::CZASMInterCodeArrayDB names;
    ASSERT_TRUE(dzasm::LoadNameTableFromText("7A6963 1\nEAX 12010300\nECX 12030301\nADD 40000006\n", names));
    const CInsnOperands mov = DecodeOps("8B C1");
    const CInsnOperands add = DecodeOps("01 C8");
    for (size_t cap : {64u, 12u, 10u}) {
        std::vector<char> buf(cap, '\0');
        Text t(buf.data(), cap);
        t.Add("prefix:");
        t.Add("xxxx");  // cut where the capacity is 10
        const std::string before = t.Str();
        const bool cutBefore = t.Truncated();
        dzasm::FormatResult r = dzasm::FormatInstruction(t, mov, names);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.missingCode, 0x40000192u);
        EXPECT_EQ(std::string(t.Str()), before) << cap;
        EXPECT_EQ(t.Truncated(), cutBefore) << cap;
        // The capacity is whole again: a line that fits goes on.
        r = dzasm::FormatInstruction(t, add, names);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(std::string(t.Str()), (before + "EAX += ECX").substr(0, cap - 1)) << cap;
    }
}

TEST(DzasmText, InstructionTextHasAtMost1023Bytes) {
    // A name longer than a line: in a larger text the instruction's part is
    // still cut at 1023 bytes, and that cut is not the text's.
    const std::string big(1500, 'R');
    dzasm::CZASMInterCodeArrayDB names;
    ASSERT_TRUE(dzasm::LoadNameTableFromText("7A6963 1\n" + big + " 12010300\nECX 12030301\nMOV 40000192\n", names));
    const CInsnOperands mov = DecodeOps("8B C1");
    std::vector<char> buf(4096);
    Text t(buf.data(), buf.size());
    t.Add("ab");
    ASSERT_TRUE(dzasm::FormatInstruction(t, mov, names).ok);
    EXPECT_EQ(t.Length(), 2u + 1023u);
    EXPECT_EQ(std::string(t.Str()), "ab" + big.substr(0, 1023));
    EXPECT_FALSE(t.Truncated());
    t.Add("cd");  // the text's own room goes on after it
    EXPECT_EQ(t.Length(), 2u + 1023u + 2u);

    // Where the text's room is the smaller bound, the cut is the text's.
    std::vector<char> small(600);
    Text u(small.data(), small.size());
    ASSERT_TRUE(dzasm::FormatInstruction(u, mov, names).ok);
    EXPECT_EQ(u.Length(), 599u);
    EXPECT_TRUE(u.Truncated());
}

}  // namespace
