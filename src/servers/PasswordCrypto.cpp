/*
 * Encrypts and decrypts data with AES-256 in CBC mode, using a key made from a pass phrase and a
 * salt. Both directions derive the same key and pass through runCipher, which gives no value when
 * a cipher step fails.
 */
#include "servers/PasswordCrypto.h"

#include "base/TextUtils.h"

#include <openssl/evp.h>

#include <memory>
#include <string_view>

namespace vx {

namespace {

// Part of every key ever derived: a file written by one build must load in
// every later one, so this word must never change.
constexpr std::string_view kFixedWord = "Marigold";

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::optional<Bytes> runCipher(const Bytes &input, const PasswordKey &key, bool encrypt)
{
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return std::nullopt;
    const unsigned char iv[16] = {};
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // The EVP calls count in int; the margin leaves room for the padding block.
    if (input.size() > static_cast<std::size_t>(INT32_MAX) - 32)
        return std::nullopt;

    // Padding adds 1 to 16 bytes when encrypting: 20 bytes become 32, and 16 also become 32, so 16
    // extra are enough.
    Bytes output(input.size() + 16);
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), output.data(), &written, input.data(), static_cast<int>(input.size())) != 1)
        return std::nullopt;
    int last = 0;
    // When decrypting, this step checks the padding, so a wrong pass phrase or damaged data
    // usually fails here.
    if (EVP_CipherFinal_ex(ctx.get(), output.data() + written, &last) != 1)
        return std::nullopt;
    output.resize(static_cast<std::size_t>(written + last));
    return output;
}

} // namespace

PasswordKey keyFromPassword(const std::string &passPhrase, const std::string &salt)
{
    std::string material;
    // The order and the separators are part of the key: pass phrase "a" and salt "b" end the
    // hashed text with "|a|b". SHA-256 gives 32 bytes, the key size AES-256 needs.
    material.append(kFixedWord).append("|").append(passPhrase).append("|").append(salt);
    PasswordKey key{};
    unsigned int length = 0;
    EVP_Digest(material.data(), material.size(), key.data(), &length, EVP_sha256(), nullptr);
    return key;
}

std::optional<Bytes> AES256EncryptWithPassword(const Bytes &plain, const std::string &passPhrase,
                                               const std::string &salt)
{
    return runCipher(plain, keyFromPassword(passPhrase, salt), true);
}

std::optional<Bytes> AES256EncryptWithPassword(const std::string &text, const std::string &passPhrase,
                                               const std::string &salt)
{
    return AES256EncryptWithPassword(Bytes(text.begin(), text.end()), passPhrase, salt);
}

std::optional<std::string> AES256DecryptWithPassword(const Bytes &cipher, const std::string &passPhrase,
                                                     const std::string &salt)
{
    auto plain = runCipher(cipher, keyFromPassword(passPhrase, salt), false);
    // A wrong key can leave valid padding by chance; the UTF-8 check turns away most of the
    // garbage that results.
    if (!plain || !isValidUtf8(std::string_view(reinterpret_cast<const char *>(plain->data()), plain->size())))
        return std::nullopt;
    return std::string(plain->begin(), plain->end());
}

} // namespace vx
