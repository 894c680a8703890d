/*
 * Computes from plain values what the shell's windows show and do, without calling a window. The
 * functions keep nothing between calls except the style tables, which are built once on first use.
 * Paths are judged by their ASCII-lowered ending, and the message parser leans on the trimming and
 * number helpers of the unnamed namespace, so a change there changes how files, lines and columns
 * are read.
 */
#include "ide/workspace/shell/shelllogic.h"

#include <cwctype>

namespace zshell {

namespace {

std::u16string LowerAscii(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return s;
}

std::u16string ExtensionOf(const std::u16string& path) {
  size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos) return {};
  // A dot before the last separator belongs to a folder name: "a.b\c" has no extension.
  size_t sep = path.find_last_of(u"\\/");
  if (sep != std::u16string::npos && sep > dot) return {};
  return LowerAscii(path.substr(dot + 1));
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string TrimBoth(const std::u16string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == u' ' || s[b] == u'\t' || s[b] == u'\r' || s[b] == u'\n')) ++b;
  while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t' || s[e - 1] == u'\r' || s[e - 1] == u'\n')) --e;
  return s.substr(b, e - b);
}

std::u16string TrimLeft(const std::u16string& s) {
  size_t b = 0;
  while (b < s.size() && s[b] == u' ') ++b;
  return s.substr(b);
}

// wcstol with base 10 over a trimmed text: sign, digits, 0 when none.
int ReadNumber(const std::u16string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) neg = s[i++] == u'-';
  long long v = 0;
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
    v = v * 10 + (s[i] - u'0');
    // Past the int range v is pinned at 2147483648, and a further digit pins it there again, so it
    // cannot overflow. Negated it is still a valid int; positive it is cut to 2147483647 below.
    if (v > 0x7fffffffLL) v = 0x80000000LL;
  }
  if (neg) v = -v;
  if (v > 0x7fffffffLL) v = 0x7fffffffLL;
  if (v < -0x7fffffffLL - 1) v = -0x7fffffffLL - 1;
  return static_cast<int>(v);
}

}  // namespace

Language LanguageFromPath(const std::u16string& path) {
  std::u16string ext = ExtensionOf(path);
  if (ext == u"zam" || ext == u"zah" || ext == u"dza") return kLangZasm;
  if (ext == u"zmp" || ext == u"zmh") return kLangZml;
  return kLangNone;
}

int LexerOfLanguage(Language lang) { return lang == kLangZasm ? 89 : lang == kLangZml ? 90 : 0; }

const std::vector<StyleColor>& StyleColors(Language lang) {
  // Styles may share a colour: 6 and 8 both take index 15, 7 and 9 both take 16.
  static const std::vector<StyleColor> zasm = {{0, 1},   {2, 2},   {1, 3},   {3, 4},   {4, 5},   {11, 6},  {12, 7},
                                               {13, 8},  {16, 9},  {17, 10}, {18, 11}, {19, 12}, {20, 13}, {21, 14},
                                               {6, 15},  {8, 15},  {7, 16},  {9, 16},  {22, 17}, {23, 18}, {24, 19},
                                               {25, 20}};
  static const std::vector<StyleColor> zml = {{0, 1}, {2, 2}, {1, 3}, {6, 4}, {4, 5},
                                              {5, 6}, {3, 7}, {7, 8}, {8, 9}};
  static const std::vector<StyleColor> none;
  return lang == kLangZasm ? zasm : lang == kLangZml ? zml : none;
}

int LineNumberMarginWidth(int lineCount, int styleSize, int zoom) {
  int digits = 1;
  // 1000 lines take three divisions, so 4 digits; at size 9 and zoom 0 the margin is 36.
  for (int n = lineCount; n >= 10; n /= 10) ++digits;
  int w = digits * (styleSize + zoom);
  return w < 4 ? 4 : w;
}

std::u16string EnterText(const std::u16string& currentLine, const std::u16string& lineEnd) {
  std::u16string out = lineEnd;
  size_t n = 0;
  while (n < currentLine.size() && n < 256 && IsBlank(currentLine[n])) ++n;
  out += currentLine.substr(0, n);
  // Blanks past the 256 copied ones are still skipped here, so the brace is found behind a longer
  // indent too.
  size_t after = n;
  while (after < currentLine.size() && IsBlank(currentLine[after])) ++after;
  if (after < currentLine.size() && currentLine[after] == u'{') out += u"    ";
  return out;
}

MessagePlace ParseMessageLine(std::u16string line) {
  MessagePlace p;
  if (line.size() > 1023) line.resize(1023);
  size_t key = line.find(u"错误 ");
  if (key == std::u16string::npos) key = line.find(u"警告 ");
  if (key == std::u16string::npos) return p;
  p.isMessage = true;
  std::u16string rest = TrimLeft(line.substr(key + 3));
  size_t at = rest.find(u" 行: ");
  if (at == std::u16string::npos) return p;
  p.hasPlace = true;
  p.file = TrimBoth(rest.substr(0, at));
  rest = TrimLeft(rest.substr(at + 4));
  size_t col = rest.find(u" 列: ");
  if (col != std::u16string::npos && col > 0) {
    p.line = ReadNumber(TrimBoth(rest.substr(0, col)));
    rest = TrimLeft(rest.substr(col + 4));
    size_t sp = rest.find(u' ');
    if (sp != std::u16string::npos && sp > 0) p.column = ReadNumber(TrimBoth(rest.substr(0, sp)));
  }
  return p;
}

SourceJump PlanSourceJump(bool wasOpen, int line, int column) {
  // In a document that was already open a negative line or column stays negative, which leaves the
  // caret where it is.
  if (!wasOpen) {
    if (line < 0) line = 0;
    if (column < 0) column = 0;
  }
  SourceJump j;
  j.line = line;
  j.column = column;
  j.moveCaret = line >= 0 && column >= 0;
  return j;
}

bool OpensInIde(const std::u16string& path) {
  std::u16string ext = ExtensionOf(path);
  for (const char16_t* e : {u"zmp", u"zmh", u"zam", u"zah", u"zat", u"dza", u"zfl", u"z"})
    if (ext == e) return true;
  return false;
}

StartAction StartActionOf(const std::u16string& path) {
  // The last four characters are compared, dot included, so a shorter path cannot match.
  if (path.size() < 4) return StartAction::Nothing;
  std::u16string tail = LowerAscii(path.substr(path.size() - 4));
  if (tail == u".zsl") return StartAction::OpenSolution;
  if (tail == u".zpr") return StartAction::RefuseProject;
  for (const char16_t* e : {u".zmp", u".zmh", u".zam", u".zah", u".zfl"})
    if (tail == e) return StartAction::OpenDocument;
  return StartAction::Nothing;
}

KeyResult TranslateFrameKey(const KeyInput& k) {
  // The key codes are spelled out because no Windows header is included here.
  enum { VK_F1 = 0x70, VK_F3 = 0x72, VK_F5 = 0x74, VK_F7 = 0x76, VK_F8 = 0x77, VK_F10 = 0x79, VK_F11 = 0x7A };
  if (k.sysKey) {
    if (k.vk == VK_F10) return {kKeyCommand, 33098};
    return {};
  }
  if (!k.ctrl) {
    switch (k.vk) {
      case VK_F1: return {kKeyCommand, 33122};
      case VK_F3: return {kKeyCommand, 57640};
      case VK_F5: return {kKeyCommand, 33092};
      case VK_F7: return {kKeyCommand, 32780};
      case VK_F8: return {kKeyCommand, 32784};
      case VK_F11: return {kKeyCommand, k.shift ? 33147 : 33145};
      default: break;
    }
    return {};
  }
  if (k.shift) {
    if (k.vk == 'S') return {kKeyCommand, 33084};
    return {};
  }
  // Tested before the code-view keys; Ctrl+C elsewhere passes through.
  if (k.vk == 'C' && k.inOutput) return {kKeyCopyOutput, 57634};
  if (k.inCodeView) {
    if (k.vk == 'T') return {kKeyCommandToView, 33141};
    // These are consumed with no command, unlike the empty result below, which is kKeyPass.
    if (k.vk == 'B' || k.vk == 'E' || k.vk == 'Q' || k.vk == 'R' || k.vk == 'W') return {kKeyConsume, 0};
  }
  return {};
}

std::u16string LineColumnText(int zeroLine, int zeroColumn) {
  std::string s = std::to_string(zeroLine + 1);
  std::string c = std::to_string(zeroColumn + 1);
  std::u16string out = u"行:";
  for (char ch : s) out += static_cast<char16_t>(ch);
  out += u" 列:";
  for (char ch : c) out += static_cast<char16_t>(ch);
  return out;
}

}  // namespace zshell
