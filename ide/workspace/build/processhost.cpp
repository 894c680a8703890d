#include "ide/workspace/build/processhost.h"

#include "port/fs.h"
#include "port/port.h"

std::u16string ChunkDecoder::Decode(std::string_view chunk, bool last) {
  std::string bytes = carry_ + std::string(chunk);
  carry_.clear();
  if (!last) {
    // Find where the last character starts; a lone lead byte at the end
    // waits for its trail byte.
    size_t i = 0;
    while (i < bytes.size()) {
      if (port::IsLeadByte(static_cast<unsigned char>(bytes[i]))) {
        if (i + 1 == bytes.size()) {
          carry_ = bytes.substr(i);
          bytes.erase(i);
          break;
        }
        i += 2;
      } else {
        ++i;
      }
    }
  }
  return port::FromSystemCodePage(bytes);
}

void ProcessBuildHost::PrintOutput(const std::u16string& text) {
  output += text;
  if (sink) sink(text);
}

int ProcessBuildHost::RunToolCaptured(const std::u16string& commandLine, const std::u16string& folder) {
  ChunkDecoder decoder;
  port::RunOptions options;
  options.currentFolder = folder;
  options.onChunk = [&](std::string_view chunk) {
    std::u16string text = decoder.Decode(chunk);
    if (!text.empty()) PrintOutput(text);
  };
  options.onIdle = idle;
  int code = port::RunCommandLine(commandLine, options);
  std::u16string rest = decoder.Decode("", true);
  if (!rest.empty()) PrintOutput(rest);
  return code;
}

void ProcessBuildHost::StartProgram(const std::u16string& path, const std::u16string& folder) {
  // Natively the built programs are Windows programs: nothing starts them here.
}
