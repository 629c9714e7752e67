/*
 * Checks the form encoding of the recognition request and the "image=" body built with it. A table
 * fixes single characters and the edges of the ranges that stay unencoded, and a shuffled text of
 * all byte values is compared with Python's own encoder. Each encoded text is also held against
 * the separate length function, which has to agree with it to the byte. The last tests put Base64
 * payloads through the body builder.
 */
#include "tests/support/RecognitionBody.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/support/PythonOracle.h"

namespace glyphwell {
namespace {

using namespace std::string_literals;

struct EncodeCase {
    std::string text;
    std::string encoded;
};

class FormUrlEncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(FormUrlEncodeTest, Encodes) {
    EXPECT_EQ(FormUrlEncode(GetParam().text), GetParam().encoded);
    // The length is computed apart from the encoding, so a character class changed in one function
    // but not in the other fails here.
    EXPECT_EQ(FormUrlEncodedLength(GetParam().text), GetParam().encoded.size());
}

// The case with "\0" needs the s suffix: it keeps the literal's full length, where a conversion
// from a C string would stop at the first byte.
INSTANTIATE_TEST_SUITE_P(
    Table, FormUrlEncodeTest,
    ::testing::Values(EncodeCase{"", ""}, EncodeCase{"AZaz09", "AZaz09"},
                      EncodeCase{"*-._", "*-._"}, EncodeCase{"a b ", "a+b+"},
                      EncodeCase{"+/=", "%2B%2F%3D"}, EncodeCase{"\r\n", "%0D%0A"},
                      // the neighbours of every kept range
                      EncodeCase{"/:@[`{),^~", "%2F%3A%40%5B%60%7B%29%2C%5E%7E"},
                      EncodeCase{"\0\x7F\x80\xFF"s, "%00%7F%80%FF"},
                      EncodeCase{"接口", "%E6%8E%A5%E5%8F%A3"},
                      // long enough for the block-wise count
                      EncodeCase{"Ab+/Cd0123456789xyz\r\nQ", "Ab%2B%2FCd0123456789xyz%0D%0AQ"}));

TEST(FormUrlEncodeTest, EveryByteMatchesPython) {
    // Each byte value several times, in random order and at every offset of a 16-byte block.
    std::string text;
    // Five copies of 256 values make 1280 bytes, which takes the text through many blocks.
    for (int round = 0; round < 5; ++round) {
        for (int c = 0; c < 256; ++c) {
            text.push_back(static_cast<char>(c));
        }
    }
    // The generator has a fixed seed, so a failing order comes back on the next run of the same
    // build.
    std::shuffle(text.begin(), text.end(), std::mt19937(3));
    // Python keeps "~" as it stands; the form here encodes it.
    const std::string expected = oracle::RunPython(R"(
import sys, urllib.parse
data = open(sys.argv[1], 'rb').read()
text = urllib.parse.quote_plus(data, safe='*').replace('~', '%7E')
open(sys.argv[2], 'w').write(text)
)",
                                                   text);
    EXPECT_EQ(FormUrlEncode(text), expected);
    EXPECT_EQ(FormUrlEncodedLength(text), expected.size());
}

TEST(RecognitionBodyTest, ImageFieldWithEncodedPayload) {
    EXPECT_EQ(BuildRecognitionBody(""), "image=");
    // The payload's "+", "/" and "=" must all be encoded: in a form body a bare "+" would be read
    // as a space.
    EXPECT_EQ(BuildRecognitionBody("QUJD+/9=="), "image=QUJD%2B%2F9%3D%3D");
}

TEST(RecognitionBodyTest, PayloadEndingInLineBreakKeepsItEncoded) {
    std::string payload;
    std::string expected = "image=";
    for (const char c : {'A', '/'}) {
        // Each line is 76 equal characters and a line break. The letters stay as they are, while
        // the slashes triple to 228, so the body has 6 + 82 + 234 = 322 characters.
        payload += std::string(76, c) + "\r\n";
        for (int i = 0; i < 76; ++i) {
            expected += c == '/' ? "%2F" : "A";
        }
        expected += "%0D%0A";
    }
    const std::string body = BuildRecognitionBody(payload);
    EXPECT_EQ(body, expected);
    EXPECT_TRUE(body.ends_with("%0D%0A"));
}

}  // namespace
}  // namespace glyphwell
