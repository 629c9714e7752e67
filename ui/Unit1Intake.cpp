#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QTimer>

#include <string>
#include <vector>

#include "capture/QtImageBridge.h"
#include "common/FileMessages.h"
#include "imaging/PictureFile.h"
#include "ui/CopiedFiles.h"
#include "ui/MessageBoxes.h"
#include "ui/Reported.h"
#include "ui/Unit1.h"
#include "ui/Utf8QString.h"

// Pictures brought in other ways than the two buttons: dropped on the window, pasted with
// Ctrl+V (a file list too), handed over by `glyphwell FILE`, and the window's keys.
namespace glyphwell {
namespace {

// The local files a clipboard or a drop names, in the first list format it offers.
std::vector<std::string> LocalFilesOf(const QMimeData& content) {
    for (const QString& type :
         {QStringLiteral("x-special/gnome-copied-files"), QStringLiteral("text/uri-list")}) {
        if (content.hasFormat(type)) {
            const QByteArray list = content.data(type);
            std::vector<std::string> files =
                LocalFilesOfUriList(std::string_view(list.constData(), list.size()));
            if (!files.empty()) {
                return files;
            }
        }
    }
    return {};
}

// The first file whose content is a picture; else the first file, so that opening it
// says what it is instead.
QString PictureFileAmong(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        if (LooksLikePictureFile(Utf8Path(file))) {
            return Utf8(file);
        }
    }
    return Utf8(files.front());
}

// How often a handed-over picture looks again whether the window is free.
constexpr int IdleRetry = 200;  // ms

bool OffersAPicture(const QMimeData* content) {
    return content != nullptr && (content->hasImage() || !LocalFilesOf(*content).empty());
}

}  // namespace

void TForm1::OpenPictureFile(const QString& file) {
    // Whatever its name: the content says what it is. A failure leaves before the preview
    // is touched, so it keeps its picture.
    SetPreviewPicture(LoadPictureFileByContent(QFileInfo(file).filesystemFilePath()));
}

void TForm1::BringForward() {
    if (capturing_) {
        return;  // shown now, it would stand over the overlay or be in the picture
    }
    // Restored to what it was before: a maximised window comes back maximised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TForm1::OpenHandedPicture(const QString& file) {
    BringForward();
    OpenWhenIdle(file);
}

void TForm1::OpenWhenIdle(const QString& file) {
    // Never while a handler runs (a recognition reads the preview on its worker, a message
    // box waits for an answer): the picture comes once the window is free again.
    if (BusyForQuickCapture()) {
        QTimer::singleShot(IdleRetry, this, [this, file] { OpenWhenIdle(file); });
        return;
    }
    Reported([this, file] { OpenPictureFile(file); })();
}

void TForm1::PasteKeyPressed() {
    const QMimeData* content = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (content != nullptr && !content->hasImage()) {
        const std::vector<std::string> files = LocalFilesOf(*content);
        if (!files.empty()) {
            OpenPictureFile(PictureFileAmong(files));
            return;
        }
    }
    Button1Click();  // a picture, or the button's own message
}

void TForm1::TakeDroppedContent(const QMimeData& content) {
    // Taken now, used once the drop is over: the source is not kept waiting while the
    // picture decodes or a message box is open.
    QImage image;
    if (content.hasImage()) {
        image = qvariant_cast<QImage>(content.imageData());
    }
    QMetaObject::invokeMethod(
        this,
        [this, image, files = LocalFilesOf(content)] {
            Reported([this, &image, &files] { TakeDroppedPicture(image, files); })();
        },
        Qt::QueuedConnection);
}

void TForm1::TakeDroppedPicture(const QImage& image, const std::vector<std::string>& files) {
    if (BusyForQuickCapture()) {
        return;  // became busy between the drop and now; the drop was refused meanwhile
    }
    if (!image.isNull()) {
        SetPreviewPicture(FromQImage(image));
        return;
    }
    if (files.empty()) {
        ShowPlainMessage(QStringLiteral("拖放的内容中没有图片或图片文件"));
        return;
    }
    OpenPictureFile(PictureFileAmong(files));
}

void TForm1::BindKeys() {
    const auto bind = [this](QShortcut& shortcut, const QKeySequence& keys, auto handler) {
        shortcut.setKey(keys);
        connect(&shortcut, &QShortcut::activated, this, Reported(handler));
    };
    bind(pasteKey_, QKeySequence::Paste, [this] { PasteKeyPressed(); });
    bind(openKey_, QKeySequence::Open, [this] { Button5Click(); });
    bind(recogniseKey_, QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { Button2Click(); });
    bind(recogniseKeypadKey_, QKeySequence(Qt::CTRL | Qt::Key_Enter), [this] { Button2Click(); });
    bind(recogniseF5Key_, QKeySequence(Qt::Key_F5), [this] { Button2Click(); });
    setAcceptDrops(true);
    // The result box takes dropped and pasted text as any text box does; a picture or a file
    // list goes to the window instead.
    Memo1.viewport()->installEventFilter(this);
    Memo1.installEventFilter(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // Unaccepted, the window's Ctrl+V shortcut gets the key instead of the box.
            const auto* key = static_cast<QKeyEvent*>(event);
            return watched == &Memo1 && key->matches(QKeySequence::Paste) &&
                   OffersAPicture(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard));
        }
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (watched != Memo1.viewport() || !OffersAPicture(drop->mimeData())) {
                return QWidget::eventFilter(watched, event);
            }
            if (BusyForQuickCapture()) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            if (event->type() == QEvent::Drop) {
                TakeDroppedContent(*drop->mimeData());
            }
            return true;
        }
        default:
            return QWidget::eventFilter(watched, event);
    }
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    // Everything is let in, so that a drop of something that is no picture can say so;
    // nothing while the window is busy, as for the one-gesture capture.
    if (BusyForQuickCapture()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
    if (BusyForQuickCapture()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    TakeDroppedContent(*event->mimeData());
}

}  // namespace glyphwell
