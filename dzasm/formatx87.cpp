// Printers of the x87 instructions: register-stack formulas on ST0 and ST1.
#include "dzasm/formatter_internal.h"

namespace dzasm {

namespace {

// GBK spellings of the three mathematical signs.
const char kLog[] = "\xA9\x53";  // ㏒
// The sign stays a constant of its own because a hex escape swallows every hex digit after it:
// written in one literal with the base, "\x53" and "2" would read as \x532. The second byte is
// also plain ASCII 'S', so a byte-wise scan of the text must treat the pair as one character.
const char kLn[] = "\xA9\x52";   // ㏑
const char kPi[] = "\xA6\xD0";   // π

}  // namespace

// True means the code was claimed here, even if a missing name kept the text from being added;
// false means this function has appended nothing, so another printer can start from the same text.
bool FormatX87(Printer& p) {
    const uint32_t c = p.o.code;
    // The high half selects the group: 0x4000016E gives 0x4000 and is turned away, 0x41000004
    // gives 0x4100 and goes on.
    if ((c >> 16) != 0x4100) return false;
    // EMMS and FCMOVcc print through the general printers.
    if (c == 0x41000001 || (c >= 0x4100000C && c <= 0x4100000F) || (c >= 0x41000020 && c <= 0x41000023))
        return false;
    // The form tells which operand fields count: 0 has none and implies ST0 and ST1, 1 uses reg1,
    // 2 a memory operand, 6 both reg1 and reg2. Where a case tests the form, an unlisted one adds
    // no text and still returns true.
    const int f = p.o.form;
    // Both names are looked up before the switch, so a missing one marks the failure even for
    // codes that print neither, and Put then adds nothing.
    const char* ST0 = p.Name(XREG_ST0);
    const char* ST1 = p.Name(XREG_ST1);
    auto OP = [&] { return p.Op(); };
    // The lookup runs only when called, so a missing pop word fails only the instructions that
    // print it.
    auto POP = [&] { return p.Name(0x40000241); };
    auto MF = [&] { return p.Mem(true); };
    auto MI = [&] { return p.Mem(false); };

    // Arguments of one Put are all evaluated before its first piece is added, in no fixed order.
    // Memory operands that follow other text therefore get a Put of their own: the text before
    // them is already in the line when Mem runs.
    switch (c) {
        case 0x41000002: p.Put(ST0, " = 2 ", OP(), " ", ST0, "-1"); return true;
        case 0x41000003: p.Put("|", ST0, "|"); return true;
        case 0x41000009: p.Put(ST0, "-"); return true;
        case 0x41000004: case 0x4100002D: case 0x41000067: case 0x4100008F:
            if (f == 6) p.Put(p.R1(), " ", OP(), " ", p.R2());
            else if (f == 2) { p.Put(ST0, " ", OP(), " "); p.Put(MF()); }
            return true;
        // The result goes to ST1 because the pop then discards ST0 and leaves ST1 as the new top.
        case 0x41000005: case 0x4100002E: case 0x41000068: case 0x410000A0:
            if (f == 0) p.Put(ST1, " ", OP(), " ", ST0, " ", POP());
            else if (f == 6) p.Put(p.R1(), " ", OP(), " ", p.R2(), " ", POP());
            return true;
        case 0x41000006: case 0x4100002F: case 0x41000044: case 0x41000069: case 0x410000A1:
            p.Put(ST0, " ", OP(), " ");
            p.Put(MI());
            return true;
        case 0x41000045:
            p.Put(ST0, " ", OP(), " ");
            p.Put(MI());
            p.Put(" ", POP());
            return true;
        // The destination is the divisor here, which "a OP b" cannot express, so the formula is
        // written out: reg1 ST0 and reg2 ST3 give "ST0 = ST3 / ST0".
        case 0x41000040:
            if (f == 6) p.Put(p.R1(), " = ", p.R2(), " / ", p.R1());
            else if (f == 2) { p.Put(ST0, " = "); p.Put(MF()); p.Put(" / ", ST0); }
            return true;
        case 0x410000A2:
            if (f == 6) p.Put(p.R1(), " = ", p.R2(), " - ", p.R1());
            else if (f == 2) { p.Put(ST0, " = "); p.Put(MF()); p.Put(" - ", ST0); }
            return true;
        // With ST0 = 6 and ST1 = 2, form 0 describes 6 / 2: ST1 becomes 3 and is the top after the
        // pop.
        case 0x41000041:
            if (f == 0) p.Put(ST1, " = ", ST0, " / ", ST1, " ", POP());
            else if (f == 6) p.Put(p.R1(), " = ", p.R2(), " / ", p.R1(), " ", POP());
            return true;
        case 0x410000A3:
            if (f == 0) p.Put(ST1, " = ", ST0, " - ", ST1, " ", POP());
            else if (f == 6) p.Put(p.R1(), " = ", p.R2(), " - ", p.R1(), " ", POP());
            return true;
        case 0x41000042: p.Put(ST0, " = "); p.Put(MI()); p.Put(" / ", ST0); return true;
        case 0x410000A4: p.Put(ST0, " = "); p.Put(MI()); p.Put(" - ", ST0); return true;
        // Both codes share the comparison text and differ only in the pop word added at the end.
        // The early return for other forms keeps that word from being printed alone.
        case 0x41000024: case 0x41000025:
            if (f == 0) p.Put(ST0, " ", OP(), " ", ST1);
            else if (f == 1) p.Put(ST0, " ", OP(), " ", p.R1());
            else if (f == 2) { p.Put(ST0, " ", OP(), " "); p.Put(MF()); }
            else return true;
            if (c == 0x41000025) p.Put(" ", POP());
            return true;
        // The pop word is printed twice, once for each register removed.
        case 0x41000026: case 0x410000A8: p.Put(ST0, " ", OP(), " ", ST1, " ", POP(), " ", POP()); return true;
        case 0x410000A6:
            if (f == 0) p.Put(ST0, " ", OP(), " ", ST1);
            else if (f == 1) p.Put(ST0, " ", OP(), " ", p.R1());
            return true;
        case 0x410000A7:
            if (f == 0) p.Put(ST0, " ", OP(), " ", ST1, " ", POP());
            else if (f == 1) p.Put(ST0, " ", OP(), " ", p.R1(), " ", POP());
            return true;
        case 0x41000027: case 0x41000029: p.Put(p.R1(), " ", OP(), " ", p.R2()); return true;
        case 0x41000028: case 0x4100002A: p.Put(p.R1(), " ", OP(), " ", p.R2(), " ", POP()); return true;
        case 0x410000A5: p.Put(ST0, " ", OP(), " 0"); return true;
        case 0x410000AB:
            if (f == 0) p.Put(ST0, " ", OP(), " ", ST1);
            else if (f == 1) p.Put(ST0, " ", OP(), " ", p.R1());
            return true;
        case 0x4100004D:
            if (f == 1) p.Put(ST0, " = ", p.R1());
            else if (f == 2) { p.Put(ST0, " = "); p.Put(MF()); }
            return true;
        // Stores put the destination first, so the register or memory operand comes before ST0,
        // the reverse of the load above.
        case 0x41000087:
            if (f == 1) p.Put(p.R1(), " = ", ST0);
            else if (f == 2) { p.Put(MF()); p.Put(" = ", ST0); }
            return true;
        case 0x41000088:
            if (f == 1) p.Put(p.R1(), " = ", ST0, " ", POP());
            else if (f == 2) { p.Put(MF()); p.Put(" = ", ST0, " ", POP()); }
            return true;
        case 0x41000046: p.Put(ST0, " = "); p.Put(MI()); return true;
        case 0x4100004A: p.Put(MI()); p.Put(" = ", ST0); return true;
        case 0x4100004B: p.Put(MI()); p.Put(" = ", ST0, " ", POP()); return true;
        // The escape yields a single backslash, which stands where the previous case has its pop
        // word.
        case 0x4100004C: p.Put(MI()); p.Put(" = ", ST0, " \\"); return true;
        // The closing word comes from 0x4000024B, a different code from the one POP uses.
        case 0x41000007: p.Put("BCD ", ST0, " = "); p.Put(MF()); p.Put(" ", p.Name(0x4000024B)); return true;
        case 0x41000008: p.Put(MF()); p.Put(" = BCD ", ST0, " ", POP()); return true;
        case 0x4100004E: p.Put(ST0, " = 1.0"); return true;
        case 0x41000064: p.Put(ST0, " = 0"); return true;
        case 0x41000061: p.Put(ST0, " = ", kPi); return true;
        // The digits before the parenthesis are the base: this is log2(10), about 3.3219, while
        // "10(2)" below is log10(2), about 0.3010.
        case 0x4100004F: p.Put(ST0, " = ", kLog, "2(10)"); return true;
        case 0x41000060: p.Put(ST0, " = ", kLog, "2(e)"); return true;
        case 0x41000062: p.Put(ST0, " = ", kLog, "10(2)"); return true;
        case 0x41000063: p.Put(ST0, " = ", kLn, "(2)"); return true;
        case 0x4100006B: p.Put(ST1, " = arctan(", ST1, "/", ST0, ")"); return true;
        case 0x4100006E: p.Put(ST0, " tan"); return true;
        case 0x41000084: p.Put(ST0, " sin"); return true;
        case 0x4100002B: p.Put(ST0, " cos"); return true;
        case 0x41000085: p.Put(ST0, " sincos"); return true;
        case 0x410000AF: p.Put(ST0, " ", OP(), " ", kLog, "2(", ST0, ") ", POP()); return true;
        case 0x410000C0: p.Put(ST0, " ", OP(), " ", kLog, "2(", ST0, " + 1) ", POP()); return true;
        // The power sign is the name of 0x41000002, the first case of this switch, so both
        // formulas depend on that table entry.
        case 0x41000083: p.Put(ST0, " ", OP(), " 2 ", p.Name(0x41000002), " ", ST1); return true;
        case 0x4100006C: case 0x4100006D: p.Put(ST0, " ", OP(), " ", ST1); return true;
        case 0x4100002C: case 0x41000047: case 0x4100006F: case 0x41000086: p.Put(ST0, " ", OP()); return true;
        case 0x41000043: p.Put(OP(), " ", p.R1()); return true;
        case 0x4100008D: case 0x4100008E:
            if (f == 1) p.Put(OP(), " ", p.R1());
            else if (f == 2) { p.Put(OP(), " "); p.Put(MI()); }
            return true;
        // The form is not tested: these codes always print a memory operand, with the fp argument
        // false.
        case 0x41000065: case 0x41000066: case 0x41000080: case 0x41000081: case 0x41000082: case 0x41000089:
        case 0x4100008A: case 0x4100008B: case 0x4100008C: case 0x410000AC: case 0x410000AD:
            p.Put(OP(), " ");
            p.Put(MI());
            return true;
        case 0x4100000A: case 0x4100000B: case 0x41000048: case 0x41000049: case 0x4100006A: case 0x410000A9:
        case 0x410000AA: case 0x410000AE:
            p.Put(OP());
            return true;
    }
    return false;  // EMMS, FCMOVcc and the rest: the general printers
}

}  // namespace dzasm
