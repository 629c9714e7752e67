/*
 * Checks how recognised lines or a failure message turn into a notice made of a summary, a body
 * and a text for the clipboard. The body is for display and is cut to a limit, while the clipboard
 * text keeps the lines at full length, joined by line feeds. The filter for displayed text and the
 * escaping for markup are also checked by themselves. Limits count characters, not bytes, and the
 * ellipsis comes on top of them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/QuickCaptureNotice.h"

namespace glyphwell {
namespace {

// The expected notice is filled in the order summary, body, clipboard text.
struct NoticeCase {
    const char* label;
    std::vector<std::string> lines;
    QuickCaptureNotice notice;
};

TEST(QuickCaptureNotice, TellsHowManyLinesWereCopiedWithTheFirstOne) {
    // One character over the limit, the shortest line that has to be cut.
    const std::string longLine(NoticeLineLength + 1, 'a');
    // Each of these characters takes three bytes in UTF-8, so a cut that counted bytes would come
    // too early and could split one.
    const std::string longChinese = [] {
        std::string text;
        for (std::size_t i = 0; i < NoticeLineLength + 5; ++i) {
            text += "字";
        }
        return text;
    }();
    const std::string cutChinese = [] {
        std::string text;
        for (std::size_t i = 0; i < NoticeLineLength; ++i) {
            text += "字";
        }
        return text + "…";
    }();
    // An empty first line still counts and leaves the body empty; the second line does not take
    // its place, and the clipboard text then begins with a line feed. With no lines at all the
    // summary changes instead of reporting a count of 0.
    for (const NoticeCase& c : {
             NoticeCase{"one line", {"第一行"}, {"已复制 1 行文字", "第一行", "第一行"}},
             NoticeCase{"three lines",
                        {"甲", "Second line", "丙"},
                        {"已复制 3 行文字", "甲", "甲\nSecond line\n丙"}},
             NoticeCase{"an empty first line", {"", "b"}, {"已复制 2 行文字", "", "\nb"}},
             NoticeCase{"a long first line",
                        {longLine},
                        {"已复制 1 行文字", std::string(NoticeLineLength, 'a') + "…", longLine}},
             NoticeCase{"a long Chinese line cut between characters",
                        {longChinese, "x"},
                        {"已复制 2 行文字", cutChinese, longChinese + "\nx"}},
             NoticeCase{"exactly the length",
                        {std::string(NoticeLineLength, 'b')},
                        {"已复制 1 行文字", std::string(NoticeLineLength, 'b'),
                         std::string(NoticeLineLength, 'b')}},
             NoticeCase{"no lines: nothing to copy", {}, {"没有识别到文字", "", ""}},
         }) {
        const QuickCaptureNotice notice = NoticeForLines(c.lines);
        EXPECT_EQ(notice.summary, c.notice.summary) << c.label;
        EXPECT_EQ(notice.body, c.notice.body) << c.label;
        EXPECT_EQ(notice.clipboardText, c.notice.clipboardText) << c.label;
    }
}

TEST(QuickCaptureNotice, AFailureGivesItsMessageAndNothingToCopy) {
    const QuickCaptureNotice notice = NoticeForFailure("Glyphwell", "Read timed out.");
    EXPECT_EQ(notice.summary, "Glyphwell");
    EXPECT_EQ(notice.body, "Read timed out.");
    EXPECT_EQ(notice.clipboardText, "");
}

TEST(QuickCaptureNotice, NotificationTextDropsControlCharactersAndIsCut) {
    struct Case {
        const char* label;
        std::string text;
        std::size_t limit;
        std::string shown;
    };
    // CR LF becomes one line end and so does a lone CR. Of an escape sequence only the ESC byte
    // goes, so "[31m" stays readable. The limit applies after dropping: two NULs and "abc" fit a
    // limit of 3 and get no ellipsis. Texts with a NUL inside need the explicit length, or the
    // string would end there.
    for (const Case& c : {
             Case{"plain", "Read timed out.", 20, "Read timed out."},
             Case{"line ends", "a\r\nb\rc\nd", 20, "a\nb\nc\nd"},
             Case{"a tab", "a\tb", 20, "a b"},
             Case{"NUL and escapes", std::string("a\0b\x1b[31mc\x7f", 10), 20, "ab[31mc"},
             Case{"C1 controls",
                  "a\xc2\x85"
                  "b\xc2\x9b"
                  "c",
                  20, "abc"},
             Case{"bytes that are no UTF-8",
                  "a\xff\xc3"
                  "b",
                  20, "ab"},
             Case{"a replacement character stays", "a\uFFFDb", 20, "a\uFFFDb"},
             Case{"cut after the limit", "abcdef", 3, "abc\u2026"},
             Case{"exactly the limit", "abc", 3, "abc"},
             Case{"dropped characters do not count", std::string("\0\0abc", 5), 3, "abc"},
             Case{"Chinese cut between characters", "甲乙丙丁", 2, "甲乙\u2026"},
         }) {
        EXPECT_EQ(NotificationText(c.text, c.limit), c.shown) << c.label;
    }
}

TEST(QuickCaptureNotice, AHugeRefusalIsCutAndCleaned) {
    const std::string reply = "{\"error_msg\":\"" + std::string(200000, 'x') + "\0\x07\"}";
    const QuickCaptureNotice notice = NoticeForFailure("Glyphwell", reply);
    // The part that is kept is plain ASCII, so substr by bytes equals a cut by characters.
    EXPECT_EQ(notice.body, reply.substr(0, NoticeMessageLength) + "\u2026");
    const QuickCaptureNotice lines = NoticeForLines({std::string("a\0\x1b") + "b"});
    EXPECT_EQ(lines.body, "ab");
    EXPECT_EQ(lines.clipboardText, std::string("a\0\x1b") + "b") << "the clipboard has it all";
}

TEST(QuickCaptureNotice, MarkupCharactersAreEscapedForServersThatReadMarkup) {
    // An ampersand made by the escaping must not be escaped again, or "<" would end as "&amp;lt;".
    // Quotes stay as they are.
    EXPECT_EQ(EscapedForNotificationMarkup("a<b>&c \"d\" '中'"), "a&lt;b&gt;&amp;c \"d\" '中'");
    // Text that is already escaped is escaped once more, so the function must be applied exactly
    // once.
    EXPECT_EQ(EscapedForNotificationMarkup("&amp;"), "&amp;amp;");
}

}  // namespace
}  // namespace glyphwell
