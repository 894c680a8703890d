#include "ide/framework/filesave.h"

#include "foundation/savetext.h"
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

std::u16string DiskChangeQuestion(DiskChange change, const std::u16string& path) {
  switch (change) {
    case DiskChange::kNone:
      break;
    case DiskChange::kGone:
      return path + u"\n这个文件已经被其他程序删除或改名。\n要按这个名称重新创建它并保存吗？";
    case DiskChange::kChanged:
      return path + u"\n这个文件在打开后已经被其他程序修改。\n保存会用编辑器中的文字替换其他程序写入的内容。要保存吗？";
  }
  return std::u16string();
}

bool WriteFileWhole(const std::u16string& path, std::string_view bytes, std::u16string* why) {
  port::StagedFile staged;
  port::WholeWrite result = port::StageFile(path, bytes, staged);
  if (result == port::WholeWrite::Ok) result = port::PutStagedFile(staged);
  if (result == port::WholeWrite::Ok) return true;
  if (why)
    *why = WholeWriteText(result, staged.fault, staged.safetyCopy) +
           (staged.safetyCopy.empty() ? u"; 原文件没有改变。" : u"。");
  return false;
}

}  // namespace zfw
