/*
 * Builds the texts of a capture's notification from recognised lines or a failure message. Both
 * ways pass the body through NotificationText, which cleans and shortens it, while the clipboard
 * text is joined from the untouched lines. Markup escaping is a separate step, so the bodies built
 * here are still unescaped.
 */
#include "ui/QuickCaptureNotice.h"

#include "common/Utf8Text.h"

namespace glyphwell {
namespace {

bool IsControl(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code < 0xA0);
}

}  // namespace

std::string NotificationText(std::string_view text, std::size_t limit) {
    std::string shown;
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 0;
        char32_t code = DecodeUtf8Sequence(text.substr(at), length);
        // A replacement character really present in the text is kept; one that only stands for
        // undecodable bytes is dropped.
        const bool noUtf8 = code == U'\uFFFD' && text.substr(at, length) != "\uFFFD";
        at += length;
        if (code == U'\r') {
            if (at < text.size() && text[at] == '\n') {
                continue;  // CR LF is one line end
            }
            code = U'\n';
        } else if (code == U'\t') {
            code = U' ';
        }
        if (noUtf8 || (code != U'\n' && IsControl(code))) {
            continue;
        }
        // Tested only when another character is due, so with limit 3 "abc" stays whole and "abcd"
        // becomes "abc" plus the ellipsis, which is not counted.
        if (count == limit) {
            return shown + "\u2026";
        }
        AppendUtf8(shown, code);
        ++count;
    }
    return shown;
}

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
            NotificationText(lines.front(), NoticeLineLength), std::move(text)};
}

QuickCaptureNotice NoticeForFailure(std::string_view productName, std::string_view message) {
    return {std::string(productName), NotificationText(message, NoticeMessageLength), {}};
}

std::string EscapedForNotificationMarkup(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    // One pass over the input, so the "&" of an inserted "&lt;" is not escaped again.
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
