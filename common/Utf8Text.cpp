/*
 * Checks, decodes and builds UTF-8 by hand. Utf8SequenceLength decides what is well formed, and
 * validation, decoding and lossy copying all step through their input by its answer, so they agree
 * on where a bad byte lies. AppendUtf8 is the matching encoder, on which the Latin-1 and UTF-16
 * conversions rest. The functions share no state, and the lossy ones put U+FFFD in place of bad
 * input instead of failing.
 */
#include "common/Utf8Text.h"

#include <cstdint>

namespace glyphwell {
namespace {

constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

}  // namespace

std::size_t Utf8SequenceLength(std::string_view bytes) {
    if (bytes.empty()) {
        return 0;
    }
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    // The range of the second byte, narrowed below for the leads where 80..BF would let in
    // ill-formed text. Third and fourth bytes take the full 80..BF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 could only start overlong forms of ASCII characters, so two-byte leads begin at
    // C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;   // no overlong forms
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // The size is tested first, so a sequence cut off by the end of the text gives 0 and byte(1)
    // is not read past it.
    if (bytes.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

bool IsValidUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        // ASCII runs are by far the commonest: step over them without the full check.
        if (static_cast<unsigned char>(bytes.front()) < 0x80) {
            bytes.remove_prefix(1);
            continue;
        }
        const std::size_t length = Utf8SequenceLength(bytes);
        if (length == 0) {
            return false;
        }
        bytes.remove_prefix(length);
    }
    return true;
}

char32_t DecodeUtf8Sequence(std::string_view bytes, std::size_t& length) {
    length = Utf8SequenceLength(bytes);
    if (length == 0) {
        // A length of 1, not 0, lets a caller's loop move on past the bad byte and try the next
        // one.
        length = 1;
        return U'\uFFFD';
    }
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (length == 1) {
        return byte(0);
    }
    // The lead byte keeps 7 - length bits; each continuation byte adds 6.
    char32_t code = byte(0) & (0x7Fu >> length);
    // For E2 82 AC the length is 3, so the lead keeps E2 & 0F = 2; adding 02 gives 82, and adding
    // 2C gives 20AC, the euro sign.
    for (std::size_t i = 1; i < length; ++i) {
        code = code << 6 | (byte(i) & 0x3Fu);
    }
    return code;
}

std::u16string Utf16FromUtf8(std::string_view text) {
    std::u16string result;
    // Enough for any input: one to three bytes give one unit, four bytes give two, and a bad byte
    // gives one.
    result.reserve(text.size());
    while (!text.empty()) {
        std::size_t length = 0;
        const char32_t code = DecodeUtf8Sequence(text, length);
        if (code >= 0x10000) {
            // The 20 bits above 0x10000 are split into two halves of ten. U+1F600 leaves F600,
            // whose halves 3D and 200 give the pair D83D DE00.
            result += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            result += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            result += static_cast<char16_t>(code);
        }
        text.remove_prefix(length);
    }
    return result;
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string Utf8Lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const std::size_t length = Utf8SequenceLength(bytes);
        if (length == 0) {
            out += ReplacementCharacter;
            bytes.remove_prefix(1);
        } else {
            out += bytes.substr(0, length);
            bytes.remove_prefix(length);
        }
    }
    return out;
}

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    // A byte is at most FF, which takes two bytes in UTF-8, so the text never outgrows this.
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        AppendUtf8(out, static_cast<unsigned char>(c));
    }
    return out;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    // Only a starting size: a two-byte unit from 0800 up takes three bytes in UTF-8, and the
    // string then grows.
    out.reserve(bytes.size());
    const std::size_t units = bytes.size() / 2;
    const auto unitAt = [&](std::size_t i) -> std::uint32_t {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint32_t unit = unitAt(i);
        // A high surrogate counts only together with a low one right after it; the pair is then
        // consumed as a whole. The bound on i + 1 keeps a high surrogate at the very end from
        // reading past the text.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const std::uint32_t next = unitAt(i + 1);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        // Only this one unit is replaced. The unit after an unpaired high surrogate is still
        // looked at by itself in the next round, so no good character is lost.
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            out += ReplacementCharacter;
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

}  // namespace glyphwell
