/*
 * Checks the conversion between UTF-8 and wide strings in both directions, including empty,
 * zero-containing and malformed text.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/WideText.h"

namespace glyphwell {
namespace {

TEST(WideText, RoundTripsChineseAndCharactersBeyondTheBasicPlane) {
    const std::string text = "识别结果 A\xF0\x9F\x98\x80 z";  // U+1F600 needs a surrogate pair
    const std::wstring wide = ToWide(text);
    EXPECT_EQ(wide, L"识别结果 A\U0001F600 z");
    EXPECT_EQ(ToUtf8(wide), text);
}

TEST(WideText, EmptyStaysEmpty) {
    EXPECT_EQ(ToWide(""), L"");
    EXPECT_EQ(ToUtf8(L""), "");
}

TEST(WideText, EmbeddedZerosAreKept) {
    // The length is given because construction from a plain literal would stop at the zero.
    const std::string text("a\0b", 3);
    EXPECT_EQ(ToWide(text), std::wstring(L"a\0b", 3));
    EXPECT_EQ(ToUtf8(std::wstring(L"a\0b", 3)), text);
}

TEST(WideText, BrokenInputBecomesReplacementCharacters) {
    EXPECT_EQ(ToWide("a\xFF"
                     "b"),
              L"a\uFFFDb");
    // D800 is a high surrogate with no low one after it; only it is replaced, and b stays.
    EXPECT_EQ(ToUtf8(std::wstring{L'a', wchar_t(0xD800), L'b'}),
              "a\xEF\xBF\xBD"
              "b");
}

}  // namespace
}  // namespace glyphwell
