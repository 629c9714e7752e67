#include "service/RecognitionPayloadLines.h"

#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#include "common/Base64Layout.h"
#include "imaging/Base64Avx2.h"
#include "service/FormEncodingTable.h"

namespace glyphwell::payload {
namespace {

// The body text of every 12-bit value: the form encoding of its two base64 characters (2 to
// 6 characters), with the count in the last byte, so one 8-byte copy writes it.
constexpr std::array<std::array<char, 8>, 4096> BodyPairTable = [] {
    std::array<std::array<char, 8>, 4096> table{};
    for (std::size_t v = 0; v < 4096; ++v) {
        std::size_t length = 0;
        for (const char c : {base64::Alphabet[v >> 6], base64::Alphabet[v & 63]}) {
            const form::Encoded& code = form::EncodedTable[static_cast<unsigned char>(c)];
            for (std::uint32_t i = 0; i < code.length; ++i) {
                table[v][length++] = code.text[i];
            }
        }
        table[v][7] = static_cast<char>(length);
    }
    return table;
}();

constexpr std::string_view EncodedLineBreak = "%0D%0A";

}  // namespace

char* EncodeLinesScalar(const std::uint8_t* in, std::size_t lines, char* body) {
    for (; lines > 0; --lines, in += base64::LineBytes) {
        base64::ForEachHalfOfLine(in, [&body](unsigned v) {
            // One load for text and count; the count byte lands past the text, where the
            // next copy overwrites it.
            std::uint64_t entry;
            std::memcpy(&entry, BodyPairTable[v].data(), 8);
            std::memcpy(body, &entry, 8);
            body += std::endian::native == std::endian::little ? entry >> 56 : entry & 0xFF;
        });
        std::memcpy(body, EncodedLineBreak.data(), EncodedLineBreak.size());
        body += EncodedLineBreak.size();
    }
    return body;
}

LineEncoder ChooseLineEncoder() {
    return base64::HasAvx2LineEncoder() ? EncodeLinesAvx2 : EncodeLinesScalar;
}

}  // namespace glyphwell::payload
