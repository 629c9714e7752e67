// The token request body as an independent MIME parser (Python's email package) reads it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "service/MultipartForm.h"
#include "tests/support/HexText.h"
#include "tests/support/PythonOracle.h"

namespace glyphwell {
namespace {

// The bytes a value should decode to: one per UTF-16 code unit, "?" above U+00FF.
std::string Latin1(std::u16string_view value) {
    std::string out;
    for (const char16_t unit : value) {
        out += unit <= 0xFF ? static_cast<char>(unit) : '?';
    }
    return out;
}

// Python's email package parses the message; per part it prints the field name, the
// decoded payload in hex and the count of defects it found, into the oracle's output file.
constexpr const char* ParseScript =
    "import sys, email.parser, email.policy\n"
    "msg = email.parser.BytesParser(policy=email.policy.default).parse(open(sys.argv[1], "
    "'rb'))\n"
    "sys.stdout = open(sys.argv[2], 'w')\n"
    "print('message', len(msg.defects), repr(msg.preamble), repr(msg.epilogue))\n"
    "for part in msg.iter_parts():\n"
    "    name = part.get_param('name', header='content-disposition')\n"
    "    data = part.get_payload(decode=True)\n"
    "    print(name, data.hex(), len(part.defects))\n";

// The message becomes the file the script reads as sys.argv[1], and what the script writes to
// sys.argv[2] comes back as the result.
std::string RunPythonParser(const std::string& message) {
    return oracle::RunPython(ParseScript, message);
}

struct CredentialCase {
    const char* label;
    std::u16string apiKey;
    std::u16string secretKey;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CredentialCase. A failure then shows the label instead of the raw bytes of the struct.
void PrintTo(const CredentialCase& c, std::ostream* os) {
    *os << c.label;
}

class TokenRequestBodyParsed : public ::testing::TestWithParam<CredentialCase> {};

TEST_P(TokenRequestBodyParsed, DecodesToTheSameBytes) {
    const auto& param = GetParam();
    const std::string boundary = MultipartBoundary(LocalDateTime{2019, 11, 1, 12, 0, 0, 0});
    // The parser learns the boundary from the Content-Type header, so the headers and the blank
    // line that ends them must precede the body; without them it could not split the parts.
    const std::string message = "Content-Type: " + TokenRequestContentType(boundary) +
                                "\r\nMIME-Version: 1.0\r\n\r\n" +
                                BuildTokenRequestBody(boundary, param.apiKey, param.secretKey);
    // The first line demands no defects, nothing before the first delimiter and nothing after the
    // closing one. Payloads are compared in hex, so control bytes and line breaks within a value
    // cannot upset the line layout.
    const std::string expected =
        "message 0 None ''\n"
        "grant_type " +
        testing::LowerHexText("client_credentials") + " 0\n" + "client_id " +
        testing::LowerHexText(Latin1(param.apiKey)) + " 0\n" + "client_secret " +
        testing::LowerHexText(Latin1(param.secretKey)) + " 0\n";
    EXPECT_EQ(RunPythonParser(message), expected);
}

std::u16string Repeat(std::u16string_view piece, int times) {
    std::u16string out;
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// ControlAndHighBytes passes the length 6 because its literal starts with a NUL, at which a plain
// literal would end. In LongLines the seventy letters fill an encoded line, so the dot after them
// lands at the start of the next one, where it is written as =2E. Hyphens looks like a delimiter
// line but carries other digits than the boundary in use.
INSTANTIATE_TEST_SUITE_P(
    Values, TokenRequestBodyParsed,
    ::testing::Values(CredentialCase{"Typical", u"Xq3LmT9vRk2pWz7cYb4nHs8J",
                                     u"a7Fk2LpQ9xZr4TmW8vBn3CsJ6hYd1GeU"},
                      CredentialCase{"Empty", u"", u""},
                      CredentialCase{"EqualsAndDots", u".a=b.", u"==.="},
                      CredentialCase{"Whitespace", u" a\tb ", u"\t"},
                      CredentialCase{"ControlAndHighBytes",
                                     std::u16string(u"\0\r\n\x7F\xE9\xFF", 6), u"中文\U0001F600"},
                      CredentialCase{"LongLines", Repeat(u"a", 70) + u"." + Repeat(u"b", 69) + u" ",
                                     Repeat(u"=", 80) + Repeat(u"x ", 40)},
                      CredentialCase{"Hyphens", u"--------010101000000000--", u"--x--"}),
    [](const ::testing::TestParamInfo<CredentialCase>& caseInfo) {
        // GoogleTest wants unique names of letters, digits and underscores here, so a new label
        // must keep to that.
        return std::string(caseInfo.param.label);
    });

}  // namespace
}  // namespace glyphwell
