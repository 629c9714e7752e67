#include <QApplication>

#include "service/HttpsExchange.h"
#include "service/RecognitionKinds.h"
#include "service/RecognitionPayload.h"
#include "service/ResultExtraction.h"
#include "service/ServiceConstants.h"
#include "ui/BlockingCall.h"
#include "ui/MessageBoxes.h"
#include "ui/Unit1.h"

// The recognition request: Button2Click.
namespace glyphwell {
namespace {

// While a recognition runs: the button off, the status text, the hourglass; all undone on
// every way out, before an error goes on to the report.
class RecognitionBusyState {
public:
    RecognitionBusyState(QPushButton& button, TForm1& form) : button_(button), form_(form) {
        button_.setEnabled(false);
        form_.SetStatusText(QStringLiteral("正在识别请稍候..."));
        QApplication::processEvents();  // paint both before the exchange begins
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~RecognitionBusyState() {
        QApplication::restoreOverrideCursor();
        button_.setEnabled(true);
        form_.SetStatusText(QStringLiteral("..."));
    }
    RecognitionBusyState(const RecognitionBusyState&) = delete;
    RecognitionBusyState& operator=(const RecognitionBusyState&) = delete;

private:
    QPushButton& button_;
    TForm1& form_;
};

}  // namespace

void TForm1::Button2Click() {
    Memo1.clear();
    if (Edit_Token.text().isEmpty()) {
        Button_GetTokenClick();
    }
    // No picture (or one without pixels) gives no payload: the press ends with the message.
    const PreviewBitmap* picture =
        previewPicture_ && !previewPicture_->IsEmpty() ? &*previewPicture_ : nullptr;
    if (picture == nullptr) {
        imageBase64_.clear();
        ShowPlainMessage(QStringLiteral("请先粘贴或者导入图片"));
        return;
    }

    std::string reply;
    {
        const RecognitionBusyState busy(Button2, *this);
        // The payload and the body in one pass over the picture, the file image never held
        // whole. The new payload takes the place of the previous one (its storage reused), so
        // at the peak only the payload and the body are held besides the picture.
        const PageBuffer body = BuildRecognitionRequest(picture, imageBase64_);
        const int kind = ComboBox1.currentIndex();
        setWindowTitle(ComboBox1.currentText() + QStringLiteral(" 接口:") + QString::number(kind));
        // The token goes into the query exactly as the field holds it.
        const std::string pathAndQuery = std::string(RecognitionKinds.at(kind).endpointPath) +
                                         "?access_token=" + Edit_Token.text().toStdString();
        const ServiceEndpoint endpoint = ServiceEndpointFromEnvironment();
        reply = RunWithoutInput([&] {
            return PostHttpsText(
                endpoint, HttpsPost{pathAndQuery, "application/x-www-form-urlencoded", body.View(),
                                    RecognitionTimeout, RecognitionTimeout});
        });
    }

    QStringList lines;
    for (const std::string& line : ExtractResultLines(reply)) {
        lines << QString::fromStdString(line);
    }
    Memo1.ShowText(lines.join(QLatin1Char('\n')));
}

}  // namespace glyphwell
