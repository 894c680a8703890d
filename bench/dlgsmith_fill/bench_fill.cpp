// bench_dlgsmith_fill maze N OUT.raw: writes an N x N maze (white passages,
// black walls, one pixel wide, every passage connected) as RGBA bytes, top
// row first, as ImageMagick reads "rgba:" data.
// bench_dlgsmith_fill fill N IN.raw OUT.raw: loads the RGBA bytes into a
// 32-bit DIB, fills from the top-left pixel with opaque red through the
// image editor, writes the RGBA bytes back and prints the fill's time in
// seconds and the pixels filled.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "dlgsmith/edit/pixeledit.h"
#include "dlgsmith/kinds/dib.h"

namespace {

bool ReadFile(const char* path, std::vector<uint8_t>& out) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  std::fseek(f, 0, SEEK_END);
  long n = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  out.resize(static_cast<size_t>(n));
  bool ok = std::fread(out.data(), 1, out.size(), f) == out.size();
  std::fclose(f);
  return ok;
}

bool WriteFile(const char* path, const std::vector<uint8_t>& data) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  return std::fclose(f) == 0 && ok;
}

// A depth-first maze on the odd pixels: cells at (2i+1, 2j+1).
std::vector<uint8_t> Maze(int n) {
  std::vector<uint8_t> open(static_cast<size_t>(n) * n, 0);
  int cells = (n - 1) / 2;
  std::mt19937 random(12345);
  std::vector<uint8_t> seen(static_cast<size_t>(cells) * cells, 0);
  std::vector<int> stack{0};
  seen[0] = 1;
  open[static_cast<size_t>(1) * n + 1] = 1;
  const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
  while (!stack.empty()) {
    int c = stack.back();
    int cx = c % cells, cy = c / cells;
    int choices[4], k = 0;
    for (int d = 0; d < 4; ++d) {
      int nx = cx + dx[d], ny = cy + dy[d];
      if (nx >= 0 && ny >= 0 && nx < cells && ny < cells && !seen[static_cast<size_t>(ny) * cells + nx]) choices[k++] = d;
    }
    if (!k) {
      stack.pop_back();
      continue;
    }
    int d = choices[random() % k];
    int nx = cx + dx[d], ny = cy + dy[d];
    seen[static_cast<size_t>(ny) * cells + nx] = 1;
    open[static_cast<size_t>(2 * cy + 1 + dy[d]) * n + 2 * cx + 1 + dx[d]] = 1;
    open[static_cast<size_t>(2 * ny + 1) * n + 2 * nx + 1] = 1;
    stack.push_back(ny * cells + nx);
  }
  // The seed corner joins the maze.
  open[0] = open[1] = 1;
  std::vector<uint8_t> rgba(open.size() * 4);
  for (size_t i = 0; i < open.size(); ++i) {
    uint8_t v = open[i] ? 255 : 0;
    rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = v;
    rgba[4 * i + 3] = 255;
  }
  return rgba;
}

}  // namespace

int main(int argc, char** argv) {
  std::string verb = argc > 1 ? argv[1] : "";
  if (verb == "maze" && argc == 4) {
    int n = std::atoi(argv[2]);
    if (n < 3 || n > 32768) return 2;
    return WriteFile(argv[3], Maze(n)) ? 0 : 1;
  }
  if (verb != "fill" || argc != 5) {
    std::fprintf(stderr, "usage: bench_dlgsmith_fill maze N OUT.raw | fill N IN.raw OUT.raw\n");
    return 2;
  }
  int n = std::atoi(argv[2]);
  std::vector<uint8_t> rgba;
  if (n < 1 || n > 65535 || !ReadFile(argv[3], rgba) || rgba.size() != static_cast<size_t>(n) * n * 4) return 1;
  dlg::DibImage image;
  image.CreateBlank(static_cast<uint16_t>(n), static_cast<uint16_t>(n), 32, false);
  // RGBA, top row first, into BGRA rows bottom first.
  for (int y = 0; y < n; ++y) {
    const uint8_t* in = rgba.data() + static_cast<size_t>(y) * n * 4;
    uint8_t* row = image.Row(static_cast<uint32_t>(n - 1 - y));
    for (int x = 0; x < n; ++x) {
      row[4 * x] = in[4 * x + 2];
      row[4 * x + 1] = in[4 * x + 1];
      row[4 * x + 2] = in[4 * x];
      row[4 * x + 3] = in[4 * x + 3];
    }
  }
  dlg::PixelEditor editor;
  editor.Attach(&image, 0);
  editor.SetColour(dlg::Rgb(255, 0, 0), 255, false);
  auto start = std::chrono::steady_clock::now();
  bool changed = editor.FloodFill(0, 0);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  size_t filled = 0;
  for (int y = 0; y < n; ++y) {
    uint8_t* out = rgba.data() + static_cast<size_t>(y) * n * 4;
    const uint8_t* row = image.Row(static_cast<uint32_t>(n - 1 - y));
    for (int x = 0; x < n; ++x) {
      out[4 * x] = row[4 * x + 2];
      out[4 * x + 1] = row[4 * x + 1];
      out[4 * x + 2] = row[4 * x];
      out[4 * x + 3] = row[4 * x + 3];
      if (out[4 * x] == 255 && out[4 * x + 1] == 0) ++filled;
    }
  }
  if (!WriteFile(argv[4], rgba)) return 1;
  std::printf("%.3f %zu %d\n", seconds, filled, changed ? 1 : 0);
  return 0;
}
