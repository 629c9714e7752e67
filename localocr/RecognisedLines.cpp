/*
 * Turns the recogniser's raw text into tidy lines. SplitRecognisedLines cuts the text at '\n',
 * sets each line's indentation aside, and passes the rest to WithoutSpacesBetweenCjk, which copies
 * it code point by code point and drops a run of spaces only when both neighbours are CJK. Lines
 * with no text vanish, and a form feed line is remembered until the next real line.
 */
#include "localocr/RecognisedLines.h"

#include <algorithm>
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

std::string WithoutSpacesBetweenCjk(std::string_view line) {
    while (!line.empty() && IsSpace(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && IsSpace(line.back())) {
        line.remove_suffix(1);
    }
    std::string result;
    result.reserve(line.size());
    // Describes the last code point copied. A run of spaces leaves it alone, so at the run it
    // still tells what stood before it.
    bool previousCjk = false;
    std::size_t at = 0;
    while (at < line.size()) {
        if (IsSpace(line[at])) {
            std::size_t end = at;
            while (end < line.size() && IsSpace(line[end])) {
                ++end;
            }
            std::size_t length = 0;
            // The line was trimmed at both ends, so a character always follows the run and `end`
            // lies inside the line.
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
        // The loop moves on by this length alone, so the decoder must give at least 1 even for a
        // malformed byte.
        at += length;
    }
    return result;
}

std::vector<std::string> SplitRecognisedLines(std::string_view text) {
    std::vector<std::string> lines;
    bool blockBreak = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line == "\f") {
            // Only noted here, and only once a line exists: leading, trailing and repeated form
            // feeds thus add no empty line. "a\n\f\nb\n" gives "a", "", "b".
            blockBreak = !lines.empty();
        } else {
            // Monospace text keeps its indentation; other lines start at their text.
            const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
            // For a line of spaces alone, `indent` is the whole length, so nothing is left to tidy
            // and the line is dropped.
            std::string tidied = WithoutSpacesBetweenCjk(line.substr(indent));
            if (!tidied.empty()) {
                if (blockBreak) {
                    lines.emplace_back();
                    blockBreak = false;
                }
                lines.push_back(std::string(indent, ' ') + tidied);
            }
        }
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace glyphwell
