/*
 * Detects that a file changed on disk by comparing a stamp taken at read time with a fresh one,
 * and turns the result into a save decision. DiskChangeStepOfSave drives the others: it compares,
 * then either asks the user or refuses with a reason. Nothing is written here; the caller acts on
 * the returned step.
 */
#include "foundation/diskchange.h"

#include "port/fs.h"

FileStamp StampOfFile(const std::u16string& path) {
  FileStamp stamp;
  port::FileFacts facts;
  // A missing file and a folder both give the default stamp, so they compare equal to each other.
  if (!port::GetFileFacts(path, facts) || facts.isFolder) return stamp;
  stamp.exists = true;
  stamp.size = facts.size;
  stamp.lastWrite = facts.lastWrite;
  return stamp;
}

DiskChange DiskChangeSince(const FileStamp& read, const std::u16string& path) {
  FileStamp now = StampOfFile(path);
  if (read.exists && !now.exists) return DiskChange::kGone;
  // A file that was absent at read time but exists now counts as changed.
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

DiskChangeStep DiskChangeStepOfSave(const FileStamp& read, const std::u16string& path, const DiskChangeAsk& ask) {
  DiskChangeStep step;
  step.change = DiskChangeSince(read, path);
  if (step.change == DiskChange::kNone) return step;
  if (ask) {
    step.write = ask(DiskChangeQuestion(step.change, path));
    step.declined = !step.write;
    return step;
  }
  step.write = false;
  step.refusal = step.change == DiskChange::kGone
                     ? u"这个文件已经被其他程序删除或改名，没有按原来的名称重新创建。"
                     : u"这个文件在读取后已经被其他程序修改，其他程序写入的内容保留，没有被替换。";
  return step;
}
