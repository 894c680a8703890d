/*
 * Filters language-file codes by fixed, inclusive ranges.
 */
#include "zml/language.h"

bool IsLanguageCode(int32_t code) {
  // 0x4059 passes, while 0x4054 and 0x405A fall in gaps and are refused.
  return code == 0x4052 || code == 0x4053 || (code >= 0x4055 && code <= 0x4059) ||
         code == 0x4065 || (code >= 0x4070 && code <= 0x407B) ||
         (code >= 0x100001 && code <= 0x1FFFFE);
}
