#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace glyphwell {

// What the one-gesture capture tells the user once the recognition is done: the desktop
// notification's two texts (UTF-8), and the text it puts on the clipboard.
struct QuickCaptureNotice {
    std::string summary;
    std::string body;
    std::string clipboardText;  // empty: the clipboard is left as it was
};

// The longest first line a notification shows, in code points; a longer one ends in "…".
inline constexpr std::size_t NoticeLineLength = 120;
// The longest failure message a notification shows, in code points: room for a message
// and its reason, never a whole reply.
inline constexpr std::size_t NoticeMessageLength = 3 * NoticeLineLength;

// Recognised lines: all of them on the clipboard, one a line as the result box shows them;
// "已复制 N 行文字" with the first line. No lines: nothing to copy, and the notification
// says so.
[[nodiscard]] QuickCaptureNotice NoticeForLines(const std::vector<std::string>& lines);

// A recognition that failed or was refused: its message, cut after NoticeMessageLength
// code points, and the clipboard left alone.
[[nodiscard]] QuickCaptureNotice NoticeForFailure(std::string_view productName,
                                                  std::string_view message);

// The text as a notification body shows it: line ends as "\n", a tab as a space, every
// other control character (NUL included) and each byte that is no UTF-8 left out, and at
// most `limit` code points, a cut text ending in "…".
[[nodiscard]] std::string NotificationText(std::string_view text, std::size_t limit);

// A notification server that takes markup in the body reads "&", "<" and ">" as markup:
// the text escaped for it.
[[nodiscard]] std::string EscapedForNotificationMarkup(std::string_view text);

}  // namespace glyphwell
