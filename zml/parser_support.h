// Small operations of the parser on ZMount's statement-tree records and
// type definitions: finding members and parameters by name, chaining output
// parameters and call receivers, finding a body's last statement.
#pragma once

#include <cstdint>

#include "zmount/zmount_records.h"

class CLexWord;

// The first member of the type whose name equals the word's text, or NULL.
CClassDefine::CVar* FindMember(CClassDefine* type, const CLexWord* name);
// The first input parameter of the function whose name equals the word's
// text, or NULL.
CParamsNode* FindParam(CFunctionNode* function, const CLexWord* name);
// Appends a node to the function's output-parameter chain.
void AppendOutParam(CFunctionNode* function, CParamsNode* param);
// Number of nodes in the function's output-parameter chain.
int32_t CountOutParams(CFunctionNode* function);
// Appends a node to the call's receiver chain.
void AppendCallReceiver(CMountCall* call, CParamsCallNode* receiver);
// The last statement under the node; an else block (sentence type 8) at the
// end is entered and its own last statement taken. NULL when a node on the
// way has no child.
CTreeNode* FindLastStatement(CTreeNode* node);
