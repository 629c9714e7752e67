/*
 * Protects secrets with the Windows data protection calls, which manage the key themselves, so
 * none is kept here. Each call takes a view of the caller's bytes and returns a buffer of the
 * system's, which is copied into a string and released.
 */
#include <windows.h>
// dpapi.h needs windows.h first.
#include <dpapi.h>

#include <memory>

#include "common/Errors.h"
#include "store/DataProtection.h"
#include "store/FileAccess.h"

// The system's per-user data protection: only the same account can unprotect.
namespace glyphwell {
namespace {

// The data protection calls allocate their output with LocalAlloc, so it must go back through
// LocalFree.
struct LocalFreer {
    void operator()(BYTE* memory) const { ::LocalFree(memory); }
};

// The blob only points at the caller's bytes, which must outlive it. The const_cast is needed
// because DATA_BLOB has no const form; the calls only read their input.
DATA_BLOB BlobOf(std::string_view bytes) {
    DATA_BLOB blob;
    blob.cbData = static_cast<DWORD>(bytes.size());
    blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
    return blob;
}

// Every data protection blob begins with its version (1) and the provider's GUID
// {df9d8cd0-1501-11d1-8c7a-00c04fc297eb}, in their stored byte order.
constexpr std::string_view BlobHeader{
    "\x01\x00\x00\x00\xd0\x8c\x9d\xdf\x01\x15\xd1\x11\x8c\x7a\x00\xc0\x4f\xc2\x97\xeb", 20};

}  // namespace

bool HasProtectedBytesForm(std::string_view bytes) {
    // Strictly longer, since a header with nothing after it holds no data.
    return bytes.size() > BlobHeader.size() && bytes.substr(0, BlobHeader.size()) == BlobHeader;
}

std::string ProtectBytes(std::string_view clear) {
    DATA_BLOB input = BlobOf(clear);
    DATA_BLOB output{};
    if (!::CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &output)) {
        throw Error(SystemErrorText(static_cast<int>(::GetLastError())));
    }
    // Takes ownership before the copy, so the buffer is freed even if building the string throws.
    const std::unique_ptr<BYTE, LocalFreer> owner(output.pbData);
    return std::string(reinterpret_cast<const char*>(output.pbData), output.cbData);
}

std::optional<std::string> UnprotectBytes(std::string_view protectedBytes) {
    DATA_BLOB input = BlobOf(protectedBytes);
    DATA_BLOB output{};
    if (!::CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                              &output)) {
        return std::nullopt;
    }
    const std::unique_ptr<BYTE, LocalFreer> owner(output.pbData);
    // Copied first, because the system's buffer is wiped before its owner frees it.
    std::string clear(reinterpret_cast<const char*>(output.pbData), output.cbData);
    ::SecureZeroMemory(output.pbData, output.cbData);
    return clear;
}

}  // namespace glyphwell
