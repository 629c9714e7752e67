#include <QApplication>

#include "service/EngineChoice.h"
#include "service/RecognitionEngine.h"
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
    // Without a token and an AppID the token request could only fail: the built-in
    // recogniser reads the picture instead, and nothing is sent.
    const bool local =
        UsesBuiltInEngine(Edit_Token.text().toStdString(), Edit_AppID.text().toStdString());
    if (!local && Edit_Token.text().isEmpty()) {
        Button_GetTokenClick();
    }
    // No picture (or one without pixels) gives no payload: the press ends with the message.
    if (!previewPicture_ || previewPicture_->IsEmpty()) {
        client_.ClearPayloadText();
        ShowPlainMessage(QStringLiteral("请先粘贴或者导入图片"));
        return;
    }

    RecognitionOutcome outcome;
    {
        const RecognitionBusyState busy(Button2, *this);
        const int kind = ComboBox1.currentIndex();
        setWindowTitle(ComboBox1.currentText() + QStringLiteral(" 接口:") + QString::number(kind));
        const std::string token = Edit_Token.text().toStdString();
        RecognitionEngine& engine = local ? static_cast<RecognitionEngine&>(localEngine_)
                                          : static_cast<RecognitionEngine&>(client_);
        outcome = RunWithoutInput([&] { return engine.Recognise(*previewPicture_, kind, token); });
    }

    QStringList lines;
    for (const std::string& line : outcome.lines) {
        lines << QString::fromStdString(line);
    }
    Memo1.setPlainText(lines.join(QLatin1Char('\n')));
    if (local) {
        SetStatusText(QStringLiteral("本地识别完成（未设置 AppID，未使用云端服务）"));
    }
}

}  // namespace glyphwell
