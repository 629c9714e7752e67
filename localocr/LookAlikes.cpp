#include "localocr/LookAlikes.h"

#include <cstddef>
#include <string>

#include "localocr/CjkText.h"

namespace glyphwell {
namespace {

// The recogniser's second choice counts as a close call from this share of the first's
// score on.
constexpr float CloseSecondShare = 0.05f;

enum class Kind { none, lower, upper, digit, other };

char Single(const PlacedCharacter& character) {
    return character.text.size() == 1 ? character.text[0] : '\0';
}

Kind KindOf(char c) {
    if (c >= 'a' && c <= 'z') {
        return Kind::lower;
    }
    if (c >= 'A' && c <= 'Z') {
        return Kind::upper;
    }
    if (c >= '0' && c <= '9') {
        return Kind::digit;
    }
    return c == '\0' || c == ' ' ? Kind::none : Kind::other;
}

bool IsOneLike(char c) {
    return c == '1' || c == 'l' || c == 'I' || c == '|';
}

bool IsZeroLike(char c) {
    return c == '0' || c == 'O' || c == 'o';
}

bool SecondIs(const PlacedCharacter& character, char wanted) {
    return character.runnerUp.size() == 1 && character.runnerUp[0] == wanted &&
           character.runnerUpShare >= CloseSecondShare;
}

// The character's neighbours' kinds, and a run of two of one kind beyond them.
struct Context {
    Kind before = Kind::none;
    Kind after = Kind::none;
    Kind twoBefore = Kind::none;
    Kind twoAfter = Kind::none;
};

Context ContextAt(const std::vector<PlacedCharacter>& characters, std::size_t at) {
    const auto kind = [&](std::ptrdiff_t i) {
        if (i < 0 || static_cast<std::size_t>(i) >= characters.size()) {
            return Kind::none;
        }
        return KindOf(Single(characters[static_cast<std::size_t>(i)]));
    };
    const auto i = static_cast<std::ptrdiff_t>(at);
    return {kind(i - 1), kind(i + 1), kind(i - 2), kind(i + 2)};
}

bool IsEdge(Kind kind) {
    return kind == Kind::none || kind == Kind::other;
}

// What the character should be, or itself.
char Chosen(const PlacedCharacter& character, const Context& c) {
    const char read = Single(character);
    if (IsOneLike(read)) {
        if (c.before == Kind::lower && c.after == Kind::lower) {
            return read == 'I' ? (SecondIs(character, 'l') ? 'l' : 'I') : 'l';
        }
        if (c.before == Kind::digit && c.after == Kind::digit) {
            return '1';
        }
        if (c.before == Kind::upper && c.after == Kind::upper && read == 'l') {
            return 'I';
        }
        // At the end of a word of lower-case letters, or at the start of one.
        const bool endOfWord =
            c.before == Kind::lower && c.twoBefore == Kind::lower && IsEdge(c.after);
        const bool startOfWord =
            IsEdge(c.before) && c.after == Kind::lower && c.twoAfter == Kind::lower;
        if ((endOfWord || startOfWord) && read != 'l' && SecondIs(character, 'l')) {
            return 'l';
        }
        const bool digitRun = (c.before == Kind::digit && IsEdge(c.after)) ||
                              (IsEdge(c.before) && c.after == Kind::digit);
        if (digitRun && read != '1' && SecondIs(character, '1')) {
            return '1';
        }
        return read;
    }
    if (IsZeroLike(read)) {
        if (c.before == Kind::digit && c.after == Kind::digit) {
            return '0';
        }
        if (read == '0' && c.before == Kind::upper && c.after == Kind::upper) {
            return 'O';
        }
        if (read == '0' && c.before == Kind::lower && c.after == Kind::lower) {
            return 'o';
        }
        const bool digitRun = (c.before == Kind::digit && IsEdge(c.after)) ||
                              (IsEdge(c.before) && c.after == Kind::digit);
        if (digitRun && read != '0' && SecondIs(character, '0')) {
            return '0';
        }
    }
    return read;
}

// The ASCII character of a full-width form (U+FF01..U+FF5E), or '\0'.
char AsciiOfFullWidth(const PlacedCharacter& character) {
    const char32_t code = FirstCodePoint(character.text);
    if (code < 0xFF01 || code > 0xFF5E || CodePointCount(character.text) != 1) {
        return '\0';
    }
    return static_cast<char>(code - 0xFEE0);
}

bool IsAsciiLetterOrDigit(char c) {
    const Kind kind = KindOf(c);
    return kind == Kind::lower || kind == Kind::upper || kind == Kind::digit;
}

// Whether the nearest character other than a space in the direction `step` is CJK text that
// is not a full-width letter or digit.
bool CjkBeside(const std::vector<PlacedCharacter>& characters, std::size_t at, int step) {
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(at) + step;
         i >= 0 && static_cast<std::size_t>(i) < characters.size(); i += step) {
        const PlacedCharacter& other = characters[static_cast<std::size_t>(i)];
        if (other.text == " ") {
            continue;
        }
        return IsCjkText(other.text) && !IsAsciiLetterOrDigit(AsciiOfFullWidth(other));
    }
    return false;
}

bool IsGreek(const PlacedCharacter& character) {
    const char32_t code = FirstCodePoint(character.text);
    return code >= 0x0370 && code <= 0x03FF;
}

bool GreekBeside(const std::vector<PlacedCharacter>& characters, std::size_t at) {
    return (at > 0 && IsGreek(characters[at - 1])) ||
           (at + 1 < characters.size() && IsGreek(characters[at + 1]));
}

// Full-width letters and digits become ASCII, and so does full-width punctuation between
// Latin text: the recogniser reads them in some Latin fonts, where Chinese has none.
void ToAsciiForms(std::vector<PlacedCharacter>& characters) {
    std::vector<char> ascii(characters.size(), '\0');
    for (std::size_t at = 0; at < characters.size(); ++at) {
        // A Greek theta where Latin text has a slashed or dotted zero.
        if ((characters[at].text == "\u03B8" || characters[at].text == "\u0398") &&
            !GreekBeside(characters, at)) {
            ascii[at] = '0';
            continue;
        }
        const char c = AsciiOfFullWidth(characters[at]);
        if (c != '\0' && (IsAsciiLetterOrDigit(c) ||
                          (!CjkBeside(characters, at, -1) && !CjkBeside(characters, at, 1)))) {
            ascii[at] = c;
        }
    }
    // The recogniser puts a space between full-width characters as between Chinese ones:
    // between two of them made ASCII, the gap in the picture decides instead.
    std::vector<bool> dropped(characters.size(), false);
    for (std::size_t at = 1; at + 1 < characters.size(); ++at) {
        dropped[at] = characters[at].text == " " && ascii[at - 1] != '\0' && ascii[at + 1] != '\0';
    }
    for (std::size_t at = 0; at < characters.size(); ++at) {
        if (ascii[at] != '\0') {
            characters[at].text = std::string(1, ascii[at]);
        }
    }
    std::size_t at = 0;
    std::erase_if(characters, [&](const PlacedCharacter&) { return dropped[at++]; });
}

}  // namespace

// Three straight strokes standing alone, not all the same, are the quotes that open or
// close a Python string ("\"\"\"" read as "1I1"): no word or number is made of them.
void TripleQuotes(std::vector<PlacedCharacter>& characters) {
    const auto stroke = [](const PlacedCharacter& c) {
        const char read = Single(c);
        return IsOneLike(read);
    };
    const auto alone = [&](std::ptrdiff_t i) {
        return i < 0 || static_cast<std::size_t>(i) >= characters.size() ||
               characters[static_cast<std::size_t>(i)].text == " ";
    };
    for (std::size_t at = 0; at + 3 <= characters.size(); ++at) {
        const auto i = static_cast<std::ptrdiff_t>(at);
        if (!alone(i - 1) || !alone(i + 3) || !stroke(characters[at]) ||
            !stroke(characters[at + 1]) || !stroke(characters[at + 2])) {
            continue;
        }
        if (characters[at].text == characters[at + 1].text &&
            characters[at + 1].text == characters[at + 2].text) {
            continue;  // "111", "lll"
        }
        for (std::size_t q = at; q < at + 3; ++q) {
            characters[q].text.assign(1, '"');
        }
    }
}

void ChooseLookAlikes(std::vector<PlacedCharacter>& characters) {
    ToAsciiForms(characters);
    TripleQuotes(characters);
    std::vector<char> chosen(characters.size(), '\0');
    for (std::size_t at = 0; at < characters.size(); ++at) {
        const char read = Single(characters[at]);
        if (IsOneLike(read) || IsZeroLike(read)) {
            chosen[at] = Chosen(characters[at], ContextAt(characters, at));
        }
    }
    // Decided on what was read, then applied: a choice does not sway its neighbour's.
    for (std::size_t at = 0; at < characters.size(); ++at) {
        if (chosen[at] != '\0') {
            characters[at].text = std::string(1, chosen[at]);
        }
    }
}

}  // namespace glyphwell
