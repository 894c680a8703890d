// The update key and signature formats: the hex point and OpenSSL's DER
// signatures, with the malformed forms a server or a setting could hold.
#include <gtest/gtest.h>

#include <string>

#include "dlgsmith/update/signature.h"

using namespace dlg;

namespace {

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back(static_cast<char>(x));
  return s;
}
std::string Integer(const std::string& value) { return Bytes({0x02, int(value.size())}) + value; }
std::string Sequence(const std::string& body) { return Bytes({0x30, int(body.size())}) + body; }

}  // namespace

TEST(UpdateKey, HexPoint) {
  std::string x(32, '\x11'), y(32, '\xAA');
  std::string hex = "04" + std::string(64, '1') + std::string(32, 'a') + "\n " + std::string(32, 'A');
  std::string xy;
  ASSERT_TRUE(ParseUpdateKey(hex, &xy));
  EXPECT_EQ(xy, x + y);
  for (std::string bad : {std::string(), std::string("04"), "02" + hex.substr(2), hex + "00", hex.substr(0, hex.size() - 1),
                          "0 4" + hex.substr(2), hex.substr(0, 10) + "zz" + hex.substr(12)})
    EXPECT_FALSE(ParseUpdateKey(bad, &xy)) << bad;
}

TEST(UpdateSignature, DerForms) {
  std::string r32(32, '\x7F'), s31(31, '\x01');
  std::string high(32, '\x80');
  std::string rs;
  // A positive 32-byte value whose top bit is set carries a leading zero.
  ASSERT_TRUE(ParseUpdateSignature(Sequence(Integer(std::string(1, '\0') + high) + Integer(s31)), &rs));
  EXPECT_EQ(rs, high + std::string(1, '\0') + s31);
  ASSERT_TRUE(ParseUpdateSignature(Sequence(Integer(r32) + Integer(r32)), &rs));
  EXPECT_EQ(rs, r32 + r32);
  const std::string bad[] = {
      "",
      Sequence(Integer(r32)),                                           // one integer
      Sequence(Integer(r32) + Integer(r32) + Integer(r32)),             // three
      Sequence(Integer(r32) + Integer(r32)) + "x",                      // trailing byte
      Sequence(Integer(r32) + Integer(r32)).substr(0, 60),              // truncated
      Sequence(Integer(high) + Integer(r32)),                           // negative
      Sequence(Integer(std::string(1, '\0') + r32) + Integer(r32)),     // leading zero not needed
      Sequence(Integer(std::string(33, '\x01')) + Integer(r32)),        // too long
      Sequence(Integer(std::string(1, '\0')) + Integer(r32)),           // zero
      Sequence(Integer("") + Integer(r32)),                             // empty integer
      Bytes({0x31, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x01}),          // not a SEQUENCE
      Bytes({0x30, 0x81, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x01}),    // long-form length
  };
  for (const std::string& b : bad) EXPECT_FALSE(ParseUpdateSignature(b, &rs)) << b.size();
}
