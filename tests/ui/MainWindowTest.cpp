// The main window's layout, texts, focus order and caption, on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QTest>

#include "ui/Unit1.h"
#include "ui/Unit1Places.h"

namespace glyphwell {
namespace {

// The place the window's table gives a control.
QRect TableRect(const places::ControlPlace& place) {
    return {place.left, place.top, place.width, place.height};
}

// GoogleTest builds a new fixture, and with it a new form, for each test, so a size, page or focus
// changed in one does not reach the next.
class MainWindow : public testing::Test {
protected:
    void SetUp() override {
        form_.FormCreate();
        form_.show();
        form_.activateWindow();
        // Qt reports a focus widget only while one of the application's windows is active, so the
        // keyboard tests depend on this wait. A fatal failure here keeps the test body from
        // running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    }

    QWidget* Focused() const { return QApplication::focusWidget(); }

    TForm1 form_;
};

// One row of the button table. The texts are UTF-8, and an empty tooltip means that the button
// must have none.
struct ButtonCase {
    const char* name;
    QRect place;
    const char* text;
    const char* tooltip;
};

TEST_F(MainWindow, TopRowButtonsHaveTheirPlacesTextsAndTooltips) {
    const ButtonCase cases[] = {
        {"Button_ScreenShots", TableRect(places::Button_ScreenShots), "区域截图", ""},
        {"Button1", TableRect(places::Button1), "粘贴图片", "从剪贴板粘贴图片"},
        {"Button5", TableRect(places::Button5), "打开图片", "从文件载入图片"},
        {"Button2", TableRect(places::Button2), "开始识别", "提交百度服务器识别文字"},
        {"Button6", TableRect(places::Button6), "软件更新", ""},
        {"Button4", TableRect(places::Button4), "清空Token", ""},
        {"Button_GetToken", TableRect(places::Button_GetToken), "获取Token",
         "从百度获取访问授权码。该码可以保存在记事本内，一个月内有效"},
        {"Button3", TableRect(places::Button3), "保存配置", ""},
    };
    for (const ButtonCase& expected : cases) {
        SCOPED_TRACE(expected.name);
        // Finds the button by its object name, so the first column must match the names set in the
        // form exactly.
        auto* button = form_.findChild<QPushButton*>(QLatin1String(expected.name));
        // Ends the whole test, so the rows after a missing button are not checked.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->geometry(), expected.place);
        EXPECT_EQ(button->text(), QString::fromUtf8(expected.text));
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(expected.tooltip));
    }
}

TEST_F(MainWindow, NoOtherControlHasATooltip) {
    // These are the four buttons with a non-empty tooltip in the table above; a tooltip added to
    // or taken from a button has to be changed in both places.
    const QStringList withTooltip{QStringLiteral("Button1"), QStringLiteral("Button5"),
                                  QStringLiteral("Button2"), QStringLiteral("Button_GetToken")};
    // The search is recursive and also returns children that Qt makes for its own widgets, so the
    // name in a failure message may be empty.
    for (QWidget* widget : form_.findChildren<QWidget*>()) {
        if (!withTooltip.contains(widget->objectName())) {
            EXPECT_TRUE(widget->toolTip().isEmpty()) << widget->objectName().toStdString();
        }
    }
}

TEST_F(MainWindow, GroupsAndLabelsCarryTheirTexts) {
    EXPECT_EQ(form_.GroupBox1.title(), QStringLiteral("识别语言类型：中英文混合"));
    EXPECT_EQ(form_.GroupBox2.title(), QStringLiteral("图像预览"));
    EXPECT_EQ(form_.GroupBox3.title(), QStringLiteral("识别结果"));
    EXPECT_EQ(form_.GroupBox4.title(), QString());
    EXPECT_EQ(form_.GroupBox5.title(), QStringLiteral("Token 说明"));
    EXPECT_EQ(form_.Label5.text(), QStringLiteral("Token码,获取一次可以使用1个月."));
    EXPECT_EQ(form_.Label1.text(), QStringLiteral("AppID"));
    EXPECT_EQ(form_.Label2.text(), QStringLiteral("Secret Key"));
    EXPECT_EQ(form_.Label3.text(), QStringLiteral("Token"));
    EXPECT_TRUE(form_.Memo1.toPlainText().isEmpty());
    // Only the position is compared, because the size of the image changes with the picture
    // opened.
    EXPECT_EQ(form_.Image1.pos(), QPoint(places::Image1.left, places::Image1.top));
    EXPECT_FALSE(form_.Memo1.isReadOnly());
    EXPECT_EQ(form_.Memo1.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(MainWindow, RecognitionKindsAreFixedWithTheFirstSelected) {
    const QStringList kinds{QStringLiteral("通用文字识别"),
                            QStringLiteral("通用文字识别（高精度版）"),
                            QStringLiteral("网络图片文字识别"), QStringLiteral("手写文字识别")};
    // Stops here when the counts differ, so the loop compares item by item only between lists of
    // equal length.
    ASSERT_EQ(form_.ComboBox1.count(), kinds.size());
    for (int i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(form_.ComboBox1.itemText(i), kinds[i]);
    }
    EXPECT_EQ(form_.ComboBox1.currentIndex(), 0);
    EXPECT_FALSE(form_.ComboBox1.isEditable());
    EXPECT_EQ(form_.ComboBox1.geometry(), TableRect(places::ComboBox1));
}

TEST_F(MainWindow, CaptionIsProductNameDirectlyFollowedByTheVersion) {
    // The caption is "Glyphwell" and the text of Edit_SoftVer with nothing between them. A new
    // version number has to be changed in both literals here and in the accessibility test of the
    // main window.
    EXPECT_EQ(form_.windowTitle(), QStringLiteral("Glyphwell1.04.20191101"));
    EXPECT_EQ(form_.Edit_SoftVer.text(), QStringLiteral("1.04.20191101"));
    EXPECT_FALSE(form_.Edit_SoftVer.isVisible());
}

TEST_F(MainWindow, SettingsPageIsNeverShownAndCtrlTabCyclesTheTwoVisiblePages) {
    // The hidden page still counts and keeps its index, so there are three pages although only 0
    // and 2 can be reached.
    ASSERT_EQ(form_.PageControl1.count(), 3);
    EXPECT_EQ(form_.PageControl1.tabText(0), QStringLiteral("图像识别"));
    EXPECT_EQ(form_.PageControl1.tabText(1), QStringLiteral("软件设置"));
    EXPECT_EQ(form_.PageControl1.tabText(2), QStringLiteral("关于"));
    EXPECT_FALSE(form_.PageControl1.isTabVisible(1));
    EXPECT_EQ(form_.PageControl1.currentIndex(), 0);

    form_.Button1.setFocus();
    QList<int> visited;
    for (int i = 0; i < 4; ++i) {
        // Starting from page 0, four presses must give 2, 0, 2, 0; a 1 among them would mean that
        // the hidden page had been entered.
        QTest::keyClick(&form_.PageControl1, Qt::Key_Tab, Qt::ControlModifier);
        visited << form_.PageControl1.currentIndex();
    }
    EXPECT_EQ(visited, (QList<int>{2, 0, 2, 0}));
    EXPECT_FALSE(form_.TabSheet3.isVisible());
}

TEST_F(MainWindow, TabKeyVisitsTheTopRowInDesignOrderThenTheKindsAndTheResult) {
    form_.Button1.setFocus();
    // The starting button is noted first, so six presses give the seven names expected below.
    QStringList visited{Focused()->objectName()};
    for (int i = 0; i < 6; ++i) {
        // Each press goes to the widget that has the focus at that moment, so the walk follows the
        // real tab order and one wrong step shows in all the names after it.
        QTest::keyClick(Focused(), Qt::Key_Tab);
        visited << Focused()->objectName();
    }
    EXPECT_EQ(visited.join(QLatin1Char(' ')),
              QStringLiteral("Button1 Button5 Button2 Button6 Button_ScreenShots ComboBox1 Memo1"));
}

TEST_F(MainWindow, StatusPanelStretchesOverTheWholeBar) {
    form_.SetStatusText(QStringLiteral("获取token出错,请联系客服 and a long support contact text"));
    // Lets pending layout work run first, as the widths read below are otherwise those from before
    // the text was set.
    QApplication::processEvents();
    auto* panel = form_.StatusBar1.findChild<QLabel*>();
    ASSERT_NE(panel, nullptr);
    // Half the bar is the bound, which leaves room for margins but fails for a panel only as
    // narrow as a short text.
    EXPECT_GT(panel->width(), form_.StatusBar1.width() / 2);
    EXPECT_EQ(form_.StatusBar1.height(), places::StatusBar1Height);
}

TEST_F(MainWindow, ResizingKeepsTheTwoUpperGroupHeightsAndGivesTheRestToTheResult) {
    // The form goes through these sizes one after the other, so each step also starts from the
    // layout that the last one left.
    for (const QSize size :
         {QSize(places::FormWidth, places::FormHeight), QSize(900, 800), QSize(300, 450)}) {
        form_.resize(size);
        QApplication::processEvents();
        EXPECT_EQ(form_.GroupBox1.height(), places::GroupBox1Height);
        EXPECT_EQ(form_.GroupBox2.height(), places::GroupBox2Height);
        // QRect::bottom() is top + height - 1, so a group at 100 with height 50 has its bottom at
        // 149 and the next one must start at 150, with no gap or overlap.
        EXPECT_EQ(form_.GroupBox3.y(), form_.GroupBox2.geometry().bottom() + 1);
        // The buttons do not move or stretch with the window; Button2 stands for the row.
        EXPECT_EQ(form_.Button2.geometry(), TableRect(places::Button2));
    }
}

}  // namespace
}  // namespace glyphwell
