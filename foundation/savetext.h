// The reason a whole-file write failed, in the words the IDE's boxes use,
// for every file it saves (documents, forms, projects, solutions, options).
#pragma once

#include <string>
#include <string_view>

#include "port/fs.h"

// Why the write of a file failed, one clause without a final stop, e.g.
// "无法写入新的文件内容 (磁盘已满)"; empty for WholeWrite::Ok. A safety copy
// left by a failed write in place is named (the file is then not as it was).
std::u16string WholeWriteText(port::WholeWrite result, port::WriteFault fault,
                              const std::u16string& safetyCopy = std::u16string());

// Why a file that is there could not be read, one clause without a final
// stop ("文件正被其他程序使用", "没有读取权限"), as port::ReadAccess tells it;
// empty when no file is there (nothing, a folder, a link that leads
// nowhere), so that a caller takes the file for absent only then.
std::u16string UnreadableFileText(const std::u16string& path);

// The sentence a box tells when the file a save or an open was to read
// could not be opened: "文件不存在。", or why a file that is there could
// not be read (UnreadableFileText).
std::u16string CannotReadFileSentence(const std::u16string& path);

// The whole sentence a box tells after a failed whole-file write: the
// reason (WholeWriteText) and what became of the old file.
std::u16string WholeWriteSentence(port::WholeWrite result, port::WriteFault fault,
                                  const std::u16string& safetyCopy = std::u16string());
// Writes a file whole (port::StageFile, then port::PutStagedFile). false
// when it could not, with WholeWriteSentence in *why (when given).
bool WriteFileWholeTold(const std::u16string& path, std::string_view bytes, std::u16string* why = nullptr);
