// 复制为一段 in the result box's context menu, in the real window on the offscreen
// platform: the menu a right-click opens keeps the standard items and adds this one, which
// puts the lines joined into one paragraph on the clipboard.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTextCursor>
#include <memory>
#include <string>

#include "ui/Unit1.h"

namespace glyphwell {
namespace {

const QString CopyAsParagraphText = QStringLiteral("复制为一段");

class CopyAsParagraph : public testing::Test {
protected:
    // The marker text on the clipboard lets a test tell an untouched clipboard from a written one.
    // A window that is not exposed in time is a fatal failure here, and the test body is then
    // skipped.
    void SetUp() override {
        form_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
        QApplication::clipboard()->setText(QStringLiteral("before"));
    }
    // The active popup belongs to the application, not to the window, so a menu left open could be
    // taken by the next test for its own. This runs while form_ still exists.
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    }

    // The menu a right-click in the middle of Memo1 opens.
    QMenu* RightClickMenu() {
        const QPoint at = form_.Memo1.viewport()->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                form_.Memo1.viewport()->mapToGlobal(at));
        // sendEvent returns only after the handler has run, so the menu must be open by then
        // without a nested event loop; one run by exec would block here. The result is null if no
        // popup is open or it is not a QMenu.
        QApplication::sendEvent(form_.Memo1.viewport(), &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    // The text must match exactly, including any shortcut or ampersand in it; nullptr means that
    // no item has it.
    static QAction* Item(QMenu& menu, const QString& text) {
        for (QAction* action : menu.actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    }
    static std::string ClipboardText() { return QApplication::clipboard()->text().toStdString(); }
    void Select(int start, int end) {
        // textCursor gives a copy, so the selection shows in the box only after setTextCursor. The
        // first setPosition moves the anchor too, the second leaves it at start.
        QTextCursor cursor = form_.Memo1.textCursor();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        form_.Memo1.setTextCursor(cursor);
    }

    TForm1 form_;
};

TEST_F(CopyAsParagraph, KeepsTheStandardItemsAndAddsItsOwnAfterThem) {
    form_.Memo1.ShowText(QStringLiteral("one\ntwo"));
    QStringList standard;
    // The caller owns the menu that createStandardContextMenu returns.
    const std::unique_ptr<QMenu> plain(form_.Memo1.createStandardContextMenu());
    for (const QAction* action : plain->actions()) {
        standard << action->text();
    }
    ASSERT_FALSE(standard.isEmpty());

    QMenu* menu = RightClickMenu();
    ASSERT_NE(menu, nullptr);
    QStringList shown;
    for (const QAction* action : menu->actions()) {
        shown << action->text();
    }
    EXPECT_EQ(shown.mid(0, standard.size()), standard);
    // Fatal, because the next line indexes by this size: with n standard items the separator is at
    // n and the added item at n + 1.
    ASSERT_EQ(shown.size(), standard.size() + 2);
    EXPECT_TRUE(menu->actions()[standard.size()]->isSeparator());
    EXPECT_EQ(shown.last(), CopyAsParagraphText);
}

TEST_F(CopyAsParagraph, PutsTheWholeTextJoinedOnTheClipboard) {
    // Covers each kind of join: nothing is put between Chinese lines or after the Chinese full
    // stop, "hyphen-" and "ated" close up without the hyphen, and "here," and "and" get a space.
    form_.Memo1.ShowText(
        QStringLiteral("识别结果的\n第一段。\nThe second line is hyphen-\nated here,\nand ends."));
    QMenu* menu = RightClickMenu();
    ASSERT_NE(menu, nullptr);
    QAction* item = Item(*menu, CopyAsParagraphText);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_EQ(ClipboardText(), "识别结果的第一段。The second line is hyphenated here, and ends.");
}

TEST_F(CopyAsParagraph, JoinsOnlyTheSelectedLinesWhenThereIsASelection) {
    form_.Memo1.ShowText(QStringLiteral("first\nsecond line\nthird line\nfourth"));
    // "first" and its line end take 6 positions, "second line" and its line end 12 more, and
    // "third line" 10, which makes 28.
    Select(6, 28);  // from "second" to the end of "third line"
    QMenu* menu = RightClickMenu();
    ASSERT_NE(menu, nullptr);
    Item(*menu, CopyAsParagraphText)->trigger();
    EXPECT_EQ(ClipboardText(), "second line third line");
}

TEST_F(CopyAsParagraph, IsOffWhileTheBoxIsEmptyAndLeavesTheClipboardAlone) {
    form_.Memo1.ShowText(QString());
    QMenu* menu = RightClickMenu();
    ASSERT_NE(menu, nullptr);
    QAction* item = Item(*menu, CopyAsParagraphText);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isEnabled());
    item->trigger();  // a disabled action does nothing
    EXPECT_EQ(ClipboardText(), "before");
}

}  // namespace
}  // namespace glyphwell
