#include "tests/support/RecognitionBody.h"

#include <array>

#include "common/HugePages.h"
#include "service/FormEncodingTable.h"

namespace glyphwell {
namespace {

// Input is encoded piece by piece into a buffer that stays in the first-level cache and then
// appended, so the result is written once and never zero-filled first.
constexpr std::size_t PieceBytes = 4096;

void AppendEncoded(std::string_view text, std::string& out) {
    std::array<char, 3 * PieceBytes + 3> piece;
    for (std::size_t at = 0; at < text.size(); at += PieceBytes) {
        const char* end = form::EncodeForm(text.substr(at, PieceBytes), piece.data());
        out.append(piece.data(), static_cast<std::size_t>(end - piece.data()));
    }
}

std::string WithRoomFor(std::size_t size) {
    std::string text;
    text.reserve(size);
    PreferHugePages(text.data(), text.capacity());
    return text;
}

}  // namespace

std::size_t FormUrlEncodedLength(std::string_view text) {
    std::size_t length = 0;
    for (const char c : text) {
        length += form::EncodedTable[static_cast<unsigned char>(c)].length;
    }
    return length;
}

std::string FormUrlEncode(std::string_view text) {
    std::string encoded = WithRoomFor(FormUrlEncodedLength(text));
    AppendEncoded(text, encoded);
    return encoded;
}

std::string BuildRecognitionBody(std::string_view payload) {
    std::string body = WithRoomFor(RecognitionBodyPrefix.size() + FormUrlEncodedLength(payload));
    body.append(RecognitionBodyPrefix);
    AppendEncoded(payload, body);
    return body;
}

}  // namespace glyphwell
