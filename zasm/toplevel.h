// The top-level statement loop: the statements that stand outside any
// block. This stage reads library references, the bit-mode and
// instruction-set lines and the marks passed over; section blocks and type
// definitions are read by their own parsers.
#pragma once

#include <cstdint>

#include "foundation/tokenizer.h"

class CCodeRootNode;

// Reads every statement of the list into the root; problems become error
// entries. Answers the error count.
int32_t ParseTopLevel(CLexWordList& list, CCodeRootNode& root);
