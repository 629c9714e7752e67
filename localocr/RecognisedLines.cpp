/*
 * Cuts the engine's text at line ends and tidies each piece, dropping spaces that stand between
 * two CJK characters. One pass over the UTF-8 bytes is enough, since a run of spaces is judged
 * only by the characters on either side of it.
 */
#include "localocr/RecognisedLines.h"

#include <cstddef>

#include "common/Utf8Text.h"

namespace glyphwell {
namespace {

// The code point at `at` (U+FFFD, which is not CJK, for a byte that starts no sequence).
char32_t CodeAt(std::string_view text, std::size_t at, std::size_t& length) {
    if (at >= text.size()) {
        length = 0;
        return 0;
    }
    return DecodeUtf8Sequence(text.substr(at), length);
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

}  // namespace

// Hangul syllables start at U+AC00, between the ranges ending at 0x9FFF and starting at 0xF900,
// and so give false. The ideographic space U+3000 counts as CJK and is not a space to IsSpace, so
// it is kept.
bool IsCjkCharacter(char32_t code) {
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

std::string WithoutSpacesBetweenCjk(std::string_view line) {
    // After trimming, a run of spaces inside the loop has a character on both sides.
    while (!line.empty() && IsSpace(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && IsSpace(line.back())) {
        line.remove_suffix(1);
    }
    std::string result;
    result.reserve(line.size());
    bool previousCjk = false;
    std::size_t at = 0;
    while (at < line.size()) {
        if (IsSpace(line[at])) {
            std::size_t end = at;
            while (end < line.size() && IsSpace(line[end])) {
                ++end;
            }
            // In "中 文 A" the first space goes, as both neighbours are CJK, and the second stays,
            // giving "中文 A". A run that is kept is copied whole, not shortened to one space.
            std::size_t length = 0;
            const bool nextCjk = IsCjkCharacter(CodeAt(line, end, length));
            if (!(previousCjk && nextCjk)) {
                result.append(line.substr(at, end - at));
            }
            at = end;
            continue;
        }
        std::size_t length = 0;
        previousCjk = IsCjkCharacter(CodeAt(line, at, length));
        result.append(line.substr(at, length));
        at += length;
    }
    return result;
}

std::vector<std::string> SplitRecognisedLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string line = WithoutSpacesBetweenCjk(text.substr(0, end));
        if (!line.empty()) {
            lines.push_back(std::move(line));
        }
        // The last piece may lack a line end; npos + 1 would wrap to 0, remove nothing and repeat
        // the piece for ever.
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace glyphwell
