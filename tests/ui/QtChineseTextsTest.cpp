// Qt's own texts in Chinese once its translation is installed, as the program does at
// start: the message box's button, the file dialog's buttons and the result box's menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

#include "ui/QtTranslations.h"
#include "ui/Unit1.h"

namespace glyphwell {
namespace {

QStringList ButtonTexts(const QWidget& widget) {
    QStringList texts;
    for (const QPushButton* button : widget.findChildren<QPushButton*>()) {
        texts << button->text();
    }
    return texts;
}

TEST(QtChineseTexts, StandardButtonsAndMenusReadChinese) {
    const std::unique_ptr<QTranslator> translator = InstallQtChineseTexts();
    ASSERT_NE(translator, nullptr) << "qtbase_zh_CN.qm (qt6-translations-l10n) not found";

    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Glyphwell"), QStringLiteral("x"),
                    QMessageBox::Ok);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));

    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList buttons = ButtonTexts(dialog);
    EXPECT_TRUE(buttons.contains(QStringLiteral("打开(&O)"))) << buttons.join(u',').toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("取消"))) << buttons.join(u',').toStdString();

    TForm1 form;
    form.Memo1.setPlainText(QStringLiteral("识别的文字"));
    const std::unique_ptr<QMenu> menu = form.Memo1.ContextMenu(QPoint(1, 1));
    QStringList items;  // each text without its shortcut, which follows a tab
    for (const QAction* action : menu->actions()) {
        items << action->text().section(u'\t', 0, 0);
    }
    EXPECT_TRUE(items.contains(QStringLiteral("复制(&C)"))) << items.join(u'|').toStdString();
    EXPECT_TRUE(items.contains(QStringLiteral("复制为一段")));
}

}  // namespace
}  // namespace glyphwell
