// ZMount's exported interface: the statement-tree library that ZML drives.
// All functions are cdecl with undecorated names. Records are in
// zmount_records.h; read its ownership rule before filling them.
#ifndef ZMOUNT_INTERFACE_H
#define ZMOUNT_INTERFACE_H

#include <cstddef>
#include <cstdint>

#include "zmount/zmount_records.h"

#if defined(_WIN32)
#if defined(ZMOUNT_BUILDING)
#define ZMOUNT_API __declspec(dllexport)
#else
#define ZMOUNT_API __declspec(dllimport)
#endif
#if defined(__i386__) || defined(_M_IX86)
#define ZMOUNT_CALL __cdecl
#else
#define ZMOUNT_CALL
#endif
#else
#define ZMOUNT_API __attribute__((visibility("default")))
#define ZMOUNT_CALL
#endif

// The mount context (root of the statement tree); opaque to callers.
class CMountContext;


extern "C" {

// Life cycle and memory. CWString arguments passed by value are copied into the
// library's heap on entry; the caller's string is never released or changed.
ZMOUNT_API void* ZMOUNT_CALL zmount_interface_Malloc(size_t size);
ZMOUNT_API CWString* ZMOUNT_CALL zmount_interface_CopyWString(CWString* dest, const CWString* src);
ZMOUNT_API CMountContext* ZMOUNT_CALL zmount_interface_MountInit(int32_t debug);
ZMOUNT_API void ZMOUNT_CALL zmount_interface_MountClear(CMountContext* ctx);
ZMOUNT_API void* ZMOUNT_CALL zmount_interface_NewMountObject(int32_t type);
ZMOUNT_API void ZMOUNT_CALL zmount_interface_DeleteMountObject(int32_t type, void* object);

// Type definitions.
ZMOUNT_API void* ZMOUNT_CALL zmount_interface_ClassDefine_Init(CClassDefine* cls, int32_t classKind);
ZMOUNT_API CClassDefine::CVar* ZMOUNT_CALL zmount_interface_ClassDefine_AddVar(
    CClassDefine* cls, CClassDefine* memberType, CWString typeName, CWString name, CIntStack* dims);
ZMOUNT_API CClassDefine::CVar* ZMOUNT_CALL zmount_interface_ClassDefine_AddVarNoArray(
    CClassDefine* cls, CClassDefine* memberType, CWString name);
ZMOUNT_API CClassDefine::CVar* ZMOUNT_CALL zmount_interface_ClassDefine_AddEnumMember(CClassDefine* cls,
                                                                                     CWString name);
ZMOUNT_API bool ZMOUNT_CALL zmount_interface_MountStructClassDefine(CMountContext* ctx, CClassDefine* cls);
ZMOUNT_API void ZMOUNT_CALL zmount_interface_MountStructClassEnd(CMountContext* ctx, CClassDefine* cls);
ZMOUNT_API bool ZMOUNT_CALL zmount_interface_MountEnumClassDefine(CMountContext* ctx, CClassDefine* cls);
ZMOUNT_API void ZMOUNT_CALL zmount_interface_MountEnumClassEnd(CMountContext* ctx, CClassDefine* cls);
ZMOUNT_API bool ZMOUNT_CALL zmount_interface_MountFunctionClassDefine(CMountContext* ctx, CClassDefine* cls);
ZMOUNT_API bool ZMOUNT_CALL zmount_interface_MountClassReDefine(CMountContext* ctx, CWString existingName,
                                                               CWString newName);
ZMOUNT_API void ZMOUNT_CALL zmount_interface_SetVarDeclareArray(CVarDeclareNode* var, CIntStack* dims);
ZMOUNT_API CClassDefine* ZMOUNT_CALL zmount_interface_GetClassDefine(CMountContext* ctx, CWString name);
ZMOUNT_API CClassDefine* ZMOUNT_CALL zmount_interface_GetEnumClass(CMountContext* ctx);
ZMOUNT_API bool ZMOUNT_CALL zmount_interface_isIntClass(CMountContext* ctx, CClassDefine* cls);
ZMOUNT_API bool ZMOUNT_CALL zmount_interface_isAddrClass(CMountContext* ctx, CClassDefine* cls, bool strict);
ZMOUNT_API bool ZMOUNT_CALL zmount_interface_isFloatClass(CMountContext* ctx, CClassDefine* cls);
ZMOUNT_API int32_t ZMOUNT_CALL zmount_interface_GetMachineWordLength(CMountContext* ctx);

// Declarations.
ZMOUNT_API bool ZMOUNT_CALL zmount_interface_MountIncludeLib(CMountContext* ctx, CWString name);
ZMOUNT_API CSymbol* ZMOUNT_CALL zmount_interface_MountGlobalVar(CMountContext* ctx, CVarDeclareNode* var,
                                                               bool constant);
ZMOUNT_API int32_t ZMOUNT_CALL zmount_interface_MountFunction(CMountContext* ctx, CFunctionNode* func,
                                                             bool entry);
ZMOUNT_API CSymbol* ZMOUNT_CALL zmount_interface_SearchFunction(CMountContext* ctx, CWString name,
                                                               CParamsCallNode* firstArg);
ZMOUNT_API void ZMOUNT_CALL zmount_interface_SetFunctionClassVarCallInsnsVar(CMountCall* call,
                                                                            const CMountOperand* operand);
// Whether the arguments fit the function's parameters as a direct call's
// must; for a call through a variable, `func` is its function type's
// declaration.
ZMOUNT_API bool ZMOUNT_CALL zmount_interface_CallFitsFunction(CMountContext* ctx, CFunctionNode* func,
                                                             CParamsCallNode* firstArg);
// Whether the function may stand in a variable of the function type whose
// declaration is `type`: the same calling convention, parameter types and
// result types.
ZMOUNT_API bool ZMOUNT_CALL zmount_interface_FunctionFitsType(CMountContext* ctx, CFunctionNode* func,
                                                             CFunctionNode* type);

// Sentences.
ZMOUNT_API CSentenceNode* ZMOUNT_CALL zmount_interface_GetMountSentence(CMountContext* ctx, CTreeNode* owner,
                                                                       int32_t sentenceType, int32_t fileIndex,
                                                                       int32_t line);
ZMOUNT_API bool ZMOUNT_CALL zmount_interface_MountChildSentence(CMountContext* ctx, CTreeNode* parent,
                                                               CSentenceNode* sentence, bool keep);
ZMOUNT_API bool ZMOUNT_CALL zmount_interface_MountSiblingSentence(CMountContext* ctx, CTreeNode* previous,
                                                                 CSentenceNode* sentence, bool keep);
ZMOUNT_API CSymbol* ZMOUNT_CALL zmount_interface_MountLocalVarSentence(CMountContext* ctx, CTreeNode* inside,
                                                                      CSentenceNode* sentence);
ZMOUNT_API void ZMOUNT_CALL zmount_interface_MountFunctionOwnerSentence(CMountContext* ctx, CFunctionNode* func,
                                                                       CSentenceNode* body, bool ok);

// Tree and symbol accessors (no checks: pass valid records).
ZMOUNT_API CFunctionNode* ZMOUNT_CALL zmount_interface_GetFirstFunction(CMountContext* ctx);
ZMOUNT_API CTreeNode* ZMOUNT_CALL zmount_interface_GetFirstChildSentence(CTreeNode* node);
ZMOUNT_API CTreeNode* ZMOUNT_CALL zmount_interface_GetNextSentence(CTreeNode* node);
ZMOUNT_API CTreeNode* ZMOUNT_CALL zmount_interface_GetLastSiblingSentence(CTreeNode* node);
ZMOUNT_API CTreeNode* ZMOUNT_CALL zmount_interface_GetLastChildSentence(CTreeNode* node);
ZMOUNT_API int32_t ZMOUNT_CALL zmount_interface_GetSentenceType(CSentenceNode* sentence);
ZMOUNT_API CSymbol* ZMOUNT_CALL zmount_interface_SymbolTableSearch(CMountContext* ctx, CWString name);
ZMOUNT_API void ZMOUNT_CALL zmount_interface_SetSymbolUsed(CSymbol* symbol, bool used);
ZMOUNT_API int32_t ZMOUNT_CALL zmount_interface_GetSymbolClass(CSymbol* symbol);
ZMOUNT_API void* ZMOUNT_CALL zmount_interface_GetSymbolAttr(CSymbol* symbol);
ZMOUNT_API void* ZMOUNT_CALL zmount_interface_GetSymbolExAttr(CSymbol* symbol);
ZMOUNT_API CWString* ZMOUNT_CALL zmount_interface_GetSymbolName(CSymbol* symbol);

// Output.
ZMOUNT_API void ZMOUNT_CALL zmount_interface_AddSourceFileName(CMountContext* ctx, CWString name);
ZMOUNT_API bool ZMOUNT_CALL zmount_interface_Generate(CMountContext* ctx);
// Generates a function whose body has just been closed (successfully), ahead
// of zmount_interface_Generate, with the functions before it whose bodies are
// closed, and frees the sentences of their bodies; the body sentences and
// their local variables stay. A compiler calls it only while
// the program has no errors, so that a program that fails never pays for
// code. The object and debug data come out as from one
// zmount_interface_Generate over the whole tree. False when the function
// was left to zmount_interface_Generate (a function before it still waits for
// its body, or generation has failed; the reason is reported by
// zmount_interface_Generate).
ZMOUNT_API bool ZMOUNT_CALL zmount_interface_GenerateFunction(CMountContext* ctx, CFunctionNode* func);
// After a failed zmount_interface_Generate: the reason (ASCII text owned by
// the context, valid until it is cleared) and the source position of the
// sentence it concerns (file index, line, column; -1 each when unknown).
// NULL when generation has not failed.
ZMOUNT_API const char* ZMOUNT_CALL zmount_interface_GetGenerateError(CMountContext* ctx, int32_t* fileIndex,
                                                                    int32_t* line, int32_t* column);
ZMOUNT_API bool ZMOUNT_CALL zmount_interface_OutPutDebugData(CMountContext* ctx, const char* sourcePath,
                                                            const char* debugDataPath);
ZMOUNT_API bool ZMOUNT_CALL zmount_interface_OutPut(CMountContext* ctx, const char* objectPath);

}  // extern "C"

#endif
