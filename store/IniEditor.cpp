/*
 * Looks up and edits one key of INI text held in memory, without touching a file. Both the lookup
 * and the edit cut the text into lines, find the span of the wanted section, then search that span
 * for the key's "=". The lookup takes the value from behind that sign; the edit builds a new
 * string from slices of the old text around the changed spot. Lines and positions are offsets into
 * the text passed in, so they mean nothing once that text has changed.
 */
#include "store/IniEditor.h"

#include <vector>

#include "common/AsciiText.h"

namespace glyphwell {
namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view Blanks = " \t\v\f\x1A";  // \x1A: the old end-of-file mark

// The result is a view into the argument. All-blank text returns early because substr would throw
// for a start of npos.
std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

// One line of the text: [start, end) is its content, next the start of the line after it.
struct Line {
    std::size_t start;
    std::size_t end;
    std::size_t next;
};

std::vector<Line> LinesOf(std::string_view text) {
    std::vector<Line> lines;
    // With the mark skipped, a header on the first line starts with "[" and is recognised. A text
    // holding nothing but the mark has no lines.
    std::size_t start = text.substr(0, Utf8Bom.size()) == Utf8Bom ? Utf8Bom.size() : 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        std::size_t next = end;
        if (next < text.size()) {
            // CR LF counts as one break: "a\r\nb" gives {0, 1, 3} and {3, 4, 4}. Equal end and
            // next mark a last line without a break, which SetProfileValue relies on.
            next += text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n' ? 2 : 1;
        }
        lines.push_back({start, end, next});
        start = next;
    }
    return lines;
}

// Text after the first "]" is ignored, so "[ Main ] x" names "Main". A line without "]" is no
// header and does not end the section it stands in, while "[]" is a header with an empty name.
std::optional<std::string_view> SectionName(std::string_view content) {
    const std::string_view trimmed = Trim(content);
    if (trimmed.empty() || trimmed.front() != '[') {
        return std::nullopt;
    }
    const std::size_t close = trimmed.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return Trim(trimmed.substr(1, close - 1));
}

// The section's lines: from its header (first) to the line before the next header.
struct SectionSpan {
    std::size_t header;
    std::size_t endLine;  // one past the last line of the section
};

std::optional<SectionSpan> FindSection(std::string_view text, const std::vector<Line>& lines,
                                       std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionName(text.substr(lines[i].start, lines[i].end - lines[i].start));
        if (!name || !EqualsIgnoringAsciiCase(*name, section)) {
            continue;
        }
        std::size_t end = i + 1;
        // Any header ends the section, even one that repeats its name, so keys under a repeated
        // header are not found.
        while (end < lines.size() &&
               !SectionName(text.substr(lines[end].start, lines[end].end - lines[end].start))) {
            ++end;
        }
        return SectionSpan{i, end};
    }
    return std::nullopt;
}

// The position of the "=" of the section's first line for the key.
std::optional<std::size_t> FindKey(std::string_view text, const std::vector<Line>& lines,
                                   const SectionSpan& span, std::string_view key) {
    for (std::size_t i = span.header + 1; i < span.endLine; ++i) {
        const std::string_view content = text.substr(lines[i].start, lines[i].end - lines[i].start);
        // The first "=" splits the line, so a value may contain more of them. Comment lines need
        // no special case: in ";size=3" the name is ";size", which does not match "size".
        const std::size_t equals = content.find('=');
        if (equals != std::string_view::npos &&
            EqualsIgnoringAsciiCase(Trim(content.substr(0, equals)), key)) {
            // The offset counts from the start of the whole text, not of the line, so callers can
            // slice the text with it directly.
            return lines[i].start + equals;
        }
    }
    return std::nullopt;
}

// Only the first break decides, even when the text mixes styles. The views returned point to
// literals and so outlive the text.
std::string_view LineBreakOf(std::string_view text) {
    const std::size_t at = text.find_first_of("\r\n");
    if (at == std::string_view::npos) {
        return "\r\n";
    }
    if (text[at] == '\n') {
        return "\n";
    }
    return at + 1 < text.size() && text[at + 1] == '\n' ? "\r\n" : "\r";
}

std::string WithoutLineBreaks(std::string_view text) {
    std::string result;
    for (const char c : text) {
        if (c != '\r' && c != '\n') {
            result += c;
        }
    }
    return result;
}

}  // namespace

std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key) {
    const std::vector<Line> lines = LinesOf(text);
    const auto span = FindSection(text, lines, section);
    if (!span) {
        return std::nullopt;
    }
    const auto equals = FindKey(text, lines, *span, key);
    if (!equals) {
        return std::nullopt;
    }
    std::size_t lineEnd = text.find_first_of("\r\n", *equals);
    if (lineEnd == std::string_view::npos) {
        lineEnd = text.size();
    }
    std::string_view value = Trim(text.substr(*equals + 1, lineEnd - *equals - 1));
    // The length check keeps a lone quote character from serving as both its opening and closing
    // quote. Only one pair goes, and blanks inside it stay: "' a '" yields " a ".
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

std::string SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value) {
    const std::string cleanValue = WithoutLineBreaks(value);
    const std::string_view lineBreak = LineBreakOf(text);
    const std::vector<Line> lines = LinesOf(text);
    const auto span = FindSection(text, lines, section);
    std::string result;

    if (!span) {
        result = text;
        // A last line without a break gets one first, or the header would be glued to it. A text
        // that is empty or only the byte-order mark takes the header directly.
        if (!result.empty() && result.back() != '\n' && result.back() != '\r' &&
            result != Utf8Bom) {
            result += lineBreak;
        }
        result += "[" + std::string(section) + "]" + std::string(lineBreak);
        result += std::string(key) + "=" + cleanValue + std::string(lineBreak);
        return result;
    }

    if (const auto equals = FindKey(text, lines, *span, key)) {
        std::size_t lineEnd = text.find_first_of("\r\n", *equals);
        if (lineEnd == std::string_view::npos) {
            lineEnd = text.size();
        }
        // Blanks before the "=" stay, while everything behind it up to the break is replaced, old
        // quotes included: "a = 1" set to 2 has its sign at offset 2 and becomes "a =2".
        result = text.substr(0, *equals + 1);
        result += cleanValue;
        result += text.substr(lineEnd);
        return result;
    }

    // After the section's last line that is not blank (its header at least), so that the
    // blank lines that part it from the next section stay below.
    std::size_t last = span->header;
    for (std::size_t i = span->header + 1; i < span->endLine; ++i) {
        if (!Trim(text.substr(lines[i].start, lines[i].end - lines[i].start)).empty()) {
            last = i;
        }
    }
    const Line& after = lines[last];
    // The new line goes in at the start of the line after the last filled one, so the two slices
    // together hold the old text in full.
    result = text.substr(0, after.next);
    if (after.next == after.end) {
        result += lineBreak;  // the last line of the text had no break
    }
    result += std::string(key) + "=" + cleanValue + std::string(lineBreak);
    result += text.substr(after.next);
    return result;
}

}  // namespace glyphwell
