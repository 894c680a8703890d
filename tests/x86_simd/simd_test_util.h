// Helpers of the SIMD encoder tests: the encoder tests' operand-block builder
// and byte reader, under the names these tests use.
#pragma once

#include <cstdint>
#include <string>

#include "tests/x86_enc/enc_test_util.h"

namespace simdtest {

using Ops = ::Op;
using ::Encode;
using ::Encoded;

inline std::string Hex(const uint8_t* b, int n) { return HexBytes(b, n); }

}  // namespace simdtest
