#include "ui/QuickCaptureNotice.h"

#include "common/Utf8Text.h"

namespace glyphwell {
namespace {

// At most `limit` code points of the text; a cut one ends in "…".
std::string CutToCodePoints(std::string_view text, std::size_t limit) {
    std::size_t at = 0;
    for (std::size_t count = 0; at < text.size(); ++count) {
        if (count == limit) {
            return std::string(text.substr(0, at)) + "\u2026";
        }
        std::size_t length = 0;
        static_cast<void>(DecodeUtf8Sequence(text.substr(at), length));
        at += length;
    }
    return std::string(text);
}

}  // namespace

QuickCaptureNotice NoticeForLines(const std::vector<std::string>& lines) {
    if (lines.empty()) {
        return {"没有识别到文字", {}, {}};
    }
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            text += '\n';
        }
        text += lines[i];
    }
    return {"已复制 " + std::to_string(lines.size()) + " 行文字",
            CutToCodePoints(lines.front(), NoticeLineLength), std::move(text)};
}

QuickCaptureNotice NoticeForFailure(std::string_view productName, std::string_view message) {
    return {std::string(productName), std::string(message), {}};
}

std::string EscapedForNotificationMarkup(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

}  // namespace glyphwell
