// The nine exports, the line layout and the instruction texts, through the
// shared library with the shipped English language file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "dz_test_util.h"
#include "dzasm/dzasm.h"

using dztest::Hex;

namespace {

const std::string kEnglish = dztest::SourcePath("dzasm/language/english.zic");

// The unnamed stream is destroyed at the end of its statement, so the file is flushed and closed
// before the path is returned and loaded.
std::string WriteTemp(const std::string& name, const std::string& text) {
    std::string path = std::string(ZT_BINARY_DIR) + "/dzasm_" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Line for the first instruction of bytes at base.
std::string Line(const std::vector<uint8_t>& bytes, uint32_t base = 0x401000, int* result = nullptr) {
    // Each call restarts the stream at offset 0. Callers may pass a temporary vector: it lives
    // until their full expression ends, which covers both library calls here.
    dzi_DzasmInit(bytes.data(), static_cast<unsigned>(bytes.size()), base);
    char buf[1024];
    int r = dzi_DzasmData(buf);
    if (result) *result = r;
    return buf;
}

// Instruction text alone (after address and byte column).
std::string TextOf(const std::string& hex) {
    std::string l = Line(Hex(hex));
    // The text starts at column 42: 8 address digits, 4 blanks and a byte column of 30 characters.
    // A line that ends by then gives an empty string.
    return l.size() > 42 ? l.substr(42) : std::string();
}

class DzasmInterface : public ::testing::Test {
protected:
    // The loaded names outlive a test, because they belong to the library and not to the fixture.
    // Loading English before each test keeps the tests that load other tables from affecting those
    // after them; if the load fails, gtest skips the test body.
    void SetUp() override { ASSERT_EQ(dzi_LoadLanguageFile(kEnglish.c_str()), 1); }
};

TEST_F(DzasmInterface, StreamAndExternAddress) {
    // An empty stream with a null pointer is valid input and is at its end at once.
    dzi_DzasmInit(nullptr, 0, 0x1000);
    EXPECT_EQ(dzi_isEnd(), 1);

    auto b = Hex("90 90");
    dzi_DzasmInit(b.data(), 2, 0x1000);
    EXPECT_EQ(dzi_isEnd(), 0);
    dzi_SetDzasmExternAddr(0x1234, 2);
    uint32_t addr = 0;
    int kind = 0;
    // The kind comes back twice, as the return value and through the second pointer.
    EXPECT_EQ(dzi_GetDzasmExternAddr(&addr, &kind), 2);
    EXPECT_EQ(addr, 0x1234u);
    EXPECT_EQ(kind, 2);

    // A failed begin leaves the stream and the noted address alone.
    char line[1024];
    // Reads the first NOP, so that the position is 1 and not 0. Otherwise the check after the
    // failed begin could not tell an untouched stream from a restarted one.
    dzi_DzasmData(line);
    EXPECT_EQ(dzi_DzasmBegin("/nonexistent/x.zic", b.data(), 2, 0), -5);
    EXPECT_EQ(dzi_GetDzasmDataCurPos(), 1u);
    EXPECT_EQ(dzi_GetDzasmExternAddr(&addr, &kind), 2);
    // A begin that succeeds does both things the failed one must not: it rewinds to 0 and clears
    // the noted address, which then reports kind 0.
    EXPECT_EQ(dzi_DzasmBegin(kEnglish.c_str(), b.data(), 2, 0), 1);
    EXPECT_EQ(dzi_GetDzasmDataCurPos(), 0u);
    EXPECT_EQ(dzi_GetDzasmExternAddr(&addr, &kind), 0);
    EXPECT_EQ(dzi_GetLanguageType(), 1);
}

TEST_F(DzasmInterface, LineLayout) {
    std::string l = Line(Hex("EB FE"));
    // The displacement counts from the end of the instruction: 401000 + 2 - 2 = 401000. Two bytes
    // take 4 of the column's 30 characters, hence the 26 blanks.
    EXPECT_EQ(l, "00401000    EBFE" + std::string(26, ' ') + "JMP -02    //00401000");
    uint32_t addr = 0;
    int kind = 0;
    dzi_GetDzasmExternAddr(&addr, &kind);
    EXPECT_EQ(addr, 0x401000u);
    // Kind 1 marks a branch target; the memory operand further down gives kind 2.
    EXPECT_EQ(kind, 1);

    // A five-byte call with displacement -5 also lands on its own address.
    EXPECT_NE(Line(Hex("E8 FB FF FF FF")).find("//00401000"), std::string::npos);

    l = Line(Hex("A1 00 30 40 00"));
    // The address of a memory operand is noted for the caller but, unlike a branch target, not
    // appended to the line.
    EXPECT_EQ(l.find("//"), std::string::npos);
    dzi_GetDzasmExternAddr(&addr, &kind);
    EXPECT_EQ(addr, 0x403000u);
    EXPECT_EQ(kind, 2);

    // 15 bytes fill the column; more are cut.
    l = Line(Hex("3E 3E 3E 3E 3E 3E 3E 3E 3E 3E 3E 3E 3E 3E 90"));
    // Fourteen prefixes and the NOP make 15 bytes, exactly 30 digits, so the text follows with no
    // blank between.
    EXPECT_EQ(l.substr(12, 30), "3E3E3E3E3E3E3E3E3E3E3E3E3E3E90");
    EXPECT_EQ(l.substr(42), "NOP");
    l = Line(Hex("3E 3E 3E 3E 3E 3E 3E 3E 3E 3E 3E 3E 3E 3E 3E 90"));
    EXPECT_EQ(l.substr(42), "NOP");
    // Only the display is cut: the position moves past all 16 bytes, so the next line would start
    // in the right place.
    EXPECT_EQ(dzi_GetDzasmDataCurPos(), 16u);
}

TEST_F(DzasmInterface, DataLinesAndResync) {
    auto b = Hex("41 0F");
    dzi_DzasmInit(b.data(), 2, 0);
    char line[1024];
    dzi_DzasmData(line);
    EXPECT_EQ(std::string(line).substr(42), "ECX ++");
    dzi_DzasmData(line);
    // The lone 0F is an opcode cut off by the end of the data. It becomes a one-byte data line,
    // which still advances the stream to its end.
    EXPECT_EQ(std::string(line), "00000001    0F" + std::string(28, ' ') + "Char '\x0F'  //Not Instruction Data");
    EXPECT_EQ(dzi_isEnd(), 1);

    // These single bytes don't form an instruction either. For 00 nothing is put between the
    // quotes, so the rest of the line isn't lost behind a terminator; F1 is shown as hex digits.
    EXPECT_EQ(TextOf("00"), "Char ''  //Not Instruction Data");
    EXPECT_EQ(TextOf("0A"), "Char '\n'  //Not Instruction Data");
    EXPECT_EQ(TextOf("F1"), "Byte 'F1'  //Not Instruction Data");

    // After a JMP, a NOP keeps the noted address.
    b = Hex("EB 00 90");
    // The JMP is two bytes long with displacement 0, so its target is 2000 + 2 = 2002. Kind 1
    // after the second line shows that the note is still the JMP's.
    dzi_DzasmInit(b.data(), 3, 0x2000);
    dzi_DzasmData(line);
    dzi_DzasmData(line);
    uint32_t addr = 0;
    int kind = 0;
    dzi_GetDzasmExternAddr(&addr, &kind);
    EXPECT_EQ(addr, 0x2002u);
    EXPECT_EQ(kind, 1);
}

TEST_F(DzasmInterface, Texts) {
    // Immediates and displacements can print signed: 04 FF gives -01. Branch targets use the base
    // 401000 from Line, so 73 10 gives 401000 + 2 + 10 = 401012 in hex, and the 67 prefix before
    // E3 05 moves the target from 401007 to 401008.
    const struct {
        const char* hex;
        // Text outside ASCII is written as byte escapes. One literal is split after \x53, because
        // a hex escape takes in every hex digit that follows and would swallow the 2.
        const char* text;
    } cases[] = {
        {"01 D8", "EAX += EBX"},
        {"05 05 00 00 00", "EAX += 00000005"},
        {"04 FF", "AL += -01"},
        {"8B 45 F8", "EAX = [DWORD|EBP-08]"},
        {"8B 44 24 04", "EAX = [DWORD|ESP+04]"},
        {"26 8A 07", "AL = [BYTE|ES:EDI]"},
        {"8B 04 23", "EAX = [DWORD|EBX]"},
        {"8B 04 B3", "EAX = [DWORD|4*ESI+EBX]"},
        {"8B 04 8D 00 20 40 00", "EAX = [DWORD|4*ECX+00402000]"},
        {"66 67 8B 80 10 00", "AX = [WORD|BX+SI+0010]"},
        {"A1 00 20 40 00", "EAX = [DWORD|00402000]"},
        // An absolute address is the whole operand: unsigned, and written
        // also when it is 0 (an object's unrelocated references).
        {"A1 00 00 00 00", "EAX = [DWORD|00000000]"},
        {"A1 F0 FF FF FF", "EAX = [DWORD|FFFFFFF0]"},
        {"A2 00 00 00 00", "[BYTE|00000000] = AL"},
        {"8B 05 00 00 00 00", "EAX = [DWORD|00000000]"},
        {"8B 05 00 00 00 80", "EAX = [DWORD|80000000]"},
        {"C6 05 00 00 00 00 07", "[BYTE|00000000] = 07"},
        {"FF 25 00 00 00 00", "JMP [DWORD|00000000]"},
        {"8B 04 25 00 00 00 00", "EAX = [DWORD|00000000]"},
        {"8B 04 25 00 00 00 90", "EAX = [DWORD|90000000]"},
        {"67 8B 06 00 00", "EAX = [DWORD|0000]"},
        {"67 8B 06 00 90", "EAX = [DWORD|9000]"},
        {"8B 04 8D 00 00 00 00", "EAX = [DWORD|4*ECX]"},
        {"73 10", "AE? JMP 10    //00401012"},
        {"0F 9E C0", "LE? AL SETF 1"},
        {"0F 4C C1", "L? EAX = ECX"},
        {"0F AF C3", "EAX IMUL EBX"},
        {"0F AD D8", "EBX SHRD EAX,CL"},
        {"F6 E3", "AX = AL * BL"},
        {"F6 F3", "AX /= BL"},
        {"F7 F3", "EDX:EAX /= EBX"},
        {"E3 05", "ECX==0? JMP 05    //00401007"},
        {"67 E3 05", "CX==0? JMP 05    //00401008"},
        {"98", "EAX = AX MOVSX"},
        {"F8", "FLAGS C SETF 0"},
        {"F5", "FLAGS C~"},
        // Repeat and lock prefixes print as the assembler's words; a
        // segment override or 16-bit addressing shows in the string operand.
        {"F3 A5", "REP [DWORD|EDI] XFER [DWORD|ESI]"},
        {"F3 A6", "REPE [BYTE|EDI] XFERCMP [BYTE|ESI]"},
        {"F2 AE", "REPNE AL SCAS [BYTE|EDI]"},
        {"F3 AA", "REP [BYTE|EDI] XFER AL"},
        {"2E AC", "AL XFER [BYTE|CS:ESI]"},
        {"67 AC", "AL XFER [BYTE|SI]"},
        {"26 67 F3 A4", "REP [BYTE|DI] XFER [BYTE|ES:SI]"},
        {"F0 01 08", "LOCK [DWORD|EAX] += ECX"},
        {"F3 C3", "RET"},
        {"66 8C E2", "DX = FS"},
        {"8C E2", "EDX = FS"},
        {"AC", "AL XFER [BYTE|ESI]"},
        {"AE", "AL SCAS [BYTE|EDI]"},
        {"A6", "[BYTE|EDI] XFERCMP [BYTE|ESI]"},
        {"F2 0F C2 C1 01", "CMPSD XMM0,XMM1,01"},
        {"F2 0F 10 D0", "MOVSD XMM2,XMM0"},
        {"66 0F 58 C1", "ADDPD XMM0,XMM1"},
        {"66 0F 70 C1 1B", "PSHUFD XMM0,XMM1,1B"},
        {"66 0F 38 10 C1", "PBLENDVB XMM0,XMM1,XMM0"},
        {"F2 0F 78 C1 11 22", "INSERTQ XMM0,XMM1,11,22"},
        {"66 0F 3A 16 C1 02", "PEXTRD ECX,XMM0,02"},
        {"0F 0D 08", "PREFETCHW [BYTE|EAX]"},
        {"66 0F D6 45 08", "MOVQ [QWORD|EBP+08],XMM0"},
        {"87 CA", "ECX XCHG EDX"},
        {"0F A5 C8", "EAX SHLD ECX,CL"},
        {"EE", "AL OUT DX"},
        {"E6 80", "AL OUT -80"},
        {"9A 78 56 34 12 08 00", "CALLF 0008:12345678"},
        {"0F 01 10", "GDTR = [EAX]"},
        {"0F 00 C8", "AX = TR"},
        {"C8 10 00 01", "ENTER 0010,01"},
        {"DE C1", "ST1 += ST0 POP"},
        {"DE FB", "ST3 /= ST0 POP"},
        {"D8 FA", "ST0 = ST2 / ST0"},
        {"DE E2", "ST2 = ST0 - ST2 POP"},
        {"DD 45 F0", "ST0 = [DOUBLE|EBP-10]"},
        {"D9 EB", "ST0 = \xA6\xD0"},
        {"DF E0", "FNSTSW AX"},
        {"DA C1", "B? ST0 = ST1"},
        {"D9 C9", "ST0 XCHG ST1"},
        {"DE D9", "ST0 CMP ST1 POP POP"},
        {"DB 2D 00 20 40 00", "ST0 = [EXTENDED|00402000]"},
        {"DF 3C 24", "[QWORD|ESP] = ST0 POP"},
        {"D9 F1", "ST0 *= \xA9\x53" "2(ST0) POP"},
    };
    for (const auto& c : cases) EXPECT_EQ(TextOf(c.hex), c.text) << c.hex;
}

TEST_F(DzasmInterface, MissingNameAndLanguageType) {
    // A table without MOV fails the line with message 17 and goes on.
    std::string path = WriteTemp("nomov.zic", "7A6963 1\nEAX 12010300\nECX 12030301\nADD 40000006\n");
    ASSERT_EQ(dzi_LoadLanguageFile(path.c_str()), 1);
    int r = 0;
    auto b = Hex("8B C1 01 C8");
    dzi_DzasmInit(b.data(), 4, 0x1000);
    char line[1024];
    r = dzi_DzasmData(line);
    // The return value is the message number negated. The address and byte column are still
    // written, with the message on a new line after them.
    EXPECT_EQ(r, -17);
    EXPECT_EQ(std::string(line),
              "00001000    8BC1" + std::string(26, ' ') + "\nLanguage Code (0x40000192) Invalid!");
    dzi_DzasmData(line);
    // The failed line has consumed its two bytes, so this call decodes 01 C8 at offset 2.
    EXPECT_EQ(std::string(line).substr(42), "EAX += ECX");

    // Language type 2: Chinese data lines.
    path = WriteTemp("zh.zic", "7A6963 2\nNOP 40000211\n");
    // This table names NOP because the last check below needs a name that survives the refused
    // file.
    ASSERT_EQ(dzi_LoadLanguageFile(path.c_str()), 1);
    EXPECT_EQ(TextOf("F1"), "\xD7\xD6\xBD\xDA 'F1'  //\xB7\xC7\xD6\xB8\xC1\xEE\xCA\xFD\xBE\xDD");
    // A wrong header fails and keeps the names.
    path = WriteTemp("bad.zic", "7a6963 1\nMOV 40000192\n");
    // The header differs from a good one only in the case of its first letter, so the match is
    // case-sensitive.
    EXPECT_EQ(dzi_LoadLanguageFile(path.c_str()), -5);
    EXPECT_EQ(TextOf("90"), "NOP");
}

TEST_F(DzasmInterface, LongNamesStayInTheBuffer) {
    // Names from an outside file cannot overrun the caller's 1024 bytes.
    std::string big(900, 'N');
    // Each name is 901 characters long. The four that the line needs, for EAX, the operand size,
    // ECX and EBX, come to 3604, far beyond the 1024 bytes allowed.
    std::string path = WriteTemp("long.zic", "7A6963 1\n" + big + "D 00001052\n" + big + "E 12010300\n" + big +
                                                 "B 12020303\n" + big + "C 12030301\n" + big + "X 40000192\n");
    ASSERT_EQ(dzi_LoadLanguageFile(path.c_str()), 1);
    // The buffer is twice the promised size and filled with a marker, so an overrun would land in
    // memory the test owns and show up as a changed byte.
    std::vector<char> line(2048, '\x55');
    auto b = Hex("8B 04 8B");  // EAX = [DWORD|4*ECX+EBX]
    dzi_DzasmInit(b.data(), 3, 0);
    dzi_DzasmData(line.data());
    size_t len = std::strlen(line.data());
    // 1023 characters and the terminator fill the 1024 bytes exactly; index 1024 is the first byte
    // that must stay untouched.
    EXPECT_EQ(len, 1023u);
    EXPECT_EQ(line[1024], '\x55');
}

TEST_F(DzasmInterface, ShippedChineseFile) {
    std::string zh = dztest::SourcePath("dzasm/language/chinese.zic");
    ASSERT_EQ(dzi_LoadLanguageFile(zh.c_str()), 1);
    EXPECT_NE(dzi_GetLanguageType(), 1);
    // The debugger's step logic looks for these words.
    EXPECT_EQ(TextOf("E8 00 00 00 00").rfind("\xB5\xF7\xD3\xC3 ", 0), 0u);    // 调用
    EXPECT_EQ(TextOf("C2 04 00").rfind("\xCD\xCB\xBB\xD8 ", 0), 0u);          // 退回
    EXPECT_NE(TextOf("75 00").find("\xCC\xF8\xD7\xAA\xB5\xBD"), std::string::npos);  // 跳转到
}

}  // namespace
