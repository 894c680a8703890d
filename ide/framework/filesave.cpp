#include "ide/framework/filesave.h"

#include "port/fs.h"
#include "port/port.h"

namespace zfw {

FileStamp StampOfFile(const std::u16string& path) {
  FileStamp stamp;
  port::FileFacts facts;
  if (!port::GetFileFacts(path, facts) || facts.isFolder) return stamp;
  stamp.exists = true;
  stamp.size = facts.size;
  stamp.lastWrite = facts.lastWrite;
  return stamp;
}

DiskChange DiskChangeSince(const FileStamp& read, const std::u16string& path) {
  FileStamp now = StampOfFile(path);
  if (read.exists && !now.exists) return DiskChange::kGone;
  return now == read ? DiskChange::kNone : DiskChange::kChanged;
}

bool WriteFileWhole(const std::u16string& path, std::string_view bytes, std::u16string* why) {
  const char16_t* text = nullptr;
  switch (port::WriteFileWhole(path, bytes)) {
    case port::WholeWrite::Ok:
      return true;
    case port::WholeWrite::IsFolder:
      text = u"这个名称是一个文件夹。";
      break;
    case port::WholeWrite::ReadOnly:
      text = u"文件是只读的。";
      break;
    case port::WholeWrite::NotWritten:
      text = u"无法写入新的文件内容 (磁盘已满, 没有写入权限, 或网络共享已断开); 原文件没有改变。";
      break;
    case port::WholeWrite::NotReplaced:
      text = u"无法用新的文件内容替换原文件 (文件可能正被其他程序使用); 原文件没有改变。";
      break;
  }
  if (why) *why = text;
  return false;
}

}  // namespace zfw
