/*
 * Checks the parser's helpers for finding and linking nodes: the last statement of a body,
 * parameter and receiver chains, and lookups by name. Syntax nodes are built by hand and linked
 * through the helpers under test or directly, then compared by pointer. Class members are made
 * through the ZMount interface instead.
 */
#include "zml/parser_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/tokenizer.h"
#include "zmount/zmount_interface.h"

namespace {

// Records built here stand in for those ZMount makes (plain fields only).
template <typename T>
T* Make(std::vector<std::shared_ptr<void>>& keep) {
  // The shared_ptr<void> still destroys the object as a T. The caller gets a bare pointer that
  // stays valid only as long as keep does, so each test declares keep before its nodes.
  auto p = std::make_shared<T>();
  keep.push_back(p);
  return p.get();
}

// Makes a detached node: the links are cleared because the tests go on to append to it and search
// it.
CSentenceNode* Sentence(std::vector<std::shared_ptr<void>>& keep, int32_t type) {
  CSentenceNode* s = Make<CSentenceNode>(keep);
  s->firstChild = s->owner = s->nextSibling = nullptr;
  s->typeCode = ZM_NODE_SENTENCE;
  s->sentenceType = type;
  return s;
}

// Fills in the text only, which is what the name lookups below are given to match.
CLexWord Word(const char16_t* text) {
  CLexWord w;
  w.text = text;
  return w;
}

TEST(ParserSupport, FindLastStatement) {
  std::vector<std::shared_ptr<void>> keep;
  CSentenceNode* body = Sentence(keep, ZM_SENT_BODY);
  EXPECT_EQ(nullptr, FindLastStatement(body));
  CSentenceNode* s1 = Sentence(keep, ZM_SENT_INSN);
  CSentenceNode* ifs = Sentence(keep, ZM_SENT_IF);
  body->AppendChild(s1);
  body->AppendChild(ifs);
  // An "if" without an "else" counts as the last statement itself, even with an empty body.
  EXPECT_EQ(ifs, FindLastStatement(body));
  CSentenceNode* elses = Sentence(keep, ZM_SENT_ELSE);
  body->AppendChild(elses);
  EXPECT_EQ(nullptr, FindLastStatement(body));  // an empty else block
  CSentenceNode* x = Sentence(keep, ZM_SENT_INSN);
  CSentenceNode* ret = Sentence(keep, ZM_SENT_RETURN);
  elses->AppendChild(x);
  elses->AppendChild(ret);
  // With an "else" block at the end, the search goes into that block and returns its last
  // statement, not the block.
  EXPECT_EQ(ret, FindLastStatement(body));
}

TEST(ParserSupport, ParameterChains) {
  std::vector<std::shared_ptr<void>> keep;
  CFunctionNode* f = Make<CFunctionNode>(keep);
  f->params = f->results = nullptr;
  EXPECT_EQ(0, CountOutParams(f));
  CParamsNode* a = Make<CParamsNode>(keep);
  CParamsNode* b = Make<CParamsNode>(keep);
  for (CParamsNode* p : {a, b}) p->firstChild = p->owner = p->nextSibling = nullptr;
  // Only the first parameter gets its owner by hand. The second starts with none, so the owner
  // checked below was set by AppendOutParam.
  a->owner = f;
  AppendOutParam(f, a);
  AppendOutParam(f, b);
  EXPECT_EQ(2, CountOutParams(f));
  EXPECT_EQ(a, f->results);
  EXPECT_EQ(b, a->nextSibling);
  EXPECT_EQ(f, b->owner);

  CParamsNode* p1 = Make<CParamsNode>(keep);
  CParamsNode* p2 = Make<CParamsNode>(keep);
  // The two names differ only in case, and "coun" is a mere prefix, so a lookup must compare whole
  // names exactly.
  p1->name = u"count";
  p2->name = u"Count";
  p1->nextSibling = p2;
  p2->nextSibling = nullptr;
  f->params = p1;
  CLexWord w1 = Word(u"Count"), w2 = Word(u"coun"), w3 = Word(u"count");
  EXPECT_EQ(p2, FindParam(f, &w1));
  EXPECT_EQ(nullptr, FindParam(f, &w2));
  EXPECT_EQ(p1, FindParam(f, &w3));

  // The braces zero the record, so its results chain starts out empty. The first receiver then
  // becomes the head and the second is linked behind it.
  CMountCall call{};
  CParamsCallNode* r1 = Make<CParamsCallNode>(keep);
  CParamsCallNode* r2 = Make<CParamsCallNode>(keep);
  for (CParamsCallNode* r : {r1, r2}) r->firstChild = r->owner = r->nextSibling = nullptr;
  AppendCallReceiver(&call, r1);
  AppendCallReceiver(&call, r2);
  EXPECT_EQ(r1, call.results);
  EXPECT_EQ(r2, r1->nextSibling);
}

TEST(ParserSupport, FindMember) {
  // The member list is ZMount's own: made through its interface.
  auto* type = static_cast<CClassDefine*>(zmount_interface_NewMountObject(ZM_OBJ_CLASS_DEFINE));
  ASSERT_NE(nullptr, type);
  zmount_interface_ClassDefine_Init(type, ZM_CLASS_ENUM);
  CClassDefine::CVar* x = zmount_interface_ClassDefine_AddEnumMember(type, CWString(u"x"));
  CClassDefine::CVar* xy = zmount_interface_ClassDefine_AddEnumMember(type, CWString(u"xy"));
  ASSERT_TRUE(x && xy);
  // The member "x" is also a prefix of "xy", so finding each one shows that the full length
  // counts, and "X" shows that case does.
  CLexWord w1 = Word(u"xy"), w2 = Word(u"X"), w3 = Word(u"x");
  EXPECT_EQ(xy, FindMember(type, &w1));
  EXPECT_EQ(nullptr, FindMember(type, &w2));
  EXPECT_EQ(x, FindMember(type, &w3));
  // This object is not in a keep list, so it is given back to the interface that made it, under
  // the same object kind.
  zmount_interface_DeleteMountObject(ZM_OBJ_CLASS_DEFINE, type);
}

}  // namespace
