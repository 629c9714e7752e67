// The style lookup and the two message forms: what the user sees in each box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "common/Errors.h"
#include "ui/MessageBoxes.h"
#include "ui/StyleManager.h"

namespace glyphwell {
namespace {

// The other fields mean something only when `shown` is true; the defaults stand for no box having
// appeared.
struct SeenBox {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Runs `show` (which opens a modal box) and reads the box while it is open, then closes it.
SeenBox WhileBoxIsOpen(const std::function<void()>& show) {
    SeenBox seen;
    QTimer poll;
    poll.setInterval(10);
    // show() blocks in the modal box's own event loop, and the timer keeps firing there, which is
    // how the box can be read while the call is still waiting.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Null while no modal window is up or the active one is not a message box; the next tick
        // looks again.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* button : box->buttons()) {
            // Button texts may carry an & that marks the shortcut key, so it is removed before the
            // comparison. Names are appended, so `show` should open one box at most.
            seen.buttons << button->text().remove(QLatin1Char('&'));
        }
        // Ends the box's event loop, which lets show() return.
        box->done(0);
    });
    poll.start();
    QTimer::singleShot(5000, [&] { poll.stop(); });  // never hang if no box comes
    show();
    QApplication::processEvents();
    return seen;
}

TEST(Style, FoundByNameWithoutRegardToCase) {
    // The cast needs the running instance to be a QApplication, as style sheets belong to that
    // class.
    auto& application = *qobject_cast<QApplication*>(QCoreApplication::instance());
    for (const char* name : {"Sapphire Kamri", "sapphire kamri", "SAPPHIRE KAMRI"}) {
        // Cleared for every spelling, or the sheet left by the previous one would satisfy the
        // check below.
        application.setStyleSheet(QString());
        const SeenBox seen = WhileBoxIsOpen(
            [&] { EXPECT_TRUE(TrySetStyle(application, QString::fromUtf8(name), true)) << name; });
        EXPECT_FALSE(seen.shown);
        EXPECT_FALSE(application.styleSheet().isEmpty());
    }
    // The application object outlives this test, so the sheet is taken off again for the tests
    // that follow.
    application.setStyleSheet(QString());
}

TEST(Style, MissingStyleSaysSoWithACloseButtonAndKeepsTheSystemLook) {
    auto& application = *qobject_cast<QApplication*>(QCoreApplication::instance());
    // Starting from an empty sheet lets the last check show that the failed lookup set nothing.
    application.setStyleSheet(QString());
    const SeenBox seen = WhileBoxIsOpen(
        [&] { EXPECT_FALSE(TrySetStyle(application, QStringLiteral("Ruby Dusk"), true)); });
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QStringLiteral("Style 'Ruby Dusk' not found"));
    EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("Close")});
    EXPECT_TRUE(application.styleSheet().isEmpty());
}

TEST(PlainMessage, HasTheTitleNoIconAndOneOkButton) {
    const SeenBox seen =
        WhileBoxIsOpen([] { ShowPlainMessage(QStringLiteral("剪贴板中没有图片!")); });
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QStringLiteral("Glyphwell"));
    EXPECT_EQ(seen.text, QStringLiteral("剪贴板中没有图片!"));
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    // The whole list is compared, so an additional button would fail the test too.
    EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("OK")});
}

TEST(ErrorReport, ShowsTheMessageWithAPeriodTheErrorIconAndOk) {
    const SeenBox seen = WhileBoxIsOpen(
        [] { ReportException(std::make_exception_ptr(Error("HTTP/1.1 404 Not Found"))); });
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QStringLiteral("Glyphwell"));
    EXPECT_EQ(seen.text, QStringLiteral("HTTP/1.1 404 Not Found."));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("OK")});
}

TEST(ErrorReport, SilentKindShowsNothingAndReleasesTheMouse) {
    QWidget grabber;
    // Qt lets only a visible widget grab the mouse, so it is shown first.
    grabber.show();
    grabber.grabMouse();
    const SeenBox seen = WhileBoxIsOpen([] { ReportException(std::make_exception_ptr(Abort())); });
    EXPECT_FALSE(seen.shown);
    // Checked while `grabber` is still alive, since destroying it would release the mouse as well.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

}  // namespace
}  // namespace glyphwell
