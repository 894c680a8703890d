// The COFF object and .zdb adapters of ZMount's statement tree.
#include "zmount/objout.h"

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <ctime>
#include <deque>
#include <map>
#include <unordered_map>
#include <vector>

#include "port/port.h"
#include "x86/encoder.h"
#include "zmount/codegen.h"

namespace {

// The debug keys of the compile's globals: for each global of the data
// section with a declaration number, its place among them. The key's file
// is the compile's own source (CMountContext::debugOwnFile).
std::map<std::pair<int32_t, int32_t>, int32_t> GlobalDebugOrdinals(CMountContext* ctx) {
  std::map<std::pair<int32_t, int32_t>, int32_t> ordinals;
  for (CTreeNode* n = ctx->firstChild; n; n = n->nextSibling) {
    if (static_cast<CZMLTreeNode*>(n)->typeCode != ZM_NODE_SECTION) continue;
    if (static_cast<CSectionNode*>(n)->kind != ZM_SECTION_DATA) continue;
    int32_t next = 0;
    for (CTreeNode* v = n->firstChild; v; v = v->nextSibling) {
      if (static_cast<CZMLTreeNode*>(v)->typeCode != ZM_NODE_VAR_DECLARE) continue;
      CVarDeclareNode* var = static_cast<CVarDeclareNode*>(v);
      if (var->number < 0) continue;
      ordinals.emplace(std::make_pair(var->fileIndex, var->number), next++);
    }
    break;
  }
  return ordinals;
}

std::string Sys(const CWString& s) { return port::ToSystemCodePage(std::u16string(s.GetText() ? s.GetText() : u"")); }

bool SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

CSectionNode* OwnerSection(CTreeNode* node) {
  for (CTreeNode* n = node ? node->owner : nullptr; n; n = n->owner)
    if (static_cast<CZMLTreeNode*>(n)->typeCode == ZM_NODE_SECTION) return static_cast<CSectionNode*>(n);
  return nullptr;
}

// The debug records of the section node, in its order: file indexes through
// map where it has one (empty: the compile's own), a global's key made its
// compile's own source and its place among the globals.
std::vector<zobj::DebugRecord> DebugRecordsOf(CMountContext* ctx, CTreeNode* section, const std::vector<int>& map) {
  std::vector<zobj::DebugRecord> records;
  const auto globalOrdinals = GlobalDebugOrdinals(ctx);
  auto file = [&](uint32_t own) {
    return own < map.size() && map[own] >= 0 ? static_cast<uint32_t>(map[own]) : own;
  };
  for (CTreeNode* n = section->firstChild; n; n = n->nextSibling) {
    if (static_cast<CZMLTreeNode*>(n)->typeCode != ZM_NODE_DEBUG_RECORD) continue;
    CDebugNode* dn = static_cast<CDebugNode*>(n);
    zobj::DebugRecord r;
    r.kind = dn->recordKind;
    r.fileIndex = file(dn->fileIndex);
    r.value = static_cast<uint32_t>(dn->value);
    if (dn->recordKind == 2) {
      auto key = globalOrdinals.find(std::make_pair(static_cast<int32_t>(dn->fileIndex), dn->value));
      if (key != globalOrdinals.end()) {
        r.fileIndex = file(static_cast<uint32_t>(ctx->debugOwnFile));
        r.value = static_cast<uint32_t>(key->second);
      }
    }
    r.start = static_cast<uint32_t>(dn->offset);
    if (dn->recordKind == 3) r.end = static_cast<uint32_t>(static_cast<CDebugFunctionNode*>(dn)->endOffset);
    records.push_back(r);
  }
  return records;
}

}  // namespace

bool BuildObjectModel(CMountContext* ctx, ObjectModel* model, std::string* error) {
  if (!ctx) return SetError(error, "no statement tree");
  if (ctx->reserved == kGenerationFailed) return SetError(error, "no object is written: code generation failed");
  if (ctx->reserved != kGenerated) return SetError(error, "no object is written: the program was not generated");
  if (!BuildDirectives(ctx)) return SetError(error, "out of memory");
  zobj::ObjectFile& obj = model->object;
  obj = zobj::ObjectFile();
  model->sections.clear();
  model->programSymbols.clear();

  // Sections in chain order.
  std::unordered_map<CSectionNode*, uint32_t> sectionIndex;
  for (CTreeNode* n = ctx->firstChild; n; n = n->nextSibling) {
    if (static_cast<CZMLTreeNode*>(n)->typeCode != ZM_NODE_SECTION) continue;
    CSectionNode* s = static_cast<CSectionNode*>(n);
    s->number = static_cast<int32_t>(model->sections.size());
    s->alignment = zobj::SectionAlignmentFlag(s->kind);
    sectionIndex[s] = static_cast<uint32_t>(model->sections.size());
    model->sections.push_back(s);
  }
  if (model->sections.size() > 0x7FFF) return SetError(error, "too many sections");

  // Program symbols, walked scope by scope.
  std::unordered_map<const CSymbol*, uint32_t> symbolIndex;
  std::string failure;
  auto addSymbol = [&](CSymbol* owner, CSymbol* partner, zobj::Symbol sym) {
    uint32_t index = static_cast<uint32_t>(obj.symbols.size());
    obj.symbols.push_back(std::move(sym));
    model->programSymbols.push_back(owner);
    symbolIndex[owner] = index;
    if (partner) symbolIndex[partner] = index;
  };
  // In declaration order, not in the order of the hash scopes' buckets.
  // Only the kinds that have an object-file entry are sorted: labels, locals
  // and temporaries outnumber them many times over.
  std::vector<CSymbol*> ordered;
  ctx->symbols.scopes.ForEachSymbol([&](CSymbol* sym) {
    switch (sym->kind) {
      case ZM_SYM_CONSTANT:
      case ZM_SYM_GLOBAL_VAR:
      case ZM_SYM_EXTERN:
      case ZM_SYM_FUNCTION:
      case ZM_SYM_FUNCTION_DECL:
        ordered.push_back(sym);
        break;
      default:
        break;
    }
  });
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const CSymbol* a, const CSymbol* b) { return a->sequence < b->sequence; });
  // Weak externals (calls by typed name) and the plain names they fall
  // back to, joined once every function has its entry.
  std::vector<std::pair<size_t, std::string>> weak;
  // The functions whose other names stand in sections of their own (their
  // entries' indexes), in the order of those sections.
  std::vector<uint32_t> plainThunks;
  std::vector<size_t> thunkSymbols;  // each one's symbol
  // The plain names this object falls back to without defining them: each
  // one's check symbol and the plain name's symbol.
  std::vector<std::pair<size_t, size_t>> plainChecks;
  // Directives naming the plain name where no object defines a fetch name.
  std::string alternateNames;
  if (model->sections.size() > 0x7FFF) return SetError(error, "too many sections");
  for (CSymbol* sym : ordered) [&](CSymbol* sym) {
    switch (sym->kind) {
      case ZM_SYM_CONSTANT:
      case ZM_SYM_GLOBAL_VAR: {
        CVarDeclareNode* v = sym->var;
        if (!v) return;
        zobj::Symbol s;
        s.name = Sys(sym->name);
        if (v->isExtern) {
          // Defined in another object: an undefined external symbol.
          s.section = 0;
          s.value = 0;
          s.storageClass = zobj::kClassExternal;
        } else {
          CSectionNode* owner = OwnerSection(v);
          auto it = owner ? sectionIndex.find(owner) : sectionIndex.end();
          if (it == sectionIndex.end()) {
            if (failure.empty()) failure = "variable outside every section: " + Sys(sym->name);
            return;
          }
          s.section = static_cast<int16_t>(it->second + 1);
          s.value = static_cast<uint32_t>(v->offset);
          s.storageClass = zobj::kClassStatic;
        }
        addSymbol(sym, nullptr, std::move(s));
        return;
      }
      case ZM_SYM_EXTERN: {
        zobj::Symbol s;
        s.name = Sys(sym->name);
        s.storageClass = zobj::kClassExternal;
        addSymbol(sym, nullptr, std::move(s));
        return;
      }
      case ZM_SYM_FUNCTION:
      case ZM_SYM_FUNCTION_DECL: {
        for (CSymbol* cur = sym; cur;
             cur = cur->isFunctionForm ? static_cast<CFunctionSymbol*>(cur)->nextOverload : nullptr) {
          CFunctionNode* f = cur->function;
          if (!f) continue;
          CFunctionSymbol* partner = cur->isFunctionForm ? static_cast<CFunctionSymbol*>(cur)->partner : nullptr;
          // The second-name symbol is written by its first-name partner.
          if (!f->secondName.IsEmpty() && cur->name.Equals(f->secondName) && partner) continue;
          bool defined = (cur->kind == ZM_SYM_FUNCTION && !f->declaredOnly) || f == ctx->entryFunction;
          if (!defined && !cur->used && !(partner && partner->used)) continue;
          const FunctionSymbolNames names = NameFunction(ctx, f);
          zobj::Symbol s;
          s.name = Sys(names.own);
          s.type = 0x20;
          s.storageClass = zobj::kClassExternal;
          if (!defined) {
            // Defined in another object: called by its typed name, where it
            // has one, falling back to its plain name (see fetchName).
            if (names.typed) weak.emplace_back(obj.symbols.size(), Sys(names.plain));
          } else {
            CSectionNode* owner = OwnerSection(f);
            auto it = owner ? sectionIndex.find(owner) : sectionIndex.end();
            if (it == sectionIndex.end()) {
              if (failure.empty()) failure = "function outside every section: " + Sys(f->name);
              continue;
            }
            s.section = static_cast<int16_t>(it->second + 1);
            s.value = static_cast<uint32_t>(f->codeStart);
          }
          const uint32_t own = static_cast<uint32_t>(obj.symbols.size());
          const zobj::Symbol ownEntry = s;
          addSymbol(cur, partner, std::move(s));
          if (names.typed) {
            // The fetch name: defined beside the typed name, referenced
            // plainly by each object that calls the function by its typed
            // name, so that the linker fetches the defining member of a
            // library (a weak external fetches none). Where no object
            // defines it, the linker takes the plain name instead (the
            // directive below; a linker that does not know it leaves the
            // name unresolved, which nothing refers to).
            zobj::Symbol fetch = ownEntry;
            fetch.name = Sys(names.fetch);
            if (!defined) {
              alternateNames += " /ALTERNATENAME:" + fetch.name + "=" + Sys(names.plain);
            }
            obj.symbols.push_back(std::move(fetch));
            model->programSymbols.push_back(nullptr);
          }
          // The plain name, and a typed name spelt as the release before
          // spelt it, each defined in a select-any section of its own that
          // jumps to the function (added after the program's sections):
          // objects that call it by them keep linking to it.
          for (const CWString* other : {&names.plain, &names.earlierTyped}) {
            if (!defined || other->IsEmpty() || (other == &names.plain && !names.plainAlias)) continue;
            zobj::Symbol alias;
            alias.name = Sys(*other);
            alias.type = 0x20;
            alias.storageClass = zobj::kClassExternal;
            alias.section = static_cast<int16_t>(model->sections.size() + plainThunks.size() + 1);
            plainThunks.push_back(own);
            thunkSymbols.push_back(obj.symbols.size());
            obj.symbols.push_back(std::move(alias));
            model->programSymbols.push_back(nullptr);
          }
        }
        return;
      }
      default:
        return;
    }
  }(sym);
  if (!failure.empty()) return SetError(error, failure);
  if (!weak.empty()) {
    // A fallback is the function entry of that name where the object has
    // one (the first overload of a set defined here), else an undefined
    // external of its own, added after the program's symbols.
    std::unordered_map<std::string, size_t> functionEntry;
    for (size_t i = 0; i < obj.symbols.size(); ++i)
      if (obj.symbols[i].type == 0x20) functionEntry.emplace(obj.symbols[i].name, i);
    for (auto& [index, plain] : weak) {
      auto it = functionEntry.find(plain);
      if (it == functionEntry.end()) {
        zobj::Symbol p;
        p.name = plain;
        p.type = 0x20;
        p.storageClass = zobj::kClassExternal;
        obj.symbols.push_back(std::move(p));
        model->programSymbols.push_back(nullptr);
        it = functionEntry.emplace(plain, obj.symbols.size() - 1).first;
        // A jump to the plain name in a select-any section of its own
        // ("_f@4$$"), so that a linker that would take an undefined
        // fallback for address 0 refuses the link naming the function.
        zobj::Symbol check;
        check.name = plain + "$$";
        check.type = 0x20;
        check.storageClass = zobj::kClassExternal;
        check.section = static_cast<int16_t>(model->sections.size() + plainThunks.size() + plainChecks.size() + 1);
        plainChecks.emplace_back(obj.symbols.size(), it->second);
        obj.symbols.push_back(std::move(check));
        model->programSymbols.push_back(nullptr);
      }
      obj.symbols[index].weakFallback = static_cast<int32_t>(it->second);
    }
  }

  auto resolve = [&](const CSymbol* sym, zobj::SymbolRef* ref) -> bool {
    if (sym->kind == ZM_SYM_SECTION && sym->section) {
      auto it = sectionIndex.find(sym->section);
      if (it == sectionIndex.end()) return false;
      *ref = zobj::SymbolRef::Section(it->second);
      return true;
    }
    auto it = symbolIndex.find(sym);
    if (it == symbolIndex.end()) return false;
    *ref = zobj::SymbolRef::Program(it->second);
    return true;
  };

  int codeIndex = -1, dataIndex = -1;
  for (size_t i = 0; i < model->sections.size(); ++i) {
    if (model->sections[i]->kind == ZM_SECTION_CODE && codeIndex < 0) codeIndex = static_cast<int>(i);
    if (model->sections[i]->kind == ZM_SECTION_DATA && dataIndex < 0) dataIndex = static_cast<int>(i);
  }

  for (size_t si = 0; si < model->sections.size(); ++si) {
    CSectionNode* node = model->sections[si];
    zobj::Section sec;
    sec.name = Sys(node->name);
    sec.kind = node->kind;
    switch (node->kind) {
      case ZM_SECTION_CODE: {
        CInsnsList* list = static_cast<CCodeSectionNode*>(node)->insns;
        if (!list) break;
        if (list->size > 0) sec.data.reserve(static_cast<size_t>(list->size));
        uint8_t buf[kMaxInsnBytes];
        uint32_t d = 0;
        for (CLinkNode* ln = list->GetFirst(); ln; ln = ln->next) {
          const CInsn* insn = static_cast<const CInsn*>(ln->item);
          if (!insn) continue;
          const CInsnOperands& ops = insn->ops;
          if (ops.imm.symbol) {
            const CSymbol* target = static_cast<const CSymbol*>(ops.imm.symbol);
            zobj::Relocation r;
            r.offset = d + static_cast<uint32_t>(insn->GetImmediateOffset());
            r.type = IsRelativeBranchId(ops.code) ? zobj::kRelRel32 : zobj::kRelDir32;
            if (!resolve(target, &r.target))
              return SetError(error, "reference to a symbol that has no object-file entry: " + Sys(target->name));
            sec.relocations.push_back(r);
          }
          if (IsMemoryForm(ops.form) && ops.rm.disp.symbol) {
            const CSymbol* target = static_cast<const CSymbol*>(ops.rm.disp.symbol);
            if (target->kind == ZM_SYM_CONSTANT || target->kind == ZM_SYM_EXTERN || target->kind == ZM_SYM_GLOBAL_VAR) {
              zobj::Relocation r;
              r.offset = d + static_cast<uint32_t>(insn->GetDisplacementOffset());
              r.type = zobj::kRelDir32;
              if (!resolve(target, &r.target))
                return SetError(error, "reference to a symbol that has no object-file entry: " + Sys(target->name));
              sec.relocations.push_back(r);
            }
          }
          int n = insn->IsRaw() ? 0 : insn->WriteBytes(buf, true);
          if (insn->IsRaw()) {
            const CInsnRawBlock* raw = insn->enc.Raw();
            if (raw && raw->data) sec.data.insert(sec.data.end(), raw->data, raw->data + raw->length);
            d += raw ? static_cast<uint32_t>(raw->length) : 0;
            continue;
          }
          sec.data.insert(sec.data.end(), buf, buf + n);
          d += static_cast<uint32_t>(n);
        }
        break;
      }
      case ZM_SECTION_DATA:
      case ZM_SECTION_CONST: {
        if (node->dataSize < 0) return SetError(error, "data section of negative size");
        // The section is written in pieces from the variables' own initial
        // data, zeros between them: a large initialised global is not copied
        // once more into the section and again into the file's bytes.
        sec.pieced = true;
        sec.piecedSize = static_cast<uint32_t>(node->dataSize);
        for (CTreeNode* n = node->firstChild; n; n = n->nextSibling) {
          if (static_cast<CZMLTreeNode*>(n)->typeCode != ZM_NODE_VAR_DECLARE) continue;
          CVarDeclareNode* v = static_cast<CVarDeclareNode*>(n);
          if (v->isExtern || v->dataSize <= 0) continue;
          if (v->offset < 0 || v->offset + v->dataSize > node->dataSize)
            return SetError(error, "variable outside its section: " + Sys(v->name));
          zobj::DataPiece piece;
          piece.offset = static_cast<uint32_t>(v->offset);
          if (v->type) {
            if (!v->initData) continue;
            piece.size = static_cast<uint32_t>(v->dataSize);
            piece.bytes = static_cast<const uint8_t*>(v->initData);
          } else {
            std::array<uint8_t, 4>& bytes = model->constantBytes.emplace_back();
            uint32_t w = static_cast<uint32_t>(v->constValue);
            for (int k = 0; k < 4; ++k) bytes[k] = static_cast<uint8_t>(w >> (8 * k));
            piece.size = static_cast<uint32_t>(std::min<int32_t>(v->dataSize, 4));
            piece.bytes = bytes.data();
          }
          sec.pieces.push_back(piece);
        }
        // In offset order (the chain's order, unless a variable was placed
        // before it was chained).
        std::stable_sort(sec.pieces.begin(), sec.pieces.end(),
                         [](const zobj::DataPiece& a, const zobj::DataPiece& b) { return a.offset < b.offset; });
        break;
      }
      case ZM_SECTION_BSS:
        sec.bssSize = static_cast<uint32_t>(node->dataSize > 0 ? node->dataSize : 0);
        break;
      case ZM_SECTION_DRECTVE: {
        CTreeNode* first = node->firstChild;
        if (first && static_cast<CZMLTreeNode*>(first)->typeCode == ZM_NODE_VAR_DECLARE) {
          std::string text = Sys(static_cast<CVarDeclareNode*>(first)->name) + alternateNames;
          sec.data.assign(text.begin(), text.end());
        }
        break;
      }
      case ZM_SECTION_ZDEBUG: {
        std::vector<zobj::DebugRecord> records = DebugRecordsOf(ctx, node, ctx->debugFileMap);
        for (const zobj::DebugRecord& r : records) {
          if ((r.kind == 1 || r.kind == 3) && codeIndex < 0) return SetError(error, "debug record without code section");
          if (r.kind == 2 && dataIndex < 0) return SetError(error, "debug record without data section");
        }
        zobj::Section built = zobj::BuildDebugSection(records, static_cast<uint32_t>(codeIndex < 0 ? 0 : codeIndex),
                                                      static_cast<uint32_t>(dataIndex < 0 ? 0 : dataIndex));
        sec.data = std::move(built.data);
        sec.relocations = std::move(built.relocations);
        break;
      }
      default:
        break;
    }
    obj.sections.push_back(std::move(sec));
  }
  for (size_t t = 0; t < plainThunks.size(); ++t) {
    const uint32_t own = plainThunks[t];
    // "jmp own": one select-any section per other name, its only symbol,
    // named after it (".text$" and the name): a linker may keep one
    // select-any section of each name, whatever symbol it defines.
    zobj::Section sec;
    sec.name = ".text$" + obj.symbols[thunkSymbols[t]].name;
    sec.kind = zobj::kSectionCode;
    sec.comdatSelection = zobj::kComdatSelectAny;
    sec.data = {0xE9, 0, 0, 0, 0};
    zobj::Relocation r;
    r.offset = 1;
    r.type = zobj::kRelRel32;
    r.target = zobj::SymbolRef::Program(own);
    sec.relocations.push_back(r);
    obj.sections.push_back(std::move(sec));
  }
  for (const auto& [check, plain] : plainChecks) {
    zobj::Section sec;
    sec.name = ".text$" + obj.symbols[check].name;
    sec.kind = zobj::kSectionCode;
    sec.comdatSelection = zobj::kComdatSelectAny;
    sec.data = {0xE9, 0, 0, 0, 0};
    zobj::Relocation r;
    r.offset = 1;
    r.type = zobj::kRelRel32;
    r.target = zobj::SymbolRef::Program(static_cast<uint32_t>(plain));
    sec.relocations.push_back(r);
    obj.sections.push_back(std::move(sec));
  }
  if (obj.sections.size() > 0x7FFF) return SetError(error, "too many sections");
  return true;
}

bool WriteObjectFile(CCodeRootNode* root, const char* path, std::string* error) {
  CMountContext* ctx = static_cast<CMountContext*>(root);
  if (!path || !*path) return SetError(error, "no object file name");
  ObjectModel model;
  if (!BuildObjectModel(ctx, &model, error)) return false;
  zobj::SerializeResult layout;
  if (!zobj::WriteObject(model.object, path, error, &layout)) return false;
  for (size_t i = 0; i < model.sections.size() && i < layout.sectionSymbolIndex.size(); ++i)
    if (CSymbol* s = model.sections[i]->symbol) s->fileSymbolIndex = static_cast<int32_t>(layout.sectionSymbolIndex[i]);
  for (size_t i = 0; i < model.programSymbols.size() && i < layout.programSymbolIndex.size(); ++i) {
    CSymbol* s = model.programSymbols[i];
    if (!s) continue;  // a plain name beside a typed one, or a fallback
    int32_t index = static_cast<int32_t>(layout.programSymbolIndex[i]);
    s->fileSymbolIndex = index;
    if (s->isFunctionForm)
      if (CFunctionSymbol* p = static_cast<CFunctionSymbol*>(s)->partner) p->fileSymbolIndex = index;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Debug data

namespace {

std::string Dimensions(const CIntStack& dims) {
  std::vector<int64_t> values;
  for (CIntNode* c = dims.GetTop(); c; c = c->next) values.push_back(c->value);
  return zobj::JoinDimensions(values);
}

class ZdbBuilder {
 public:
  // The record of a type and, through a work list rather than recursion (a
  // chain of nested structures may be thousands deep), of every type its
  // members use.
  const zobj::ZdbType* Type(CClassDefine* cls) {
    std::vector<std::pair<CClassDefine*, zobj::ZdbType*>> pending;
    const zobj::ZdbType* first = Record(cls, pending);
    while (!pending.empty()) {
      auto [c, t] = pending.back();
      pending.pop_back();
      for (CLinkNode* n = c->members->GetFirst(); n; n = n->next) {
        CClassDefine::CVar* m = static_cast<CClassDefine::CVar*>(n->item);
        zobj::ZdbMember zm;
        zm.offset = static_cast<uint32_t>(m->offset > 0 ? m->offset : 0);
        zm.type = Record(m->type, pending);
        zm.typeName = Sys(m->typeName);
        zm.name = Sys(m->name);
        zm.dims = Dimensions(m->dims);
        t->members.push_back(std::move(zm));
      }
    }
    return first;
  }

  zobj::ZdbVariable Variable(CVarDeclareNode* v) {
    zobj::ZdbVariable z;
    z.type = Type(v->type);
    z.typeName = Sys(v->typeName);
    z.name = Sys(v->name);
    z.dims = Dimensions(v->dims);
    z.fileIndex = v->fileIndex;
    z.number = v->number;
    z.frameOffset = v->offset;
    z.size = static_cast<uint32_t>(v->dataSize > 0 ? v->dataSize : 0);
    return z;
  }

 private:
  // The record of one type, made on first use; a structure or union whose
  // members are still to be filled in joins the work list.
  zobj::ZdbType* Record(CClassDefine* cls, std::vector<std::pair<CClassDefine*, zobj::ZdbType*>>& pending) {
    if (!cls) return nullptr;
    auto it = types_.find(cls);
    if (it != types_.end()) return it->second;
    storage_.emplace_back();
    zobj::ZdbType* t = &storage_.back();
    types_[cls] = t;
    t->fileIndex = cls->fileIndex;
    t->number = cls->typeNumber;
    t->kind = cls->classKind;
    t->size = static_cast<uint32_t>(cls->size > 0 ? cls->size : 0);
    t->name = Sys(cls->name);
    if ((cls->classKind == ZM_CLASS_STRUCT || cls->classKind == ZM_CLASS_UNION) && cls->members)
      pending.emplace_back(cls, t);
    return t;
  }

  std::map<CClassDefine*, zobj::ZdbType*> types_;
  std::deque<zobj::ZdbType> storage_;  // stable addresses
};

}  // namespace

bool WriteDebugData(CCodeRootNode* root, const char* sourcePath, const char* debugDataPath, std::string* error) {
  CMountContext* ctx = static_cast<CMountContext*>(root);
  if (!ctx || !ctx->debugSection || !ctx->debugSection->files)
    return SetError(error, "debug data needs a context made in debug mode");
  if (!debugDataPath || !*debugDataPath) return SetError(error, "no debug-data file name");
  // Offsets, numbers and lines exist only after a successful generation.
  if (ctx->reserved != kGenerated) return SetError(error, "no debug data is written: the program was not generated");
  ZdbBuilder builder;
  zobj::ZdbUnit unit;
  for (CLinkNode* n = ctx->debugSection->files->GetFirst(); n; n = n->next)
    unit.sourceFiles.push_back(Sys(*static_cast<CWString*>(n->item)));
  unit.sourcePath = sourcePath ? sourcePath : "";
  int32_t own = unit.OwnSourceIndex();
  const auto globalOrdinals = GlobalDebugOrdinals(ctx);
  for (CTreeNode* n = ctx->firstChild; n; n = n->nextSibling) {
    if (static_cast<CZMLTreeNode*>(n)->typeCode != ZM_NODE_SECTION) continue;
    if (static_cast<CSectionNode*>(n)->kind == ZM_SECTION_DATA) {
      for (CTreeNode* v = n->firstChild; v; v = v->nextSibling) {
        if (static_cast<CZMLTreeNode*>(v)->typeCode != ZM_NODE_VAR_DECLARE) continue;
        CVarDeclareNode* var = static_cast<CVarDeclareNode*>(v);
        zobj::ZdbVariable z = builder.Variable(var);
        auto key = globalOrdinals.find(std::make_pair(var->fileIndex, var->number));
        if (key != globalOrdinals.end()) {
          z.fileIndex = own;
          z.number = key->second;
        }
        unit.globals.push_back(std::move(z));
      }
      break;
    }
  }
  for (CTreeNode* n = ctx->firstChild; n; n = n->nextSibling) {
    if (static_cast<CZMLTreeNode*>(n)->typeCode != ZM_NODE_SECTION) continue;
    if (static_cast<CSectionNode*>(n)->kind != ZM_SECTION_CODE) continue;
    for (CTreeNode* fn = n->firstChild; fn; fn = fn->nextSibling) {
      if (static_cast<CZMLTreeNode*>(fn)->typeCode != ZM_NODE_FUNCTION) continue;
      CFunctionNode* f = static_cast<CFunctionNode*>(fn);
      CSentenceNode* body = static_cast<CSentenceNode*>(f->firstChild);
      if (f->declaredOnly || !body) continue;
      zobj::ZdbFunction zf;
      zf.fileIndex = body->fileIndex;
      zf.number = f->number;
      zf.startLine = body->line;
      zf.endLine = f->endLine;
      for (CTreeNode* s = body->nextSibling; s; s = s->nextSibling) {
        CSentenceNode* sn = static_cast<CSentenceNode*>(s);
        if (sn->typeCode == ZM_NODE_SENTENCE && sn->sentenceType == ZM_SENT_LOCAL_VAR && sn->var)
          zf.locals.push_back(builder.Variable(sn->var));
      }
      unit.functions.push_back(std::move(zf));
    }
    break;
  }
  ctx->debugOwnFile = own;
  unit.records = DebugRecordsOf(ctx, ctx->debugSection, {});
  return zobj::WriteDebugDataFile(debugDataPath, unit, error, &ctx->debugFileMap);
}
