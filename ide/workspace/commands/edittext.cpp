/*
 * Supplies the texts that editor commands insert and rewrites the line starts of a piece of text.
 * Fixed texts are looked up by command number and view language. A command that needs a file goes
 * through FindReferencePick first; the record it returns then selects the dialog title, the filter
 * and the finished line. The indent and comment functions share LineStartsAt, so LF, CR LF and a
 * lone CR count alike, and most treat the first line apart from later ones. Nothing here touches a
 * document: callers get a new string or a pointer into constant tables.
 */
#include "ide/workspace/commands/edittext.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zedit {

namespace {

// One insertable text: its command number, the single language whose view accepts it, and a
// literal that lives as long as the program, so nobody frees it.
struct TextCommand {
  int command;
  Language language;
  const char16_t* text;
};

// Symbols, registers (each followed by one blank), statements and the two
// fixed reference commands.
const TextCommand kTextCommands[] = {
    {32812, kZasm, u"∥"}, {32813, kZasm, u"「  」"}, {32815, kZasm, u"《 》"}, {32816, kZasm, u"〈 〉"},
    {32817, kZasm, u"︻\n\n︼"}, {32818, kZasm, u"﹃\n\n﹄"}, {32819, kZasm, u"﹁\n\n﹂"},
    {32824, kZasm, u"︷\n\n︸"}, {32825, kZasm, u"∑\n{\n}"}, {32826, kZasm, u"σ\n{\n}"},
    {32827, kZasm, u"ξ\n{\n}"}, {32828, kZasm, u"∈"}, {32829, kZasm, u"∵"}, {32830, kZasm, u"°"},
    {32831, kZasm, u"′"}, {32832, kZasm, u"∏"}, {32833, kZasm, u"∫"}, {32834, kZasm, u"～"},
    {32835, kZasm, u"＆"}, {32836, kZasm, u"‥"}, {32837, kZasm, u"："}, {32838, kZasm, u"﹉\n\n﹍"},
    {32840, kZasm, u"…"}, {32841, kZasm, u"ˇ"}, {32842, kZasm, u"∮"}, {32843, kZasm, u"∝"},
    {32844, kZasm, u"‖"}, {32845, kZasm, u"∪"}, {32846, kZasm, u"ˉ"}, {32847, kZasm, u"↘"},
    {32849, kZasm, u"↖"}, {32851, kZasm, u"→"}, {32853, kZasm, u"←"}, {32854, kZasm, u"↙"},
    {32855, kZasm, u"↗"}, {32856, kZasm, u"↑"}, {32857, kZasm, u"↓"}, {32858, kZasm, u"≮"},
    {32860, kZasm, u"≯"}, {32861, kZasm, u"§"}, {32862, kZasm, u"∠"}, {32863, kZasm, u"▽"},
    {32864, kZasm, u"△"}, {32865, kZasm, u"∞"}, {32866, kZasm, u"∽"}, {32867, kZasm, u"≌"},
    {32868, kZasm, u"Ω"}, {32869, kZasm, u"Φ"}, {32870, kZasm, u"∨"}, {32871, kZasm, u"∧"},
    {32872, kZasm, u"≥"}, {32873, kZasm, u"≤"}, {32874, kZasm, u"♂"}, {32875, kZasm, u"♀"},
    {32876, kZasm, u"◎"}, {32877, kZasm, u"ω"}, {32878, kZasm, u"φ"}, {32879, kZasm, u"≈"},
    {32880, kZasm, u"√"}, {32881, kZasm, u"π"}, {32882, kZasm, u"㏒"}, {32883, kZasm, u"㏑"},
    {32884, kZasm, u"＾"}, {32887, kZasm, u"×"}, {32889, kZasm, u"÷"}, {32890, kZasm, u"±"},
    {32892, kZasm, u"‘’"}, {32893, kZasm, u"“”"}, {33106, kZasm, u"︽\n\n︾"},
    // Registers, as menu 119 names them.
    {32986, kZasm, u"累加低 "}, {32987, kZasm, u"累加高 "}, {32988, kZasm, u"基数低 "}, {32989, kZasm, u"基数高 "},
    {32990, kZasm, u"计数低 "}, {32991, kZasm, u"计数高 "}, {32992, kZasm, u"数据低 "}, {32993, kZasm, u"数据高 "},
    {32994, kZasm, u"累加16 "}, {32995, kZasm, u"基数16 "}, {32996, kZasm, u"计数16 "}, {32997, kZasm, u"数据16 "},
    {32998, kZasm, u"基址16 "}, {32999, kZasm, u"栈址16 "}, {33000, kZasm, u"源址16 "}, {33001, kZasm, u"的址16 "},
    {33002, kZasm, u"累加32 "}, {33003, kZasm, u"基数32 "}, {33004, kZasm, u"计数32 "}, {33005, kZasm, u"数据32 "},
    {33006, kZasm, u"基址32 "}, {33007, kZasm, u"栈址32 "}, {33008, kZasm, u"源址32 "}, {33009, kZasm, u"的址32 "},
    {33010, kZasm, u"码段 "}, {33011, kZasm, u"数段 "}, {33012, kZasm, u"附段 "}, {33013, kZasm, u"栈段 "},
    {33014, kZasm, u"志段 "}, {33015, kZasm, u"全段 "},
    {33017, kZasm, u"控0 "}, {33018, kZasm, u"控2 "}, {33019, kZasm, u"控3 "}, {33020, kZasm, u"控4 "},
    {33021, kZasm, u"调0 "}, {33022, kZasm, u"调1 "}, {33023, kZasm, u"调2 "}, {33024, kZasm, u"调3 "},
    {33025, kZasm, u"调6 "}, {33026, kZasm, u"调7 "},
    {33027, kZasm, u"任0 "}, {33028, kZasm, u"任1 "}, {33029, kZasm, u"任2 "}, {33030, kZasm, u"任3 "},
    {33031, kZasm, u"任4 "}, {33032, kZasm, u"任5 "}, {33033, kZasm, u"任6 "}, {33034, kZasm, u"任7 "},
    {33035, kZasm, u"浮0 "}, {33036, kZasm, u"浮1 "}, {33037, kZasm, u"浮2 "}, {33038, kZasm, u"浮3 "},
    {33039, kZasm, u"浮4 "}, {33040, kZasm, u"浮5 "}, {33041, kZasm, u"浮6 "}, {33042, kZasm, u"浮7 "},
    {33043, kZasm, u"媒0 "}, {33044, kZasm, u"媒1 "}, {33045, kZasm, u"媒2 "}, {33046, kZasm, u"媒3 "},
    {33047, kZasm, u"媒4 "}, {33048, kZasm, u"媒5 "}, {33049, kZasm, u"媒6 "}, {33050, kZasm, u"媒7 "},
    {33051, kZasm, u"流0 "}, {33052, kZasm, u"流1 "}, {33053, kZasm, u"流2 "}, {33054, kZasm, u"流3 "},
    {33055, kZasm, u"流4 "}, {33056, kZasm, u"流5 "}, {33057, kZasm, u"流6 "}, {33058, kZasm, u"流7 "},
    // Fixed references.
    {33059, kZasm, u".包含文<*zasm32.zah>\n"},
    {33064, kZasm,
     u".包含文<*windows.zah>\n.包含文<*user32.zah>\n.包含文<*kernel32.zah>\n.引用库<*user32.lib>\n"
     u".引用库<*kernel32.lib>\n"},
};

// Kept apart from kTextCommands because IsStatementCommand answers by membership in this table;
// moving a row between the two changes that answer, though InsertTextOf would still find its text.
const TextCommand kStatements[] = {
    {33065, kZasm, u"如果()\n{\n}"},
    {33066, kZasm, u"如果()\n{\n}\n否则\n{\n}"},
    {33067, kZasm, u"如果()\n{\n}\n否则如果()\n{\n}\n否则\n{\n}"},
    {33068, kZasm, u"循环()\n{\n}"},
    {33072, kZasm, u"函数 函数名()\n{\n}"},
    {33074, kZasm, u".数据段\n{\n}"},
    {33075, kZasm, u".只读段\n{\n}"},
    {33076, kZasm, u".预留段\n{\n}"},
    {33077, kZasm, u".代码段\n{\n}"},
    {33078, kZasm, u".引用段\n{\n}"},
    {33116, kZml, u"函数 函数名()\n{\n}"},
    {33117, kZml, u"如果()\n{\n}"},
    {33118, kZml, u"如果()\n{\n}\n否则\n{\n}"},
    {33119, kZml, u"如果()\n{\n}\n否则如果()\n{\n}\n否则\n{\n}"},
    {33120, kZml, u"循环()\n{\n}"},
};

// For each of the two languages, one row for every combination of the two flags. FindReferencePick
// hands out pointers to these rows, which stay valid for the whole run.
const ReferencePick kPicks[] = {
    {33060, kZasm, false, false}, {33061, kZasm, true, false}, {33062, kZasm, false, true},
    {33063, kZasm, true, true},   {33112, kZml, false, false}, {33113, kZml, true, false},
    {33114, kZml, false, true},   {33115, kZml, true, true},
};

// True when a line starts at i: after a line feed, or after a carriage
// return that no line feed follows (a file may end its lines with a lone CR).
bool LineStartsAt(std::u16string_view text, size_t i) {
  // Position 0 is not reported, so callers must handle the first line themselves. The position
  // just past the last character is allowed, which lets them see that a text ends with a line end.
  if (i == 0 || i > text.size()) return false;
  if (text[i - 1] == u'\n') return true;
  // Between the CR and LF of a pair no line starts; otherwise the pair would count as two line
  // ends and be split.
  return text[i - 1] == u'\r' && (i == text.size() || text[i] != u'\n');
}

// Puts fill after every line end (LF, CR LF or a lone CR).
std::u16string AfterEachLineFeed(std::u16string_view text, std::u16string_view fill) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    // The fill also follows a line end that closes the text: "a\n" with a fill of two blanks
    // becomes "a\n" and two blanks. For CR LF it comes once, after the LF.
    if (LineStartsAt(text, i + 1)) out += fill;
  }
  return out;
}

// The text cut into lines, each with its line end.
std::vector<std::u16string_view> Lines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  size_t start = 0;
  for (size_t i = 1; i <= text.size(); ++i)
    if (LineStartsAt(text, i) || i == text.size()) {
      lines.push_back(text.substr(start, i - start));
      start = i;
    }
  // A closing line end opens one more, empty line: "a\r\nb\n" gives "a\r\n", "b\n" and an empty
  // piece. An empty text gives one empty piece, so the result is never empty, and joining the
  // pieces restores the text.
  if (text.empty() || LineStartsAt(text, text.size())) lines.push_back(std::u16string_view());
  return lines;
}

}  // namespace

// Answers null both for an unknown number and for one whose row belongs to another language. The
// first row with the number decides, so a second row reusing it for the other language would never
// be reached.
const char16_t* InsertTextOf(int command, Language view) {
  for (const auto& row : kTextCommands)
    if (row.command == command) return row.language == view ? row.text : nullptr;
  for (const auto& row : kStatements)
    if (row.command == command) return row.language == view ? row.text : nullptr;
  return nullptr;
}

// Looks at the number alone; whether the statement suits the view's language is decided by
// InsertTextOf.
bool IsStatementCommand(int command) {
  return std::any_of(std::begin(kStatements), std::end(kStatements),
                     [command](const TextCommand& r) { return r.command == command; });
}

// The first line gets its four blanks here, since AfterEachLineFeed fills only after line ends.
// DecreaseIndent takes exactly these blanks off again.
std::u16string IncreaseIndent(std::u16string_view text) { return u"    " + AfterEachLineFeed(text, u"    "); }

std::u16string DecreaseIndent(std::u16string_view text) {
  // Every line loses up to four leading blanks; a later line's leading tab
  // counts as four of them.
  std::u16string out;
  bool first = true;
  for (std::u16string_view line : Lines(text)) {
    size_t skip = 0;
    // Only one tab goes, and blanks after it stay: a later line of tab, two blanks and "x" keeps
    // the two blanks. On the first line a leading tab is left in place.
    if (!first && !line.empty() && line[0] == u'\t')
      skip = 1;
    else
      while (skip < 4 && skip < line.size() && line[skip] == u' ') ++skip;
    out += line.substr(skip);
    first = false;
  }
  return out;
}

std::u16string CommentLines(std::u16string_view text) {
  // "//" before the text, and on every later line after one leading tab or
  // up to four leading blanks; nothing after a last line end.
  std::u16string out;
  bool first = true;
  for (std::u16string_view line : Lines(text)) {
    if (first) {
      out += u"//";
      out += line;
      first = false;
      continue;
    }
    // Only the piece after a closing line end is empty here. A blank line in the middle still
    // holds its line end and does get "//".
    if (line.empty()) continue;
    size_t lead = 0;
    if (line[0] == u'\t')
      lead = 1;
    else
      while (lead < 4 && lead < line.size() && line[lead] == u' ') ++lead;
    // The mark goes behind the first indent step: a later line of six blanks and "x" becomes four
    // blanks, "//", two blanks and "x".
    out += line.substr(0, lead);
    out += u"//";
    out += line.substr(lead);
  }
  return out;
}

// Takes one "//" off each line that begins with it and leaves other lines as they are; "////x"
// becomes "//x". On the first line the mark must be the very first thing, while later lines may
// have any run of blanks and tabs before it, which is kept. It therefore undoes CommentLines.
std::u16string UncommentLines(std::u16string_view text) {
  std::u16string out;
  bool first = true;
  for (std::u16string_view line : Lines(text)) {
    size_t lead = 0;
    if (!first)
      while (lead < line.size() && (line[lead] == u' ' || line[lead] == u'\t')) ++lead;
    out += line.substr(0, lead);
    std::u16string_view rest = line.substr(lead);
    // The lead may be the whole line; substr at the line's end then gives an empty rest, which is
    // valid.
    out += rest.substr(0, 2) == u"//" ? rest.substr(2) : rest;
    first = false;
  }
  return out;
}

// Lines the later lines of a multi-line text up under the caret. The first line gets no fill, as
// only line ends are followed by it: "{\n}" at offset 4 becomes "{\n    }".
std::u16string IndentSkeleton(std::u16string_view skeleton, int caretOffset, std::string_view line) {
  if (caretOffset <= 0) return std::u16string(skeleton);
  // The component's line is read into a buffer of 256 bytes: 255 and the terminator.
  size_t readable = std::min<size_t>(line.size(), 255);
  // The single byte at the caret offset picks the fill character for the whole indent, so tabs and
  // blanks are never mixed. An offset at or past the readable end gives blanks.
  char16_t fill = static_cast<size_t>(caretOffset) < readable && line[caretOffset] == '\t' ? u'\t' : u' ';
  // The fill has one character per offset byte, tabs included: a tab found at offset 2 puts two
  // tabs before each later line.
  return AfterEachLineFeed(skeleton, std::u16string(static_cast<size_t>(caretOffset), fill));
}

std::u16string IndentLikeLine(std::u16string_view text, std::u16string_view line) {
  size_t n = 0;
  while (n < line.size() && n < 256 && (line[n] == u' ' || line[n] == u'\t')) ++n;
  if (n == 0) return std::u16string(text);
  // The leading run is copied as it stands, mixed tabs and blanks included, up to 256 characters.
  // It goes before later lines only; the first line of the text is left unindented.
  return AfterEachLineFeed(text, line.substr(0, n));
}

// Null tells the caller that the command does not insert a reference to a picked file.
const ReferencePick* FindReferencePick(int command) {
  for (const auto& p : kPicks)
    if (p.command == command) return &p;
  return nullptr;
}

const char16_t* ReferenceTitle(const ReferencePick& pick) {
  if (pick.library) return pick.system ? u"引用系统库文件" : u"引用本地库文件";
  return pick.system ? u"包含系统文件" : u"包含本地文件";
}

// Each filter is a row of description and pattern pairs with every part closed by '|'. Library
// files are the same for both languages, so the language matters only for included files.
const char16_t* ReferenceFilter(const ReferencePick& pick) {
  if (pick.library) return u"库文件(*.lib)|*.lib|所有文件(*.*)|*.*|";
  return pick.language == kZasm ? u"Z汇编头文件(*.zah *.zam *.zfl)|*.zah;*.zam;*.zfl|所有文件(*.*)|*.*|"
                                : u"Z中间语言文件(*.zmh *.zmp *.zfl)|*.zmh;*.zmp;*.zfl|所有文件(*.*)|*.*|";
}

// The '*' marks a system file, as in the fixed references above: a system library "user32.lib"
// gives ".引用库<*user32.lib>" and a line feed. The path goes in unchanged, so the caller must
// already have cut it to the form wanted in the source.
std::u16string ReferenceLine(const ReferencePick& pick, std::u16string_view path) {
  std::u16string line = pick.library ? u".引用库<" : u".包含文<";
  if (pick.system) line += u'*';
  line += path;
  line += u">\n";
  return line;
}

// Only these two commands name a language; kNoLanguage for the rest lets a caller tell them from
// other commands.
Language SchemeOf(int command) {
  if (command == 33110) return kZasm;
  if (command == 33111) return kZml;
  return kNoLanguage;
}

}  // namespace zedit
