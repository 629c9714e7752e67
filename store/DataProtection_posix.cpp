/*
 * Seals a byte string into one self-contained record and opens such a record again, through
 * OpenSSL's EVP interface. Each direction first gets the user's key, then runs a single && chain
 * of cipher calls, where the first failure skips the rest. Sealing reports failure by throwing,
 * opening by returning nothing. The form check needs no key and has to pass before a record is cut
 * into its parts.
 */
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

#include "common/Errors.h"
#include "store/DataProtection.h"
#include "store/UserKey.h"

// AES-256-GCM under the user's key. Stored bytes: the 4-byte version mark, the 12-byte
// nonce, the ciphertext and the 16-byte tag. The mark is authenticated with the text.
namespace glyphwell {
namespace {

constexpr std::string_view VersionMark = "GWP\x01";
constexpr std::size_t NonceSize = 12;
constexpr std::size_t TagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Null when the allocation fails; both chains test for that before their first cipher call.
CipherContext NewContext() {
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

std::string ProtectBytes(std::string_view clear) {
    const UserKey key = LoadOrCreateUserKey();
    // The whole record is sized once, so the pointers below stay valid while OpenSSL writes
    // through them. For a 5-byte text: 4 + 12 + 5 + 16 = 37 bytes, with the nonce at 4, the
    // ciphertext at 16 and the tag at 21.
    std::string out(VersionMark);
    out.resize(VersionMark.size() + NonceSize + clear.size() + TagSize);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data() + VersionMark.size());
    auto* cipherText = nonce + NonceSize;
    auto* tag = cipherText + clear.size();

    const CipherContext context = NewContext();
    int length = 0;
    // The order matters: the cipher is chosen before the nonce length, and that before key and
    // nonce are set. The nonce is drawn anew for each call, because GCM breaks down when one
    // repeats under the same key. An update with a null output only authenticates the mark. The
    // tag exists only after the final call.
    const bool sealed =
        context != nullptr && RAND_bytes(nonce, static_cast<int>(NonceSize)) == 1 &&
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1 &&
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.Data(), nonce) == 1 &&
        EVP_EncryptUpdate(context.get(), nullptr, &length, Bytes(VersionMark),
                          static_cast<int>(VersionMark.size())) == 1 &&
        EVP_EncryptUpdate(context.get(), cipherText, &length, Bytes(clear),
                          static_cast<int>(clear.size())) == 1 &&
        EVP_EncryptFinal_ex(context.get(), cipherText + length, &length) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, TagSize, tag) == 1;
    if (!sealed) {
        throw Error("无法加密这个值");
    }
    return out;
}

// At least 4 + 12 + 16 = 32 bytes; exactly 32 is a sealed empty text. The minimum also keeps the
// size subtraction in UnprotectBytes from wrapping below zero.
bool HasProtectedBytesForm(std::string_view bytes) {
    return bytes.size() >= VersionMark.size() + NonceSize + TagSize &&
           bytes.substr(0, VersionMark.size()) == VersionMark;
}

std::optional<std::string> UnprotectBytes(std::string_view protectedBytes) {
    if (!HasProtectedBytesForm(protectedBytes)) {
        return std::nullopt;
    }
    const std::optional<UserKey> key = LoadUserKey();
    if (!key) {
        return std::nullopt;
    }
    const std::string_view nonce = protectedBytes.substr(VersionMark.size(), NonceSize);
    const std::string_view cipherText =
        protectedBytes.substr(VersionMark.size() + NonceSize,
                              protectedBytes.size() - VersionMark.size() - NonceSize - TagSize);
    // A copy, since the control call that sets the tag takes a non-const pointer.
    std::string tag(protectedBytes.substr(protectedBytes.size() - TagSize));

    std::string clear(cipherText.size(), '\0');
    auto* clearBytes = reinterpret_cast<unsigned char*>(clear.data());
    const CipherContext context = NewContext();
    int length = 0;
    // Mirrors the sealing chain, but the expected tag is set before the final call, which compares
    // it. Until that call succeeds, the decrypted bytes are unverified and must not leave this
    // function.
    const bool opened =
        context != nullptr &&
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1 &&
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key->Data(), Bytes(nonce)) == 1 &&
        EVP_DecryptUpdate(context.get(), nullptr, &length, Bytes(VersionMark),
                          static_cast<int>(VersionMark.size())) == 1 &&
        EVP_DecryptUpdate(context.get(), clearBytes, &length, Bytes(cipherText),
                          static_cast<int>(cipherText.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(context.get(), clearBytes + length, &length) == 1;
    if (!opened) {
        return std::nullopt;  // another key, or changed bytes: the tag does not match
    }
    return clear;
}

}  // namespace glyphwell
