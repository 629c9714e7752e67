#pragma once

#include <cstddef>
#include <string_view>

namespace glyphwell {

// True for the characters of Chinese and Japanese text, which is written without spaces:
// ideographs, kana, CJK punctuation and the full-width forms. Not Hangul: Korean puts
// spaces between words. Inline: the engine module shares it without linking our libraries.
inline bool IsCjkCharacter(char32_t code) {
    return (code >= 0x2E80 && code <= 0x2FDF) ||  // radicals
           (code >= 0x3000 && code <= 0x303F) ||  // CJK symbols and punctuation
           (code >= 0x3040 && code <= 0x30FF) ||  // hiragana, katakana
           (code >= 0x3100 && code <= 0x312F) ||  // bopomofo
           (code >= 0x31A0 && code <= 0x31FF) ||  // bopomofo extended, strokes, kana ext.
           (code >= 0x3400 && code <= 0x4DBF) ||  // extension A
           (code >= 0x4E00 && code <= 0x9FFF) ||  // unified ideographs
           (code >= 0xF900 && code <= 0xFAFF) ||  // compatibility ideographs
           (code >= 0xFE30 && code <= 0xFE4F) ||  // compatibility forms
           (code >= 0xFF00 && code <= 0xFFEF) ||  // full-width and half-width forms
           (code >= 0x20000 && code <= 0x3134F);  // extensions B to G
}

// The code point a recognised character's UTF-8 text starts with (0 for none). The
// recogniser's dictionary holds well-formed UTF-8 only.
inline char32_t FirstCodePoint(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length > text.size()) {
        return 0xFFFD;
    }
    char32_t code = length == 1   ? lead
                    : length == 2 ? lead & 0x1Fu
                    : length == 3 ? lead & 0x0Fu
                                  : lead & 0x07u;
    for (std::size_t i = 1; i < length; ++i) {
        code = (code << 6) | (byte(i) & 0x3Fu);
    }
    return code;
}

inline bool IsCjkText(std::string_view text) {
    return IsCjkCharacter(FirstCodePoint(text));
}

// The number of code points of well-formed UTF-8.
inline std::size_t CodePointCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

}  // namespace glyphwell
