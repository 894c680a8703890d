// The key and signature formats of Dlgsmith's updates (P-256 ECDSA over
// SHA-256), turned into the raw forms that the system's verifier takes.
//
// Public key (the "publicKey" setting): the maker's P-256 point,
// uncompressed (0x04, then X and Y, 65 bytes) as 130 hexadecimal digits;
// blanks and line breaks between digits are ignored. From an OpenSSL key:
//   openssl ec -in maker.pem -pubout -outform DER | tail -c 65 | xxd -p -c 65
//
// Signature: the file "Dlgsmith-UNICODE.7z.sig" beside the archive holds
// the signature over the archive's bytes, DER encoded (SEQUENCE of the
// INTEGERs r and s), as OpenSSL writes it:
//   openssl dgst -sha256 -sign maker.pem -out Dlgsmith-UNICODE.7z.sig Dlgsmith-UNICODE.7z
#pragma once

#include <string>
#include <string_view>

namespace dlg {

constexpr size_t kP256CoordinateSize = 32;

// X then Y, 64 bytes; false when the text is not an uncompressed point.
bool ParseUpdateKey(std::string_view text, std::string* xy);
// r then s, each left-padded to 32 bytes; false unless the bytes are exactly
// one strict DER SEQUENCE of two positive INTEGERs that fit 32 bytes.
bool ParseUpdateSignature(std::string_view der, std::string* rs);

}  // namespace dlg
