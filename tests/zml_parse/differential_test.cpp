// Generated differential check of the language's typing and conversion
// rules. Random statements over variables of every integer width and sign
// and both floating widths, with edge literals, are compiled into one
// program, run under the emulator, and every result is compared with a small
// model of the guide's rules written here:
// - values are computed on 32 bits; an operation's result has the type of its
//   left operand (of the right one when the left is a constant), except that
//   "/", "%" and ">>" of a constant by an 8- or 16-bit operand compute with the
//   constant's whole value and only the result takes the narrow type;
// - a literal above 0x7FFFFFFF is unsigned, and so is what is computed from it;
//   a negative literal is a signed value;
// - division, remainder and comparisons are unsigned when either operand is a
//   32-bit unsigned value; a negative literal divisor divides signed;
// - ">>" is logical for an unsigned left operand, arithmetic otherwise; shift
//   counts are taken mod 32;
// - an integer meeting a floating value converts to it (to its floating type
//   for a constant); a floating value stored into a signed integer rounds to
//   nearest, ties to even, into an unsigned one truncates;
// - the floating unit computes with 53-bit precision and each store rounds to
//   the variable's width.
// The fixed seeds run in every test run; ZT_DIFF_SEEDS=N (or FIRST-LAST)
// runs more (scripts/differential runs many).
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

#include "tests/support/tool_test_util.h"
#include "parse_fixture.h"
#include "tests/support/perun.h"

namespace {

struct Rng : SplitMix {
  explicit Rng(uint64_t seed) : SplitMix(seed, 1) {}
};

// --- Types and values ---------------------------------------------------------------

enum Ty { I8, U8, I16, U16, I32, U32, F32, F64, kTypes };
const char* const kTypeName[kTypes] = {"int8", "uint8", "int16", "uint16", "int32", "uint32", "float32", "float64"};

bool IsFloatTy(Ty t) { return t == F32 || t == F64; }
bool IsUnsignedTy(Ty t) { return t == U8 || t == U16 || t == U32; }
int SizeOf(Ty t) { return t == I8 || t == U8 ? 1 : t == I16 || t == U16 ? 2 : t == F64 ? 8 : 4; }

// A variable's value: its bits widened to 32 by its class (integers) or its
// value (floating, already rounded to its width).
struct Value {
  uint32_t bits = 0;
  double f = 0;
};

uint32_t Narrow(uint32_t v, Ty t) {
  switch (t) {
    case I8: return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(v)));
    case U8: return v & 0xFF;
    case I16: return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v)));
    case U16: return v & 0xFFFF;
    default: return v;
  }
}

double RoundTo(double v, Ty t) { return t == F32 ? static_cast<double>(static_cast<float>(v)) : v; }

// The integer value as the floating unit loads it.
double IntExact(uint32_t bits, Ty t) {
  return IsUnsignedTy(t) ? static_cast<double>(bits) : static_cast<double>(static_cast<int32_t>(bits));
}

struct Reject {};  // the case leaves the rules (a fault, or an undefined result): generate another

// A floating value stored into an integer of type t.
uint32_t FloatToInt(double v, Ty t) {
  double r = IsUnsignedTy(t) ? std::trunc(v) : std::nearbyint(v);  // the default mode: nearest, ties to even
  double lo, hi;
  switch (t) {
    case I8: lo = -128; hi = 127; break;
    case U8: lo = 0; hi = 255; break;
    case I16: lo = -32768; hi = 32767; break;
    case U16: lo = 0; hi = 65535; break;
    case I32: lo = -2147483648.0; hi = 2147483647.0; break;
    default: lo = 0; hi = 4294967295.0; break;
  }
  if (!(r >= lo && r <= hi)) throw Reject{};
  return IsUnsignedTy(t) ? static_cast<uint32_t>(r) : static_cast<uint32_t>(static_cast<int32_t>(r));
}

// --- Expressions --------------------------------------------------------------------

struct Var {
  std::string name;
  Ty type;
  Value value;
};

struct Expr {
  enum Kind { kVar, kInt, kFloat, kNeg, kNot, kBin } kind = kInt;
  int var = -1;             // kVar
  uint32_t ivalue = 0;      // kInt
  bool isUnsigned = false;  // kInt: of the unsigned class
  std::string text;         // kInt, kFloat
  double fvalue = 0;        // kFloat
  int op = 0;               // kBin: '+', '-', '*', '/', '%', '&', '|', '^', '>' (>>), '<' (<<)
  std::unique_ptr<Expr> l, r;
};
using ExprP = std::unique_ptr<Expr>;

// What an expression gives, as the compiler's items do: a constant, or an
// operand of a type with a value.
struct Item {
  enum Kind { kInt, kFloat, kOperand } kind;
  uint32_t ivalue = 0;
  bool isUnsigned = false;
  double fvalue = 0;
  Ty type = I32;
  Value value;
  double IntAsDouble() const {
    return isUnsigned ? static_cast<double>(ivalue) : static_cast<double>(static_cast<int32_t>(ivalue));
  }
};

Item Operand(Ty t, Value v) {
  Item i{Item::kOperand};
  i.type = t;
  i.value = v;
  return i;
}

// A floating constant declared with type t.
Item FloatConstant(double v, Ty t) {
  Value x;
  x.f = RoundTo(v, t);
  return Operand(t, x);
}

// "dest = src" into a variable of type t.
Value Assign(Ty t, const Item& src) {
  Value out;
  if (src.kind == Item::kInt) {
    if (IsFloatTy(t))
      out.f = RoundTo(src.IntAsDouble(), t);
    else
      out.bits = Narrow(src.ivalue, t);
    return out;
  }
  Item s = src.kind == Item::kFloat ? FloatConstant(src.fvalue, IsFloatTy(t) ? t : F32) : src;
  if (IsFloatTy(t)) {
    out.f = RoundTo(IsFloatTy(s.type) ? s.value.f : IntExact(s.value.bits, s.type), t);
  } else if (IsFloatTy(s.type)) {
    out.bits = FloatToInt(s.value.f, t);
  } else {
    out.bits = Narrow(s.value.bits, t);
  }
  return out;
}

bool UnsignedDivision(Ty lt, const Item& r) {
  if (r.kind == Item::kInt) {
    if (r.isUnsigned) return true;
    return lt == U32 && static_cast<int32_t>(r.ivalue) > 0;  // a negative literal divides signed
  }
  return lt == U32 || r.type == U32;
}

// "left op= right" on a variable of type lt. Operation codes as in Expr.
Value Operate(Ty lt, Value left, int op, const Item& rightIn) {
  Item right = rightIn;
  if (right.kind == Item::kFloat) right = FloatConstant(right.fvalue, IsFloatTy(lt) ? lt : F32);
  const bool rightFloat = right.kind == Item::kOperand && IsFloatTy(right.type);
  if (IsFloatTy(lt) && right.kind == Item::kInt) right = FloatConstant(right.IntAsDouble(), lt);
  if (IsFloatTy(lt) || rightFloat) {
    if (op != '+' && op != '-' && op != '*' && op != '/') throw Reject{};
    double x = IsFloatTy(lt) ? left.f : IntExact(left.bits, lt);
    double y = IsFloatTy(right.type) ? right.value.f : IntExact(right.value.bits, right.type);
    if (op == '/' && y == 0) throw Reject{};
    double z = op == '+' ? x + y : op == '-' ? x - y : op == '*' ? x * y : x / y;
    if (!std::isfinite(RoundTo(z, lt == F32 ? F32 : F64))) throw Reject{};  // no infinities or NaNs
    Value out;
    if (IsFloatTy(lt))
      out.f = RoundTo(z, lt);
    else
      out.bits = FloatToInt(z, lt);
    return out;
  }
  uint32_t a = left.bits;
  uint32_t b = right.kind == Item::kInt ? right.ivalue : right.value.bits;
  uint32_t z;
  switch (op) {
    case '+': z = a + b; break;
    case '-': z = a - b; break;
    case '*': z = a * b; break;
    case '&': z = a & b; break;
    case '|': z = a | b; break;
    case '^': z = a ^ b; break;
    case '<': z = a << (b & 31); break;
    case '>':
      z = IsUnsignedTy(lt) ? a >> (b & 31) : static_cast<uint32_t>(static_cast<int32_t>(a) >> (b & 31));
      break;
    case '/':
    case '%': {
      if (b == 0) throw Reject{};
      if (UnsignedDivision(lt, right)) {
        z = op == '/' ? a / b : a % b;
      } else {
        int32_t sa = static_cast<int32_t>(a), sb = static_cast<int32_t>(b);
        if (sa == INT32_MIN && sb == -1) throw Reject{};  // the division faults
        z = static_cast<uint32_t>(op == '/' ? sa / sb : sa % sb);
      }
      break;
    }
    default: throw Reject{};
  }
  Value out;
  out.bits = Narrow(z, lt);
  return out;
}

class Model {
 public:
  explicit Model(std::vector<Var>& vars) : vars_(vars) {}

  Item Eval(const Expr& e) {
    switch (e.kind) {
      case Expr::kVar: return Operand(vars_[e.var].type, vars_[e.var].value);
      case Expr::kInt: {
        Item i{Item::kInt};
        i.ivalue = e.ivalue;
        i.isUnsigned = e.isUnsigned;
        return i;
      }
      case Expr::kFloat: {
        Item i{Item::kFloat};
        i.fvalue = e.fvalue;
        return i;
      }
      case Expr::kNeg: {  // "- operand": 0 - operand, in the operand's type
        Item v = Eval(*e.l);
        if (v.kind != Item::kOperand) throw Reject{};
        Item zero{Item::kInt};
        return Lower('-', zero, v);
      }
      case Expr::kNot: {
        Item v = Eval(*e.l);
        if (v.kind != Item::kOperand || IsFloatTy(v.type)) throw Reject{};
        Value out;
        out.bits = Narrow(~v.value.bits, v.type);
        return Operand(v.type, out);
      }
      case Expr::kBin: break;
    }
    Item l = Eval(*e.l), r = Eval(*e.r);
    if (l.kind != Item::kOperand && r.kind != Item::kOperand) return Fold(e.op, l, r);
    return Lower(e.op, l, r);
  }

  // A comparison: 1 when it holds.
  bool Compare(const std::string& cmp, const Item& l, const Item& r) {
    int c;  // -1, 0, 1
    const bool lf = (l.kind == Item::kOperand && IsFloatTy(l.type)) || l.kind == Item::kFloat;
    const bool rf = (r.kind == Item::kOperand && IsFloatTy(r.type)) || r.kind == Item::kFloat;
    if (lf || rf) {
      // Constants take the type of the floating operand (the right one's
      // when both are), single precision without one.
      Ty ft = F32;
      if (l.kind == Item::kOperand && IsFloatTy(l.type)) ft = l.type;
      if (r.kind == Item::kOperand && IsFloatTy(r.type)) ft = r.type;
      auto value = [&](const Item& i) {
        if (i.kind == Item::kFloat) return RoundTo(i.fvalue, ft);
        if (i.kind == Item::kInt) return RoundTo(i.IntAsDouble(), ft);
        return IsFloatTy(i.type) ? i.value.f : IntExact(i.value.bits, i.type);
      };
      double x = value(l), y = value(r);
      c = x < y ? -1 : x > y ? 1 : 0;
    } else {
      bool u;
      uint32_t a = l.kind == Item::kInt ? l.ivalue : l.value.bits;
      uint32_t b = r.kind == Item::kInt ? r.ivalue : r.value.bits;
      auto wideUnsigned = [](const Item& i) {
        return i.kind == Item::kInt ? i.isUnsigned : i.type == U32;
      };
      u = wideUnsigned(l) || wideUnsigned(r);
      if (u)
        c = a < b ? -1 : a > b ? 1 : 0;
      else
        c = static_cast<int32_t>(a) < static_cast<int32_t>(b) ? -1 : static_cast<int32_t>(a) > static_cast<int32_t>(b) ? 1 : 0;
    }
    if (cmp == "==") return c == 0;
    if (cmp == "!=") return c != 0;
    if (cmp == ">") return c > 0;
    if (cmp == "<") return c < 0;
    if (cmp == ">=") return c >= 0;
    return c <= 0;  // "<="
  }

 private:
  static Item Fold(int op, const Item& l, const Item& r) {
    if (l.kind != Item::kInt || r.kind != Item::kInt) throw Reject{};  // not generated
    Item out{Item::kInt};
    out.isUnsigned = l.isUnsigned || r.isUnsigned;
    uint32_t a = l.ivalue, b = r.ivalue;
    switch (op) {
      case '+': out.ivalue = a + b; break;
      case '-': out.ivalue = a - b; break;
      case '*': out.ivalue = a * b; break;
      case '&': out.ivalue = a & b; break;
      case '|': out.ivalue = a | b; break;
      case '^': out.ivalue = a ^ b; break;
      case '/':
      case '%':
        if (b == 0) throw Reject{};
        if (out.isUnsigned) {
          out.ivalue = op == '/' ? a / b : a % b;
        } else {
          int32_t sa = static_cast<int32_t>(a), sb = static_cast<int32_t>(b);
          if (sb == -1)
            out.ivalue = op == '/' ? 0u - a : 0u;
          else
            out.ivalue = static_cast<uint32_t>(op == '/' ? sa / sb : sa % sb);
        }
        break;
      default: throw Reject{};  // shifts of two constants are refused
    }
    return out;
  }

  Item Lower(int op, Item l, Item r) {
    // Floating constants take the floating type of the operand they meet.
    if (l.kind == Item::kFloat)
      l = FloatConstant(l.fvalue, r.kind == Item::kOperand && IsFloatTy(r.type) ? r.type : F32);
    if (r.kind == Item::kFloat)
      r = FloatConstant(r.fvalue, l.kind == Item::kOperand && IsFloatTy(l.type) ? l.type : F32);
    Ty type = l.kind == Item::kOperand ? l.type : r.type;
    if (l.kind == Item::kInt && l.isUnsigned && (type == I32 || type == I16 || type == I8)) type = U32;
    bool narrowResult = false;
    Ty resultType = type;
    if (l.kind == Item::kInt && r.kind == Item::kOperand && (op == '/' || op == '%' || op == '>') &&
        !IsFloatTy(type) && SizeOf(type) < 4) {
      narrowResult = true;
      type = l.isUnsigned ? U32 : I32;
    }
    if (IsFloatTy(type)) {
      if (l.kind == Item::kInt) l = FloatConstant(l.IntAsDouble(), type);
      if (r.kind == Item::kInt) r = FloatConstant(r.IntAsDouble(), type);
    }
    Value temp = Assign(type, l);
    temp = Operate(type, temp, op, r);
    if (narrowResult) {
      temp = Assign(resultType, Operand(type, temp));
      type = resultType;
    }
    return Operand(type, temp);
  }

  std::vector<Var>& vars_;
};

// --- The generator -------------------------------------------------------------------

struct Literal {
  const char* text;
  uint32_t value;
  bool isUnsigned;
};
const Literal kLiterals[] = {
    {"0", 0, false},          {"1", 1, false},           {"2", 2, false},
    {"3", 3, false},          {"7", 7, false},           {"31", 31, false},
    {"32", 32, false},        {"33", 33, false},         {"-1", 0xFFFFFFFFu, false},
    {"-2", 0xFFFFFFFEu, false}, {"-3", 0xFFFFFFFDu, false}, {"-7", 0xFFFFFFF9u, false},
    {"100", 100, false},      {"-100", static_cast<uint32_t>(-100), false},
    {"127", 127, false},      {"128", 128, false},       {"-128", static_cast<uint32_t>(-128), false},
    {"-129", static_cast<uint32_t>(-129), false},        {"255", 255, false},
    {"256", 256, false},      {"1000", 1000, false},     {"-1000", static_cast<uint32_t>(-1000), false},
    {"32767", 32767, false},  {"32768", 32768, false},   {"-32768", static_cast<uint32_t>(-32768), false},
    {"-32769", static_cast<uint32_t>(-32769), false},    {"65535", 65535, false},
    {"65536", 65536, false},  {"70000", 70000, false},   {"100000", 100000, false},
    {"16777217", 16777217, false},                       {"-16777217", static_cast<uint32_t>(-16777217), false},
    {"0x7FFFFFFF", 0x7FFFFFFFu, false},                  {"-2147483647", 0x80000001u, false},
    {"0x80000000", 0x80000000u, true},                   {"0x80000001", 0x80000001u, true},
    {"0xFFFFFFFF", 0xFFFFFFFFu, true},                   {"0xFFFFFFFE", 0xFFFFFFFEu, true},
    {"2147483648", 0x80000000u, true},                   {"-2147483648", 0x80000000u, false},
    {"0xFFFF", 0xFFFF, false}, {"0xFF", 0xFF, false},
};

class Generator {
 public:
  Generator(uint64_t seed, std::vector<Var>& vars) : rng_(seed), vars_(vars) {}

  ExprP Leaf(bool allowFloatLiteral) {
    auto e = std::make_unique<Expr>();
    int k = rng_.Below(10);
    if (k < 6) {
      e->kind = Expr::kVar;
      e->var = rng_.Below(static_cast<int>(vars_.size()));
    } else if (k < 9 || !allowFloatLiteral) {
      const Literal& lit = kLiterals[rng_.Below(sizeof kLiterals / sizeof kLiterals[0])];
      e->kind = Expr::kInt;
      e->text = lit.text;
      e->ivalue = lit.value;
      e->isUnsigned = lit.isUnsigned;
    } else {
      int q = rng_.Below(4001) - 2000;  // quarters: exact in both floating widths
      e->kind = Expr::kFloat;
      e->fvalue = q / 4.0;
      char buf[32];
      std::snprintf(buf, sizeof buf, "%s%d.%02d", q < 0 ? "-" : "", std::abs(q) / 4, std::abs(q) % 4 * 25);
      e->text = buf;
    }
    return e;
  }

  ExprP Tree(int depth) {
    int k = rng_.Below(10);
    if (depth == 0 || k < 3) return Leaf(true);
    if (k == 3) {
      auto e = std::make_unique<Expr>();
      e->kind = rng_.Below(3) == 0 ? Expr::kNot : Expr::kNeg;
      e->l = std::make_unique<Expr>();
      e->l->kind = Expr::kVar;
      e->l->var = rng_.Below(static_cast<int>(vars_.size()));
      return e;
    }
    static const char kOps[] = {'+', '-', '*', '/', '%', '&', '|', '^', '>', '<', '/', '%', '>', '+', '-', '*'};
    auto e = std::make_unique<Expr>();
    e->kind = Expr::kBin;
    e->op = kOps[rng_.Below(sizeof kOps)];
    e->l = Tree(depth - 1);
    e->r = Tree(depth - 1);
    return e;
  }

  static std::string Text(const Expr& e, const std::vector<Var>& vars) {
    switch (e.kind) {
      case Expr::kVar: return vars[e.var].name;
      case Expr::kInt:
      case Expr::kFloat: return e.text;
      case Expr::kNeg: return "- " + vars[e.l->var].name;
      case Expr::kNot: return "~ " + vars[e.l->var].name;
      case Expr::kBin: break;
    }
    std::string op = e.op == '>' ? ">>" : e.op == '<' ? "<<" : std::string(1, static_cast<char>(e.op));
    // Leaves stand bare; operations are parenthesised, which keeps the
    // grouping free of the precedence rules (checked elsewhere).
    auto side = [&](const Expr& s) {
      std::string t = Text(s, vars);
      return s.kind == Expr::kBin ? "(" + t + ")" : t;
    };
    return side(*e.l) + " " + op + " " + side(*e.r);
  }

  Rng& rng() { return rng_; }

 private:
  Rng rng_;
  std::vector<Var>& vars_;
};

// One recorded result: the words the program writes and the model expects.
struct Expected {
  std::string statement;
  std::vector<uint32_t> words;
};

struct Program {
  std::string source;
  std::vector<Expected> results;
  size_t words = 0;
};

std::vector<uint32_t> Words(const Var& v) {
  if (v.type == F32) {
    float f = static_cast<float>(v.value.f);
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return {w};
  }
  if (v.type == F64) {
    uint64_t w;
    std::memcpy(&w, &v.value.f, 8);
    return {static_cast<uint32_t>(w), static_cast<uint32_t>(w >> 32)};
  }
  return {v.value.bits};
}

Program MakeProgram(uint64_t seed, int functions, int statementsPerFunction) {
  Program p;
  std::vector<Var> vars;
  Generator gen(seed, vars);
  Rng& rng = gen.rng();
  std::string globals, bodies, calls;
  auto record = [&](const Var& v, const std::string& statement, std::string& body) {
    Expected x{statement, Words(v)};
    size_t at = p.words;
    if (IsFloatTy(v.type)) {
      body += "  p = & " + v.name + ";\n";
      for (size_t k = 0; k < x.words.size(); ++k)
        body += "  res[" + std::to_string(at + k) + "] = p[" + std::to_string(k) + "];\n";
    } else {
      body += "  res[" + std::to_string(at) + "] = " + v.name + ";\n";
    }
    p.words += x.words.size();
    p.results.push_back(std::move(x));
  };
  // Globals of every type, with initial data.
  std::vector<std::string> globalInit;
  for (int t = 0; t < kTypes; ++t) {
    Var v{"g" + std::to_string(t), static_cast<Ty>(t), {}};
    std::string text;
    if (IsFloatTy(v.type) && rng.Below(2)) {
      int q = rng.Below(2001) - 1000;
      char buf[32];
      std::snprintf(buf, sizeof buf, "%s%d.%02d", q < 0 ? "-" : "", std::abs(q) / 4, std::abs(q) % 4 * 25);
      text = buf;
      v.value.f = RoundTo(q / 4.0, v.type);
    } else {
      const Literal& lit = kLiterals[rng.Below(sizeof kLiterals / sizeof kLiterals[0])];
      text = lit.text;
      Item i{Item::kInt};
      i.ivalue = lit.value;
      i.isUnsigned = lit.isUnsigned;
      // Initial data keep the literal's value (its low bytes in a narrower element).
      if (IsFloatTy(v.type))
        v.value.f = RoundTo(i.IntAsDouble(), v.type);
      else
        v.value.bits = Narrow(lit.value, v.type);
    }
    globals += std::string(kTypeName[t]) + " " + v.name + " = " + text + ";\n";
    globalInit.push_back(v.name + " = " + text);
    vars.push_back(v);
  }
  const size_t globalCount = vars.size();
  for (int f = 0; f < functions; ++f) {
    std::string body;
    const size_t firstWord = p.words;
    vars.resize(globalCount);
    // The globals' initial data are checked by the first function.
    if (f == 0)
      for (size_t g = 0; g < globalCount; ++g) record(vars[g], "global " + globalInit[g], body);
    // Locals of every type and two more of random types, each initialised.
    for (int l = 0; l < kTypes + 2; ++l) {
      Ty t = l < kTypes ? static_cast<Ty>(l) : static_cast<Ty>(rng.Below(kTypes));
      Var v{"v" + std::to_string(l), t, {}};
      for (;;) {
        ExprP init = gen.Leaf(true);
        std::string statement = std::string(kTypeName[t]) + " " + v.name + " = " + Generator::Text(*init, vars) + ";";
        try {
          Model m(vars);
          v.value = Assign(t, m.Eval(*init));
        } catch (Reject&) {
          continue;
        }
        vars.push_back(v);
        body += "  " + statement + "\n";
        record(vars.back(), statement, body);
        break;
      }
    }
    for (int s = 0; s < statementsPerFunction; ++s) {
      for (int attempt = 0;; ++attempt) {
        int kind = rng.Below(10);
        ExprP a = gen.Tree(2);
        std::vector<Var> after = vars;
        Model m(after);
        std::string statement;
        try {
          if (kind < 4) {  // assignment
            int d = rng.Below(static_cast<int>(vars.size()));
            statement = vars[d].name + " = " + Generator::Text(*a, vars) + ";";
            after[d].value = Assign(vars[d].type, m.Eval(*a));
            body += "  " + statement + "\n";
            record(after[d], statement, body);
          } else if (kind < 7) {  // compound assignment
            static const char kOps[] = {'+', '-', '*', '/', '%', '&', '|', '^', '>', '<'};
            int op = kOps[rng.Below(sizeof kOps)];
            int d = rng.Below(static_cast<int>(vars.size()));
            std::string opText = op == '>' ? ">>" : op == '<' ? "<<" : std::string(1, static_cast<char>(op));
            statement = vars[d].name + " " + opText + "= " + Generator::Text(*a, vars) + ";";
            after[d].value = Operate(vars[d].type, vars[d].value, op, m.Eval(*a));
            body += "  " + statement + "\n";
            record(after[d], statement, body);
          } else {  // comparison
            static const char* const kCmp[] = {"==", "!=", ">", "<", ">=", "<="};
            const char* cmp = kCmp[rng.Below(6)];
            ExprP b = gen.Tree(1);
            Item l = m.Eval(*a), r = m.Eval(*b);
            if (l.kind != Item::kOperand && r.kind != Item::kOperand && (l.kind == Item::kFloat || r.kind == Item::kFloat))
              throw Reject{};
            bool holds = m.Compare(cmp, l, r);
            statement = "if (" + Generator::Text(*a, vars) + " " + cmp + " " + Generator::Text(*b, vars) + ")";
            std::string slot = "res[" + std::to_string(p.words) + "]";
            body += "  " + slot + " = 0;\n  " + statement + " { " + slot + " = 1; }\n";
            p.results.push_back({statement, {holds ? 1u : 0u}});
            ++p.words;
          }
        } catch (Reject&) {
          if (attempt < 50) continue;
          break;
        }
        vars = after;
        break;
      }
    }
    // Each function writes its own results, so that a run that stops early
    // still shows the results before it.
    body += "  int32 written;\n  WriteFile(GetStdHandle(-11), & res[" + std::to_string(firstWord) + "], " +
            std::to_string((p.words - firstWord) * 4) + ", & written, 0);\n";
    bodies += "function f" + std::to_string(f) + "() {\n  addr<uint32> p;\n" + body + "}\n";
    calls += "  f" + std::to_string(f) + "();\n";
  }
  p.source = "externs {\n"
             "  function stdcall GetStdHandle(int32 which) => addr;\n"
             "  function stdcall WriteFile(addr file, addr buffer, int32 count, addr written, addr overlapped) => int32;\n"
             "  function stdcall ExitProcess(int32 code);\n"
             "}\n" +
             globals + "uint32 [" + std::to_string(p.words) + "] res;\n" + bodies + "main start() {\n" + calls +
             "  ExitProcess(0);\n}\n";
  return p;
}

std::vector<uint64_t> Seeds() { return DifferentialSeeds({1, 2, 3, 4}); }

class Differential : public ParseTest {
 protected:
  std::string Tool(const std::u16string& program, std::vector<std::u16string> args, int& rc) {
    std::string out;
    rc = port::RunProcess(program, args.data(), static_cast<int>(args.size()), out);
    return out;
  }

  // Compiles, links and runs a program into r; false after a failure
  // (already reported).
  bool CompileAndRun(const std::string& source, zt::PeRunResult& r) {
    int rc = 0;
    std::string def = dir_ + "/k32.def", lib = dir_ + "/k32.lib";
    if (!std::filesystem::exists(lib)) {
      WriteText(def, "LIBRARY kernel32.dll\nEXPORTS\nExitProcess@4\nGetStdHandle@4\nWriteFile@20\n");
      std::string out = Tool(u"/usr/bin/llvm-dlltool",
                             {u"-m", u"i386", u"-k", u"-d", port::FromUtf8(def), u"-l", port::FromUtf8(lib)}, rc);
      EXPECT_EQ(0, rc) << out;
      if (rc != 0) return false;
    }
    if (mount_) zmount_interface_MountClear(mount_);
    mount_ = nullptr;
    g_zmlErrors.Reset();
    bool parsed = Parse(source);
    EXPECT_TRUE(parsed && Clean()) << Messages() << "\n" << source;
    if (!parsed || !Clean()) return false;
    bool generated = zmount_interface_Generate(mount_);
    EXPECT_TRUE(generated) << source;
    std::string obj = dir_ + "/prog.obj", exe = dir_ + "/prog.exe";
    if (!generated || !zmount_interface_OutPut(mount_, obj.c_str())) return false;
    std::string out = Tool(u"/usr/bin/lld-link", {u"/SAFESEH:NO", u"/FIXED", u"/NODEFAULTLIB", u"/SUBSYSTEM:CONSOLE",
                                                  port::FromUtf8("/OUT:" + exe), port::FromUtf8(obj),
                                                  port::FromUtf8(lib)},
                           rc);
    EXPECT_EQ(0, rc) << out;
    if (rc != 0) return false;
    zt::PeRunner runner;
    r = runner.RunFile(exe);
    return true;
  }

  // Compares the words the program wrote with the expected ones; answers
  // how many differ (the first few are reported).
  int Compare(const Program& p, const zt::PeRunResult& r) {
    EXPECT_TRUE(r.ok) << "the run stopped after " << r.output.size() / 4 << " of " << p.words
                      << " result words: " << r.error;
    EXPECT_EQ(p.words * 4, r.output.size());
    size_t at = 0;
    int shown = r.ok ? 0 : 1;
    for (const Expected& x : p.results) {
      if (4 * (at + x.words.size()) > r.output.size()) break;
      for (size_t k = 0; k < x.words.size(); ++k) {
        uint32_t got;
        std::memcpy(&got, r.output.data() + 4 * (at + k), 4);
        if (got != x.words[k] && shown++ < 10)
          ADD_FAILURE() << x.statement << "\n  word " << k << ": program 0x" << std::hex << got << ", expected 0x"
                        << x.words[k];
      }
      at += x.words.size();
    }
    return shown;
  }
};

const char* const kExterns =
    "externs {\n"
    "  function stdcall GetStdHandle(int32 which) => addr;\n"
    "  function stdcall WriteFile(addr file, addr buffer, int32 count, addr written, addr overlapped) => int32;\n"
    "  function stdcall ExitProcess(int32 code);\n"
    "}\n";

TEST_F(Differential, GeneratedExpressionsComputeWhatTheRulesSay) {
  size_t checked = 0;
  for (uint64_t seed : Seeds()) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Program p = MakeProgram(seed, 16, 24);
    zt::PeRunResult r;
    if (!CompileAndRun(p.source, r)) break;
    checked += p.results.size();
    if (Compare(p, r) > 0) {
      std::printf("%s", p.source.c_str());
      break;
    }
  }
  std::printf("%zu results checked\n", checked);
}

// An integer literal that meets a floating value converts as its value: a
// negative one (-2147483648 too) as a signed value, one above 0x7FFFFFFF as
// an unsigned one; in an initialisation, an assignment, a compound
// assignment, a binary operation on either side and a comparison on either
// side, for both floating widths. The expected values are C++'s.
TEST_F(Differential, IntegerLiteralsMeetingFloatingValues) {
  struct Lit {
    const char* text;
    double value;
  };
  const Lit lits[] = {{"0", 0},           {"2", 2},
                      {"-1", -1},         {"-3", -3},
                      {"-128", -128},     {"-32769", -32769},
                      {"-16777217", -16777217.0}, {"-2147483647", -2147483647.0},
                      {"-2147483648", -2147483648.0}, {"0x7FFFFFFF", 2147483647.0},
                      {"0x80000000", 2147483648.0},   {"0xFFFFFFFF", 4294967295.0},
                      {"3000000000", 3000000000.0}};
  Program p;
  std::string body;
  auto rec = [&](const std::string& var, bool f32, const std::string& statement, double value) {
    Expected x{statement, {}};
    if (f32) {
      float f = static_cast<float>(value);
      uint32_t w;
      std::memcpy(&w, &f, 4);
      x.words = {w};
    } else {
      uint64_t w;
      std::memcpy(&w, &value, 8);
      x.words = {static_cast<uint32_t>(w), static_cast<uint32_t>(w >> 32)};
    }
    body += "  p = & " + var + ";\n";
    for (size_t k = 0; k < x.words.size(); ++k)
      body += "  res[" + std::to_string(p.words + k) + "] = p[" + std::to_string(k) + "];\n";
    p.words += x.words.size();
    p.results.push_back(std::move(x));
  };
  auto flag = [&](const std::string& cond, bool holds) {
    std::string slot = "res[" + std::to_string(p.words) + "]";
    body += "  " + slot + " = 0;\n  if (" + cond + ") { " + slot + " = 1; }\n";
    p.results.push_back({"if (" + cond + ")", {holds ? 1u : 0u}});
    ++p.words;
  };
  int n = 0;
  std::string functions;
  for (const Lit& l : lits) {
    for (int width = 0; width < 2; ++width) {
      const bool f32 = width == 0;
      const std::string t = f32 ? "float32" : "float64";
      auto r = [&](double v) { return f32 ? static_cast<double>(static_cast<float>(v)) : v; };
      const double c = r(l.value);  // the literal as a constant of the type
      const std::string L = l.text;
      body.clear();
      body += "  " + t + " x = " + L + ";\n";
      rec("x", f32, t + " x = " + L + ";", c);
      body += "  " + t + " f = 2.75;\n  f += " + L + ";\n";
      rec("f", f32, "f = 2.75; f += " + L + ";", r(2.75 + c));
      body += "  f = 2.75;\n  f -= " + L + ";\n";
      rec("f", f32, "f = 2.75; f -= " + L + ";", r(2.75 - c));
      body += "  " + t + " y = 1.5;\n  x = y * " + L + ";\n";
      rec("x", f32, "x = y * " + L + ";", r(1.5 * c));
      body += "  x = y - " + L + ";\n";
      rec("x", f32, "x = y - " + L + ";", r(1.5 - c));
      body += "  x = " + L + " - y;\n";
      rec("x", f32, "x = " + L + " - y;", r(c - 1.5));
      body += "  x = 0.5;\n  x = " + L + ";\n";
      rec("x", f32, "x = " + L + ";", c);
      flag("f > " + L, r(2.75 - c) > c);
      flag(L + " < y", c < 1.5);
      flag("y != " + L, 1.5 != c);
      functions += "function t" + std::to_string(n) + "() {\n  addr<uint32> p;\n" + body;
      functions += "}\n";
      ++n;
    }
  }
  std::string calls;
  for (int i = 0; i < n; ++i) calls += "  t" + std::to_string(i) + "();\n";
  p.source = std::string(kExterns) + "uint32 [" + std::to_string(p.words) + "] res;\n" + functions +
             "main start() {\n" + calls + "  int32 written;\n  WriteFile(GetStdHandle(-11), & res, " +
             std::to_string(p.words * 4) + ", & written, 0);\n  ExitProcess(0);\n}\n";
  zt::PeRunResult run;
  ASSERT_TRUE(CompileAndRun(p.source, run));
  EXPECT_EQ(0, Compare(p, run));
}

// "/", "%" and ">>" of a constant by an 8- or 16-bit variable compute with
// the constant's whole value, and the result takes the variable's type (of
// uint32 for an unsigned constant and a signed variable); the
// other operations and comparisons give what they gave before (the low
// bits of the 32-bit result, and a comparison of the whole values). The
// expected values are C++'s.
TEST_F(Differential, ConstantOnTheLeftOfANarrowOperand) {
  struct Const {
    const char* text;
    uint32_t value;
    bool isUnsigned;
  };
  const Const consts[] = {{"1000", 1000, false},          {"100000", 100000, false},
                          {"70000", 70000, false},        {"300", 300, false},
                          {"-300", static_cast<uint32_t>(-300), false}, {"2147483647", 0x7FFFFFFF, false},
                          {"-7", static_cast<uint32_t>(-7), false},     {"0x80000000", 0x80000000u, true},
                          {"0xFFFFFFF0", 0xFFFFFFF0u, true}};
  struct Narrow {
    const char* type;
    int bits;
    bool isUnsigned;
    int32_t value;
  };
  const Narrow vars[] = {{"uint8", 8, true, 200}, {"uint8", 8, true, 3},    {"int8", 8, false, 7},
                         {"int8", 8, false, -5},  {"int16", 16, false, 9},  {"int16", 16, false, -28},
                         {"uint16", 16, true, 1000}, {"uint16", 16, true, 40000}};
  auto narrow = [](uint32_t v, const Narrow& t) -> uint32_t {
    if (t.bits == 8) return t.isUnsigned ? v & 0xFF : static_cast<uint32_t>(static_cast<int8_t>(v));
    return t.isUnsigned ? v & 0xFFFF : static_cast<uint32_t>(static_cast<int16_t>(v));
  };
  Program p;
  std::string functions;
  int n = 0;
  static const char* const kOps[] = {"/", "%", ">>", "+", "-", "*", "&", "|", "^", "<<"};
  for (const Narrow& v : vars) {
    std::string body = "  " + std::string(v.type) + " b = " + std::to_string(v.value) + ";\n  int32 x;\n";
    const uint32_t b = static_cast<uint32_t>(v.value);  // widened by its class
    for (const Const& c : consts) {
      for (const char* op : kOps) {
        const std::string o = op;
        uint32_t a = c.value, z;
        if (o == "/" || o == "%") {
          if (c.isUnsigned)
            z = o == "/" ? a / b : a % b;
          else
            z = static_cast<uint32_t>(o == "/" ? static_cast<int32_t>(a) / static_cast<int32_t>(b)
                                               : static_cast<int32_t>(a) % static_cast<int32_t>(b));
        } else if (o == ">>") {
          z = c.isUnsigned ? a >> (b & 31) : static_cast<uint32_t>(static_cast<int32_t>(a) >> (b & 31));
        } else if (o == "<<") {
          z = a << (b & 31);
        } else {
          z = o == "+" ? a + b : o == "-" ? a - b : o == "*" ? a * b : o == "&" ? a & b : o == "|" ? a | b : a ^ b;
        }
        std::string statement = "x = " + std::string(c.text) + " " + o + " b;";
        body += "  " + statement + "\n  res[" + std::to_string(p.words) + "] = x;\n";
        // An unsigned constant with a signed variable computes as uint32 and
        // keeps that type: what is computed from an unsigned value is unsigned.
        uint32_t expected = c.isUnsigned && !v.isUnsigned ? z : narrow(z, v);
        p.results.push_back({statement + " (" + v.type + " b = " + std::to_string(v.value) + ")", {expected}});
        ++p.words;
      }
      // A comparison takes the constant's whole value.
      const bool less = c.isUnsigned ? c.value < b : static_cast<int32_t>(c.value) < v.value;
      std::string slot = "res[" + std::to_string(p.words) + "]";
      body += "  " + slot + " = 0;\n  if (" + c.text + " < b) { " + slot + " = 1; }\n";
      p.results.push_back({std::string("if (") + c.text + " < b) (" + v.type + " b = " + std::to_string(v.value) + ")",
                           {less ? 1u : 0u}});
      ++p.words;
    }
    functions += "function t" + std::to_string(n++) + "() {\n" + body + "}\n";
  }
  std::string calls;
  for (int i = 0; i < n; ++i) calls += "  t" + std::to_string(i) + "();\n";
  p.source = std::string(kExterns) + "uint32 [" + std::to_string(p.words) + "] res;\n" + functions +
             "main start() {\n" + calls + "  int32 written;\n  WriteFile(GetStdHandle(-11), & res, " +
             std::to_string(p.words * 4) + ", & written, 0);\n  ExitProcess(0);\n}\n";
  zt::PeRunResult run;
  ASSERT_TRUE(CompileAndRun(p.source, run));
  EXPECT_EQ(0, Compare(p, run));
}

}  // namespace
