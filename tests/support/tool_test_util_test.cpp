// The differential checks' random source gives SplitMix64's published
// sequence, so a seed names the same generated program everywhere; a whole
// file reads back byte for byte.
#include "tests/support/tool_test_util.h"

#include <gtest/gtest.h>

TEST(SplitMix, GivesTheReferenceSequence) {
  // SplitMix64 from state 0: the reference implementation's first outputs.
  SplitMix r(0, 0);
  EXPECT_EQ(0xE220A8397B1DCDAFull, r.Next());
  EXPECT_EQ(0x6E789E6AA1B965F4ull, r.Next());
  EXPECT_EQ(0x06C45D188009454Full, r.Next());
  // The seed and stream set the start: seed * golden gamma + stream.
  SplitMix a(3, 7), b(0, 3 * 0x9E3779B97F4A7C15ull + 7);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(a.Next(), b.Next());
  SplitMix c(5, 1);
  for (int k = 0; k < 1000; ++k) {
    int v = c.Below(7);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 7);
  }
}

TEST(ReadAll, GivesTheFileBytesUnchanged) {
  // Every byte comes back as written: NULs, CR LF pairs and high bytes, with
  // no text-mode translation; a file that is not there reads as empty.
  std::string dir = MakeScratchDir("read_all");
  const char kBytes[] = "a\0b\r\n\xB2\xE2\xCA\xD4\r\x1A" "end";
  const std::string bytes(kBytes, sizeof kBytes - 1);
  WriteFileBytes(dir + "/bytes.bin", bytes);
  EXPECT_EQ(bytes, ReadAll(dir + "/bytes.bin"));
  EXPECT_EQ("", ReadAll(dir + "/missing.bin"));
}
