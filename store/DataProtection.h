#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace glyphwell {

// A secret as it is stored in a file: its UTF-8 bytes protected for the current user
// account, as one line of base64. The empty text stays empty (there is nothing to hide).
// Throws Error when the protection cannot be had, before anything is written anywhere.
std::string ProtectValue(std::string_view clearUtf8);

// The clear text of a stored value. A value that is not base64 or cannot be unprotected
// (written in the clear, damaged, or protected for another account) comes back unchanged.
std::string UnprotectValue(std::string_view stored);

// Whether a stored text is a value protected by this program (for this account or
// another): base64 of bytes in the protection's own form. A value written in the clear
// never is (a 32-character secret decodes to 24 bytes, too few). Once unprotecting has
// left such a value as it stood, it can no longer be read here and must never be used as
// the clear text.
bool IsProtectedForm(std::string_view stored);

// The platform's per-user protection of raw bytes (CryptProtectData on Windows, AES-256-GCM
// under a per-user key elsewhere). Unprotecting gives nothing when the bytes are not ours.
std::string ProtectBytes(std::string_view clear);
std::optional<std::string> UnprotectBytes(std::string_view protectedBytes);
bool HasProtectedBytesForm(std::string_view bytes);

}  // namespace glyphwell
