// pages-dump TYPE [--events]: prints the page of a new control of TYPE (a
// control type number or the kind's toolbox caption) or of a new window
// ("window"), one line per row, as the properties pane would show it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ide/designer/properties/page_dump.h"
#include "ide/designer/properties/properties_pane.h"
#include "port/port.h"

using namespace formprops;

namespace {

int Usage() {
  std::fprintf(stderr, "usage: pages-dump TYPE [--events]\n"
                       "  TYPE: window, a control type number or a kind's caption; the types with a page:");
  for (int i = 0; i < kPageTypeCount; ++i) std::fprintf(stderr, " %d", kPageTypes[i]);
  std::fprintf(stderr, "\n");
  return 2;
}

// The control type named by the argument, 0 for the window, -1 when none.
int32_t ParseType(const char* arg) {
  if (std::strcmp(arg, "window") == 0) return 0;
  char* end = nullptr;
  long n = std::strtol(arg, &end, 10);
  if (end != arg && *end == 0) return FindControlPage(static_cast<int32_t>(n)) ? static_cast<int32_t>(n) : -1;
  std::u16string name = port::FromUtf8(arg);
  for (int i = 0; i < kPageTypeCount; ++i)
    if (name == FindControlPage(kPageTypes[i])->typeText) return kPageTypes[i];
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return Usage();
  bool events = argc == 3 && std::strcmp(argv[2], "--events") == 0;
  if (argc == 3 && !events) return Usage();
  int32_t type = ParseType(argv[1]);
  if (type < 0) {
    std::fprintf(stderr, "pages-dump: no page for \"%s\"\n", argv[1]);
    return Usage();
  }
  PropertiesPane pane;
  std::string header;
  CWndNode window;
  CControlNode control;
  if (type == 0) {
    window.windowType = 2;
    window.name = u"窗口1";
    window.caption = u"窗口1";
    PageObject o;
    o.window = &window;
    pane.ShowWindowProperties(o);
    header = "page window " + port::ToUtf8(WindowTypeText(window.windowType)) + "\n";
  } else {
    const PageDef* page = FindControlPage(type);
    std::u16string name = std::u16string(page->typeText) + u"1";
    InitNewControl(control, type, name.c_str());
    PageObject o;
    o.control = &control;
    pane.ShowControlProperties(o);
    header = "page " + std::to_string(type) + " " + port::ToUtf8(page->typeText) + "\n";
  }
  std::string text = header + DumpGrid(events ? pane.m_eventGrid : pane.m_propertyGrid);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
