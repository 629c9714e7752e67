#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/DesktopCapture.h"
#include "capture/GlobalShortcut.h"
#include "capture/SelectionLogic.h"
#include "imaging/PreviewBitmap.h"
#include "localocr/LocalEngine.h"
#include "service/RecognitionClient.h"
#include "session/TokenSession.h"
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
//
// Member names: what the window's design names (the controls, the handlers, PanStart,
// SoftwareId, ProductTitle) keeps the design's spelling; every other member is camelCase
// with a trailing underscore.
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
    // prepared beforehand, else one is prepared here (the click asks for it only once the
    // window is off the screen).
    void CaptureRegion(std::optional<DesktopCapture> prepared = std::nullopt);

    // The one-gesture capture (glyphwell --capture, the shortcut, the tray): the region
    // capture at once (without the wait when the window is not on the screen), then the
    // recognition of the picture with `kind` (else the list's current one), the lines in
    // Memo1, the whole text on the clipboard (and the X11 selection) and a desktop
    // notification; a failure's message goes to the notification instead. Esc or a click
    // ends it with nothing recognised, copied or shown. A request while the window is busy
    // (a capture, a recognition, a message box) is dropped.
    void StartQuickCapture(std::optional<int> kind);

    // Another run changed the settings files: the keys read again into Edit_AppID and
    // Edit_SecretKey, and Edit_Token emptied (its token was fetched with the old keys).
    void ReloadSettings();

    // The preview picture of Image1 (nothing at start).
    const std::optional<PreviewBitmap>& PreviewPicture() const { return previewPicture_; }
    void SetPreviewPicture(PreviewBitmap picture);

    // Panel 0 of StatusBar1.
    void SetStatusText(const QString& text);

    // The capture's global shortcut, as Config.ini's CaptureShortcut names it (the default
    // when the key is missing; empty or "none": no shortcut), held until the window goes;
    // start-up calls it once. A setting that names no usable shortcut, or a shortcut another
    // program holds, is said once in the status line.
    void HoldCaptureShortcut();

    // A picture file handed over by `glyphwell FILE` (at start, or by another process to
    // the running instance): the window comes forward and opens it as a dropped file would
    // be; a failure is reported (Unit1Intake.cpp).
    void OpenHandedPicture(const QString& file);

    // The window shown, restored when minimised, raised and activated: for a picture handed
    // over, a plain second start and the tray (Unit1Intake.cpp). Not during a capture, which
    // puts the window back as it was when it ends.
    void BringForward();

    // The capture shortcut held or asked for ("Ctrl+Alt+Shift+T"), empty when it is off or
    // its setting names none; known once HoldCaptureShortcut ran (Unit1Shortcut.cpp).
    const QString& CaptureShortcutText() const { return captureShortcutText_; }

    // The status line at start, when nothing else said anything: which engine reads the
    // picture with the keys read now, and how to set them (Unit1Settings.cpp).
    void ShowEngineAtStart();

    // The window's height within the screen's free area at its scale: where the screen
    // lacks room for the window's height, the preview gives up what is missing (down to a
    // least height) and the window opens no taller than the area; elsewhere nothing moves
    // (Unit1Fit.cpp). Start-up calls it before the window is centred.
    void FitToScreen();

protected:
    // Drops anywhere on the window, the result box included (Unit1Intake.cpp).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Declared first so that it outlives the combo box that draws with it.
    KindItemDelegate kindDelegate_;

public:
    TOpenDialog OpenDialog1;         // the file-open dialog of 打开图片
    QTabWidget PageControl1;         // the page tabs
    QWidget TabSheet1;               // 图像识别: the recognition page
    QWidget TabSheet2;               // 关于: the about page
    QGroupBox GroupBox1;             // the recognition page's top row
    QPushButton Button1;             // 粘贴图片: paste a picture from the clipboard
    QPushButton Button5;             // 打开图片: open a picture file
    QPushButton Button2;             // 开始识别: recognise the preview picture
    QGroupBox GroupBox2;             // 图像预览: the preview's group
    PreviewScrollBox ScrollBox1;     // the preview's scroll box
    PreviewImage Image1;             // the preview picture, panned by dragging
    QStatusBar StatusBar1;           // the status line
    QGroupBox GroupBox3;             // 识别结果: the result's group
    ResultMemo Memo1;                // the recognised lines
    QWidget TabSheet3;               // 软件设置: the settings page, never shown
    QGroupBox GroupBox4;             // the credentials and the token
    QPushButton Button_GetToken;     // 获取Token: fetch an access token
    QLineEdit Edit_Token;            // the access token
    QLineEdit Edit_AppID;            // the API key
    QLineEdit Edit_SecretKey;        // the secret key
    QLabel Label1;                   // "AppID", names Edit_AppID
    QLabel Label2;                   // "Secret Key", names Edit_SecretKey
    QLabel Label3;                   // "Token", names Edit_Token
    QPushButton Button4;             // 清空Token: empty the token field
    QLabel Label4;                   // the about page's address and contact
    QLineEdit Edit_SoftVer;          // the version text, hidden; part of the caption
    QPushButton Button3;             // 保存配置: save the credentials to Config.ini
    QGroupBox GroupBox5;             // Token 说明: the token note
    QLabel Label5;                   // the token note's text
    QPushButton Button6;             // 软件更新: open the update page
    QPushButton Button_ScreenShots;  // 区域截图: capture a region of the screen
    QComboBox ComboBox1;             // the recognition kind

public Q_SLOTS:
    void Button_GetTokenClick();         // 获取Token (Unit1Token.cpp)
    void Button2Click();                 // 开始识别 (Unit1Recognition.cpp)
    void Button5Click();                 // 打开图片 (Unit1Sources.cpp)
    void Button1Click();                 // 粘贴图片 (Unit1Sources.cpp)
    void ScrollBox1MouseWheelDown();     // one line down (Unit1Panning.cpp)
    void ScrollBox1MouseWheelUp();       // one line up (Unit1Panning.cpp)
    void Image1MouseDown(int x, int y);  // a drag of the preview begins (Unit1Panning.cpp)
    void Image1MouseUp(int x, int y);    // ... ends
    void Image1MouseMove(int x, int y);  // ... moves the picture
    void Button4Click();                 // 清空Token (Unit1Settings.cpp)
    void Button3Click();                 // 保存配置 (Unit1Settings.cpp)
    void Button6Click();                 // 软件更新 (Unit1.cpp)
    void Button_ScreenShotsClick();      // 区域截图 (Unit1Capture.cpp)

private:
    void NameControls();
    void BuildLayout();
    void SetTabOrder();
    void BindEvents();
    // The window's keys: Ctrl+V (and Shift+Insert) paste, Ctrl+O opens, Ctrl+Enter and F5
    // recognise; drops taken (Unit1Intake.cpp).
    void BindKeys();
    // A picture file read by its content, whatever its name, into the preview.
    void OpenPictureFile(const QString& file);
    // OpenPictureFile once no handler runs, its failure reported.
    void OpenWhenIdle(const QString& file);
    // Ctrl+V: the paste button's picture; failing that, the first picture of a copied file
    // list; failing that, the button's own message.
    void PasteKeyPressed();
    // A drop: what it carries is taken at once and used after the drop has ended
    // (TakeDroppedPicture): the picture it carries, else the first picture file it names,
    // else a message.
    void TakeDroppedContent(const QMimeData& content);
    void TakeDroppedPicture(const QImage& image, const std::vector<std::string>& files);
    void LoadSettings();    // Config.ini into Edit_AppID and Edit_SecretKey
    void LoadTokenCache();  // set.dat into Edit_Token
    // The token request, set.dat and the renewal of a refused token, through client_.
    TokenSession Tokens() const;
    // A token as the token button gets one (its status texts, the field, set.dat), without
    // its message box: a reply without a token comes back to the caller, the token button
    // showing it in a box and the one-gesture capture in its notification.
    TokenReply RequestWindowToken();
    // On a Wayland desktop: asks the portal for the picture and prepares the overlays.
    DesktopCapture PrepareDesktopCapture();
    // The overlay's ways to the preview, the plain message and the error report.
    void WireOverlay(TfrmLayered& overlay);
    // The capture as 区域截图 runs it: the window off the screen, the 500 ms wait, the
    // overlay, the window back (Unit1Capture.cpp).
    void CaptureWithWindowAway();
    // The recognition of the preview picture as 开始识别 runs it, and its lines into Memo1
    // (Unit1Recognition.cpp).
    RecognitionOutcome RecognisePreview(int kind, bool local, TokenHolder& holder);
    void ShowRecognisedLines(const std::vector<std::string>& lines, bool local);
    // The recognition and the copy of the one-gesture capture (Unit1QuickCapture.cpp).
    void RecogniseAndCopy(int kind);
    [[nodiscard]] bool BusyForQuickCapture() const;

    PanState PanStart;         // the preview's drag
    std::string SoftwareId;    // sent to the update page with the version
    std::string ProductTitle;  // the start of the caption

    QLabel statusPanel_;    // the one stretching panel of StatusBar1
    QLabel aboutShortcut_;  // the about page's note of the capture shortcut, under Label4
    QString captureShortcutText_;
    std::optional<PreviewBitmap> previewPicture_;
    RecognitionClient client_;
    LocalEngine localEngine_;  // when no token and no AppID are set
    // The capture's selection, kept from one overlay to the next: a release on an overlay
    // that saw no press uses the start point the previous capture left.
    SelectionStart captureSelection_;
    unsigned capturesTaken_ = 0;  // pictures the overlays have put into the preview
    std::unique_ptr<GlobalShortcut> captureShortcut_;
    bool quickCaptureRunning_ = false;
    bool capturing_ = false;  // the window is away for a capture, or its overlay is up
    QShortcut pasteKey_{this};
    QShortcut openKey_{this};
    QShortcut recogniseKey_{this};
    QShortcut recogniseKeypadKey_{this};
    QShortcut recogniseF5Key_{this};
};

}  // namespace glyphwell
