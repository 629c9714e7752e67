#include <QApplication>
#include <optional>

#include "service/EngineChoice.h"
#include "service/RecognitionEngine.h"
#include "service/RecognitionPayload.h"
#include "session/TokenSession.h"
#include "ui/BusyCursor.h"
#include "ui/MessageBoxes.h"
#include "ui/Unit1.h"
#include "ui/Utf8QString.h"
#include "ui/WithoutInput.h"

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
        cursor_.emplace();
    }
    ~RecognitionBusyState() {
        cursor_.reset();
        button_.setEnabled(true);
        form_.SetStatusText(QStringLiteral("..."));
    }
    RecognitionBusyState(const RecognitionBusyState&) = delete;
    RecognitionBusyState& operator=(const RecognitionBusyState&) = delete;

private:
    QPushButton& button_;
    TForm1& form_;
    std::optional<BusyCursor> cursor_;  // from after the paint until the button is back
};

// The token field, as the renewal of a token the service refuses needs it.
class WindowTokenHolder final : public TokenHolder {
public:
    explicit WindowTokenHolder(TForm1& form) : form_(form) {}

    // The session then empties set.dat: the next start leaves the field empty too.
    void Forget() override { form_.Edit_Token.clear(); }

    // The token button's own request: its status texts, its message, the cache written.
    std::optional<std::string> Renew() override {
        form_.Button_GetTokenClick();
        if (form_.Edit_Token.text().isEmpty()) {
            return std::nullopt;
        }
        form_.SetStatusText(QStringLiteral("正在识别请稍候..."));  // the repeat follows
        return form_.Edit_Token.text().toStdString();
    }

private:
    TForm1& form_;
};

}  // namespace

void TForm1::Button2Click() {
    Memo1.clear();
    // Without a token and an AppID the token request could only fail: the built-in
    // recogniser reads the picture instead, and nothing is sent.
    bool local =
        UsesBuiltInEngine(Edit_Token.text().toStdString(), Edit_AppID.text().toStdString());
    if (!local && Edit_Token.text().isEmpty()) {
        Button_GetTokenClick();
        // Keys that another run emptied meanwhile: the built-in recogniser, nothing sent.
        local = UsesBuiltInEngine(Edit_Token.text().toStdString(), Edit_AppID.text().toStdString());
    }
    // No picture (or one without pixels) gives no payload: the press ends with the message.
    if (!previewPicture_ || previewPicture_->IsEmpty()) {
        ShowPlainMessage(QStringLiteral("请先粘贴或者导入图片"));
        return;
    }

    WindowTokenHolder holder(*this);
    const RecognitionOutcome outcome = RecognisePreview(ComboBox1.currentIndex(), local, holder);
    // A picture too large for the service in every format was not sent.
    if (outcome.pictureTooLarge) {
        ShowPlainMessage(Utf8(PictureTooLargeMessage));
        return;
    }

    ShowRecognisedLines(outcome.lines, local);
}

RecognitionOutcome TForm1::RecognisePreview(int kind, bool local, TokenHolder& holder) {
    const RecognitionBusyState busy(Button2, *this);
    setWindowTitle(ComboBox1.itemText(kind) + QStringLiteral(" 接口:") + QString::number(kind));
    const PreviewBitmap& picture = *previewPicture_;
    if (local) {
        RecognitionEngine& engine = localEngine_;
        return RunWithoutInput([&] { return engine.Recognise(picture, kind, {}); });
    }
    RecognitionEngine& engine = client_;
    return Tokens().Recognise(
        [&](std::string_view token) {
            return RunWithoutInput([&] { return engine.Recognise(picture, kind, token); });
        },
        Edit_Token.text().toStdString(), holder);
}

void TForm1::ShowRecognisedLines(const std::vector<std::string>& lines, bool local) {
    QStringList texts;
    for (const std::string& line : lines) {
        texts << QString::fromStdString(line);
    }
    Memo1.ShowText(texts.join(QLatin1Char('\n')));
    if (local) {
        SetStatusText(QStringLiteral("本地识别完成（未设置 AppID，未使用云端服务）"));
    }
}

}  // namespace glyphwell
