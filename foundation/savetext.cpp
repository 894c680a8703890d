/*
 * Turns the outcome of file writes and reads into Chinese text for message boxes. WholeWriteText
 * and UnreadableFileText give bare clauses, and the two sentence functions wrap them with an
 * ending. WriteFileWholeTold does the write itself and reports through the same wording.
 */
#include "foundation/savetext.h"

namespace {
// A write and a read refused for one cause say it in one way.
constexpr char16_t kInUseText[] = u"文件正被其他程序使用";
}  // namespace

std::u16string WholeWriteText(port::WholeWrite result, port::WriteFault fault, const std::u16string& safetyCopy) {
  if (result == port::WholeWrite::Ok) return std::u16string();
  // These two results explain themselves, so the fault is looked at only for the remaining ones.
  if (result == port::WholeWrite::IsFolder) return u"这个名称是一个文件夹";
  if (result == port::WholeWrite::ReadOnly) return u"文件是只读的";
  std::u16string why;
  switch (fault) {
    case port::WriteFault::DiskFull: why = u"磁盘已满"; break;
    case port::WriteFault::AccessDenied: why = u"没有写入权限"; break;
    case port::WriteFault::NameTooLong: why = u"文件名或路径太长"; break;
    case port::WriteFault::FolderMissing: why = u"文件所在的文件夹不存在"; break;
    case port::WriteFault::InUse: why = kInUseText; break;
    case port::WriteFault::NotWhole: why = u"写入后读回的内容与写入的不同"; break;
    // None shares the general text, so the brackets below are not left empty when no cause was
    // recorded.
    case port::WriteFault::None:
    case port::WriteFault::Failed: why = u"磁盘或系统报告了写入错误"; break;
  }
  std::u16string text = result == port::WholeWrite::NotReplaced ? u"无法用新的文件内容替换原文件 (" + why + u")"
                                                                  : u"无法写入新的文件内容 (" + why + u")";
  if (!safetyCopy.empty()) return text + u"; 原文件的内容无法恢复, 保存在 " + safetyCopy + u" 中";
  return text;
}

std::u16string UnreadableFileText(const std::u16string& path) {
  port::FileFacts facts;
  if (path.empty() || !port::GetFileFacts(path, facts) || facts.isFolder) return std::u16string();
  switch (port::ReadAccess(path)) {
    // The file can vanish after the facts were taken; the empty text then reports it as absent,
    // like the early return.
    case port::FsResult::NotFound: return std::u16string();
    case port::FsResult::InUse: return kInUseText;
    case port::FsResult::AccessDenied: return u"没有读取权限";
    default: return u"磁盘或系统报告了读取错误";
  }
}

std::u16string CannotReadFileSentence(const std::u16string& path) {
  const std::u16string why = UnreadableFileText(path);
  return why.empty() ? u"文件不存在。" : u"无法读取文件 (" + why + u")。";
}

std::u16string WholeWriteSentence(port::WholeWrite result, port::WriteFault fault, const std::u16string& safetyCopy) {
  if (result == port::WholeWrite::Ok) return std::u16string();
  // With a safety copy the clause already says the old content could not be restored, so only the
  // full stop is added.
  return WholeWriteText(result, fault, safetyCopy) + (safetyCopy.empty() ? u"; 原文件没有改变。" : u"。");
}

bool WriteFileWholeTold(const std::u16string& path, std::string_view bytes, std::u16string* why) {
  port::StagedFile staged;
  port::WholeWrite result = port::StageFile(path, bytes, staged);
  // The put step runs only after staging succeeded. Both work on the same record, from which the
  // fault and safety copy are read below; *why stays untouched on success.
  if (result == port::WholeWrite::Ok) result = port::PutStagedFile(staged);
  if (result == port::WholeWrite::Ok) return true;
  if (why) *why = WholeWriteSentence(result, staged.fault, staged.safetyCopy);
  return false;
}
