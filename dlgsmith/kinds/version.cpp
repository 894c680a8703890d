/*
 * Holds a version resource as fixed fields plus items_, a list of rows for a property grid, with
 * blocks_ recording which string blocks exist. Binary data is read into a tree of nodes, gathered
 * into VersionData and passed through the setters and AddStringBlock. Serialise and WriteScript go
 * back through items_ in row order, so the rows are the source of the written strings and not
 * merely a view. The setters address the first rows by index and AddStringBlock expects the
 * add-block row last; any change to the list has to keep both.
 */
#include "dlgsmith/kinds/version.h"

#include <algorithm>
#include <cstring>

#include "dlgsmith/kinds/table.h"
#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/textstream.h"

namespace dlg {

const char16_t* const kStandardVersionKeys[12] = {
    u"Comments",         u"CompanyName",     u"FileDescription", u"FileVersion",
    u"InternalName",     u"LegalCopyright",  u"LegalTrademarks", u"OriginalFilename",
    u"PrivateBuild",     u"ProductName",     u"ProductVersion",  u"SpecialBuild",
};

namespace {

// Parallel to kStandardVersionKeys: VersionKeyHelp uses one index for both, so a key added or
// moved there needs the same change here.
const char16_t* const kStandardHelp[12] = {
    u"Additional information shown for diagnostic purposes. Optional.",
    u"The company that produced the file. Required.",
    u"A description of the file shown to users. Required.",
    u"The version of the file as text, for example 1.0.0.1. Required.",
    u"The internal name of the file, usually the file name without extension. Required.",
    u"The copyright notices that apply to the file. Optional.",
    u"The trademarks and registered trademarks that apply to the file. Optional.",
    u"The original name of the file, without a path. Required.",
    u"Who built this private version and where. Only with the private-build flag.",
    u"The name of the product the file ships with. Required.",
    u"The version of the product the file ships with, as text. Required.",
    u"How this special build differs from the standard one. Only with the special-build flag.",
};

const char16_t* const kOsChoices[9] = {u"Unknown", u"MS-DOS", u"Windows NT and Windows 2000", u"16-bit Windows",
                                       u"32-bit Windows", u"16-bit OS/2", u"32-bit OS/2",
                                       u"16-bit Presentation Manager", u"32-bit Presentation Manager"};
// The value for the choice at the same index of kOsChoices.
const uint32_t kOsValues[9] = {0, 0x10000, 0x40000, 1, 4, 0x20000, 0x30000, 2, 3};

// Fills eight lowercase digits from the right, so 0x40004 becomes 00040004.
std::u16string Hex8(uint32_t v) {
  static const char16_t digits[] = u"0123456789abcdef";
  std::u16string out(8, u'0');
  for (int i = 7; i >= 0; --i, v >>= 4) out[i] = digits[v & 15];
  return out;
}

// This text is both what the grid shows and what WriteScript puts after FILEVERSION and
// PRODUCTVERSION.
std::u16string VersionText(const uint16_t v[4]) {
  return FormatUnsigned(v[0]) + u"," + FormatUnsigned(v[1]) + u"," + FormatUnsigned(v[2]) + u"," + FormatUnsigned(v[3]);
}

}  // namespace

// The comparison is exact, case included. Null also tells AddStringBlock that the key is not a
// standard one.
const char16_t* VersionKeyHelp(std::u16string_view key) {
  for (int i = 0; i < 12; ++i)
    if (key == kStandardVersionKeys[i]) return kStandardHelp[i];
  return nullptr;
}

// Gives the standard keys empty values without marking them present, so AddStringBlock can offer
// them as empty rows that are not written until filled in.
VersionStringBlock::VersionStringBlock() {
  for (const char16_t* k : kStandardVersionKeys) values[k] = std::u16string();
}

// --- Resource ---------------------------------------------------------------------------

VersionResource::VersionResource() {
  // The positions matter: row 0 is the heading, 1 and 2 are the version numbers, 3 and 4 the
  // system and file type, and 5 the add-block row. String blocks are later put between row 4 and
  // the add-block row.
  VersionItem item;
  item.kind = VersionItemKind::kCategory;
  item.name = u"General Information";
  items_.push_back(item);
  item = VersionItem{};
  item.kind = VersionItemKind::kVersionNumber;
  item.name = u"File Version";
  item.value = u"0,0,0,0";
  items_.push_back(item);
  // The item is reused, so the kind and the text 0,0,0,0 carry over from the file version.
  item.name = u"Product Version";
  items_.push_back(item);
  item = VersionItem{};
  item.kind = VersionItemKind::kChoice;
  item.name = u"Operating System";
  item.value = kOsChoices[0];
  items_.push_back(item);
  item.name = u"File Type";
  item.value = kFileTypeNames[0];
  items_.push_back(item);
  item = VersionItem{};
  item.kind = VersionItemKind::kAddBlock;
  item.name = u"Add a new file information block";
  items_.push_back(item);
}

VersionResource::~VersionResource() { ReleaseName(); }

void VersionResource::SetName(const std::u16string* name) {
  if (!name)
    SetSymbol(GetSymbolTable().AddUniqueResourceSymbol(u"", GetSymbolKind(), 0));
  else
    SetIdName(*name, false);
}

void VersionResource::SetFileVersion(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  fileVersion[0] = a, fileVersion[1] = b, fileVersion[2] = c, fileVersion[3] = d;
  // Field and row text change together; WriteScript reads the row and Serialise the field.
  items_[1].value = VersionText(fileVersion);
}

void VersionResource::SetProductVersion(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  productVersion[0] = a, productVersion[1] = b, productVersion[2] = c, productVersion[3] = d;
  items_[2].value = VersionText(productVersion);
}

int FileOsChoice(uint32_t value) {
  // A combined value (VOS_NT_WINDOWS32 is 0x40004) is shown by its Windows
  // part (32-bit Windows), else by its system part; the stored value stays.
  for (uint32_t part : {value, value & 0xFFFF, value & 0xFFFF0000u})
    for (int i = 0; i < 9; ++i)
      if (kOsValues[i] == part && (part != 0 || value == 0)) return i;
  // No part is known, so the choice is Unknown. With a known part, as in 0x40005, the low word 5
  // matches nothing and the high word 0x40000 gives choice 2.
  return 0;
}

const char16_t* const kFileTypeNames[kFileTypeChoices] = {u"VFT_UNKNOWN", u"VFT_APP",  u"VFT_DLL",       u"VFT_DRV",
                                                          u"VFT_FONT",    u"VFT_VXD",  u"VFT_STATIC_LIB"};
// Parallel to kFileTypeNames. Value and index part at the end: 6 has no entry, and index 6 stands
// for 7.
const uint32_t kFileTypeValues[kFileTypeChoices] = {0, 1, 2, 3, 4, 5, 7};

int FileTypeChoice(uint32_t value) {
  for (int i = 0; i < kFileTypeChoices; ++i)
    if (kFileTypeValues[i] == value) return i;
  return -1;
}

void VersionResource::SetFileOs(uint32_t value) {
  fileOs = value;
  int choice = FileOsChoice(value);
  items_[3].choice = choice;
  items_[3].value = kOsChoices[choice];
}

void VersionResource::SetFileType(uint32_t value) {
  fileType = value;
  // A FILETYPE value without a name of its own shows no choice.
  int choice = FileTypeChoice(value);
  items_[4].choice = choice;
  // For the value 6 the row reads 0x00000006.
  items_[4].value = choice < 0 ? u"0x" + Hex8(value) : std::u16string(kFileTypeNames[choice]);
}

// Prefers the key as the source spelled it, for example with capital hex digits, so that writing
// does not change it.
std::u16string VersionResource::BlockKeyText(uint32_t key) const {
  auto it = blocks_.find(key);
  return it != blocks_.end() && !it->second.keyText.empty() ? it->second.keyText : Hex8(key);
}

// The high word of the key is the language: 0x040904b0 gives 0x0409. Without a display name, the
// primary language in its low 10 bits is looked up, and failing that the title shows 0x0409
// itself. The title ends with the key, so two blocks cannot share one; the writers rely on this to
// recognise a block's heading row.
std::u16string VersionResource::BlockTitle(uint32_t key) {
  uint32_t language = key >> 16;
  std::u16string name;
  auto& names = GetLanguageNames();
  if (language == 0) {
    name = u"Neutral";
  } else if (!names.display || !names.display(language, &name) || name.empty()) {
    auto it = names.primary.find(language & 0x3FF);
    name = it != names.primary.end() ? it->second : u"0x" + Hex8(language).substr(4);
  }
  return u"File Information [" + name + u"] " + Hex8(key);
}

// Refuses a key that already has a block. Otherwise it appends a heading row, the text rows and a
// remove row, and records the block in blocks_.
bool VersionResource::AddStringBlock(const VersionStringBlock& block) {
  if (blocks_.count(block.key)) return false;
  // The add-block row is taken off and put back at the end, which keeps it last.
  VersionItem add = items_.back();
  items_.pop_back();
  VersionItem item;
  item.kind = VersionItemKind::kCategory;
  item.name = BlockTitle(block.key);
  item.blockKey = block.key;
  items_.push_back(item);
  // The values given, in their order; then the standard keys not given,
  // which the grid offers empty.
  std::vector<std::u16string> names = block.order;
  for (const auto& [name, value] : block.values)
    if (!block.present.count(name)) names.push_back(name);
  for (const std::u16string& name : names) {
    auto found = block.values.find(name);
    if (found == block.values.end()) continue;
    const std::u16string& value = found->second;
    VersionItem text;
    text.kind = VersionItemKind::kText;
    text.name = name;
    text.value = value;
    const char16_t* help = VersionKeyHelp(name);
    text.help = help ? help : u"";
    text.standard = help != nullptr;
    text.blockKey = block.key;
    // This lets a value that was given as empty be written again, while an untouched standard row
    // is left out.
    text.present = block.present.count(name) != 0;
    text.wide = block.wide.count(name) != 0;
    items_.push_back(text);
  }
  VersionItem remove;
  remove.kind = VersionItemKind::kRemoveBlock;
  remove.name = u"Remove this file information block";
  remove.blockKey = block.key;
  items_.push_back(remove);
  items_.push_back(add);
  BlockInfo& info = blocks_[block.key];
  info.title = item.name;
  // Kept only when it names this key: other text would not read back.
  bool digits = block.keyText.size() == 8;
  // The text 040904B0 reads as 0x040904b0 and is kept for that key. The text 409 is not eight
  // characters long, so it is dropped and BlockKeyText falls back to Hex8.
  uint32_t value = 0;
  for (char16_t ch : block.keyText) {
    int d = HexDigitValue(ch);
    if (d < 0) digits = false;
    else value = value * 16 + static_cast<uint32_t>(d);
  }
  info.keyText = digits && value == block.key ? block.keyText : std::u16string();
  // A block added to a given list is named in it, after the pairs there.
  if (translationGiven_) {
    // Words go in pairs, language then code page: 1033 and 1200 are 0x0409 and 0x04b0 and name the
    // block 0x040904b0. A block already named adds no second pair.
    std::vector<uint16_t> words = TranslationWords();
    bool named = false;
    for (size_t i = 0; i + 1 < words.size(); i += 2)
      if ((static_cast<uint32_t>(words[i]) << 16 | words[i + 1]) == block.key) named = true;
    if (!named) {
      translation_.push_back(static_cast<uint16_t>(block.key >> 16));
      translation_.push_back(static_cast<uint16_t>(block.key));
    }
  }
  return true;
}

// An empty list counts as given too; from here on TranslationWords returns this list instead of
// deriving one from the blocks.
void VersionResource::SetTranslation(std::vector<uint16_t> words) {
  translation_ = std::move(words);
  translationGiven_ = true;
}

// Without a given list, each block supplies its own pair, so adding or removing a block changes
// the result.
std::vector<uint16_t> VersionResource::TranslationWords() const {
  if (translationGiven_) return translation_;
  std::vector<uint16_t> words;
  for (const auto& [key, info] : blocks_) {
    words.push_back(static_cast<uint16_t>(key >> 16));
    words.push_back(static_cast<uint16_t>(key));
  }
  return words;
}

void VersionResource::RemoveStringBlock(uint32_t key) {
  // A given Translation list is the user's and stays as it is: a pair
  // without a block of its own is kept as the compilers keep it.
  if (!blocks_.erase(key)) return;
  // The fixed rows and the add-block row are kept by kind, and the general heading by name, even
  // if their own blockKey equals the key being removed. Losing one would shift the rows the
  // setters address by index.
  std::vector<VersionItem> kept;
  for (VersionItem& item : items_)
    if (item.kind == VersionItemKind::kAddBlock || item.kind == VersionItemKind::kVersionNumber ||
        item.kind == VersionItemKind::kChoice || item.blockKey != key ||
        (item.kind == VersionItemKind::kCategory && item.name == u"General Information"))
      kept.push_back(std::move(item));
  items_ = std::move(kept);
}

// Copies what the rows show, the blocks and the Translation list. Flags, subtype and date are not
// part of the state, and RestoreState leaves them alone.
VersionResource::State VersionResource::SaveState() const {
  State state;
  std::copy(fileVersion, fileVersion + 4, state.fileVersion);
  std::copy(productVersion, productVersion + 4, state.productVersion);
  state.fileOs = fileOs;
  state.fileType = fileType;
  state.items = items_;
  for (const auto& [key, info] : blocks_) {
    state.titles[key] = info.title;
    if (!info.keyText.empty()) state.keyTexts[key] = info.keyText;
  }
  state.translation = translation_;
  state.translationGiven = translationGiven_;
  return state;
}

void VersionResource::RestoreState(const State& state) {
  std::copy(state.fileVersion, state.fileVersion + 4, fileVersion);
  std::copy(state.productVersion, state.productVersion + 4, productVersion);
  fileOs = state.fileOs;
  fileType = state.fileType;
  items_ = state.items;
  blocks_.clear();
  // The titles decide which blocks exist again; a key text is attached just to a block made here.
  for (const auto& [key, title] : state.titles) blocks_[key].title = title;
  for (const auto& [key, text] : state.keyTexts)
    if (blocks_.count(key)) blocks_[key].keyText = text;
  translation_ = state.translation;
  translationGiven_ = state.translationGiven;
}

// --- Version numbers --------------------------------------------------------------------

bool ParseVersionNumber(std::u16string_view text, uint16_t out[4], std::u16string* why) {
  // Numbers are collected here and copied to the output at the very end, so a refused text leaves
  // the caller's numbers untouched. Missing fields stay 0: an empty text gives 0,0,0,0 and "1,,3"
  // gives 1,0,3,0.
  uint16_t v[4] = {0, 0, 0, 0};
  size_t i = 0;
  // A plain syntax error leaves this empty, which makes EditVersionNumber show its general message
  // instead.
  if (why) why->clear();
  auto doesNotFit = [&](size_t start, size_t end) {
    if (why)
      *why = u"The number " + std::u16string(text.substr(start, end - start)) +
             u" does not fit in a version field: each of the four numbers is 0 to 65535.";
    return false;
  };
  for (int field = 0; field < 4; ++field) {
    // A negative number is refused as a number, not read as an empty field.
    if (i + 1 < text.size() && text[i] == u'-' && text[i + 1] >= u'0' && text[i + 1] <= u'9') {
      // Runs over the rest of the number, hex digits and x included, so that the message quotes it
      // whole.
      size_t end = i + 1;
      while (end < text.size() && (HexDigitValue(text[end]) >= 0 || text[end] == u'x' || text[end] == u'X')) ++end;
      return doesNotFit(i, end);
    }
    // A number starts right here, or the field is empty.
    if (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
      const size_t start = i;
      uint32_t n = 0;
      bool tooBig = false;
      // Holding the number at 65535 keeps further digits from overflowing 32 bits, while tooBig
      // remembers the refusal. In 65536 the last digit makes 6553 * 10 + 6, one too many. Reading
      // goes on to the last digit, so the message shows the full number.
      auto take = [&](uint32_t digit, uint32_t base) {
        n = n * base + digit;
        if (n > 0xFFFF) tooBig = true, n = 0xFFFF;
      };
      // Hex needs the 0x prefix; a leading zero alone does not change the base, so 010 is ten.
      if (text[i] == u'0' && i + 1 < text.size() && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        i += 2;
        int d;
        while (i < text.size() && (d = HexDigitValue(text[i])) >= 0) take(static_cast<uint32_t>(d), 16), ++i;
      } else {
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') take(static_cast<uint32_t>(text[i] - u'0'), 10), ++i;
      }
      // A field holds 16 bits: a larger number is refused, not wrapped.
      if (tooBig) return doesNotFit(start, i);
      if (i < text.size() && (text[i] == u'L' || text[i] == u'l')) ++i;
      v[field] = static_cast<uint16_t>(n);
    }
    while (i < text.size() && text[i] == u' ') ++i;
    // The text may end after any field, even right after a comma: "1," gives 1,0,0,0.
    if (i == text.size()) break;
    // A fifth number (or anything after the fourth) is refused, not dropped.
    if (field == 3) {
      if (why) *why = u"A version is four numbers: \"" + std::u16string(text) + u"\" has more.";
      return false;
    }
    if (text[i] != u',') return false;
    ++i;
  }
  for (int k = 0; k < 4; ++k) out[k] = v[k];
  return true;
}

bool EditVersionNumber(VersionResource& resource, bool file, std::u16string_view text) {
  uint16_t v[4];
  std::u16string why;
  if (!ParseVersionNumber(text, v, &why)) {
    ShowMessage(why.empty() ? GetUiString(786) : why, u"Dlgsmith", kMbIconError);
    return false;
  }
  if (file)
    resource.SetFileVersion(v[0], v[1], v[2], v[3]);
  else
    resource.SetProductVersion(v[0], v[1], v[2], v[3]);
  return true;
}

// --- Binary form ------------------------------------------------------------------------

namespace {

// One node of the VS_VERSION_INFO tree, bounded by its parent: every loop
// advances and stays inside its node.
struct VersionNode {
  // Kept as stored. Writers differ on whether it counts characters or bytes, so readers of the
  // value also bound it by the node's end.
  uint16_t valueLength = 0, type = 0;
  std::u16string key;
  size_t valueStart = 0, end = 0;
  std::vector<VersionNode> children;
};

// Rounds up to a multiple of 4: 38 becomes 40 and 40 stays. Offsets count from the start of the
// data.
size_t Align4(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

// Leaves the position just past the terminator. A text that reaches the end without one is
// refused.
std::u16string ReadZeroText(const uint8_t* data, size_t& pos, size_t end) {
  std::u16string text;
  while (pos + 2 <= end) {
    char16_t c = static_cast<char16_t>(data[pos] | data[pos + 1] << 8);
    pos += 2;
    if (!c) return text;
    text += c;
  }
  throw ReadPastEnd{};
}

// Reads a header of three words (length, value length, type), the key, the value and then the
// children. Depth 0 is the root, 1 the two info nodes, 2 the string tables and Translation, 3 the
// single strings. For a root at 0 with the key VS_VERSION_INFO, the key ends at 38, the value
// starts at 40 and, being 52 bytes long, puts the first child at 92.
VersionNode ReadNode(const uint8_t* data, size_t pos, size_t limit, int depth) {
  VersionNode node;
  if (pos + 6 > limit) throw ReadPastEnd{};
  uint16_t length = static_cast<uint16_t>(data[pos] | data[pos + 1] << 8);
  node.valueLength = static_cast<uint16_t>(data[pos + 2] | data[pos + 3] << 8);
  node.type = static_cast<uint16_t>(data[pos + 4] | data[pos + 5] << 8);
  // A length under 6 could not even cover the header, and one past the limit would reach out of
  // the parent. The lower bound also makes the child loop move forward.
  if (length < 6 || pos + length > limit) throw ReadPastEnd{};
  node.end = pos + length;
  size_t at = pos + 6;
  node.key = ReadZeroText(data, at, node.end);
  at = Align4(at);
  node.valueStart = at;
  // The root's value is binary and counted in bytes whatever its type says. Below it, type 1 means
  // text counted in characters, so a value length of 4 takes 8 bytes.
  if (depth == 0) {
    at += node.valueLength;
  } else if (node.type == 1) {
    at += static_cast<size_t>(node.valueLength) * 2;
  } else {
    at += node.valueLength;
  }
  // Strings are the deepest level and have no children, which also bounds the recursion.
  if (depth >= 3) return node;
  at = Align4(at);
  while (at + 6 <= node.end) {
    uint16_t childLength = static_cast<uint16_t>(data[at] | data[at + 1] << 8);
    // A zero length is padding, not a node, and ends the list.
    if (childLength == 0) break;
    node.children.push_back(ReadNode(data, at, node.end, depth + 1));
    at = Align4(node.children.back().end);
  }
  return node;
}

// A value: its characters up to its terminator. The terminator is the last
// U+0000 of the zeros that end it; those before it belong to the value
// ("1.0.0.1\0" as a script writes it). A U+0000 that other characters
// follow cannot be kept in a value: the data is refused.
std::u16string ReadValueText(const uint8_t* data, size_t pos, size_t end) {
  std::u16string text;
  for (; pos + 2 <= end; pos += 2) text += static_cast<char16_t>(data[pos] | data[pos + 1] << 8);
  size_t zero = text.find(u'\0');
  // Without a terminator the value simply runs to the end it was given.
  if (zero == std::u16string::npos) return text;
  if (text.find_first_not_of(u'\0', zero) != std::u16string::npos) throw ReadPastEnd{};
  text.pop_back();
  return text;
}

// Little-endian. The top byte is made unsigned first, since shifting it as an int could reach the
// sign bit.
uint32_t Dword(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// Reads at most eight digits. A character that is not a hex digit refuses the data, while a
// shorter key is accepted as a smaller number.
uint32_t ParseHex8(const std::u16string& text) {
  uint32_t v = 0;
  for (size_t i = 0; i < text.size() && i < 8; ++i) {
    int d = HexDigitValue(text[i]);
    if (d < 0) throw ReadPastEnd{};
    v = v * 16 + static_cast<uint32_t>(d);
  }
  return v;
}

}  // namespace

// Keeps the list at one block per key: a block with a new key is appended, and one with a known
// key is folded into the block there with merged set. The same name with two different texts
// returns false and names the clash.
bool MergeStringBlock(std::vector<VersionStringBlock>& blocks, const VersionStringBlock& block, bool* merged,
                      std::u16string* clash) {
  *merged = false;
  for (VersionStringBlock& into : blocks) {
    if (into.key != block.key) continue;
    // Every name is checked before any is written, so a refused merge leaves the existing block as
    // it was. Names that are merely seeded as empty do not count, since just those in present are
    // compared.
    for (const std::u16string& name : block.present) {
      auto value = block.values.find(name);
      const std::u16string text = value == block.values.end() ? std::u16string() : value->second;
      if (into.present.count(name) && into.values[name] != text) {
        *clash = name;
        return false;
      }
    }
    for (const std::u16string& name : block.present) into.SetValue(name, block.values.at(name), block.wide.count(name) != 0);
    *merged = true;
    return true;
  }
  blocks.push_back(block);
  return true;
}

std::u16string DuplicateVersionValueMessage(const std::u16string& blockKey, const std::u16string& name) {
  return u"The string block " + blockKey + u" gives the value " + name + u" twice, with different texts.";
}

VersionData ParseVersionData(const uint8_t* data, size_t size) {
  VersionData out;
  if (size < 6) throw ReadPastEnd{};
  // The root may announce less than the data holds (padding), never more.
  uint16_t rootLength = static_cast<uint16_t>(data[0] | data[1] << 8);
  // An announced length beyond the data is turned into a limit of 0, which makes ReadNode refuse
  // at its first check.
  VersionNode root = ReadNode(data, 0, rootLength <= size ? size : 0, 0);
  // The fixed part takes 52 bytes; with a shorter value these fields keep their defaults. The
  // offsets follow the order in which Serialise writes them, so the file version comes at 8, after
  // the signature and structure version.
  if (root.valueLength >= 52) {
    if (root.valueStart + 52 > root.end) throw ReadPastEnd{};
    const uint8_t* f = data + root.valueStart;
    uint32_t fileMs = Dword(f + 8), fileLs = Dword(f + 12), prodMs = Dword(f + 16), prodLs = Dword(f + 20);
    // Each doubleword holds two numbers, the first in its high word: 1,2,3,4 is stored as
    // 0x00010002 and 0x00030004.
    out.fileVersion[0] = static_cast<uint16_t>(fileMs >> 16), out.fileVersion[1] = static_cast<uint16_t>(fileMs);
    out.fileVersion[2] = static_cast<uint16_t>(fileLs >> 16), out.fileVersion[3] = static_cast<uint16_t>(fileLs);
    out.productVersion[0] = static_cast<uint16_t>(prodMs >> 16), out.productVersion[1] = static_cast<uint16_t>(prodMs);
    out.productVersion[2] = static_cast<uint16_t>(prodLs >> 16), out.productVersion[3] = static_cast<uint16_t>(prodLs);
    out.fileFlagsMask = Dword(f + 24);
    out.fileFlags = Dword(f + 28);
    out.fileOs = Dword(f + 32);
    out.fileType = Dword(f + 36);
    out.fileSubtype = Dword(f + 40);
    out.fileDateMs = Dword(f + 44);
    out.fileDateLs = Dword(f + 48);
  }
  for (const VersionNode& child : root.children) {
    if (child.key == u"VarFileInfo") {
      for (const VersionNode& var : child.children) {
        if (var.key != u"Translation") continue;
        // Words up to the node's end, however its length was counted.
        const size_t end = std::min(var.end, var.valueStart + static_cast<size_t>(var.valueLength));
        // If there are several Translation nodes, the last one counts.
        out.translation.clear();
        for (size_t at = var.valueStart; at + 2 <= end; at += 2)
          out.translation.push_back(static_cast<uint16_t>(data[at] | data[at + 1] << 8));
        // Set even when the list is empty, so an empty list is written back as one.
        out.translationGiven = true;
      }
      continue;
    }
    if (child.key != u"StringFileInfo") continue;
    for (const VersionNode& table : child.children) {
      // Starts out with the standard keys as empty values; SetValue below records those the data
      // really gives.
      VersionStringBlock block;
      block.key = ParseHex8(table.key);
      block.keyText = table.key;
      for (const VersionNode& string : table.children) {
        std::u16string value;
        if (string.valueLength > 0 && string.valueStart < string.end) {
          // The value's characters as its length counts them (some writers
          // count bytes: the node's end bounds them).
          size_t end = std::min(string.end, string.valueStart + static_cast<size_t>(string.valueLength) * 2);
          std::u16string text = ReadValueText(data, string.valueStart, end);
          size_t zeros = text.size();
          while (zeros > 0 && text[zeros - 1] == 0) --zeros;
          value = EscapeText(std::u16string_view(text).substr(0, zeros));
          for (size_t k = zeros; k < text.size(); ++k) value += u"\\0";
        }
        // The same name twice with different values: no form keeps both.
        if (block.present.count(string.key) && block.values[string.key] != value) throw ReadPastEnd{};
        block.SetValue(string.key, value);
      }
      bool merged = false;
      std::u16string clash;
      // Two tables with one key become one block, unless they disagree on a value; then the data
      // is refused as a whole.
      if (!MergeStringBlock(out.blocks, block, &merged, &clash)) throw ReadPastEnd{};
    }
  }
  return out;
}

std::unique_ptr<VersionResource> CreateVersionResource(const uint8_t* data, size_t size, const std::u16string& name,
                                                       bool nameIsString, uint32_t language) {
  // Parsed before anything else is made, so refused data throws without leaving a resource or a
  // name behind. A name that cannot be set returns null instead.
  VersionData parsed = ParseVersionData(data, size);
  auto r = std::make_unique<VersionResource>();
  r->language = language;
  if (!r->SetBinaryName(name, nameIsString)) return nullptr;
  r->SetFileVersion(parsed.fileVersion[0], parsed.fileVersion[1], parsed.fileVersion[2], parsed.fileVersion[3]);
  r->SetProductVersion(parsed.productVersion[0], parsed.productVersion[1], parsed.productVersion[2],
                       parsed.productVersion[3]);
  r->SetFileOs(parsed.fileOs);
  r->SetFileType(parsed.fileType);
  r->fileFlagsMask = parsed.fileFlagsMask;
  r->fileFlags = parsed.fileFlags;
  r->fileSubtype = parsed.fileSubtype;
  r->fileDateMs = parsed.fileDateMs;
  r->fileDateLs = parsed.fileDateLs;
  // The parser has already merged equal keys, so AddStringBlock does not refuse a block here.
  for (const VersionStringBlock& block : parsed.blocks) r->AddStringBlock(block);
  // Must come after the blocks: once a list is given, AddStringBlock appends pairs for blocks it
  // does not name, and the list read would be changed.
  if (parsed.translationGiven) r->SetTranslation(parsed.translation);
  return r;
}

namespace {

// Opens a node: header with a length patched by CloseNode.
struct OpenNode {
  uint8_t* length;
  int32_t start;
};

OpenNode BeginNode(BinaryBuffer& b, uint16_t valueLength, uint16_t type, std::u16string_view key) {
  OpenNode node;
  // Taken before the zero is put, so it points at that placeholder, which CloseNode overwrites
  // with the length.
  node.length = b.WordPointer();
  node.start = b.GetSize();
  b.PutWord(0);
  b.PutWord(valueLength);
  b.PutWord(type);
  b.PutString(key);
  return node;
}

// The length runs from the header to the current end of the buffer. Padding for the next node must
// therefore follow the close: a Translation node with one pair has 6 bytes of header, 24 of key, 2
// of padding and 4 of value, which makes 36.
void CloseNode(BinaryBuffer& b, const OpenNode& node) {
  BinaryBuffer::StoreWord(node.length, static_cast<uint16_t>(b.GetSize() - node.start));
}

}  // namespace

int64_t VersionResource::Serialise(BinaryBuffer& b) {
  OpenNode root = BeginNode(b, 52, 0, u"VS_VERSION_INFO");
  b.PutDword(0xFEEF04BD);
  b.PutDword(0x10000);
  b.PutDword(static_cast<uint32_t>(fileVersion[0]) << 16 | fileVersion[1]);
  b.PutDword(static_cast<uint32_t>(fileVersion[2]) << 16 | fileVersion[3]);
  b.PutDword(static_cast<uint32_t>(productVersion[0]) << 16 | productVersion[1]);
  b.PutDword(static_cast<uint32_t>(productVersion[2]) << 16 | productVersion[3]);
  b.PutDword(fileFlagsMask);
  b.PutDword(fileFlags);
  b.PutDword(fileOs);
  b.PutDword(fileType);
  b.PutDword(fileSubtype);
  b.PutDword(fileDateMs);
  b.PutDword(fileDateLs);
  const std::vector<uint16_t> translation = TranslationWords();
  // A given Translation list is written even without blocks; StringFileInfo needs at least one
  // block.
  if (!blocks_.empty() || translationGiven_) {
    OpenNode info{};
    if (!blocks_.empty()) info = BeginNode(b, 0, 1, u"StringFileInfo");
    bool open = false;
    OpenNode table{};
    for (const VersionItem& item : items_) {
      // A heading row opens a table if its name equals the block's title. The blockKey alone is
      // not enough, because the general heading carries one as well.
      if (item.kind == VersionItemKind::kCategory && blocks_.count(item.blockKey) &&
          item.name == blocks_[item.blockKey].title) {
        // Tables follow one another in the rows, so a new heading is what ends the previous one.
        if (open) CloseNode(b, table);
        b.AlignDword();
        table = BeginNode(b, 0, 1, BlockKeyText(item.blockKey));
        open = true;
      } else if (item.kind == VersionItemKind::kText && open && (item.present || !item.value.empty())) {
        // Rows hold script text; here the escapes become the characters they stand for.
        std::u16string value = ResourceTextOf(item.value, item.wide);
        b.AlignDword();
        OpenNode string = BeginNode(b, static_cast<uint16_t>(value.size() + 1), 1, item.name);
        b.AlignDword();
        b.PutString(value);
        CloseNode(b, string);
      }
    }
    // Closed from the inside out, so that every length takes in its children.
    if (open) CloseNode(b, table);
    if (!blocks_.empty()) CloseNode(b, info);
    b.AlignDword();
    OpenNode var = BeginNode(b, 0, 1, u"VarFileInfo");
    b.AlignDword();
    // Unlike the strings, this value is binary: type 0, with its length in bytes, 4 for one pair.
    OpenNode list = BeginNode(b, static_cast<uint16_t>(2 * translation.size()), 0, u"Translation");
    b.AlignDword();
    for (uint16_t word : translation) b.PutWord(word);
    CloseNode(b, list);
    CloseNode(b, var);
  }
  // Every length is one word, and the whole block's is the largest: a
  // longer block would be stored with lengths that wrap.
  if (b.GetSize() - root.start > 0xFFFF) {
    LogEntry(kLogError, u"The version information " + GetName() + u" is " +
                            FormatUnsigned(static_cast<uint32_t>(b.GetSize() - root.start)) +
                            u" bytes long: a version resource holds at most 65535 bytes.");
    return -1;
  }
  CloseNode(b, root);
  return 0;
}

// --- Script -----------------------------------------------------------------------------

namespace {

// Names the exact stored value, where FileOsChoice shows just one part of it: 0x40004 is written
// as VOS_NT_WINDOWS32, and 0x20002, which has no name here, as 0x00020002.
std::u16string FileOsName(uint32_t v) {
  switch (v) {
    case 0: return u"VOS_UNKNOWN";
    case 0x10000: return u"VOS_DOS";
    case 0x40000: return u"VOS_NT";
    case 1: return u"VOS__WINDOWS16";
    case 4: return u"VOS__WINDOWS32";
    case 0x10001: return u"VOS_DOS_WINDOWS16";
    case 0x10004: return u"VOS_DOS_WINDOWS32";
    case 0x40004: return u"VOS_NT_WINDOWS32";
    default: return u"0x" + Hex8(v);
  }
}

// A value without a name is written as a number, so 6 becomes 0x00000006 and reads back unchanged.
std::u16string FileTypeName(uint32_t v) {
  switch (v) {
    case 0: return u"VFT_UNKNOWN";
    case 1: return u"VFT_APP";
    case 2: return u"VFT_DLL";
    case 3: return u"VFT_DRV";
    case 4: return u"VFT_FONT";
    case 5: return u"VFT_VXD";
    case 7: return u"VFT_STATIC_LIB";
    default: return u"0x" + Hex8(v);
  }
}

}  // namespace

void VersionResource::WriteScript(TextStream& s) {
  WriteText(s, GetScriptName());
  WriteText(s, u" " + GetKeyword());
  ++s.indent;
  // Taken from the row text, not from the number fields, so a version must be changed through its
  // setter to reach the script.
  if (!items_[1].value.empty()) {
    WriteNewLine(s);
    WriteText(s, u"FILEVERSION     " + items_[1].value);
  }
  if (!items_[2].value.empty()) {
    WriteNewLine(s);
    WriteText(s, u"PRODUCTVERSION  " + items_[2].value);
  }
  // Flags and subtype only when set (the date has no statement).
  if (fileFlagsMask) {
    WriteNewLine(s);
    WriteText(s, u"FILEFLAGSMASK   0x" + Hex8(fileFlagsMask));
  }
  if (fileFlags) {
    WriteNewLine(s);
    WriteText(s, u"FILEFLAGS       0x" + Hex8(fileFlags));
  }
  // These two are written even when they are 0, unlike the flags and the subtype.
  WriteNewLine(s);
  WriteText(s, u"FILEOS          " + FileOsName(fileOs));
  WriteNewLine(s);
  WriteText(s, u"FILETYPE        " + FileTypeName(fileType));
  if (fileSubtype) {
    WriteNewLine(s);
    WriteText(s, u"FILESUBTYPE     0x" + Hex8(fileSubtype));
  }
  --s.indent;
  WriteBegin(s);
  // With neither blocks nor a given list, the statement still gets its empty body.
  if (blocks_.empty() && !translationGiven_) {
    WriteEnd(s);
    return;
  }
  if (!blocks_.empty()) {
    WriteNewLine(s);
    WriteText(s, u"BLOCK \"StringFileInfo\"");
    WriteBegin(s);
  }
  bool open = false;
  // The same walk and the same tests as in Serialise. A change to which rows count must be made in
  // both, or script and binary output would hold different strings.
  for (const VersionItem& item : items_) {
    if (item.kind == VersionItemKind::kCategory && blocks_.count(item.blockKey) &&
        item.name == blocks_[item.blockKey].title) {
      if (open) WriteEnd(s);
      WriteNewLine(s);
      WriteText(s, u"BLOCK ");
      WriteQuoted(s, BlockKeyText(item.blockKey));
      WriteBegin(s);
      open = true;
    } else if (item.kind == VersionItemKind::kText && open && (item.present || !item.value.empty())) {
      WriteNewLine(s);
      WriteText(s, u"VALUE ");
      // The key as the compilers read it: escapes for a backslash and
      // control characters.
      WriteText(s, QuotedScriptText(item.name));
      WriteText(s, u", ");
      WriteScriptString(s, item.value, item.wide);
    }
  }
  // Ends the last string block; the next line ends StringFileInfo around it.
  if (open) WriteEnd(s);
  if (!blocks_.empty()) WriteEnd(s);
  WriteNewLine(s);
  WriteText(s, u"BLOCK \"VarFileInfo\"");
  WriteBegin(s);
  WriteNewLine(s);
  WriteText(s, u"VALUE \"Translation\"");
  // Every word brings its own comma, so an empty list leaves the bare VALUE "Translation".
  for (uint16_t word : TranslationWords()) {
    WriteText(s, u", ");
    WriteNumber(s, word);
  }
  // The first end closes VarFileInfo, the second the whole resource.
  WriteEnd(s);
  WriteEnd(s);
}

}  // namespace dlg
