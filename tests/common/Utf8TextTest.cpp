/*
 * Checks the UTF-8 helpers with small inputs written out as bytes. Tables hold the well-formed and
 * malformed cases, and AppendUtf8's output is also fed to IsValidUtf8, so writer and checker must
 * agree. Bad input to the converters has to come out as U+FFFD and not stop the conversion.
 */
#include <gtest/gtest.h>

#include "common/Utf8Text.h"

namespace glyphwell {
namespace {

struct Utf8Case {
    const char* what;
    std::string bytes;
    bool valid;
};

TEST(IsValidUtf8, AcceptsOnlyWellFormedShortestForms) {
    // The overlong rows both spell 0x2F, which fits in one byte. ED A0 80 would be U+D800, and F4
    // 90 80 80 would be U+110000, one past the highest code point.
    const Utf8Case cases[] = {
        {"empty", "", true},
        {"ASCII", "words\":", true},
        {"Chinese", "通用文字识别", true},
        {"four bytes", "\xF0\x9F\x98\x80", true},
        {"highest code point", "\xF4\x8F\xBF\xBF", true},
        {"lone continuation", "\x80", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"truncated at the end", "ok\xE6\x96", false},
        {"bad second continuation", "\xE6\x96\x41", false},
        {"byte FF", "\xFF", false},
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.what;
    }
}

TEST(AppendUtf8, WritesEachLengthClass) {
    std::string out;
    // One code point for each length from one to four bytes; U+00E9, for instance, becomes C3 A9.
    for (const char32_t code : {U'A', U'\u00E9', U'\u8BC6', U'\U0001F600'}) {
        AppendUtf8(out, code);
    }
    EXPECT_EQ(out, "A\xC3\xA9\xE8\xAF\x86\xF0\x9F\x98\x80");
    EXPECT_TRUE(IsValidUtf8(out));
}

TEST(Utf16FromUtf8, EachLengthClassAndBadBytes) {
    EXPECT_EQ(Utf16FromUtf8("A\xC3\xA9\xE8\xAF\x86\xF0\x9F\x98\x80"), u"A\u00E9\u8BC6\U0001F600");
    // FF, E6 and 96 each give their own U+FFFD: the cut-off sequence E6 96 counts as two bad
    // bytes, not one.
    EXPECT_EQ(Utf16FromUtf8("a\xFF\xE6\x96"), u"a\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(Utf16FromUtf8(""), u"");
}

// The conversion runs while the table is built, so functions with different parameters can share
// one loop.
struct ToUtf8Case {
    const char* what;
    std::string out;
    std::string expected;
};

TEST(ToUtf8, BadInputBecomesReplacementCharacters) {
    const std::string replacement = "\xEF\xBF\xBD";
    // UTF-16 inputs with zero bytes need an explicit length, or the string would end at the first
    // zero. After a lone high surrogate the following A must survive.
    const ToUtf8Case cases[] = {
        {"lossy: well-formed kept", Utf8Lossy("a\xE8\xAF\x86"), "a\xE8\xAF\x86"},
        {"lossy: each bad byte", Utf8Lossy("a\xFF\xE6\x96"),
         "a" + replacement + replacement + replacement},
        {"Latin-1", Latin1ToUtf8("caf\xE9\x80"), "caf\xC3\xA9\xC2\x80"},
        {"UTF-16 LE pair", Utf16ToUtf8(std::string("\x3D\xD8\x00\xDE", 4), false),
         "\xF0\x9F\x98\x80"},
        {"UTF-16 BE pair", Utf16ToUtf8(std::string("\xD8\x3D\xDE\x00", 4), true),
         "\xF0\x9F\x98\x80"},
        {"UTF-16 lone high surrogate",
         Utf16ToUtf8(std::string("\x3D\xD8"
                                 "A\x00",
                                 4),
                     false),
         replacement + "A"},
        {"UTF-16 lone low surrogate", Utf16ToUtf8(std::string("\x00\xDE", 2), false), replacement},
        {"UTF-16 odd last byte dropped",
         Utf16ToUtf8(std::string("A\x00"
                                 "B",
                                 3),
                     false),
         "A"},
    };
    for (const ToUtf8Case& c : cases) {
        EXPECT_EQ(c.out, c.expected) << c.what;
    }
}

}  // namespace
}  // namespace glyphwell
