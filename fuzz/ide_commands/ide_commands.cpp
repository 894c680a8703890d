// The IDE commands' readers of outside text: the update server's version
// answer, the line-jump box, selections given to the indentation and comment
// commands, the caret line of a skeleton, and typed text against completion
// words and tips, typed names and paths (the name rule, the same-file rule,
// a box's wrapping). Input: the first byte picks the reader, the rest is the
// text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ide/workspace/commands/completion.h"
#include "ide/workspace/commands/edittext.h"
#include "ide/workspace/commands/framerules.h"
#include "ide/workspace/commands/updatecheck.h"
#include "ide/framework/boxtext.h"
#include "ide/framework/documents.h"
#include "ide/workspace/model/editorconfig.h"
#include "ide/workspace/model/storedtext.h"
#include "port/port.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (bytes.size() > zcmd::kUpdateAnswerLimit) bytes.resize(zcmd::kUpdateAnswerLimit);
  std::u16string text = port::FromSystemCodePage(bytes);
  switch (data[0] % 7) {
    case 0: {
      zcmd::Version v = zcmd::ParseVersionText(text);
      zcmd::IsNewerVersion(v);
      zcmd::IsWebAddress(text);
      break;
    }
    case 1:
      zcmd::LineJumpTarget(text, static_cast<int>(size));
      zcmd::PlanDrop({text, text + u".zsl"});
      break;
    case 2: {
      std::u16string a = zedit::IncreaseIndent(text), b = zedit::DecreaseIndent(text);
      std::u16string c = zedit::CommentLines(text), d = zedit::UncommentLines(c);
      if (zedit::UncommentLines(zedit::CommentLines(a)).size() < a.size()) __builtin_trap();
      break;
    }
    case 3:
      zedit::IndentSkeleton(u"如果()\n{\n}", static_cast<int>(data[0]), bytes);
      zedit::IndentLikeLine(text, text);
      break;
    case 4: {
      std::vector<CWordTipEntry> entries(3);
      entries[0].wordUtf8 = "reg";
      entries[1].wordUtf8 = bytes.substr(0, bytes.size() / 3);
      entries[2].wordUtf8 = "\xE5\x87\xBD";
      for (size_t s = 0; s <= bytes.size(); s += 1 + bytes.size() / 8) {
        zedit::FindTypedCompletion(entries, std::string_view(bytes).substr(0, s), s, s);
        zedit::FindCallTip(entries, s, bytes.size(), [&bytes](size_t a, size_t b) { return bytes.substr(a, b - a); });
      }
      break;
    }
    case 5: {
      ItemNameRefusal(text, u"名称", kStoredPathBytes);
      // A path's normal form is its own normal form, and names one file
      // with the path.
      std::u16string normal = zfw::NormalFilePath(text);
      if (zfw::NormalFilePath(normal) != normal) __builtin_trap();
      if (!zfw::SameFilePath(text, normal)) __builtin_trap();
      zfw::PathInFolder(text, normal.substr(0, normal.size() / 2));
      // Wrapping only adds line breaks.
      std::u16string wrapped = zfw::WrapLongRuns(text, 1 + data[0] % 80), joined;
      size_t added = 0;
      for (size_t i = 0, j = 0; i < wrapped.size(); ++i) {
        if (j < text.size() && wrapped[i] == text[j]) {
          ++j;
          continue;
        }
        if (wrapped[i] != u'\n') __builtin_trap();
        ++added;
      }
      if (wrapped.size() != text.size() + added) __builtin_trap();
      break;
    }
    default:
      zedit::SplitWordList(text);
      zedit::WordListSize(16, zedit::SplitWordList(text));
      break;
  }
  return 0;
}
