#include "common/ParagraphText.h"

#include <cstddef>
#include <vector>

#include "common/Utf8Text.h"

namespace glyphwell {
namespace {

// One character of a line: its code point and where its bytes lie.
struct Character {
    char32_t code;
    std::size_t start;
    std::size_t length;
};

using Line = std::vector<Character>;

bool IsLineSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\v' || c == U'\f' || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200B) || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool IsHangul(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) ||
           (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF) ||
           (c >= 0xFFA0 && c <= 0xFFDC);
}

// Written without spaces between words: Han, kana, bopomofo, Yi, and the CJK and
// full-width punctuation, symbols and forms.
bool IsCjk(char32_t c) {
    if (IsHangul(c)) {
        return false;
    }
    return (c >= 0x2E80 && c <= 0x2FFF) || (c >= 0x3000 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE10 && c <= 0xFE1F) ||
           (c >= 0xFE30 && c <= 0xFE6F) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

// Belongs to no script: ASCII punctuation and the general punctuation block (curly quotes,
// dashes, ellipsis), the middle dot and spaces inside the line.
bool IsNeutral(char32_t c) {
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E) || c == 0xB7 || (c >= 0x2010 && c <= 0x205E) || IsLineSpace(c);
}

bool IsLatinLetter(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
           (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x1E00 && c <= 0x1EFF);
}

// Lower case in ASCII, Latin-1 and Latin Extended-A (whose pairs alternate upper, lower).
bool IsLatinLowercase(char32_t c) {
    if (c >= U'a' && c <= U'z') {
        return true;
    }
    if (c >= 0xDF && c <= 0xFF) {
        return c != 0xF7;
    }
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
        return c % 2 == 1;
    }
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
        return c % 2 == 0;
    }
    return c == 0x138 || c == 0x149 || c == 0x17F;
}

// Letters and digits of any script: what is not neutral.
bool IsLetterOrDigit(char32_t c) {
    return !IsNeutral(c);
}

bool IsHyphen(char32_t c) {
    return c == U'-' || c == 0x2010;
}

// At a line's end, nothing may follow these before the next line.
bool JoinsTightAfter(char32_t c) {
    return c == U'(' || c == U'[' || c == U'{' || c == U'/' || c == 0x2013 || c == 0x2014 ||
           c == 0x2015;
}

// At a line's start, these take nothing before them.
bool JoinsTightBefore(char32_t c) {
    return c == U',' || c == U'.' || c == U';' || c == U':' || c == U'!' || c == U'?' ||
           c == U')' || c == U']' || c == U'}' || c == U'%';
}

// Whether the text at this end of the line is CJK: the nearest character that is not
// neutral decides; a line of neutral characters only is not.
bool CjkSide(const Line& line, bool atEnd) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char32_t c = line[atEnd ? line.size() - 1 - i : i].code;
        if (!IsNeutral(c)) {
            return IsCjk(c);
        }
    }
    return false;
}

// A Latin word broken at the line's end by its last hyphen: letters before the hyphen back
// to the word's start, none of them another hyphen.
bool EndsInBrokenWord(const Line& line) {
    if (line.size() < 2 || !IsLatinLetter(line[line.size() - 2].code)) {
        return false;
    }
    for (std::size_t i = line.size() - 1; i-- > 0;) {
        const char32_t c = line[i].code;
        if (IsHyphen(c)) {
            return false;
        }
        if (!IsLetterOrDigit(c)) {
            break;
        }
    }
    return true;
}

// The line's characters without the spaces at its ends.
Line TrimmedLine(std::string_view text) {
    Line line;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 0;
        // A byte that starts no sequence is U+FFFD here, a letter; its byte is kept.
        const char32_t code = DecodeUtf8Sequence(text.substr(at), length);
        line.push_back({code, at, length});
        at += length;
    }
    std::size_t first = 0;
    while (first < line.size() && IsLineSpace(line[first].code)) {
        ++first;
    }
    std::size_t end = line.size();
    while (end > first && IsLineSpace(line[end - 1].code)) {
        --end;
    }
    return Line(line.begin() + static_cast<std::ptrdiff_t>(first),
                line.begin() + static_cast<std::ptrdiff_t>(end));
}

// The lines of the text, at every kind of line break.
std::vector<std::string_view> SplitLines(std::string_view text) {
    static constexpr std::string_view LineSeparator = "\xE2\x80\xA8";
    static constexpr std::string_view ParagraphSeparator = "\xE2\x80\xA9";
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t breakLength = 0;
        if (text[at] == '\n') {
            breakLength = 1;
        } else if (text[at] == '\r') {
            breakLength = at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
        } else if (text.substr(at, 3) == LineSeparator ||
                   text.substr(at, 3) == ParagraphSeparator) {
            breakLength = 3;
        }
        if (breakLength == 0) {
            ++at;
            continue;
        }
        lines.push_back(text.substr(start, at - start));
        at += breakLength;
        start = at;
    }
    lines.push_back(text.substr(start));
    return lines;
}

void AppendCharacters(std::string& out, std::string_view text, const Line& line,
                      std::size_t count) {
    if (count > 0) {
        const std::size_t from = line.front().start;
        out += text.substr(from, line[count - 1].start + line[count - 1].length - from);
    }
}

}  // namespace

std::string JoinIntoParagraphs(std::string_view lines) {
    std::string out;
    bool paragraphOpen = false;  // a line of the current paragraph has been written
    bool breakPending = false;   // a blank line came since the last paragraph
    Line previous;
    std::string_view previousText;
    // The previous line goes out once the next one tells how it ends.
    auto flushPrevious = [&](const Line* next) {
        std::size_t keep = previous.size();
        std::string_view joint;
        if (next != nullptr) {
            const char32_t last = previous.back().code;
            const char32_t first = next->front().code;
            if (last == 0xAD) {
                keep -= 1;
            } else if (IsHyphen(last) && EndsInBrokenWord(previous) && IsLatinLowercase(first)) {
                keep -= 1;
            } else if (IsHyphen(last) && previous.size() >= 2 &&
                       IsLetterOrDigit(previous[previous.size() - 2].code)) {
                // a compound or a number range: the hyphen stays, tight
            } else if (!CjkSide(previous, true) && !CjkSide(*next, false) &&
                       !JoinsTightAfter(last) && !JoinsTightBefore(first)) {
                joint = " ";
            }
        }
        AppendCharacters(out, previousText, previous, keep);
        out += joint;
    };
    for (const std::string_view text : SplitLines(lines)) {
        const Line line = TrimmedLine(text);
        if (line.empty()) {
            if (paragraphOpen) {
                flushPrevious(nullptr);
                paragraphOpen = false;
                breakPending = true;
            }
            continue;
        }
        if (paragraphOpen) {
            flushPrevious(&line);
        } else if (breakPending) {
            out += '\n';
            breakPending = false;
        }
        previous = line;
        previousText = text;
        paragraphOpen = true;
    }
    if (paragraphOpen) {
        flushPrevious(nullptr);
    }
    return out;
}

}  // namespace glyphwell
