// Test helpers that build records the way the compiler does: every record
// from NewMountObject, every string member through CopyWString, every buffer
// from Malloc.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "foundation/tokenizer.h"
#include "zmount/zmount_interface.h"

// Builds ZMount records for the tests and hands them to the library through its exported
// functions. ZMountTest opens a context before a test and clears it afterwards; its factories look
// type names up in that context, so a type has to be mounted before a variable, parameter or
// argument can name it. The usual path is a factory such as Func or Var, then a mount call, after
// which the context's tree holds the record. A refused type or function goes back through
// DeleteMountObject instead. Tokens from Word stay with the fixture.
inline CWString W(const char16_t* s) { return CWString(s); }

// The temporary dies at the closing brace, which is fine because CopyWString gives the field a
// buffer of its own.
inline void SetText(CWString* field, const char16_t* text) {
  CWString t(text);
  zmount_interface_CopyWString(field, &t);
}

class ZMountTest : public ::testing::Test {
 public:
  CMountContext* ctx = nullptr;
  // Tokens that label and goto sentences point at (owned by the caller).
  std::vector<CLexWord*> words;

  // When this assertion fails, gtest skips the test body but still runs TearDown, so MountClear
  // may get a null ctx, which it ignores.
  void SetUp() override { ctx = zmount_interface_MountInit(0); ASSERT_NE(ctx, nullptr); }
  void TearDown() override {
    // The context goes first, so no token is deleted while a sentence in the tree still points at
    // it.
    zmount_interface_MountClear(ctx);
    for (CLexWord* w : words) delete w;
  }

  CClassDefine* Type(const char16_t* name) { return zmount_interface_GetClassDefine(ctx, W(name)); }
  CSymbol* Find(const char16_t* name) { return zmount_interface_SymbolTableSearch(ctx, W(name)); }

  CLexWord* Word(const char16_t* text) {
    CLexWord* w = new CLexWord();
    w->text = text;
    words.push_back(w);
    return w;
  }

  struct Member {
    const char16_t* type;  // nullptr for an enumeration member
    const char16_t* name;
    // Empty for a plain member; {2, 3} means [2][3], six elements.
    std::vector<int> dims;  // source order
  };

  // A struct (kind 2), union (3) or enumeration (4), mounted and laid out.
  CClassDefine* DefineClass(int kind, const char16_t* name, std::initializer_list<Member> members) {
    CClassDefine* cls = static_cast<CClassDefine*>(zmount_interface_NewMountObject(ZM_OBJ_CLASS_DEFINE));
    EXPECT_NE(cls, nullptr);
    // Init has to come before the members: it creates the container they go into, and the add
    // calls return nullptr without one.
    EXPECT_NE(zmount_interface_ClassDefine_Init(cls, kind), nullptr);
    SetText(&cls->name, name);
    for (const Member& m : members) {
      if (kind == ZM_CLASS_ENUM) {
        EXPECT_NE(zmount_interface_ClassDefine_AddEnumMember(cls, W(m.name)), nullptr);
      } else if (m.dims.empty()) {
        EXPECT_NE(zmount_interface_ClassDefine_AddVarNoArray(cls, Type(m.type), W(m.name)), nullptr);
      } else {
        CIntStack dims;
        for (int d : m.dims) dims.Push(d);
        EXPECT_NE(zmount_interface_ClassDefine_AddVar(cls, Type(m.type), W(m.type), W(m.name), &dims), nullptr);
      }
    }
    if (kind == ZM_CLASS_ENUM) {
      if (!zmount_interface_MountEnumClassDefine(ctx, cls)) {
        zmount_interface_DeleteMountObject(ZM_OBJ_CLASS_DEFINE, cls);
        return nullptr;
      }
      zmount_interface_MountEnumClassEnd(ctx, cls);
    } else {
      // Mounting enters the name and End then computes offsets and size, so a member added between
      // the two calls is still laid out. A refused record stays with the caller, hence the delete.
      if (!zmount_interface_MountStructClassDefine(ctx, cls)) {
        zmount_interface_DeleteMountObject(ZM_OBJ_CLASS_DEFINE, cls);
        return nullptr;
      }
      zmount_interface_MountStructClassEnd(ctx, cls);
    }
    return cls;
  }

  static std::vector<CClassDefine::CVar*> Members(CClassDefine* cls) {
    std::vector<CClassDefine::CVar*> out;
    for (CLinkNode* n = cls->members->GetFirst(); n; n = n->next)
      out.push_back(static_cast<CClassDefine::CVar*>(n->item));
    return out;
  }

  // A variable node of `count` elements of `type`, with initial data when asked.
  CVarDeclareNode* Var(const char16_t* type, const char16_t* name, int count = 1, bool withData = false) {
    CVarDeclareNode* v = static_cast<CVarDeclareNode*>(zmount_interface_NewMountObject(ZM_OBJ_VAR_DECLARE));
    EXPECT_NE(v, nullptr);
    v->type = Type(type);
    SetText(&v->typeName, type);
    SetText(&v->name, name);
    // When the type lookup gives nullptr, an element counts as 4 bytes. Five int16 elements give 5
    // * 2 = 10.
    v->dataSize = count * (v->type ? v->type->size : 4);
    if (count > 1) {
      CIntStack dims;
      dims.Push(count);
      zmount_interface_SetVarDeclareArray(v, &dims);
    }
    if (withData) {
      // The node takes this buffer over and frees it, so the test must not.
      v->initData = zmount_interface_Malloc(v->dataSize);
      std::memset(v->initData, 0x5A, v->dataSize);
      v->hasData = 1;
    }
    return v;
  }

  CParamsNode* Param(const char16_t* type, const char16_t* name) {
    CParamsNode* p = static_cast<CParamsNode*>(zmount_interface_NewMountObject(ZM_OBJ_PARAMS));
    EXPECT_NE(p, nullptr);
    if (type) {
      p->type = Type(type);
      EXPECT_NE(p->type, nullptr) << "unknown type";
      SetText(&p->typeName, type);
      // The size is copied now, so the type must already be laid out.
      p->size = p->type ? p->type->size : 0;
    } else {
      p->size = -1;  // the variadic marker
    }
    SetText(&p->name, name);
    return p;
  }

  static void Chain(CParamsNode** head, CParamsNode* p) {
    if (!*head) {
      *head = p;
      return;
    }
    CTreeNode* n = *head;
    while (n->nextSibling) n = n->nextSibling;
    n->nextSibling = p;
  }

  // A function node: name, parameter types (nullptr = variadic marker), results.
  CFunctionNode* Func(const char16_t* name, std::initializer_list<const char16_t*> params,
                      uint32_t callConv = ZM_CALL_DEFAULT, std::initializer_list<const char16_t*> results = {},
                      const char16_t* secondName = nullptr, bool declaredOnly = false) {
    CFunctionNode* f = static_cast<CFunctionNode*>(zmount_interface_NewMountObject(ZM_OBJ_FUNCTION));
    EXPECT_NE(f, nullptr);
    SetText(&f->name, name);
    if (secondName) SetText(&f->secondName, secondName);
    // Clearing the mask bits first keeps the other attribute bits and stops the old convention
    // from mixing with the new one.
    f->attributes = (f->attributes & ~ZM_CALL_MASK) | callConv;
    f->declaredOnly = declaredOnly ? 1 : 0;
    int i = 0;
    for (const char16_t* t : params) {
      // Gives p00, p01 and so on, the names under which tests look parameters up; two digits cover
      // indexes 0 to 99.
      char16_t pname[8] = {u'p', static_cast<char16_t>(u'0' + i / 10), static_cast<char16_t>(u'0' + i % 10), 0};
      Chain(&f->params, Param(t, pname));
      ++i;
    }
    for (const char16_t* t : results) Chain(&f->results, Param(t, u""));
    return f;
  }

  // Mounts a function; a refused one is returned to the library as ZML does.
  int32_t Mount(CFunctionNode* f, bool entry = false) {
    int32_t code = zmount_interface_MountFunction(ctx, f, entry);
    // Code 0 means the tree took f. After any other code f is deleted here and the caller must not
    // use it again.
    if (code != 0) zmount_interface_DeleteMountObject(ZM_OBJ_FUNCTION, f);
    return code;
  }

  CParamsCallNode* Arg(int kind, const char16_t* type = nullptr, int mode = ZM_MODE_OBJECT) {
    CParamsCallNode* a = static_cast<CParamsCallNode*>(zmount_interface_NewMountObject(ZM_OBJ_PARAMS_CALL));
    a->argKind = kind;
    a->operand.type = type ? Type(type) : nullptr;
    a->operand.mode = mode;
    return a;
  }
  static CParamsCallNode* Args(std::initializer_list<CParamsCallNode*> args) {
    CParamsCallNode* head = nullptr;
    CTreeNode* last = nullptr;
    for (CParamsCallNode* a : args) {
      if (!head)
        head = a;
      else
        last->nextSibling = a;
      last = a;
    }
    return head;
  }
  static void FreeArgs(CParamsCallNode* a) {
    while (a) {
      // Read before the delete, because a is gone afterwards.
      CParamsCallNode* next = static_cast<CParamsCallNode*>(a->nextSibling);
      zmount_interface_DeleteMountObject(ZM_OBJ_PARAMS_CALL, a);
      a = next;
    }
  }

  CSentenceNode* Sentence(CTreeNode* owner, int type, int line = 1) {
    // Creating a block sentence already opens its scope. The scope closes when the sentence is
    // mounted, so blocks must be mounted innermost first.
    return zmount_interface_GetMountSentence(ctx, owner, type, 0, line);
  }
};
