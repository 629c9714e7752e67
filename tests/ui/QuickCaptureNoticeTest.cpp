#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/QuickCaptureNotice.h"

namespace glyphwell {
namespace {

struct NoticeCase {
    const char* label;
    std::vector<std::string> lines;
    QuickCaptureNotice notice;
};

TEST(QuickCaptureNotice, TellsHowManyLinesWereCopiedWithTheFirstOne) {
    const std::string longLine(NoticeLineLength + 1, 'a');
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

TEST(QuickCaptureNotice, MarkupCharactersAreEscapedForServersThatReadMarkup) {
    EXPECT_EQ(EscapedForNotificationMarkup("a<b>&c \"d\" '中'"), "a&lt;b&gt;&amp;c \"d\" '中'");
    EXPECT_EQ(EscapedForNotificationMarkup("&amp;"), "&amp;amp;");
}

}  // namespace
}  // namespace glyphwell
