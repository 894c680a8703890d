// zflcheck: the form library's test tool.
//
//   zflcheck FILE.zfl          prints the canonical text of the form (GBK)
//   zflcheck --example DIR     writes the two example forms (example1.zfl;
//                              example2.zfl with its example2.zmh)
//   zflcheck --speed FILE N    parses and writes the form N times and prints
//                              the parse and write rates in MB/s of CPU
//                              time (steadier than wall time on a busy machine)
//
// Exit code 0 on success, 1 when the form does not parse (the message is
// printed), 2 on a usage or file error.
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ide/designer/model/form_writer.h"
#include "ide/zfl/zfl_parser.h"
#include "port/port.h"

namespace {

void Print(const std::string& bytes, std::FILE* to = stdout) { std::fwrite(bytes.data(), 1, bytes.size(), to); }

int Usage() {
  std::fprintf(stderr, "usage: zflcheck FILE.zfl | zflcheck --example DIR | zflcheck --speed FILE N\n");
  return 2;
}

bool ReadForm(const std::u16string& path, std::u16string& text) {
  std::string bytes;
  if (!port::ReadWholeFile(path, bytes)) return false;
  text = port::FromGbk(bytes);  // a form file is GBK on every system
  return true;
}

int Check(const std::u16string& path) {
  std::u16string text;
  if (!ReadForm(path, text)) {
    std::fprintf(stderr, "zflcheck: cannot read the file\n");
    return 2;
  }
  CZflParser parser;
  if (!parser.Parse(text, path, 1, 2)) {
    for (const ZflMessage& m : parser.Messages()) port::WriteGbk(stdout, port::ToGbk(CZflParser::FormatMessage(path, m)));
    return 1;
  }
  Print(port::ToGbk(parser.CanonicalText()));
  return 0;
}

// The example forms: a new overlapped window with one button, saved before
// anything else changed; and the same form with a handler on the window's
// creation and one on the button's click.
int Examples(const std::u16string& dir) {
  for (int n = 1; n <= 2; ++n) {
    CWndNode window;
    window.name = u"窗口1";
    window.windowType = 2;
    window.caption = u"窗口1";
    window.x = 20;
    window.y = 20;
    window.width = 480;
    window.height = 380;
    CControlNode button;
    button.name = u"按钮1";
    button.controlType = 3;
    CreateKindBlock(3 - 2, &button);
    button.caption = u"按钮";
    button.x = 40;
    button.y = 30;
    button.width = 60;
    button.height = 30;
    if (n == 2) {
      window.events = new CEventNode();
      window.events->code = 1;
      window.events->handler = u"窗口1_创建";
      button.events = new CEventNode();
      button.events->code = 0x10001;
      button.events->handler = u"按钮1_单击";
    }
    FormDescription form;
    FormWindowEntry entry;
    entry.node = &window;
    FormControlEntry control;
    control.node = &button;
    entry.controls.push_back(control);
    form.windows.push_back(entry);
    std::u16string path = dir + u"/example" + static_cast<char16_t>(u'0' + n) + u".zfl";
    FormTexts texts;
    BuildFormText(form, path, texts);
    if (!SaveFormFiles(path, texts)) {
      std::fprintf(stderr, "zflcheck: cannot write the examples\n");
      return 2;
    }
  }
  return 0;
}

int Speed(const std::u16string& path, int rounds) {
  std::u16string text;
  if (!ReadForm(path, text) || rounds < 1) return Usage();
  std::string bytes;
  port::ReadWholeFile(path, bytes);
  double parseSeconds = 0, writeSeconds = 0;
  size_t written = 0;
  for (int i = 0; i < rounds; ++i) {
    CZflParser parser;
    std::clock_t t0 = std::clock();
    if (!parser.Parse(port::FromGbk(bytes), path, 1, 2)) return 1;
    std::clock_t t1 = std::clock();
    std::string out = port::ToGbk(parser.CanonicalText());
    std::clock_t t2 = std::clock();
    written = out.size();
    parseSeconds += static_cast<double>(t1 - t0) / CLOCKS_PER_SEC;
    writeSeconds += static_cast<double>(t2 - t1) / CLOCKS_PER_SEC;
  }
  double mb = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
  double outMb = static_cast<double>(written) / (1024.0 * 1024.0);
  std::printf("parse %.1f MB/s write %.1f MB/s (%.2f MB, %d rounds)\n", mb * rounds / parseSeconds,
              outMb * rounds / writeSeconds, mb, rounds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::u16string> args = port::ProgramArguments(argc, argv);
  const size_t n = args.size();
  if (n == 2 && args[1][0] != u'-') return Check(args[1]);
  if (n == 3 && args[1] == u"--example") return Examples(args[2]);
  if (n == 4 && args[1] == u"--speed") return Speed(args[2], std::atoi(port::ToUtf8(args[3]).c_str()));
  return Usage();
}
