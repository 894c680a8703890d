// The native console entry of Dlgsmith: conversion mode only, since the
// editor window exists only in the Windows build.
#include <cstdio>
#include <string>
#include <vector>

#include "dlgsmith/shell/commandline.h"
#include "port/port.h"

int main(int argc, char** argv) {
  const std::vector<std::u16string> args = port::ProgramArguments(argc, argv);
  dlg::InitializeDlgsmith();
  dlg::ScanResult result = dlg::ScanCommandLine(args);
  if (result.converted) return result.exitCode;
  std::fputs("usage: dlgsmith -convert <input.rc|.res|.exe|.dll|.ocx> <output.rc|.res|.exe|.dll|.ocx|.c|.cpp>\n",
             stderr);
  return result.fileToOpen.empty() ? 0 : 1;
}
