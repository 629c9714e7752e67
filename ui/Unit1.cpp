#include "ui/Unit1.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include "capture/QtImageBridge.h"
#include "common/ProductSettings.h"
#include "service/RecognitionKinds.h"
#include "ui/KindItemDelegate.h"
#include "ui/MainWindowAccessibility.h"
#include "ui/Reported.h"
#include "ui/Unit1Places.h"
#include "ui/Utf8QString.h"

namespace glyphwell {

namespace {

// Tahoma 8 pt where installed; otherwise a face that renders the Chinese texts with
// simplified-Chinese glyph shapes.
QFont WindowFont() {
    QFont font;
    QStringList families;
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) {
        families << QStringLiteral("Tahoma");
    }
    families << QStringLiteral("Noto Sans CJK SC") << QStringLiteral("WenQuanYi Micro Hei")
             << QStringLiteral("Microsoft YaHei") << QStringLiteral("SimSun");
    font.setFamilies(families);
    font.setPointSize(8);
    return font;
}

// A docked-fill container layout without margins or spacing.
QVBoxLayout* DockLayout(QWidget* parent, const QMargins& margins = {}) {
    auto layout = std::make_unique<QVBoxLayout>();
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    parent->setLayout(layout.get());  // the parent owns the layout from here on
    return layout.release();
}

void Place(QWidget& control, QWidget& parent, const places::ControlPlace& place) {
    control.setParent(&parent);
    control.setGeometry(place.left, place.top, place.width, place.height);
}

void PlaceLabel(QLabel& label, QWidget& parent, const places::LabelPlace& place,
                const QString& text) {
    label.setParent(&parent);
    label.setText(text);
    label.move(place.left, place.top);
    label.adjustSize();
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    InstallMainWindowAccessibility();
    NameControls();
    BuildLayout();
    SetTabOrder();
    BindEvents();
    BindKeys();
}

TForm1::~TForm1() = default;

void TForm1::NameControls() {
    // Design names, so that tests and accessibility tools can find every control.
    const std::pair<QObject*, const char*> names[] = {
        {this, "Form1"},
        {&PageControl1, "PageControl1"},
        {&TabSheet1, "TabSheet1"},
        {&TabSheet2, "TabSheet2"},
        {&GroupBox1, "GroupBox1"},
        {&Button1, "Button1"},
        {&Button5, "Button5"},
        {&Button2, "Button2"},
        {&GroupBox2, "GroupBox2"},
        {&ScrollBox1, "ScrollBox1"},
        {&Image1, "Image1"},
        {&StatusBar1, "StatusBar1"},
        {&GroupBox3, "GroupBox3"},
        {&Memo1, "Memo1"},
        {&TabSheet3, "TabSheet3"},
        {&GroupBox4, "GroupBox4"},
        {&Button_GetToken, "Button_GetToken"},
        {&Edit_Token, "Edit_Token"},
        {&Edit_AppID, "Edit_AppID"},
        {&Edit_SecretKey, "Edit_SecretKey"},
        {&Label1, "Label1"},
        {&Label2, "Label2"},
        {&Label3, "Label3"},
        {&Button4, "Button4"},
        {&Label4, "Label4"},
        {&Edit_SoftVer, "Edit_SoftVer"},
        {&Button3, "Button3"},
        {&GroupBox5, "GroupBox5"},
        {&Label5, "Label5"},
        {&Button6, "Button6"},
        {&Button_ScreenShots, "Button_ScreenShots"},
        {&ComboBox1, "ComboBox1"},
    };
    for (const auto& [object, name] : names) {
        object->setObjectName(QLatin1String(name));
    }
}

void TForm1::BuildLayout() {
    setFont(WindowFont());
    resize(places::FormWidth, places::FormHeight);

    QVBoxLayout* formLayout = DockLayout(this);
    formLayout->addWidget(&PageControl1, 1);
    formLayout->addWidget(&StatusBar1);
    StatusBar1.setFixedHeight(places::StatusBar1Height);
    StatusBar1.setFont(QApplication::font());  // the status bar keeps the system's font
    StatusBar1.setSizeGripEnabled(true);
    StatusBar1.addWidget(&statusPanel_, 1);  // the one panel stretches over the whole bar
    statusPanel_.setMinimumWidth(50);
    statusPanel_.setTextFormat(Qt::PlainText);  // a status may quote Config.ini

    // Pages in design order; the settings page's tab is never shown nor reachable.
    PageControl1.addTab(&TabSheet1, QStringLiteral("图像识别"));
    PageControl1.addTab(&TabSheet3, QStringLiteral("软件设置"));
    PageControl1.addTab(&TabSheet2, QStringLiteral("关于"));
    PageControl1.setTabVisible(1, false);
    PageControl1.setTabEnabled(1, false);
    PageControl1.setCurrentIndex(0);

    // Image recognition page: two fixed-height groups on top, the result group fills.
    QVBoxLayout* pageLayout = DockLayout(&TabSheet1);
    pageLayout->addWidget(&GroupBox1);
    pageLayout->addWidget(&GroupBox2);
    pageLayout->addWidget(&GroupBox3, 1);
    GroupBox1.setTitle(QStringLiteral("识别语言类型：中英文混合"));
    GroupBox1.setFixedHeight(places::GroupBox1Height);
    // The window cannot be made so narrow that a button of the top row is cut off.
    GroupBox1.setMinimumWidth(places::GroupBox1LeastWidth);
    GroupBox2.setTitle(QStringLiteral("图像预览"));
    GroupBox2.setFixedHeight(places::GroupBox2Height);
    GroupBox3.setTitle(QStringLiteral("识别结果"));

    Place(Button_ScreenShots, GroupBox1, places::Button_ScreenShots);
    Button_ScreenShots.setText(QStringLiteral("区域截图"));
    Place(Button1, GroupBox1, places::Button1);
    Button1.setText(QStringLiteral("粘贴图片"));
    Button1.setToolTip(QStringLiteral("从剪贴板粘贴图片"));
    Place(Button5, GroupBox1, places::Button5);
    Button5.setText(QStringLiteral("打开图片"));
    Button5.setToolTip(QStringLiteral("从文件载入图片"));
    Place(ComboBox1, GroupBox1, places::ComboBox1);
    ComboBox1.setEditable(false);
    ComboBox1.setItemDelegate(&kindDelegate_);
    for (const RecognitionKind& kind : RecognitionKinds) {
        ComboBox1.addItem(Utf8(kind.text));
    }
    ComboBox1.setMaxVisibleItems(static_cast<int>(RecognitionKinds.size()));
    ComboBox1.setCurrentIndex(0);
    Place(Button2, GroupBox1, places::Button2);
    Button2.setText(QStringLiteral("开始识别"));
    Button2.setToolTip(QStringLiteral("提交百度服务器识别文字"));
    Place(Button6, GroupBox1, places::Button6);
    Button6.setText(QStringLiteral("软件更新"));
    Place(Edit_SoftVer, GroupBox1, places::Edit_SoftVer);
    Edit_SoftVer.setText(Utf8(settings::VersionText));
    Edit_SoftVer.setVisible(false);

    // The box and its picture reach the screen in one piece without a buffer of their own:
    // Qt paints every widget of a window into the window's backing store, then copies it.
    QVBoxLayout* previewLayout = DockLayout(&GroupBox2, QMargins(2, 0, 2, 2));
    previewLayout->addWidget(&ScrollBox1);
    ScrollBox1.setFocusPolicy(Qt::NoFocus);
    ScrollBox1.SetContent(&Image1);
    Image1.move(places::Image1.left, places::Image1.top);
    ScrollBox1.UpdateRange();

    QVBoxLayout* resultLayout = DockLayout(&GroupBox3, QMargins(2, 0, 2, 2));
    resultLayout->addWidget(&Memo1);
    Memo1.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1.setTabChangesFocus(true);

    // Settings page (never shown): credentials and the token.
    // Never shown, so its fixed groups do not hold the window's height up on a small screen.
    TabSheet3.setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    QVBoxLayout* settingsLayout = DockLayout(&TabSheet3);
    settingsLayout->addWidget(&GroupBox4);
    settingsLayout->addWidget(&GroupBox5);
    settingsLayout->addStretch(1);
    GroupBox4.setFixedHeight(places::GroupBox4Height);
    GroupBox5.setTitle(QStringLiteral("Token 说明"));
    GroupBox5.setFixedHeight(places::GroupBox5Height);
    PlaceLabel(Label1, GroupBox4, places::Label1, QStringLiteral("AppID"));
    PlaceLabel(Label2, GroupBox4, places::Label2, QStringLiteral("Secret Key"));
    PlaceLabel(Label3, GroupBox4, places::Label3, QStringLiteral("Token"));
    Place(Edit_AppID, GroupBox4, places::Edit_AppID);
    Place(Edit_SecretKey, GroupBox4, places::Edit_SecretKey);
    Place(Edit_Token, GroupBox4, places::Edit_Token);
    Label1.setBuddy(&Edit_AppID);  // the labels name their edits for screen readers
    Label2.setBuddy(&Edit_SecretKey);
    Label3.setBuddy(&Edit_Token);
    Edit_SecretKey.setEchoMode(QLineEdit::Password);  // a secret is never shown in the clear
    Place(Button4, GroupBox4, places::Button4);
    Button4.setText(QStringLiteral("清空Token"));
    Place(Button_GetToken, GroupBox4, places::Button_GetToken);
    Button_GetToken.setText(QStringLiteral("获取Token"));
    Button_GetToken.setToolTip(
        QStringLiteral("从百度获取访问授权码。该码可以保存在记事本内，一个月内有效"));
    Place(Button3, GroupBox4, places::Button3);
    Button3.setText(QStringLiteral("保存配置"));
    PlaceLabel(Label5, GroupBox5, places::Label5, QStringLiteral("Token码,获取一次可以使用1个月."));

    // About page.
    PlaceLabel(
        Label4, TabSheet2, places::Label4,
        Utf8(settings::MakerWebAddress) + QLatin1Char('\n') + Utf8(settings::SupportContact));
    // The capture shortcut, named below the maker's lines once it is known.
    aboutShortcut_.setParent(&TabSheet2);
    aboutShortcut_.setObjectName(QStringLiteral("AboutShortcut"));
    aboutShortcut_.setTextFormat(Qt::PlainText);
    aboutShortcut_.move(places::Label4.left, places::AboutShortcutTop);

    // The dialog matches the patterns in any letter case.
    OpenDialog1.SetFilter(
        QStringLiteral("图片文件"),
        QStringLiteral("*.jpg *.jpeg *.jpe *.png *.gif *.bmp *.webp *.tif *.tiff"));
}

void TForm1::SetTabOrder() {
    // Tab order among siblings: the top row goes 粘贴图片, 打开图片, 开始识别, (the hidden
    // version edit), 软件更新, 区域截图, then the kinds list; then the result box.
    QWidget* order[] = {
        &Button1,   &Button5, &Button2,         &Edit_SoftVer, &Button6,    &Button_ScreenShots,
        &ComboBox1, &Memo1,   &Button_GetToken, &Edit_Token,   &Edit_AppID, &Edit_SecretKey,
        &Button4,   &Button3};
    QWidget::setTabOrder(PageControl1.tabBar(), order[0]);
    for (std::size_t i = 1; i < std::size(order); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
}

void TForm1::BindEvents() {
    // Every handler through Reported: an exception it throws ends in the error report here,
    // never inside Qt.
    const auto click = [this](QPushButton& button, void (TForm1::*handler)()) {
        connect(&button, &QPushButton::clicked, this,
                Reported([this, handler] { (this->*handler)(); }));
    };
    click(Button_ScreenShots, &TForm1::Button_ScreenShotsClick);
    click(Button1, &TForm1::Button1Click);
    click(Button5, &TForm1::Button5Click);
    click(Button2, &TForm1::Button2Click);
    click(Button6, &TForm1::Button6Click);
    click(Button_GetToken, &TForm1::Button_GetTokenClick);
    click(Button4, &TForm1::Button4Click);
    click(Button3, &TForm1::Button3Click);
    ScrollBox1.onWheelDown = Reported([this] { ScrollBox1MouseWheelDown(); });
    ScrollBox1.onWheelUp = Reported([this] { ScrollBox1MouseWheelUp(); });
    Image1.onMouseDown = Reported([this](int x, int y) { Image1MouseDown(x, y); });
    Image1.onMouseMove = Reported([this](int x, int y) { Image1MouseMove(x, y); });
    Image1.onMouseUp = Reported([this](int x, int y) { Image1MouseUp(x, y); });
}

void TForm1::FormCreate() {
    SoftwareId = settings::SoftwareIdentifier;
    ProductTitle = settings::ProductName;
    setWindowTitle(Utf8(ProductTitle) + Edit_SoftVer.text());
    LoadSettings();
    LoadTokenCache();
}

void TForm1::SetPreviewPicture(PreviewBitmap picture) {
    Image1.SetImage(ToDisplayImage(picture));
    previewPicture_ = std::move(picture);
    ScrollBox1.UpdateRange();
}

void TForm1::SetStatusText(const QString& text) {
    statusPanel_.setText(text);
}

void TForm1::Button6Click() {
    const QString address = Utf8(settings::UpdatePageAddress) + QStringLiteral("?v=") +
                            Utf8(SoftwareId) + Edit_SoftVer.text();
    // The outcome is not looked at: with no browser to open it, nothing is said.
    QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

}  // namespace glyphwell
