#include "ui/Unit1.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "capture/QtImageBridge.h"
#include "common/Errors.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureKind.h"
#include "ui/MessageBoxes.h"

// Picture sources: Button1Click (clipboard) and Button5Click (file).
namespace glyphwell {

void TForm1::Button1Click() {
    // Read only: the clipboard keeps what it holds, so a second paste gives the same picture.
    const QMimeData* content = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (content == nullptr) {
        throw Error("Cannot open clipboard: The clipboard is not available");
    }
    // Only a picture counts; text, file lists and any other data are no picture.
    if (!content->hasImage()) {
        ShowPlainMessage(QStringLiteral("剪贴板中没有图片!"));
        return;
    }
    const QImage image = qvariant_cast<QImage>(content->imageData());
    if (image.isNull()) {
        // Offered as a picture but not delivered as one (owner gone, damaged data).
        throw Error("Unsupported clipboard format");
    }
    SetPreviewPicture(FromQImage(image));
}

void TForm1::Button5Click() {
    const std::optional<QString> chosen = OpenDialog1.Execute(this);
    if (!chosen) {
        return;
    }
    const QString& fileName = *chosen;
    // The extension alone decides; any other name is passed over without a word.
    const std::optional<PictureKind> kind = PictureKindForFileName(fileName.toStdString());
    if (!kind) {
        return;
    }
    // A failure leaves before the preview is touched, so it keeps its picture.
    SetPreviewPicture(LoadPictureFile(QFileInfo(fileName).filesystemFilePath(), *kind));
}

}  // namespace glyphwell
