// The result box: long lines split into blocks for display only; the text as given comes
// back from a copy, and no block is longer than the bound.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextBlock>
#include <ostream>

#include "ui/ResultMemo.h"

namespace glyphwell {
namespace {

// The running alphabet makes a lost, doubled or swapped piece show up in a comparison, which a
// single repeated character would not do for a swap.
QString Repeated(qsizetype length, QChar first = u'a') {
    QString text(length, u' ');
    for (qsizetype i = 0; i < length; ++i) {
        text[i] = QChar(first.unicode() + static_cast<char16_t>(i % 26));
    }
    return text;
}

struct SplitCase {
    const char* name;
    QString text;
};

// Prints the name alone, so that a failure does not dump a text of up to a megabyte.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

class ResultMemoText : public ::testing::TestWithParam<SplitCase> {
protected:
    ResultMemo memo_;
};

TEST_P(ResultMemoText, CopiesBackAsGivenWithNoBlockOverTheBound) {
    memo_.ShowText(GetParam().text);
    QString expected = GetParam().text;
    // The pair must go first: replacing the lone \r before it would turn one Windows break into
    // two line feeds.
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    expected.replace(u'\r', u'\n');
    // Compared inside EXPECT_TRUE so that a failure reports the two sizes and not both texts.
    EXPECT_TRUE(memo_.Text() == expected) << memo_.Text().size() << " vs " << expected.size();
    for (QTextBlock block = memo_.document()->begin(); block.isValid(); block = block.next()) {
        // QTextBlock::length() counts the block's separator too, hence the minus one.
        ASSERT_LE(block.length() - 1, ResultMemo::MaxBlockCharacters);
    }
}

// Names are used directly as test names, so they hold letters only. In the surrogate case the
// first half of the pair is the last character within the bound and the second half the first
// beyond it, so a cut made purely by count would part them.
const SplitCase SplitCases[] = {
    {"Empty", QString()},
    {"ShortLines", QStringLiteral("第一行 text\nHe said \"hi\"\n\nlast")},
    {"LineOfExactlyTheBound", Repeated(ResultMemo::MaxBlockCharacters)},
    {"LineOneOverTheBound", Repeated(ResultMemo::MaxBlockCharacters + 1)},
    {"MegabyteLine", Repeated(1 << 20)},
    {"LongLineBetweenShortOnes",
     QStringLiteral("before\n") + Repeated(10000) + QStringLiteral("\nafter\n")},
    {"ManyEmptyLines", QString(100000, u'\n')},
    {"WindowsAndOldMacBreaks", QStringLiteral("one\r\ntwo\rthree\n")},
    {"SurrogatePairAtACut",
     Repeated(ResultMemo::MaxBlockCharacters - 1) + QStringLiteral("\U0001F600") + Repeated(10)},
};

INSTANTIATE_TEST_SUITE_P(Texts, ResultMemoText, ::testing::ValuesIn(SplitCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(SplitForDisplay, GathersShortLinesAndCutsLongOnes) {
    // "ab" and "cd" with a separator make exactly 5 and share block 0. "efghij" is cut after 5,
    // and its rest "j" still has room for "k". Block 2 is listed because it begins with the rest
    // of block 1's line.
    const DisplayText display = SplitForDisplay(u"ab\ncd\nefghij\nk", 5, LineBlocks::Gathered);
    EXPECT_EQ(display.documentText, QStringLiteral("ab\u2028cd\nefghi\nj\u2028k"));
    EXPECT_EQ(display.continuingBlocks, std::vector<int>{2});
}

TEST(SplitForDisplay, GivesEachLineItsOwnBlocksAndCutsLongOnes) {
    // No lines are joined here, so "ab" and "cd" take blocks 0 and 1, "efghi" block 2, and its
    // rest "j" is the continuing block 3.
    const DisplayText display = SplitForDisplay(u"ab\ncd\nefghij\nk", 5, LineBlocks::OneEach);
    EXPECT_EQ(display.documentText, QStringLiteral("ab\ncd\nefghi\nj\nk"));
    EXPECT_EQ(display.continuingBlocks, std::vector<int>{3});
}

TEST(ResultMemo, WrapsAtWordBoundariesOrAnywhere) {
    ResultMemo memo;
    EXPECT_EQ(memo.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

TEST(ResultMemo, CopyOfASelectionAcrossAPieceBoundaryHasNoBreak) {
    ResultMemo memo;
    const QString line = Repeated(ResultMemo::MaxBlockCharacters * 2);
    memo.ShowText(QStringLiteral("x\n") + line);
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(0);
    // characterCount() includes the final block separator, so the last valid position is one less.
    cursor.setPosition(memo.document()->characterCount() - 1, QTextCursor::KeepAnchor);
    // textCursor() returns a copy, so the selection takes effect only once it is set back.
    memo.setTextCursor(cursor);
    memo.copy();
    EXPECT_TRUE(QApplication::clipboard()->text() == QStringLiteral("x\n") + line);
}

}  // namespace
}  // namespace glyphwell
