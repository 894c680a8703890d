// The two debug-information formats of a debug build, shared by the writers
// here and the debugger's readers: the record layout of the .zdebug section
// and the element and attribute names of the debug-data file (.zdb).
#pragma once

#include <cstdint>
#include <string>

namespace zobj {

// .zdebug: blocks of the two bytes "ZD", a 32-bit record count and that many
// records, little-endian and packed. Every record starts with a 16-bit kind.
constexpr char kDebugBlockMagic[2] = {'Z', 'D'};
constexpr uint32_t kDebugBlockHeaderSize = 6;  // magic + count

enum DebugRecordKind : uint16_t {
  kDebugLine = 1,      // file index, line (from 1), code address
  kDebugVariable = 2,  // file index, variable number, data address
  kDebugFunction = 3,  // file index, function number, start, end (inclusive)
};

// Whole record sizes, kind field included.
constexpr uint32_t kDebugLineSize = 12;
constexpr uint32_t kDebugVariableSize = 12;
constexpr uint32_t kDebugFunctionSize = 16;
// Offsets of the relocated address fields inside a record.
constexpr uint32_t kDebugAddressOffset = 8;
constexpr uint32_t kDebugEndOffset = 12;

// Size of a record of the kind; 0 for a kind the format does not define.
constexpr uint32_t DebugRecordSize(uint16_t kind) {
  return kind == kDebugLine ? kDebugLineSize
         : kind == kDebugVariable ? kDebugVariableSize
         : kind == kDebugFunction ? kDebugFunctionSize
                                  : 0;
}

// What identifies one object's block of records: its records' kinds, files
// and numbers, and where its lines and functions lie relative to its first
// line or function record (a link moves the block's code as a whole, so the
// differences hold in the program as in the object). Each compile writes
// the digest of its block into its source's element of the .zdb; the
// debugger finds every block of the program among them, or the debug data
// belongs to another build. FNV-1a over the little-endian fields.
class DebugBlockDigest {
 public:
  void Line(uint16_t file, uint32_t line, uint32_t address) {
    Mix(kDebugLine);
    Mix(file);
    Mix(line);
    Mix(Relative(address));
  }
  void Variable(uint16_t file, uint32_t number) {
    Mix(kDebugVariable);
    Mix(file);
    Mix(number);
  }
  void Function(uint16_t file, uint32_t number, uint32_t start, uint32_t end) {
    Mix(kDebugFunction);
    Mix(file);
    Mix(number);
    Mix(Relative(start));
    Mix(Relative(end));
  }
  uint64_t Value() const { return hash_; }

 private:
  void Mix(uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      hash_ ^= (v >> (8 * i)) & 0xFF;
      hash_ *= UINT64_C(1099511628211);
    }
  }
  uint32_t Relative(uint32_t address) {
    if (!haveBase_) {
      base_ = address;
      haveBase_ = true;
    }
    return address - base_;
  }
  uint64_t hash_ = UINT64_C(14695981039346656037);
  uint32_t base_ = 0;
  bool haveBase_ = false;
};

// A digest as the .zdb holds it (the attribute kRecordDigest): 16
// upper-case hexadecimal digits. The writer writes this text and the
// debugger compares its blocks' digests in it.
inline std::string DebugDigestText(uint64_t digest) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, digest >>= 4) text[static_cast<size_t>(i)] = kDigits[digest & 0xF];
  return text;
}

// .zdb: XML of the IDE's envelope with TYPE 5. The names are UTF-8 here;
// the files hold them as GB2312 bytes.
constexpr int kDebugDataFileType = 5;
namespace zdbname {
constexpr char kFileList[] = "文件名列表";
constexpr char kFileName[] = "文件名";
constexpr char kTypeList[] = "类型列表";
constexpr char kSourceList[] = "源文件列表";
// A source's element in the source list: this prefix and the source's index
// in the file list ("file0", "file3").
constexpr char kSourceElementPrefix[] = "file";
constexpr char kType[] = "类型";
constexpr char kFileIndex[] = "文件序号";
constexpr char kTypeNumber[] = "类型序号";
constexpr char kTypeKind[] = "类型种类";
constexpr char kTypeSize[] = "类型空间大小";
constexpr char kTypeName[] = "类型名";
constexpr char kMemberList[] = "类型成员列表";
constexpr char kMember[] = "类型成员";
constexpr char kMemberOffset[] = "类型成员偏移量";
constexpr char kMemberType[] = "类型成员的类型";
constexpr char kMemberName[] = "类型成员名";
constexpr char kMemberDims[] = "类型成员数组";
constexpr char kGlobalList[] = "全局变量列表";
constexpr char kVariable[] = "变量";
constexpr char kVarType[] = "变量类型";
constexpr char kVarName[] = "变量名";
constexpr char kVarDims[] = "变量数组";
constexpr char kVarAddress[] = "变量地址";
constexpr char kVarNumber[] = "变量序号";
constexpr char kVarSize[] = "变量空间大小";
constexpr char kFunctionList[] = "函数列表";
constexpr char kFunction[] = "函数";
constexpr char kFunctionNumber[] = "函数序号";
constexpr char kFunctionStart[] = "函数起始行";
constexpr char kFunctionEnd[] = "函数结束行";
constexpr char kLocalList[] = "局部变量列表";
// Attribute of a source's element: the digest of its object's .zdebug block
// (DebugBlockDigest), 16 hexadecimal digits. Files written before it have
// none.
constexpr char kRecordDigest[] = "调试记录摘要";
}  // namespace zdbname

}  // namespace zobj
