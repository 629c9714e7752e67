/*
 * Checks the quoted-printable encoder against a table of values and their exact encoded text. Each
 * case runs as a test of its own, named by its label, and compares the whole string, line breaks
 * included. The cases circle the places where the rules meet: the end of the value, the start of a
 * line and the length at which a line is broken.
 */
#include <gtest/gtest.h>

#include <string>

#include "service/QuotedPrintable.h"

namespace glyphwell {
namespace {

struct QpCase {
    const char* label;
    std::u16string value;
    std::string encoded;
};

// Shows the label in GoogleTest's messages, since the values hold control bytes that would not
// print well.
void PrintTo(const QpCase& c, std::ostream* os) {
    *os << c.label;
}

class QuotedPrintableValue : public testing::TestWithParam<QpCase> {};

TEST_P(QuotedPrintableValue, EncodesExactly) {
    EXPECT_EQ(EncodeQuotedPrintableValue(GetParam().value), GetParam().encoded);
}

// Letters gives the input and Ascii its expected encoding, so the same count on both sides
// describes an unbroken stretch.
std::u16string Letters(std::size_t count) {
    return std::u16string(count, u'a');
}
std::string Ascii(std::size_t count) {
    return std::string(count, 'a');
}

// A value that is not empty ends in a line break. A line breaks as soon as it holds 70 characters,
// even with nothing left to write, so Length70 ends in "=" and two line breaks. In TripleAcross70,
// 68 letters and "=3D" make 71 before the break. A space or tab is encoded only where the value
// ends; in SpaceAt70 the "=" of the soft break follows the space, which may then stay. A dot is
// encoded at the start of every line, soft-broken ones included.
INSTANTIATE_TEST_SUITE_P(
    Values, QuotedPrintableValue,
    testing::Values(
        QpCase{"Empty", u"", ""}, QpCase{"Grant", u"client_credentials", "client_credentials\r\n"},
        QpCase{"PrintableAsciiButEquals", u"!~09AZaz_-/:\"'<>@[]{}|\\^`*+,;?&%$#()",
               "!~09AZaz_-/:\"'<>@[]{}|\\^`*+,;?&%$#()\r\n"},
        QpCase{"Equals", u"a=b=", "a=3Db=3D\r\n"}, QpCase{"DotAtStart", u".ab.c", "=2Eab.c\r\n"},
        QpCase{"InnerSpaceAndTab", u"a b\tc", "a b\tc\r\n"},
        QpCase{"TrailingSpace", u"ab ", "ab=20\r\n"}, QpCase{"TrailingTab", u"ab\t", "ab=09\r\n"},
        QpCase{"OnlySpaces", u"  ", " =20\r\n"},
        QpCase{"ControlBytes", std::u16string(u"\0\x01\r\n\x1F", 5), "=00=01=0D=0A=1F\r\n"},
        QpCase{"HighBytes", u"\x7F\x80\xA0\xE9\xFF", "=7F=80=A0=E9=FF\r\n"},
        QpCase{"AboveLatin1", u"a\u0100中b", "a??b\r\n"},
        QpCase{"SurrogatePair", u"x\U0001F600", "x??\r\n"},
        QpCase{"Length69", Letters(69), Ascii(69) + "\r\n"},
        QpCase{"Length70", Letters(70), Ascii(70) + "=\r\n\r\n"},
        QpCase{"Length71", Letters(71), Ascii(70) + "=\r\na\r\n"},
        QpCase{"Length140", Letters(140), Ascii(70) + "=\r\n" + Ascii(70) + "=\r\n\r\n"},
        QpCase{"DotAfterSoftBreak", Letters(70) + u".b.", Ascii(70) + "=\r\n=2Eb.\r\n"},
        // A triple is written whole: the line then runs past 70 before it breaks.
        QpCase{"TripleAcross70", Letters(68) + u"=bc", Ascii(68) + "=3D=\r\nbc\r\n"},
        QpCase{"TripleEndingAt70", Letters(67) + u"=b", Ascii(67) + "=3D=\r\nb\r\n"},
        QpCase{"TrailingSpaceAfterBreak", Letters(70) + u" ", Ascii(70) + "=\r\n=20\r\n"},
        QpCase{"SpaceAt70", Letters(69) + u" b", Ascii(69) + " =\r\nb\r\n"}),
    [](const testing::TestParamInfo<QpCase>& caseInfo) {
        return std::string(caseInfo.param.label);
    });

}  // namespace
}  // namespace glyphwell
