#pragma once

#include <string>
#include <string_view>

namespace glyphwell {

// Recognised lines (UTF-8, separated by "\n", "\r\n", "\r", U+2028 or U+2029) joined back
// into the paragraph they were wrapped from:
// - each line loses the spaces at its ends (ASCII, no-break, ideographic and the like);
// - between two lines comes nothing when either side is CJK (Han, kana, bopomofo, CJK and
//   full-width punctuation and forms), else one space, as between Latin words, digits,
//   Hangul (Korean separates its words) and other scripts;
// - punctuation and quotation marks that belong to neither (ASCII punctuation, curly
//   quotes, ellipsis) take the side of the nearest letter in their line: "你好," joins
//   the next line as "你好" would, "Hello," as "Hello" would;
// - no space after an opening bracket, a slash or a dash (–, —) at the end of a line, nor
//   before closing punctuation (, . ; : ! ? ) ] } %) at the start of the next;
// - a Latin word hyphenated at the end of a line ("recog-" + "nition") is joined without
//   its hyphen when the next line goes on in lower case and the word holds no hyphen of its
//   own; otherwise ("Jean-" + "Paul", "COVID-" + "19", "state-of-the-" + "art") the hyphen
//   stays and nothing is put between. A soft hyphen at a line end always goes.
// A blank line (or several) ends a paragraph: the paragraphs come out one a line, joined by
// "\n", with no blank line before, between or after them. Bytes that are not UTF-8 are kept
// as they are and count as letters of a spaced script.
std::string JoinIntoParagraphs(std::string_view lines);

}  // namespace glyphwell
