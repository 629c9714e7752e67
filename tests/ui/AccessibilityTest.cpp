// What assistive technology and scripts read, through Qt's accessibility interface: the
// result box's text exactly as a copy of it gives it, and the main window as a window
// named by its caption.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <algorithm>
#include <ostream>

#include "ui/ResultMemo.h"
#include "ui/Unit1.h"

namespace glyphwell {
namespace {

// Lines are joined, not ended, by the line feed, so count lines hold count - 1 of them and no
// empty last line: Lines(2) is "第0行 line", a line feed, "第1行 line".
QString Lines(qsizetype count) {
    QStringList lines;
    for (qsizetype i = 0; i < count; ++i) {
        lines.append(QStringLiteral("第%1行 line").arg(i));
    }
    return lines.join(u'\n');
}

struct ReadCase {
    const char* name;
    QString text;
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ResultMemoRead : public ::testing::TestWithParam<ReadCase> {};

// The copied text is itself the expected value, so the cases need no expected strings and the test
// holds whatever line breaks a copy yields.
TEST_P(ResultMemoRead, AccessibleTextIsWhatACopyGives) {
    ResultMemo memo;
    memo.ShowText(GetParam().text);
    QApplication::clipboard()->clear();  // an empty box copies nothing
    memo.selectAll();
    memo.copy();
    const QString copied = QApplication::clipboard()->text();

    QAccessibleInterface* memoInterface = QAccessible::queryAccessibleInterface(&memo);
    ASSERT_NE(memoInterface, nullptr);
    QAccessibleTextInterface* text = memoInterface->textInterface();
    ASSERT_NE(text, nullptr);
    const QString read = text->text(0, text->characterCount());
    // Compares inside EXPECT_TRUE so that a failure prints sizes and a position instead of two
    // very long texts. When one text is the start of the other, the position is the shorter one's
    // length.
    EXPECT_TRUE(read == copied)
        << read.size() << " characters read, " << copied.size() << " copied; first difference at "
        << std::mismatch(read.begin(), read.end(), copied.begin(), copied.end()).first -
               read.begin();
    EXPECT_TRUE(memoInterface->text(QAccessible::Value) == copied);
}

// The last two cases sit exactly on ResultMemo's limits, so they follow when those constants
// change.
const ReadCase ReadCases[] = {
    {"Empty", QString()},
    {"OneLine", QStringLiteral("第一行 text")},
    {"ShortLinesAndAnEmptyOne", QStringLiteral("第一行 text\nHe said \"hi\"\n\nlast")},
    {"WindowsOldMacAndParagraphBreaks", QStringLiteral("one\r\ntwo\rthree\u2029four\n")},
    {"LineOfTheBlockBound", QString(ResultMemo::MaxBlockCharacters, u'x') + u'\n' + u'y'},
    {"AsManyLinesAsKeepTheirOwnBlocks", Lines(ResultMemo::MaxLinesOfTheirOwn)},
};

// The names become parts of test names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Texts, ResultMemoRead, ::testing::ValuesIn(ReadCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(MainWindowRead, IsAWindowNamedByItsCaption) {
    TForm1 form;
    form.FormCreate();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&form);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Glyphwell1.04.20191101"));
    EXPECT_GT(window->childCount(), 0);  // and its controls still inside it
}

}  // namespace
}  // namespace glyphwell
