// The source lexer's character-level rules: where a delimiter starts and how
// long it is, the token codes of the built-in spellings, and the alias
// table by which a language file gives an operator a word spelling.
#include <algorithm>

#include "foundation/literals.h"
#include "zasm/lexer.h"

namespace {

// One row of the spelling tables: a NUL-terminated spelling and its token code. Several rows may
// carry the same code, which makes their spellings interchangeable to code that looks only at the
// code.
struct CSpelling {
  const char16_t* text;
  int32_t code;
};

// Characters that are delimiters by themselves.
bool IsSingleDelimiter(char16_t c) {
  switch (c) {
    case u'\t': case u'\n': case u'\r': case u' ': case u'"': case u'\'': case u'(':
    case u')': case u',': case u':': case u'?': case u'[': case u']': case u'{': case u'}':
    case u'~':
    case u'\u00A7': case u'\u00B0': case u'\u02C7': case u'\u02C9': case u'\u03A6':
    case u'\u03A9': case u'\u03BE': case u'\u03C0': case u'\u03C3': case u'\u03C6':
    case u'\u03C9': case u'\u2016': case u'\u2018': case u'\u2019': case u'\u201C':
    case u'\u201D': case u'\u2025': case u'\u2026': case u'\u2032': case u'\u2193':
    case u'\u2197': case u'\u2199': case u'\u2208': case u'\u220F': case u'\u2211':
    case u'\u221A': case u'\u2220': case u'\u2225': case u'\u222A': case u'\u222B':
    case u'\u222E': case u'\u2235': case u'\u2248': case u'\u2264': case u'\u2265':
    case u'\u25B3': case u'\u25BD': case u'\u2642': case u'\u3008': case u'\u3009':
    case u'\u300A': case u'\u300B': case u'\u300C': case u'\u300D': case u'\u3010':
    case u'\u3011': case u'\u33D1': case u'\u33D2': case u'\uFE49': case u'\uFE4D':
    case u'\uFF06': case u'\uFF1A': case u'\uFF3E': case u'\uFF5E':
      return true;
    default:
      // Covers the run U+FE35 to U+FE44 in one test; U+FE49 and U+FE4D lie outside it and so have
      // their own cases above.
      return c >= u'\uFE35' && c <= u'\uFE44';
  }
}

// Compounds by their first character, longest first. A starter marked
// alone=false ("@", "±") is a word character unless a compound matches.
struct CStarter {
  char16_t first;
  // Tells what the character is when no compound matches: true makes it a one-character delimiter,
  // false leaves it inside the word.
  bool alone;
  // Ends with nullptr, which stops the scan, so a row holds at most six spellings. The rows for
  // "!" and U+226E are full; further "!" compounds go into kBangMore.
  const char16_t* compounds[7];
};

const CStarter kStarters[] = {
    {u'!', true, {u"!\u2228=", u"!\u2227=", u"!\u2228", u"!\u2227", u"!`", u"!=", nullptr}},
    {u'%', true, {u"%`=", u"%=", nullptr}},
    {u'&', true, {u"&&", u"&=", nullptr}},
    {u'*', true, {u"*/", u"*=", nullptr}},
    {u'+', true, {u"+`=", u"+=", u"++", nullptr}},
    {u'-', true, {u"--|", u"-`=", u"-=", u"--", nullptr}},
    {u'.', true, {u"...", u"..", u".\u00B0", nullptr}},
    {u'/', true, {u"//", u"/*", u"/=", nullptr}},
    {u'<', true, {u"<<\u224C", u"<<", u"<=", u"<\u00B1", u"<\u25CE", nullptr}},
    {u'=', true, {u"==", nullptr}},
    {u'>', true, {u">>", u">=", u">\u226F", nullptr}},
    {u'\\', true, {u"\\n", u"\\r", u"\\t", nullptr}},
    {u'^', true, {u"^=", nullptr}},
    {u'`', true, {u"`\u226E\u226E", nullptr}},
    {u'|', true, {u"|--", u"||", u"|=", nullptr}},
    {u'\u00D7', true, {u"\u00D7\u00B1=", u"\u00D7=", u"\u00D7\u00B1", nullptr}},
    {u'\u00F7', true, {u"\u00F7\u00B1=", u"\u00F7=", nullptr}},
    {u'\u2190', true, {u"\u2190$", nullptr}},
    {u'\u2191', true, {u"\u2191\u2642", nullptr}},
    {u'\u2192', true, {u"\u2192\u2192", u"\u2192$", nullptr}},
    {u'\u2196', true, {u"\u2196$", u"\u2196\u2196", u"\u2196\u2191", nullptr}},
    {u'\u2198', true, {u"\u2198\u2198", u"\u2198$", nullptr}},
    {u'\u221D', true, {u"\u221D\u222E", u"\u221D\u00A7", nullptr}},
    {u'\u221E', true, {u"\u221E\u00A7", u"\u221E\u223D", u"\u221E\u224C", nullptr}},
    {u'\u2227', true, {u"\u2227=", nullptr}},
    {u'\u2228', true, {u"\u2228=", nullptr}},
    {u'\u223D', true, {u"\u223D+=", nullptr}},
    {u'\u224C', true, {u"\u224C>>", nullptr}},
    {u'\u226E', true, {u"\u226E\u00A7", u"\u226E\u226E", u"\u226E\u00B1", u"\u226E@",
                       u"\u226E\u25CE", u"\u226E<", nullptr}},
    {u'\u226F', true, {u"\u226F\u226F`", u"\u226F\u226F", u"\u226F@", u"\u226F\u00A7", nullptr}},
    {u'\u25CE', true, {u"\u25CE\u226F", nullptr}},
    {u'\u2640', true, {u"\u2640\u2640", nullptr}},
    {u'@', false, {u"@=", nullptr}},
    {u'\u00B1', false, {u"\u00B1\u226F", nullptr}},
};

// "!" has more compounds than one row holds.
const char16_t* const kBangMore[] = {u"!>", u"!<", u"!\u2264", u"!\u2265", u"!\u2642",
                                     u"!\u25CE", u"!\u2235", nullptr};

// Gives the compound's full length or 0, never a partial match. The bound is tested before the
// character is read, so "+`=" against a text that ends after "+`" gives 0.
int MatchAt(const char16_t* text, int len, int pos, const char16_t* compound) {
  int n = 0;
  while (compound[n]) {
    if (pos + n >= len || text[pos + n] != compound[n]) return 0;
    ++n;
  }
  return n;
}

// nullptr means that the character neither stands alone as a starter nor begins a compound.
const CStarter* FindStarter(char16_t c) {
  for (const CStarter& s : kStarters)
    if (s.first == c) return &s;
  return nullptr;
}

// Spellings of one character, searched only for words of length 1. Alternative signs share a code:
// "*" and U+00D7 both give 8225, "/" and U+00F7 both give 8226.
const CSpelling kSingles[] = {
    {u" ", zasm::kSpace}, {u"\t", zasm::kTab}, {u"\r", zasm::kCr}, {u"\n", zasm::kLf},
    {u"\u03A9", 8193}, {u"\u03C9", 8194}, {u"\u221E", 8195}, {u"\u224C", 8196},
    {u"\u223D", 8197}, {u"\u03A6", 8198}, {u"\u03C6", 8199}, {u"\u2198", 8200},
    {u"\u2196", 8201}, {u"\u2191", 8202}, {u"\u2193", 8203}, {u"\u2192", 8204},
    {u"\u2199", 8205}, {u"\u2197", 8206}, {u"\u2190", 8207}, {u"\u226F", 8208},
    {u"\u226E", 8209}, {u"\u00A7", 8210}, {u"\u2220", 8211}, {u"~", 8212},
    {u"=", 8213}, {u"\u2228", 8214}, {u"\u2227", 8215}, {u"`", 8216},
    {u"\u2032", 8216}, {u"^", 8217}, {u"\uFF3E", 8218}, {u">", 8219},
    {u"<", 8220}, {u"\u2265", 8221}, {u"\u2264", 8222}, {u"+", 8223},
    {u"-", 8224}, {u"*", 8225}, {u"\u00D7", 8225}, {u"/", 8226},
    {u"\u00F7", 8226}, {u"&", 8227}, {u"\uFF06", 8227}, {u"|", 8228},
    {u"\u2642", 8229}, {u"\u2640", 8230}, {u"\u25CE", 8231}, {u"\u2248", 8232},
    {u"\u221A", 8233}, {u"?", 8234}, {u".", 8235}, {u"'", 8236},
    {u"\"", 8237}, {u":", 8238}, {u"\u02C7", 8238}, {u"\uFF1A", 8238},
    {u",", 8239}, {u"\u220F", 8240}, {u"\u222B", 8256}, {u"\u222E", 8257},
    {u"\u221D", 8258}, {u"\u2016", 8259}, {u"\u222A", 8260}, {u"\u2208", 8261},
    {u"\u00B0", 8262}, {u"\u02C9", 8265}, {u"\u03C0", 8266}, {u"\u33D2", 8267},
    {u"\u33D1", 8268}, {u"\u2211", 8269}, {u"\u03C3", 8270}, {u"\u03BE", 8271},
    {u"\u2235", 8272}, {u"%", 8273}, {u"!", 8274}, {u"\u2025", 8275},
    {u"\uFE49", 8277}, {u"\uFE4D", 8278}, {u"\u2026", 8279}, {u"\uFE35", 8280},
    {u"\uFE36", 8281}, {u"\uFE3B", 8282}, {u"\uFE3C", 8283}, {u"\uFE43", 8284},
    {u"\uFE44", 8285}, {u"\uFE41", 8286}, {u"\uFE42", 8287}, {u"\uFE39", 8288},
    {u"\uFE3A", 8289}, {u"\uFE3F", 8290}, {u"\uFE40", 8291}, {u"\uFE3D", 8292},
    {u"\uFE3E", 8293}, {u"\uFE37", 8294}, {u"\uFE38", 8295}, {u"\u300A", 8296},
    {u"\u300B", 8297}, {u"\u3008", 8298}, {u"\u3009", 8299}, {u"\u3010", 8300},
    {u"\u3011", 8301}, {u"{", 8302}, {u"}", 8303}, {u"[", 8304},
    {u"]", 8305}, {u"(", 8306}, {u")", 8307}, {u"\u2018", 8308},
    {u"\u2019", 8309}, {u"\u201C", 8310}, {u"\u201D", 8311}, {u"\uFF5E", 8313},
    {u"\u25BD", 8314}, {u"\u25B3", 8315}, {u"\\", 8316},
};

// Spellings of two characters. Some give the code of a single sign, so that both forms read alike:
// ">=" gives 8221 as U+2265 does, "&&" gives 8260 as U+222A does, and ".." gives 8275 as U+2025
// does.
const CSpelling kPairs[] = {
    {u"\u226F@", 8448}, {u"\u226E@", 8449}, {u"\u2228=", 8450}, {u"\u2227=", 8451},
    {u"==", 8452}, {u"\u2640\u2640", 8453}, {u"!\u2228", 8454}, {u"!\u2227", 8455},
    {u"!`", 8456}, {u"!=", 8457}, {u"!>", 8458}, {u"!<", 8459},
    {u"!\u2264", 8460}, {u"!\u2265", 8461}, {u"!\u2642", 8462}, {u"!\u25CE", 8463},
    {u"+=", 8465}, {u"-=", 8466}, {u"\u00D7=", 8467}, {u"*=", 8467},
    {u"\u00F7=", 8468}, {u"/=", 8468}, {u"&=", 8469}, {u"&&", 8260},
    {u"|=", 8470}, {u"||", 8259}, {u"^=", 8471}, {u"\u221E\u223D", 8472},
    {u"\u221E\u224C", 8473}, {u">>", 8474}, {u">=", 8221}, {u"<<", 8475},
    {u"<=", 8222}, {u"--", 8476}, {u"++", 8477}, {u"\u226E\u226E", 8478},
    {u"\u226F\u226F", 8479}, {u"\u226E\u00B1", 8480}, {u"\u00B1\u226F", 8481},
    {u"\u226E\u25CE", 8482}, {u"\u25CE\u226F", 8483}, {u"\u226E<", 8484},
    {u">\u226F", 8485}, {u"<\u00B1", 8486}, {u"<\u25CE", 8487}, {u"%=", 8488},
    {u"\u2198\u2198", 8489}, {u"\u2196\u2196", 8490}, {u"\u2196\u2191", 8491},
    {u"\u2191\u2642", 8492}, {u"\u2198$", 8493}, {u"\u2196$", 8494},
    {u"\u2192$", 8495}, {u"\u2190$", 8496}, {u"\u2192\u2192", 8497},
    {u"\u00D7\u00B1", 8498}, {u"\u226F\u00A7", 8499}, {u"\u226E\u00A7", 8500},
    {u"\u221E\u00A7", 8501}, {u"\u221D\u00A7", 8502}, {u".\u00B0", 8503},
    {u"!\u2235", 8504}, {u"@=", 8505}, {u"\u221D\u222E", 8506}, {u"..", 8275},
    {u"\\n", 8507}, {u"\\r", 8508}, {u"\\t", 8509},
};

// Spellings of three characters, words as well as signs, since the tables are split by length and
// not by kind. Case counts: "sin" gives 8964, while "SIN" is not matched. "log" shares 8267 with
// the single sign U+33D2.
const CSpelling kTriples[] = {
    {u"!\u2228=", 8705}, {u"!\u2227=", 8706}, {u"+`=", 8707},
    {u"-`=", 8708}, {u"\u00D7\u00B1=", 8709}, {u"\u00F7\u00B1=", 8710},
    {u"`\u226E\u226E", 8711}, {u"\u226F\u226F`", 8712}, {u"\u223D+=", 8713},
    {u"%`=", 8714}, {u"\u224C>>", 8715}, {u"<<\u224C", 8716},
    {u"BCD", 8961}, {u"tan", 8962}, {u"sin", 8964}, {u"cos", 8965}, {u"log", 8267},
};

// Searched for a word of any length once the table for its length has failed, which is how "ln" is
// found although it is not in kPairs.
const CSpelling kNames[] = {{u"sincos", 8966}, {u"arctan", 8963}, {u"ln", 8268}};

// Keyword code -> operator code.
const int32_t kAliases[][2] = {
    {0x4055, 8261}, {0x4056, 8272}, {0x4057, 8269}, {0x4058, 8270}, {0x4059, 8271},
    {0x4070, 8240}, {0x4071, 8256}, {0x4072, 8257}, {0x4073, 8506}, {0x4074, 8258},
    {0x4075, 8197}, {0x4076, 8205}, {0x4077, 8206}, {0x4078, 8207}, {0x4079, 8262},
    {0x407A, 8227}, {0x407B, 8313}, {0x407C, 8216}, {0x407D, 8214}, {0x407E, 8450},
    {0x407F, 8215}, {0x4080, 8451}, {0x4081, 8219}, {0x4082, 8221}, {0x4083, 8220},
    {0x4084, 8222}, {0x4085, 8229}, {0x4086, 8216}, {0x4087, 8230}, {0x4088, 8453},
    {0x4089, 8231}, {0x408A, 8452}, {0x408B, 8223}, {0x408C, 8224}, {0x408D, 8454},
    {0x408E, 8705}, {0x408F, 8455}, {0x4090, 8706}, {0x4091, 8458}, {0x4092, 8461},
    {0x4093, 8459}, {0x4094, 8460}, {0x4095, 8462}, {0x4096, 8456}, {0x4097, 8463},
    {0x4098, 8457}, {0x4099, 8211}, {0x409A, 8210}, {0x409B, 8196}, {0x409C, 8716},
    {0x409D, 8715}, {0x409E, 8473}, {0x409F, 8238},
    {0x40000005, 8707}, {0x40000020, 8200}, {0x40000021, 8489}, {0x40000049, 8195},
    {0x4000004E, 8472}, {0x40000080, 8314}, {0x40000090, 8203}, {0x40000100, 8710},
    {0x40000101, 8709}, {0x40000102, 8475}, {0x40000107, 8202}, {0x4000010B, 8491},
    {0x40000141, 8204}, {0x40000168, 8315}, {0x40000198, 8486}, {0x4000019A, 8487},
    {0x40000210, 8265}, {0x40000211, 8198}, {0x40000221, 8474}, {0x40000240, 8259},
    {0x40000241, 8208}, {0x40000242, 8448}, {0x40000244, 8499}, {0x4000024B, 8209},
    {0x4000024C, 8449}, {0x4000024E, 8500}, {0x40000260, 8711}, {0x40000261, 8712},
    {0x40000262, 8478}, {0x40000263, 8479}, {0x4000026D, 8201}, {0x4000026E, 8490},
    {0x40000281, 8480}, {0x40000282, 8481}, {0x40000283, 8482}, {0x40000284, 8483},
    {0x40000285, 8708}, {0x4000030B, 8484}, {0x4000030C, 8485}, {0x4000031A, 8493},
    {0x4000031B, 8495}, {0x4000031C, 8496}, {0x4000031D, 8494}, {0x40000360, 8193},
    {0x40000370, 8713}, {0x40000371, 8197}, {0x41000002, 8218}, {0x41000027, 8501},
    {0x41000029, 8502}, {0x41000061, 8266}, {0x4100006A, 8199}, {0x4100006F, 8232},
    {0x41000086, 8233}, {0x410000A6, 8258}, {0x410000A9, 8194},
};

// The text is bounded by len and the spelling by its NUL. A shorter spelling fails at its NUL
// inside the loop, and a longer one at the final test: "si" against "sin" matches two characters,
// then finds "n" where the end should be.
bool Same(const char16_t* text, int len, const char16_t* spelling) {
  int i = 0;
  for (; i < len; ++i)
    if (spelling[i] != text[i]) return false;
  return spelling[i] == 0;
}

// Scans in table order, so the first matching row wins. The result -1 can mean "not found" because
// the codes in the tables are all positive.
template <size_t N>
int32_t Lookup(const CSpelling (&table)[N], const char16_t* text, int len) {
  for (const CSpelling& s : table)
    if (Same(text, len, s.text)) return s.code;
  return -1;
}

}  // namespace

int ZasmDelimiterLength(const char16_t* text, int len, int pos) {
  if (pos < 0 || pos >= len) return 0;
  char16_t c = text[pos];
  // Letters, digits, '_', '$' and '#' always belong to words.
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
      c == u'$' || c == u'#')
    return 0;
  // Returns before the compounds are looked at, so a character listed as a single delimiter cannot
  // begin one. To give it a compound, move it from that list to kStarters with alone set to true.
  if (IsSingleDelimiter(c)) return 1;
  const CStarter* starter = FindStarter(c);
  if (!starter) return 0;
  int best = 0;
  // Takes the longest match over the whole row, so the result does not depend on the order of the
  // compounds.
  for (const char16_t* const* p = starter->compounds; *p; ++p) best = std::max(best, MatchAt(text, len, pos, *p));
  // Extends the same maximum over the second "!" list, so a three-character match from the first
  // list is kept.
  if (c == u'!')
    for (const char16_t* const* p = kBangMore; *p; ++p) best = std::max(best, MatchAt(text, len, pos, *p));
  if (best > 0) return best;
  return starter->alone ? 1 : 0;
}

// Looks in the table for the word's length, then in kNames, and only then asks whether it is a
// number. Fixed spellings therefore win over the number rule.
int32_t ZasmClassifyBuiltin(const char16_t* text, int len) {
  int32_t code = -1;
  if (len == 1) code = Lookup(kSingles, text, len);
  else if (len == 2) code = Lookup(kPairs, text, len);
  else if (len == 3) code = Lookup(kTriples, text, len);
  if (code >= 0) return code;
  code = Lookup(kNames, text, len);
  if (code >= 0) return code;
  // Only plain decimal and hexadecimal words get a number code at this point. The codes for
  // radix-marked numbers and fractions are not given by this function.
  switch (ClassifyNumberWord(text, len)) {
    case NumberWord::kDecimal: return zasm::kDecimalNumber;
    case NumberWord::kHex: return zasm::kHexNumber;
    default: return -1;
  }
}

// A single pass is enough: the keys are all above 0x4000 and the results all below it, so no
// result is itself a key. For example 0x4057 becomes 8269, the code of U+2211. Some keys lie in
// the range ZasmIsInstruction accepts; 0x40000221 becomes 8474, the code of ">>", and no longer
// tests as an instruction. Codes without a row come back unchanged.
int32_t ZasmApplyAlias(int32_t code) {
  for (const auto& a : kAliases)
    if (a[0] == code) return a[1];
  return code;
}

int32_t ZasmClassifyText(const char16_t* text, int len, const CInterCodeTable* keywords) {
  int32_t code = ZasmClassifyBuiltin(text, len);
  // Built-in spellings come first, so a language file cannot give "sin" or "+" another code.
  if (code >= 0) return code;
  // FindEntry receives no length, which is why the text must be NUL-terminated at len. Without a
  // created table, every word that no built-in rule claims ends as 0, a plain identifier.
  if (keywords && keywords->IsCreated() && len > 0) {
    if (const CInterCodeEntry* entry = keywords->FindEntry(text)) return ZasmApplyAlias(entry->m_code);
  }
  return 0;
}

// Checks digits only and knows no prefix or sign. With radix 2, "101" passes and "12" fails at the
// "2". A radix outside the four accepts nothing but the empty text.
bool ZasmIsRadixDigits(const CWString& text, int radix) {
  for (int i = 0; i < text.GetLength(); ++i) {
    char16_t c = text.GetAt(i);
    bool ok;
    switch (radix) {
      case 16: ok = IsHexDigit(c); break;
      case 10: ok = IsDecimalDigit(c); break;
      case 8: ok = c >= u'0' && c <= u'7'; break;
      case 2: ok = c == u'0' || c == u'1'; break;
      default: ok = false; break;
    }
    if (!ok) return false;
  }
  return true;
}

// Works on codes after aliasing, so a keyword that stands for "+" counts as well. The gaps between
// the ranges are deliberate exclusions as far as callers can tell: "+" (8223) and "," (8239) are
// accepted, "." (8235), "&" (8227) and "|" (8228) are not. A new operator code needs a check
// against these ranges.
bool ZasmIsOperator(int32_t c) {
  return c == 8195 || c == 8197 || (c >= 8200 && c <= 8202) || c == 8204 || c == 8208 ||
         c == 8209 || (c >= 8211 && c <= 8216) || (c >= 8219 && c <= 8226) ||
         (c >= 8229 && c <= 8231) || c == 8234 || c == 8238 || c == 8239 || c == 8265 ||
         (c >= 8314 && c <= 8316) || (c >= 8450 && c <= 8463) || (c >= 8465 && c <= 8472) ||
         (c >= 8474 && c <= 8487) || (c >= 8489 && c <= 8498) || c == 8505 ||
         (c >= 8705 && c <= 8713) || c == 8961;
}

// Accepts a subset of ZasmIsOperator, so a code added here belongs there too. It takes comparisons
// such as "<" (8220) and "==" (8452), and U+2228 and U+2227 with their "=" and "!" forms; a lone
// "=" (8213) is not among them.
bool ZasmIsConditionOperator(int32_t c) {
  return (c >= 8214 && c <= 8216) || (c >= 8219 && c <= 8222) || (c >= 8229 && c <= 8231) ||
         (c >= 8450 && c <= 8463) || c == 8705 || c == 8706;
}

// The radix comes from the token's code, not from its text. When the result is false, neither
// value nor overflow has been written, so callers must test it before using them.
bool ZasmNumberValue(const CLexWord* token, uint32_t& value, bool* overflow) {
  if (!token) return false;
  int radix;
  switch (token->code) {
    case zasm::kHexNumber: case zasm::kHexRadixNumber: radix = 16; break;
    case zasm::kDecimalNumber: case zasm::kDecimalRadixNumber: radix = 10; break;
    case zasm::kOctalNumber: radix = 8; break;
    case zasm::kBinaryNumber: radix = 2; break;
    default: return false;
  }
  const char16_t* p = token->text.GetText();
  // Skips the prefix, so "0x1F" is read from "1F" and gives 31. p[1] is read only after p[0]
  // proved to be "0", which keeps the access within the terminated text.
  if (radix == 16 && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) p += 2;
  // Held in 64 bits so that a step cannot wrap unnoticed: v is at most 0xFFFFFFFF before each
  // digit, and times 16 plus 15 that still needs only 36 bits.
  uint64_t v = 0;
  bool over = false;
  for (; *p; ++p) {
    int d;
    if (IsDecimalDigit(*p)) d = *p - u'0';
    else if (*p >= u'a' && *p <= u'f') d = *p - u'a' + 10;
    else if (*p >= u'A' && *p <= u'F') d = *p - u'A' + 10;
    else break;
    // A digit too large for the radix ends the number just as a foreign character does; the value
    // read so far stands.
    if (d >= radix) break;
    v = v * radix + d;
    // Cutting after each digit keeps the low 32 bits exact, and over stays set once raised.
    // Decimal 4294967297 reaches 429496729, then 4294967297, and is cut to 1 with over true.
    if (v > 0xFFFFFFFFull) {
      over = true;
      v &= 0xFFFFFFFFull;
    }
  }
  value = static_cast<uint32_t>(v);
  if (overflow) *overflow = over;
  return true;
}

// Compares values, not spellings: hexadecimal "0x10" and decimal "16" both equal 16. A null token
// or one without a number code equals nothing, and v is read only after ZasmNumberValue has set
// it.
bool ZasmNumberEquals(const CLexWord* token, uint32_t value) {
  uint32_t v;
  return ZasmNumberValue(token, v) && v == value;
}
