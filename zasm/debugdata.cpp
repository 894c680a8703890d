#include "zasm/debugdata.h"

#include <deque>
#include <map>
#include <vector>

#include "port/port.h"
#include "zasm/context.h"
#include "zasm/tree.h"
#include "zmount/objwriter/zdb.h"
#include "zmount/objwriter/zdebug_format.h"

namespace {

std::string Sys(const CWString& s) {
  return port::ToSystemCodePage(std::u16string_view(s.GetText(), s.GetLength()));
}

// Dimensions outermost first.
std::string Dimensions(const CIntStack& dims) {
  std::vector<int64_t> values;
  for (CIntNode* n = dims.GetTop(); n; n = n->next) values.insert(values.begin(), n->value);
  return zobj::JoinDimensions(values);
}

class CZdbBuilder {
 public:
  // The record of a type and, through a work list rather than recursion (a
  // chain of nested structures may be thousands deep), of every type its
  // members use.
  const zobj::ZdbType* Type(const CClassDefine* cls) {
    std::vector<std::pair<const CClassDefine*, zobj::ZdbType*>> pending;
    const zobj::ZdbType* first = Record(cls, pending);
    while (!pending.empty()) {
      auto [c, t] = pending.back();
      pending.pop_back();
      for (CLinkNode* n = c->members->GetFirst(); n; n = n->next) {
        auto* m = static_cast<CClassDefine::CVar*>(n->item);
        zobj::ZdbMember zm;
        zm.offset = static_cast<uint32_t>(m->offset > 0 ? m->offset : 0);
        zm.type = Record(m->type, pending);
        zm.typeName = Sys(m->typeName);
        zm.name = Sys(m->name);
        zm.dims = Dimensions(m->dimensions);
        t->members.push_back(std::move(zm));
      }
    }
    return first;
  }

  zobj::ZdbVariable Variable(const CVarDeclareNode* v) {
    zobj::ZdbVariable z;
    z.type = v->IsConstant() ? nullptr : Type(v->decl.type);
    z.typeName = Sys(v->decl.typeName);
    z.name = Sys(v->decl.name);
    z.dims = Dimensions(v->decl.dimensions);
    z.fileIndex = v->fileIndex;
    z.number = v->number;
    z.frameOffset = v->decl.offset;
    z.size = static_cast<uint32_t>(v->dataSize > 0 ? v->dataSize : 0);
    return z;
  }

 private:
  // The record of one type, made on first use; a structure or union whose
  // members are still to be filled in joins the work list.
  zobj::ZdbType* Record(const CClassDefine* cls, std::vector<std::pair<const CClassDefine*, zobj::ZdbType*>>& pending) {
    if (!cls) return nullptr;
    auto it = m_types.find(cls);
    if (it != m_types.end()) return it->second;
    m_storage.emplace_back();
    zobj::ZdbType* t = &m_storage.back();
    m_types[cls] = t;
    t->fileIndex = cls->fileIndex;
    t->number = cls->typeNumber;
    t->kind = cls->classKind;
    t->size = static_cast<uint32_t>(cls->size > 0 ? cls->size : 0);
    if (cls->symbol) t->name = Sys(cls->symbol->name);
    if ((cls->classKind == CClassDefine::kStruct || cls->classKind == CClassDefine::kUnion) && cls->members)
      pending.emplace_back(cls, t);
    return t;
  }

  std::map<const CClassDefine*, zobj::ZdbType*> m_types;
  std::deque<zobj::ZdbType> m_storage;  // stable addresses
};

// The locals of a function body: the declaration sentences of every block.
void CollectLocals(const CTreeNode* node, CZdbBuilder& builder, std::vector<zobj::ZdbVariable>& out) {
  std::vector<const CTreeNode*> stack;
  if (node) stack.push_back(node);
  while (!stack.empty()) {
    const CTreeNode* n = stack.back();
    stack.pop_back();
    std::vector<const CTreeNode*> children;
    for (const CTreeNode* c = n->GetChild(); c; c = c->GetNext()) children.push_back(c);
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    if (n->GetType() != zasmtree::kSentence) continue;
    auto* s = static_cast<const CSentenceNode*>(n);
    if (s->sentenceType != 2 || !s->ownsPayload) continue;
    for (auto* v = static_cast<const CTreeNode*>(s->payload); v; v = v->GetNext()) {
      auto* var = static_cast<const CVarDeclareNode*>(v);
      // A local of size z at frame offset o lies at EBP - o - z, and the
      // debug data holds o, as the compiler's does: the debugger reads a
      // local's size bytes at EBP - offset - size.
      zobj::ZdbVariable z = builder.Variable(var);
      out.push_back(std::move(z));
    }
  }
}

// The debug keys of the source's globals (data, constant and zero-filled
// sections, in order): for each declaration's file and number, its place
// among them. The key's file is the source itself (CDebugSectionNode::ownFile).
std::map<std::pair<int32_t, int32_t>, int32_t> GlobalOrdinals(const CCodeRootNode& root) {
  std::map<std::pair<int32_t, int32_t>, int32_t> ordinals;
  int32_t next = 0;
  for (const CTreeNode* c = root.GetChild(); c; c = c->GetNext()) {
    auto* s = static_cast<const CSectionNode*>(c);
    if (s->kind != zasmsection::kData && s->kind != zasmsection::kConst && s->kind != zasmsection::kBss) continue;
    for (const CTreeNode* v = s->GetChild(); v; v = v->GetNext()) {
      if (v->GetType() != zasmtree::kVariable) continue;
      auto* var = static_cast<const CVarDeclareNode*>(v);
      if (var->number >= 0) ordinals.emplace(std::make_pair(var->fileIndex, var->number), next++);
    }
  }
  return ordinals;
}

}  // namespace

namespace {

// The object's debug records, in the debug node's order: files through map
// where it has one (empty: the source's own list), a global's key made the
// source itself and its place among the source's globals. number gives the
// object's sections; code is the code section's index (negative: none).
std::vector<zobj::DebugRecord> ZasmDebugRecords(const CCodeRootNode& root, const CDebugSectionNode& debug,
                                                const std::unordered_map<const CSectionNode*, int16_t>& number,
                                                int32_t code, const std::vector<int>& map) {
  auto index = [&](const CSectionNode* s) -> int32_t {
    auto it = s ? number.find(s) : number.end();
    return it == number.end() ? -1 : it->second - 1;
  };
  auto file = [&](int32_t own) -> uint32_t {
    if (own >= 0 && static_cast<size_t>(own) < map.size() && map[own] >= 0) return static_cast<uint32_t>(map[own]);
    return static_cast<uint32_t>(own);
  };
  const auto globalOrdinals = GlobalOrdinals(root);
  std::vector<zobj::DebugRecord> records;
  for (const CTreeNode* n = debug.GetChild(); n; n = n->GetNext()) {
    auto* d = static_cast<const CDebugNode*>(n);
    zobj::DebugRecord r;
    r.kind = static_cast<uint16_t>(d->recordKind);
    switch (d->recordKind) {
      case zobj::kDebugLine: {
        auto* l = static_cast<const CDebugLineNode*>(d);
        if (code < 0) continue;
        r.fileIndex = file(l->file);
        r.value = static_cast<uint32_t>(l->line);
        r.start = static_cast<uint32_t>(l->offset);
        break;
      }
      case zobj::kDebugVariable: {
        auto* v = static_cast<const CDebugVarNode*>(d);
        r.section = index(v->section);
        if (r.section < 0) continue;
        r.fileIndex = file(v->file);
        r.value = static_cast<uint32_t>(v->number);
        auto key = globalOrdinals.find(std::make_pair(v->file, v->number));
        if (key != globalOrdinals.end()) {
          r.fileIndex = file(debug.ownFile);
          r.value = static_cast<uint32_t>(key->second);
        }
        r.start = static_cast<uint32_t>(v->offset);
        break;
      }
      case zobj::kDebugFunction: {
        auto* f = static_cast<const CDebugFunctionNode*>(d);
        if (code < 0) continue;
        r.fileIndex = file(f->file);
        r.value = static_cast<uint32_t>(f->number);
        r.start = static_cast<uint32_t>(f->start);
        r.end = static_cast<uint32_t>(f->end);
        break;
      }
      default:
        continue;
    }
    records.push_back(r);
  }
  return records;
}

}  // namespace

bool BuildZasmDebugSection(const CCodeRootNode& root,
                           const std::unordered_map<const CSectionNode*, int16_t>& number, zobj::Section& out) {
  const CDebugSectionNode* debug = root.DebugSection();
  if (!debug) return false;
  auto it = root.CodeSection() ? number.find(root.CodeSection()) : number.end();
  int32_t code = it == number.end() ? -1 : it->second - 1;
  // Files as the debug-data file numbers them (see ZasmWriteDebugData).
  std::vector<zobj::DebugRecord> records = ZasmDebugRecords(root, *debug, number, code, debug->fileMap);
  zobj::Section built = zobj::BuildDebugSection(records, static_cast<uint32_t>(code < 0 ? 0 : code), 0);
  out.data = std::move(built.data);
  out.relocations = std::move(built.relocations);
  return true;
}

bool ZasmWriteDebugData(const std::string& path, const std::string& sourcePath, CCodeRootNode& root,
                        std::string* error) {
  CDebugSectionNode* debug = root.DebugSection();
  if (!debug) {
    if (error) *error = "no debug node";
    return false;
  }
  CAsmContext& ctx = GetAsmContext();
  zobj::ZdbUnit unit;
  CWString file;
  for (int32_t i = 0; ctx.files.GetFileName(i, file); ++i) {
    debug->AddFileName(file);
    unit.sourceFiles.push_back(Sys(file));
  }
  unit.sourcePath = sourcePath;
  debug->ownFile = unit.OwnSourceIndex();
  const auto globalOrdinals = GlobalOrdinals(root);
  CZdbBuilder builder;
  for (const CTreeNode* c = root.GetChild(); c; c = c->GetNext()) {
    auto* s = static_cast<const CSectionNode*>(c);
    if (s->kind != zasmsection::kData && s->kind != zasmsection::kBss) continue;
    for (const CTreeNode* v = s->GetChild(); v; v = v->GetNext()) {
      if (v->GetType() != zasmtree::kVariable) continue;
      auto* var = static_cast<const CVarDeclareNode*>(v);
      zobj::ZdbVariable z = builder.Variable(var);
      auto key = globalOrdinals.find(std::make_pair(var->fileIndex, var->number));
      if (key != globalOrdinals.end()) {
        z.fileIndex = debug->ownFile;
        z.number = key->second;
      }
      unit.globals.push_back(std::move(z));
    }
  }
  if (CCodeSectionNode* code = root.CodeSection()) {
    for (const CTreeNode* c = code->GetChild(); c; c = c->GetNext()) {
      if (c->GetType() != zasmtree::kFunction) continue;
      auto* fn = static_cast<const CFunctionNode*>(c);
      if (!fn->body) continue;
      zobj::ZdbFunction zf;
      zf.fileIndex = fn->functionToken ? fn->functionToken->fileIndex : 0;
      zf.number = fn->number;
      zf.startLine = fn->functionToken ? fn->functionToken->line : 0;
      zf.endLine = fn->lastToken ? fn->lastToken->line : zf.startLine;
      CollectLocals(fn->body, builder, zf.locals);
      unit.functions.push_back(std::move(zf));
    }
  }
  // The records as the object writer makes them: its sections are the
  // tree's top-level sections, numbered in order.
  std::unordered_map<const CSectionNode*, int16_t> number;
  int16_t next = 0;
  for (const CTreeNode* c = root.GetChild(); c; c = c->GetNext()) number[static_cast<const CSectionNode*>(c)] = ++next;
  auto code = root.CodeSection() ? number.find(root.CodeSection()) : number.end();
  unit.records = ZasmDebugRecords(root, *debug, number, code == number.end() ? -1 : code->second - 1, {});
  return zobj::WriteDebugDataFile(path, unit, error, &debug->fileMap);
}
