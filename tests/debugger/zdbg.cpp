// zdbg: runs a program under the debugger engine from the command line.
//   zdbg --emulate prog.exe [--zdb prog.zdb] [--base 0x10000000] [--break file:line]...
//        [--script "n;c;s;o;regs;locals;c"] [--record run.txt]
//   zdbg --replay run.txt prog.exe [--zdb prog.zdb] ...
//   zdbg.exe prog.exe ...            (Windows: the Win32 debug API)
//   zdbg [--emulate] PROGRAM --break-rva OFFSET... [--hits N]   (no debug information)
// Commands: c continue, n step over, s step into, o step out, regs, globals,
// locals, b file:line / d file:line (toggle on / off), x clear all, mem ADDR N,
// wmem ADDR HEX, code (check the code bytes), stop.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "port/port.h"
#include "tests/debugger/session.h"

int main(int argc, char** argv) {
  zdbg::SessionOptions o;
  o.emulate = false;
  std::string folder = port::ToUtf8(port::ProgramFolder());
  o.toolFolder = folder;
  auto usage = [] {
    std::fprintf(stderr, "usage: zdbg [--emulate|--replay SCRIPT] PROGRAM [--zdb FILE] [--base ADDR] "
                         "[--break FILE:LINE]... [--script CMDS] [--record FILE] [--tools DIR]\n");
    return 2;
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--emulate") {
      o.emulate = true;
    } else if (a == "--replay") {
      if (!value(o.replay)) return usage();
    } else if (a == "--zdb") {
      if (!value(o.debugData)) return usage();
    } else if (a == "--base") {
      if (!value(v)) return usage();
      o.base = static_cast<uint32_t>(std::strtoul(v.c_str(), nullptr, 0));
    } else if (a == "--break") {
      if (!value(v)) return usage();
      o.breaks.push_back(v);
    } else if (a == "--script") {
      if (!value(o.script)) return usage();
    } else if (a == "--record") {
      if (!value(o.record)) return usage();
    } else if (a == "--break-rva") {
      if (!value(v)) return usage();
      o.rawBreaks.push_back(static_cast<uint32_t>(std::strtoul(v.c_str(), nullptr, 0)));
    } else if (a == "--hits") {
      if (!value(v)) return usage();
      o.maxHits = std::atoi(v.c_str());
    } else if (a == "--tools") {
      if (!value(o.toolFolder)) return usage();
    } else if (!a.empty() && a[0] != '-' && o.program.empty()) {
      o.program = a;
    } else {
      return usage();
    }
  }
  if (o.program.empty()) return usage();
  std::string out;
  int rc = o.rawBreaks.empty() ? zdbg::RunSession(o, out) : zdbg::RunRawSession(o, out);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return rc;
}
