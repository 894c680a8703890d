// The top-level statement loop: the statements that stand outside any
// block (library references, bit-mode and instruction-set lines, type
// definitions, data, constant, reserved and external blocks), then the
// completion of the tree: constants into ".data", section layout, the
// emptiness check and the linker directives.
#pragma once

#include <cstdint>

#include "foundation/tokenizer.h"

class CCodeRootNode;

// Reads every statement of the list into the root; problems become error
// entries. Answers the error count.
int32_t ParseTopLevel(CLexWordList& list, CCodeRootNode& root);
// The ".drectve" section: the entry and every library; false when out of
// memory.
bool BuildDirectives(CCodeRootNode& root);
