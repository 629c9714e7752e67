#include "Utf8.h"

#include "Errors.h"

namespace glyphwell {

bool IsStrictUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        int trailing = 0;
        unsigned char low = 0x80;  // allowed range of the first trailing byte
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            trailing = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trailing = 2;
            if (lead == 0xE0) low = 0xA0;   // no overlong forms
            if (lead == 0xED) high = 0x9F;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trailing = 3;
            if (lead == 0xF0) low = 0x90;   // no overlong forms
            if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
        } else {
            return false;
        }
        if (end - p <= trailing) {
            return false;
        }
        if (p[1] < low || p[1] > high) {
            return false;
        }
        for (int i = 2; i <= trailing; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                return false;
            }
        }
        p += trailing + 1;
    }
    return true;
}

std::string DecodeUtf8Strict(std::string bytes) {
    if (!IsStrictUtf8(bytes)) {
        throw Error(std::string(NoUnicodeMappingMessage));
    }
    return bytes;
}

}  // namespace glyphwell
