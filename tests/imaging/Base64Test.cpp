#include "tests/support/Base64.h"
#include "tests/support/RandomBytes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/Base64Layout.h"
#include "imaging/Base64Avx2.h"
#include "tests/support/Base64Lines.h"
#include "tests/support/PythonOracle.h"

namespace glyphwell {
namespace {

using test::RandomBytes;

TEST(Base64Test, MatchesPythonWithTheLineRuleForEveryLength) {
    // Every length up to 200, and lengths around the encoder's chunks of 48 lines.
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 200; ++n) {
        lengths.push_back(n);
    }
    for (const std::size_t n :
         {57u * 48 - 1, 57u * 48, 57u * 48 + 1, 57u * 97 + 55, 57u * 97 + 56, 100000u}) {
        lengths.push_back(n);
    }
    const std::vector<std::uint8_t> data = RandomBytes(100000, 7);
    std::string request(data.begin(), data.end());

    // Python's base64 with CR LF after every 76 characters, and after the last line only
    // when it ends on a whole, unpadded group (the input is a multiple of 57 bytes).
    std::string script = R"(
import base64, sys
data = open(sys.argv[1], 'rb').read()
out = []
for n in [)";
    for (const std::size_t n : lengths) {
        script += std::to_string(n) + ",";
    }
    script += R"(]:
    s = base64.b64encode(data[:n])
    text = b'\r\n'.join(s[i:i + 76] for i in range(0, len(s), 76))
    if n and n % 57 == 0:
        text += b'\r\n'
    out.append(text)
open(sys.argv[2], 'wb').write(b'\0'.join(out))
)";
    const std::string expected = oracle::RunPython(script, request);

    std::size_t at = 0;
    for (const std::size_t n : lengths) {
        const std::size_t end = expected.find('\0', at);
        const std::string text = EncodeBase64Ansi(data.data(), n);
        ASSERT_EQ(text, expected.substr(at, end - at)) << "length " << n;
        EXPECT_EQ(text.size(), 4 * ((n + 2) / 3) + 2 * (n / 57)) << "length " << n;
        EXPECT_EQ(base64::LinedLength(n), text.size()) << "length " << n;
        at = end + 1;
    }
}

// Only one line encoder runs on a given processor; the other must give the same text.
TEST(Base64Test, VectorAndTableLineEncodersAgree) {
    if (!base64::HasAvx2LineEncoder()) {
        GTEST_SKIP() << "no AVX2 on this processor";
    }
    constexpr std::size_t lines = 300;
    const std::vector<std::uint8_t> data = RandomBytes(57 * lines, 11);
    std::string vector(78 * lines, '\0');
    std::string table(78 * lines, '\0');
    EXPECT_EQ(base64::EncodeLinesAvx2(data.data(), lines, vector.data()),
              vector.data() + vector.size());
    EXPECT_EQ(base64::EncodeLinesScalar(data.data(), lines, table.data()),
              table.data() + table.size());
    EXPECT_EQ(vector, table);
}

}  // namespace
}  // namespace glyphwell
