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

std::u16string SaveTemporaryPath(const std::u16string& path) {
  for (unsigned n = 0;; ++n) {
    std::u16string candidate = path + u".~zlide";
    if (n > 0)
      for (char c : std::to_string(n)) candidate += static_cast<char16_t>(c);
    port::FileFacts facts;
    if (!port::GetFileFacts(candidate, facts)) return candidate;
  }
}

bool WriteFileWhole(const std::u16string& path, std::string_view bytes, std::u16string* why) {
  auto fail = [why](const char16_t* text) {
    if (why) *why = text;
    return false;
  };
  port::FileFacts facts;
  bool existed = port::GetFileFacts(path, facts);
  if (existed && facts.isFolder) return fail(u"这个名称是一个文件夹。");
  if (existed && facts.readOnly) return fail(u"文件是只读的。");
  const std::u16string temporary = SaveTemporaryPath(path);
  if (!port::WriteWholeFile(temporary, bytes)) {
    port::RemoveFile(temporary);
    return fail(u"无法写入新的文件内容 (磁盘已满, 没有写入权限, 或网络共享已断开); 原文件没有改变。");
  }
  // The new file takes the old one's access mode (read-only, hidden, ...).
  if (existed) port::CopyFileMode(path, temporary);
  if (port::ReplaceWithFile(temporary, path) != port::FsResult::Ok) {
    port::RemoveFile(temporary);
    return fail(u"无法用新的文件内容替换原文件 (文件可能正被其他程序使用); 原文件没有改变。");
  }
  return true;
}

}  // namespace zfw
