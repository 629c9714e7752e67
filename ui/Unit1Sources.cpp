#include "ui/Unit1.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>

#include "capture/QtImageBridge.h"
#include "common/Errors.h"
#include "imaging/DecoderLimits.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureKind.h"
#include "ui/MessageBoxes.h"

// Picture sources: Button1Click (clipboard) and Button5Click (file).
namespace glyphwell {
namespace {

// A picture beyond the pixel bound is refused as a file of it would be: "PNG image is too
// large (W × H pixels)". Its size comes from the offered data's header, since Qt does not
// decode a picture that large at all.
void CheckOfferedPictureSize(const QMimeData& content) {
    for (const QString& type : content.formats()) {
        if (!type.startsWith(QStringLiteral("image/"))) {
            continue;
        }
        QByteArray data = content.data(type);
        QBuffer buffer(&data);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        if (size.isValid()) {
            CheckPictureSize(reader.format().toUpper().toStdString(),
                             static_cast<std::uint64_t>(size.width()),
                             static_cast<std::uint64_t>(size.height()), MaxPicturePixels);
        }
    }
}

}  // namespace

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
        CheckOfferedPictureSize(*content);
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
    // .jpg, .png and .gif go to their own decoder, whatever the content; every other name
    // (photo.jpeg, scan.tiff, a name without extension) is read by its content.
    const std::optional<PictureKind> kind = PictureKindForFileName(fileName.toStdString());
    if (!kind) {
        OpenPictureFile(fileName);
        return;
    }
    // A failure leaves before the preview is touched, so it keeps its picture.
    SetPreviewPicture(LoadPictureFile(QFileInfo(fileName).filesystemFilePath(), *kind));
}

}  // namespace glyphwell
