#include "zasm/objout.h"

#include <cstdio>
#include <unordered_map>

#include "port/port.h"

namespace {

std::string Sys(const CWString& s) {
  return port::ToSystemCodePage(std::u16string_view(s.GetText(), s.GetLength()));
}

CSectionNode* OwnerSection(CTreeNode* node) {
  for (CTreeNode* n = node ? node->GetOwner() : nullptr; n; n = n->GetOwner())
    if (n->GetType() == zasmtree::kSection) return static_cast<CSectionNode*>(n);
  return nullptr;
}

// The bytes of a variable: its buffer, or a constant's value.
void PlaceVariable(const CVarDeclareNode* v, std::vector<uint8_t>& data) {
  if (v->decl.offset < 0 || v->dataSize <= 0) return;
  size_t at = static_cast<size_t>(v->decl.offset);
  if (at + static_cast<size_t>(v->dataSize) > data.size()) return;
  if (v->IsConstant()) {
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
  std::FILE* f = port::OpenFile(wide, "wb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

bool CCoffWriter::Build(zobj::ObjectFile& object, std::string* error) {
  object = zobj::ObjectFile();
  if (!m_root) {
    if (error) *error = "no statement tree";
    return false;
  }
  object.sourceFileName = m_root->sourcePath;
  std::unordered_map<const CSectionNode*, int16_t> number;  // 1-based
  for (CTreeNode* c = m_root->GetChild(); c; c = c->GetNext()) {
    auto* s = static_cast<CSectionNode*>(c);
    zobj::Section section;
    section.name = Sys(s->name);
    section.kind = s->kind;
    switch (s->kind) {
      case zasmsection::kData:
      case zasmsection::kConst:
        section.data.assign(static_cast<size_t>(s->size > 0 ? s->size : 0), 0);
        for (CTreeNode* v = s->GetChild(); v; v = v->GetNext())
          PlaceVariable(static_cast<CVarDeclareNode*>(v), section.data);
        break;
      case zasmsection::kBss:
        section.bssSize = static_cast<uint32_t>(s->size > 0 ? s->size : 0);
        break;
      case zasmsection::kDirectives:
        if (CTreeNode* text = s->GetChild()) {
          std::string bytes = Sys(static_cast<CVarDeclareNode*>(text)->decl.name);
          section.data.assign(bytes.begin(), bytes.end());
        }
        break;
      default:
        break;
    }
    if (object.sections.size() >= 0x7FFF) {
      if (error) *error = "too many sections";
      return false;
    }
    object.sections.push_back(std::move(section));
    number[s] = static_cast<int16_t>(object.sections.size());
  }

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
  return true;
}

bool CCoffWriter::Write(std::string* error) {
  zobj::ObjectFile object;
  bool ok = Build(object, error) && zobj::WriteObject(object, m_path, error);
  if (!ok) std::remove(port::NativePath(port::FromSystemCodePage(m_path)).c_str());
  return ok;
}
