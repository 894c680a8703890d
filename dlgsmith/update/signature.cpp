/*
 * Turns the key's text and the DER signature into the fixed 64-byte strings the verifier takes.
 * ParseUpdateSignature calls ReadInteger twice with one shared position, so r and s must follow
 * each other without a gap. Both parsers set their output only after every check has passed.
 */
#include "dlgsmith/update/signature.h"

namespace dlg {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One DER INTEGER at *pos as an unsigned value of at most 32 bytes, padded.
bool ReadInteger(std::string_view der, size_t* pos, std::string* out) {
  if (der.size() - *pos < 2 || der[*pos] != 0x02) return false;
  size_t length = static_cast<unsigned char>(der[*pos + 1]);
  *pos += 2;
  if (length == 0 || length > 0x7F || length > der.size() - *pos) return false;
  std::string_view value = der.substr(*pos, length);
  *pos += length;
  auto byte = [&](size_t i) { return static_cast<unsigned char>(value[i]); };
  if (byte(0) & 0x80) return false;  // negative
  if (byte(0) == 0) {
    if (length == 1 || !(byte(1) & 0x80)) return false;  // zero or not minimal
    // The leading zero only keeps the value positive; without it a 33-byte encoding becomes the 32
    // bytes checked below.
    value.remove_prefix(1);
  }
  if (value.size() > kP256CoordinateSize) return false;
  // A 31-byte value gets one zero in front, so s starts at offset 32 whatever r's length.
  out->append(kP256CoordinateSize - value.size(), '\0');
  out->append(value);
  return true;
}

}  // namespace

bool ParseUpdateKey(std::string_view text, std::string* xy) {
  std::string bytes;
  // The first digit of an unfinished byte, or -1 when none waits.
  int high = -1;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (high >= 0) return false;  // blanks only between whole bytes
      continue;
    }
    int d = HexDigit(c);
    if (d < 0) return false;
    if (high < 0) {
      high = d;
    } else {
      bytes.push_back(static_cast<char>(high * 16 + d));
      high = -1;
    }
  }
  if (high >= 0 || bytes.size() != 1 + 2 * kP256CoordinateSize || bytes[0] != 0x04) return false;
  *xy = bytes.substr(1);
  return true;
}

bool ParseUpdateSignature(std::string_view der, std::string* rs) {
  if (der.size() < 2 || der[0] != 0x30) return false;
  size_t length = static_cast<unsigned char>(der[1]);
  // Two integers of at most 2 + 33 bytes make 70, so the one-byte length form is enough.
  if (length > 0x7F || length != der.size() - 2) return false;
  size_t pos = 2;
  std::string out;
  if (!ReadInteger(der, &pos, &out) || !ReadInteger(der, &pos, &out) || pos != der.size()) return false;
  if (out.find_first_not_of('\0', 0) >= kP256CoordinateSize ||
      out.find_first_not_of('\0', kP256CoordinateSize) == std::string::npos)
    return false;  // r or s is zero
  *rs = out;
  return true;
}

}  // namespace dlg
