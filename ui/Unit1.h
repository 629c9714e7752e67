#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>

#include "capture/DesktopCapture.h"
#include "capture/SelectionLogic.h"
#include "imaging/PreviewBitmap.h"
#include "localocr/LocalEngine.h"
#include "service/RecognitionClient.h"
#include "ui/KindItemDelegate.h"
#include "ui/OpenDialog.h"
#include "ui/PreviewImage.h"
#include "ui/PreviewPanning.h"
#include "ui/PreviewScrollBox.h"
#include "ui/ResultMemo.h"

namespace glyphwell {

// The main window. Controls are members in their design order (each parent before its
// children), so they are destroyed children first; handlers are slots named after
// control and event. Each handler group lives in its own Unit1*.cpp file.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The creation handler; start-up calls it once, after the constructor, before the
    // window is shown. It sets the product's name and the window title before it reads
    // Config.ini and then set.dat, so when a read throws, the window still carries its
    // title, and a failed Config.ini read leaves the token field empty.
    void FormCreate();

    // Capture: the overlay runs modally and writes the preview through SetPreviewPicture.
    // On a Wayland desktop the overlays show the portal's picture: `prepared` is a capture
    // prepared beforehand (the click prepares it while the window is away), else one is
    // prepared here.
    void CaptureRegion(std::optional<DesktopCapture> prepared = std::nullopt);

    // The preview picture of Image1 (nothing at start).
    const std::optional<PreviewBitmap>& PreviewPicture() const { return previewPicture_; }
    void SetPreviewPicture(PreviewBitmap picture);

    // Panel 0 of StatusBar1.
    QString StatusText() const;
    void SetStatusText(const QString& text);

private:
    // Declared first so that it outlives the combo box that draws with it.
    KindItemDelegate kindDelegate_;

public:
    TOpenDialog OpenDialog1;
    QTabWidget PageControl1;
    QWidget TabSheet1;
    QWidget TabSheet2;
    QGroupBox GroupBox1;
    QPushButton Button1;
    QPushButton Button5;
    QPushButton Button2;
    QGroupBox GroupBox2;
    PreviewScrollBox ScrollBox1;
    PreviewImage Image1;
    QStatusBar StatusBar1;
    QGroupBox GroupBox3;
    ResultMemo Memo1;
    QWidget TabSheet3;
    QGroupBox GroupBox4;
    QPushButton Button_GetToken;
    QLineEdit Edit_Token;
    QLineEdit Edit_AppID;
    QLineEdit Edit_SecretKey;
    QLabel Label1;
    QLabel Label2;
    QLabel Label3;
    QPushButton Button4;
    QLabel Label4;
    QLineEdit Edit_SoftVer;
    QPushButton Button3;
    QGroupBox GroupBox5;
    QLabel Label5;
    QPushButton Button6;
    QPushButton Button_ScreenShots;
    QComboBox ComboBox1;

public Q_SLOTS:
    void Button_GetTokenClick();
    void Button2Click();
    void Button5Click();
    void Button1Click();
    void ScrollBox1MouseWheelDown();
    void ScrollBox1MouseWheelUp();
    void Image1MouseDown(int x, int y);
    void Image1MouseUp(int x, int y);
    void Image1MouseMove(int x, int y);
    void Button4Click();
    void Button3Click();
    void Button6Click();
    void Button_ScreenShotsClick();

private:
    void NameControls();
    void BuildLayout();
    void SetTabOrder();
    void BindEvents();
    void LoadSettings();
    void LoadTokenCache();
    // The overlay's ways to the preview, the plain message and the error report.
    void WireOverlay(TfrmLayered& overlay);

    QLabel statusPanel_;  // the one stretching panel of StatusBar1
    std::optional<PreviewBitmap> previewPicture_;
    RecognitionClient client_;
    LocalEngine localEngine_;  // when no token and no AppID are set
    // The capture's selection, kept from one overlay to the next: a release on an overlay
    // that saw no press uses the start point the previous capture left.
    SelectionStart captureSelection_;
    PanState PanStart;
    std::string SoftwareId;
    std::string ProductTitle;
    std::filesystem::path ConfigPath;
};

}  // namespace glyphwell
