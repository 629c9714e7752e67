/*
 * Wraps the platform's byte protection in base64, so that a secret fits on one line of a text
 * file.
 */
#include "store/DataProtection.h"

#include "store/Base64Line.h"

namespace glyphwell {

std::string ProtectValue(std::string_view clearUtf8) {
    if (clearUtf8.empty()) {
        return {};
    }
    return EncodeBase64Line(ProtectBytes(clearUtf8));
}

bool IsProtectedForm(std::string_view stored) {
    const std::optional<std::string> bytes = DecodeBase64Line(stored);
    return bytes && HasProtectedBytesForm(*bytes);
}

std::string UnprotectValue(std::string_view stored) {
    if (stored.empty()) {
        return {};
    }
    const std::optional<std::string> bytes = DecodeBase64Line(stored);
    if (!bytes) {
        return std::string(stored);
    }
    // A failure returns the stored text itself, which callers can tell from clear text by asking
    // IsProtectedForm.
    std::optional<std::string> clear = UnprotectBytes(*bytes);
    return clear ? std::move(*clear) : std::string(stored);
}

}  // namespace glyphwell
