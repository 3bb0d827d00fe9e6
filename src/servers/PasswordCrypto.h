#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vx {

using Bytes = std::vector<unsigned char>;
using PasswordKey = std::array<unsigned char, 32>;

// The saved servers' passwords are encrypted with AES-256 in CBC mode with
// PKCS#7 padding and a zero initialisation vector, under a key derived from a
// pass phrase and the login name, so only the same account with the same pass
// phrase reads them back.

// SHA-256 of "<fixed word>|<pass phrase>|<salt>".
PasswordKey keyFromPassword(const std::string &passPhrase, const std::string &salt);

// 16 x (n / 16 + 1) cipher bytes for n plain bytes; nothing on failure.
std::optional<Bytes> AES256EncryptWithPassword(const Bytes &plain, const std::string &passPhrase,
                                               const std::string &salt);
std::optional<Bytes> AES256EncryptWithPassword(const std::string &text, const std::string &passPhrase,
                                               const std::string &salt);

// The plain text as UTF-8; nothing when the padding is wrong (another key) or
// the bytes are not UTF-8.
std::optional<std::string> AES256DecryptWithPassword(const Bytes &cipher, const std::string &passPhrase,
                                                     const std::string &salt);

} // namespace vx
