#include "ide/framework/filesave.h"

#include "foundation/savetext.h"
#include "port/fs.h"
#include "port/port.h"

namespace zfw {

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
