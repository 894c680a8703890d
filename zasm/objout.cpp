/*
 * Turns the statement tree and the scope table into a COFF object model and writes it to disk.
 * Open proves the path can be created and keeps the tree and scopes; Write then runs Build and
 * serialises the result. Build fills and numbers the sections first, then adds the debug records
 * and the variable symbols, and ends in AddCode, which adds function symbols and code relocations.
 * That order matters: symbols and relocations refer to sections by number, and AddCode finds
 * variables by name among the symbols already present.
 */
#include "zasm/objout.h"
#include "zasm/debugdata.h"

#include <cstdio>
#include <unordered_map>

#include "port/port.h"
#include "x86/encoder.h"
#include "x86/insn.h"

namespace {

// Every symbol name goes through this one conversion, which is what lets AddCode match variables
// by their converted name.
std::string Sys(const CWString& s) {
  return port::ToSystemCodePage(std::u16string_view(s.GetText(), s.GetLength()));
}

// The search starts at the node's owner, so a section passed in does not find itself. Null, or a
// node outside every section, gives nullptr.
CSectionNode* OwnerSection(CTreeNode* node) {
  for (CTreeNode* n = node ? node->GetOwner() : nullptr; n; n = n->GetOwner())
    if (n->GetType() == zasmtree::kSection) return static_cast<CSectionNode*>(n);
  return nullptr;
}

// The bytes of a variable: its buffer, or a constant's value.
void PlaceVariable(const CVarDeclareNode* v, std::vector<uint8_t>& data) {
  if (v->decl.offset < 0 || v->dataSize <= 0) return;
  size_t at = static_cast<size_t>(v->decl.offset);
  // A variable that would run past the section's end is left out whole; its bytes keep the zero
  // fill from Build.
  if (at + static_cast<size_t>(v->dataSize) > data.size()) return;
  if (v->IsConstant()) {
    // Little-endian, at most four bytes: value 0x1234 with size 2 gives 34 12. Bytes beyond the
    // fourth keep the zero fill.
    for (int32_t i = 0; i < v->dataSize && i < 4; ++i) data[at + i] = static_cast<uint8_t>(v->value >> (8 * i));
  } else if (v->data) {
    std::copy(v->data, v->data + v->dataSize, data.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

}  // namespace

bool CCoffWriter::Open(const std::string& path, CCodeRootNode* root, CAsmScopeTable* scopes) {
  m_path = path;
  m_root = root;
  m_scopes = scopes;
  std::u16string wide = port::FromSystemCodePage(path);
  // Opening with "wb" creates the file or empties an existing one. It is closed at once, and Write
  // reaches it again by path, so until then an empty file stands there.
  std::FILE* f = port::OpenFile(wide, "wb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// Starts from an empty model, so whatever the caller's object held is dropped. On failure it may
// be left partly filled.
bool CCoffWriter::Build(zobj::ObjectFile& object, std::string* error) {
  object = zobj::ObjectFile();
  if (!m_root) {
    if (error) *error = "no statement tree";
    return false;
  }
  object.sourceFileName = m_root->sourcePath;
  // A section's number is its place in object.sections plus one, so users of this map subtract one
  // to index the vector.
  std::unordered_map<const CSectionNode*, int16_t> number;  // 1-based
  // The cast is unchecked: every direct child of the root must be a CSectionNode.
  for (CTreeNode* c = m_root->GetChild(); c; c = c->GetNext()) {
    auto* s = static_cast<CSectionNode*>(c);
    zobj::Section section;
    section.name = Sys(s->name);
    section.kind = s->kind;
    switch (s->kind) {
      case zasmsection::kData:
      case zasmsection::kConst:
        // The zero fill covers gaps between variables and those that have no data; a negative size
        // counts as empty.
        section.data.assign(static_cast<size_t>(s->size > 0 ? s->size : 0), 0);
        for (CTreeNode* v = s->GetChild(); v; v = v->GetNext())
          PlaceVariable(static_cast<CVarDeclareNode*>(v), section.data);
        break;
      case zasmsection::kBss:
        section.bssSize = static_cast<uint32_t>(s->size > 0 ? s->size : 0);
        break;
      case zasmsection::kCode:
        if (auto* code = static_cast<CCodeSectionNode*>(s); code->insns) {
          // The code encoded as it was generated, then the records kept
          // back, each at its place.
          section.data = code->encoded;
          uint8_t buffer[kMaxInsnBytes];
          // AddCode repeats this walk from the same starting value and with the same GetSize
          // argument, so that relocations land on the bytes placed here. Change both walks
          // together.
          int32_t running = code->EncodedSize();
          for (CLinkNode* n = code->insns->GetFirst(); n; n = n->next) {
            auto* insn = static_cast<CInsn*>(n->item);
            int size = insn->GetSize();
            size_t at = static_cast<size_t>(code->ListedOffset(insn, size, running));
            const uint8_t* bytes = buffer;
            // Raw records are copied from their own bytes; others are encoded into the buffer, and
            // the size WriteBytes returns replaces the one used to find the place.
            if (insn->IsRaw()) bytes = insn->GetRawData();
            else size = insn->WriteBytes(buffer, true);
            // Only grows the data, so a record placed inside the encoded bytes cuts nothing off.
            if (section.data.size() < at + static_cast<size_t>(size)) section.data.resize(at + static_cast<size_t>(size));
            std::copy(bytes, bytes + size, section.data.begin() + static_cast<std::ptrdiff_t>(at));
          }
        }
        break;
      case zasmsection::kDirectives:
        // Only the first child is read: its declared name is the directive text, which becomes the
        // section's content.
        if (CTreeNode* text = s->GetChild()) {
          std::string bytes = Sys(static_cast<CVarDeclareNode*>(text)->decl.name);
          section.data.assign(bytes.begin(), bytes.end());
        }
        break;
      default:
        break;
    }
    // Keeps the number within int16_t: the 32767th section is still accepted, the next one is
    // refused.
    if (object.sections.size() >= 0x7FFF) {
      if (error) *error = "too many sections";
      return false;
    }
    object.sections.push_back(std::move(section));
    number[s] = static_cast<int16_t>(object.sections.size());
  }
  // The debug records point into sections numbered above.
  if (CDebugSectionNode* debug = m_root->DebugSection()) {
    auto it = number.find(debug);
    if (it != number.end())
      BuildZasmDebugSection(*m_root, number, object.sections[static_cast<size_t>(it->second - 1)]);
  }

  // The callback cannot return from Build, so it notes the first failure here and the check after
  // the walk reports it.
  std::string failure;
  if (m_scopes) {
    m_scopes->ForEachSymbol([&](CAsmSymbol* sym) {
      if (!sym->object) return;
      switch (sym->kind) {
        case zasmsym::kConstant:
        case zasmsym::kGlobalVariable: {
          auto* v = static_cast<CVarDeclareNode*>(sym->object);
          CSectionNode* owner = OwnerSection(v);
          auto it = owner ? number.find(owner) : number.end();
          if (it == number.end()) {
            if (failure.empty()) failure = "variable outside every section: " + Sys(sym->name);
            return;
          }
          zobj::Symbol s;
          s.name = Sys(sym->name);
          s.section = it->second;
          // A variable's symbol value is its offset within its section, and the static class keeps
          // it local to this object.
          s.value = static_cast<uint32_t>(v->decl.offset);
          s.storageClass = zobj::kClassStatic;
          object.symbols.push_back(std::move(s));
          return;
        }
        case zasmsym::kExternalVariable: {
          // Only what the program uses: a linker refuses an unresolved
          // external even when nothing refers to it.
          if (!sym->used) return;
          zobj::Symbol s;
          s.name = Sys(sym->name);
          s.storageClass = zobj::kClassExternal;
          object.symbols.push_back(std::move(s));
          return;
        }
        default:
          return;
      }
    });
  }
  if (!failure.empty()) {
    if (error) *error = failure;
    return false;
  }
  return AddCode(object, number, error);
}

// The alias wins over the name. With 8 stack bytes, Foo becomes "_Foo@8"; with attribute bit 0
// set, or decoration off, it is "_Foo".
std::string CCoffWriter::FunctionSymbolName(const CFunctionNode* fn) {
  std::string name = "_" + Sys(fn->alias.IsEmpty() ? fn->name : fn->alias);
  if (m_decorated && !(fn->attributes & 1)) {
    // The bytes the function's ret removes, as a C compiler names a stdcall
    // function: a machine word per parameter, whatever its size.
    name += "@" + std::to_string(fn->StackBytes(fn->bitMode));
  }
  return name;
}

// Expects Build to have placed the sections and variable symbols already. Without a code section
// or instruction list it succeeds at once and adds no function symbols.
bool CCoffWriter::AddCode(zobj::ObjectFile& object, const std::unordered_map<const CSectionNode*, int16_t>& number,
                          std::string* error) {
  CCodeSectionNode* code = m_root->CodeSection();
  if (!code || !code->insns) return true;
  auto codeIt = number.find(code);
  if (codeIt == number.end()) return true;
  int16_t codeNumber = codeIt->second;
  // Program symbols by what they stand for.
  std::unordered_map<const void*, uint32_t> index;
  for (uint32_t i = 0; i < object.symbols.size(); ++i) (void)i;
  if (m_scopes) {
    m_scopes->ForEachSymbol([&](CAsmSymbol* sym) {
      if (sym->kind == zasmsym::kFunction || sym->kind == zasmsym::kDeclaredFunction) {
        // Each overload gets its own symbol; the index check stops a node reached twice from
        // getting two.
        for (auto* f = static_cast<CAsmFunctionSymbol*>(sym); f; f = f->nextOverload) {
          auto* fn = static_cast<CFunctionNode*>(f->object);
          if (!fn || index.count(fn)) continue;
          zobj::Symbol s;
          s.name = FunctionSymbolName(fn);
          s.type = 0x20;
          s.storageClass = zobj::kClassExternal;
          // A declared function gets no section, and the filter at the end recognises it by that
          // together with type 0x20.
          if (f->kind == zasmsym::kFunction) {
            s.section = codeNumber;
            s.value = static_cast<uint32_t>(fn->codeOffset < 0 ? 0 : fn->codeOffset);
          }
          index[fn] = static_cast<uint32_t>(object.symbols.size());
          object.symbols.push_back(std::move(s));
        }
      }
    });
  }
  // Variables: their symbols were written in scope-table order above.
  std::unordered_map<std::string, uint32_t> byName;
  // emplace keeps the first entry for a name, so a variable, written earlier, wins over a function
  // symbol with the same text.
  for (uint32_t i = 0; i < object.symbols.size(); ++i) byName.emplace(object.symbols[i].name, i);
  // Runs parallel to object.symbols, so whoever appends a symbol from here on must append a flag
  // too.
  std::vector<bool> needed(object.symbols.size(), false);
  std::string failure;
  // Finds the symbol or section a relocation points at, adding a missing external variable on the
  // way; false means it has no place in the object.
  auto target = [&](void* symbol, zobj::SymbolRef& ref) {
    auto* sym = static_cast<CAsmSymbol*>(symbol);
    if (sym->kind == zasmsym::kSection) {
      auto it = number.find(static_cast<CSectionNode*>(sym->object));
      if (it == number.end()) return false;
      ref = zobj::SymbolRef::Section(static_cast<uint32_t>(it->second - 1));
      return true;
    }
    if (sym->kind == zasmsym::kFunction || sym->kind == zasmsym::kDeclaredFunction) {
      // Looked up by node rather than by name, which keeps overloads apart.
      auto it = index.find(sym->object);
      if (it == index.end()) return false;
      ref = zobj::SymbolRef::Program(it->second);
      needed[it->second] = true;
      return true;
    }
    auto it = byName.find(Sys(sym->name));
    if (it == byName.end()) {
      // An external variable not marked used yet.
      zobj::Symbol s;
      s.name = Sys(sym->name);
      s.storageClass = zobj::kClassExternal;
      object.symbols.push_back(std::move(s));
      needed.push_back(true);
      it = byName.emplace(object.symbols.back().name, static_cast<uint32_t>(object.symbols.size() - 1)).first;
    }
    ref = zobj::SymbolRef::Program(it->second);
    return true;
  };
  // This reference stays valid because only symbols, not sections, are added from here on.
  zobj::Section& section = object.sections[static_cast<size_t>(codeNumber - 1)];
  auto relocate = [&](uint32_t offset, bool relative, void* symbol) {
    zobj::Relocation r;
    r.offset = offset;
    r.type = relative ? zobj::kRelRel32 : zobj::kRelDir32;
    if (target(symbol, r.target)) section.relocations.push_back(r);
    else if (failure.empty()) failure = "unplaced symbol in code";
  };
  // In the order of the code: the relocations of the code encoded as it was
  // generated, with those of the records kept back at their places.
  const auto& encoded = code->encodedRelocations;
  size_t next = 0;
  int32_t running = code->EncodedSize();
  for (CLinkNode* n = code->insns->GetFirst(); n; n = n->next) {
    auto* insn = static_cast<CInsn*>(n->item);
    uint32_t offset = static_cast<uint32_t>(code->ListedOffset(insn, insn->GetSize(), running));
    // Merges the two sources by offset and relies on the encoded list being in ascending order.
    // With encoded entries at 4 and 20 and a kept record at 10, entry 4 goes first, then the
    // record's own, and 20 follows in the loop after the walk.
    for (; next < encoded.size() && encoded[next].offset < offset; ++next)
      relocate(encoded[next].offset, encoded[next].relative != 0, encoded[next].symbol);
    if (insn->IsRaw()) continue;
    // A negative field offset means there is nothing to patch. A record at 0x10 whose immediate
    // starts at byte 1 is relocated at 0x11; only a relative branch makes it relative.
    if (insn->ops.imm.symbol && insn->GetImmediateOffset() >= 0)
      relocate(offset + static_cast<uint32_t>(insn->GetImmediateOffset()),
               IsRelativeBranchId(insn->ops.code) && insn->ops.form == FORM_REL, insn->ops.imm.symbol);
    if (IsMemoryForm(insn->ops.form) && insn->ops.rm.disp.symbol && insn->GetDisplacementOffset() >= 0)
      relocate(offset + static_cast<uint32_t>(insn->GetDisplacementOffset()), false, insn->ops.rm.disp.symbol);
  }
  for (; next < encoded.size(); ++next)
    relocate(encoded[next].offset, encoded[next].relative != 0, encoded[next].symbol);
  // A declared function nobody calls stays out of the object (the linker
  // refuses unresolved externals).
  std::vector<uint32_t> remap(object.symbols.size());
  std::vector<zobj::Symbol> kept;
  for (uint32_t i = 0; i < object.symbols.size(); ++i) {
    const zobj::Symbol& s = object.symbols[i];
    bool undefinedFunction = s.type == 0x20 && s.section == 0;
    // Set before the test, so a dropped symbol shares the index of the next kept one. For A, an
    // uncalled f, and B the map is 0, 1, 1; nothing refers to f, so its entry is not read.
    remap[i] = static_cast<uint32_t>(kept.size());
    if (undefinedFunction && !needed[i]) continue;
    kept.push_back(s);
  }
  object.symbols = std::move(kept);
  for (auto& r : section.relocations)
    if (!r.target.isSection) r.target.index = remap[r.target.index];
  if (!failure.empty()) {
    if (error) *error = failure;
    return false;
  }
  return true;
}

bool CCoffWriter::Write(std::string* error) {
  zobj::ObjectFile object;
  bool ok = Build(object, error);
  // The model holds the code now: the tree's encoded copy goes before the
  // file's bytes are made.
  if (CCodeSectionNode* code = ok && m_root ? m_root->CodeSection() : nullptr) {
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    // A later Build on this tree would no longer find the encoded bytes.
    std::vector<uint8_t>().swap(code->encoded);
    std::vector<CCodeSectionNode::CEncodedRelocation>().swap(code->encodedRelocations);
    code->keptOffsets.clear();
  }
  ok = ok && zobj::WriteObject(object, m_path, error);
  // Open already created the file, so it must be removed even when Build failed and nothing was
  // written.
  if (!ok) std::remove(port::NativePath(port::FromSystemCodePage(m_path)).c_str());
  return ok;
}
