/*
 * Passes a whole-file save and its failure reason straight to WriteFileWholeTold.
 */
#include "ide/framework/filesave.h"

#include "foundation/savetext.h"

namespace zfw {

bool WriteFileWhole(const std::u16string& path, std::string_view bytes, std::u16string* why) {
  return WriteFileWholeTold(path, bytes, why);
}

}  // namespace zfw
