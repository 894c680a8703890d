/*
 * Gives tests clean scratch folders and whole-file access, writing through the standard streams
 * and reading through the port layer.
 */
#include "tests/support/test_files.h"

#include <filesystem>
#include <fstream>

#include "port/port.h"

std::string MakeScratchDir(const std::string& name) {
  std::filesystem::path p = std::filesystem::current_path() / ("scratch_" + name);
  // Leftovers of an earlier run go first; remove_all accepts a folder that does not exist.
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p.string();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent);
  std::ofstream f(path, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadAll(const std::string& path) {
  std::string bytes;
  port::ReadWholeFile(port::FromUtf8(path), bytes);
  return bytes;
}
