#pragma once

#include <QApplication>
#include <optional>
#include <string>

#include "session/TokenSession.h"
#include "ui/BusyCursor.h"
#include "ui/Unit1.h"
#include "ui/WithoutInput.h"

namespace glyphwell {

// The token request in the window: its status text painted before the exchange, which runs
// on a worker thread while the window paints; the hourglass from then on until the view
// goes, after the handler's last message.
class WindowTokenRequestView final : public TokenRequestView {
public:
    explicit WindowTokenRequestView(TForm1& form) : form_(form) {}

    void Begin() override {
        form_.SetStatusText(QStringLiteral("正在获取token请稍候..."));
        QApplication::processEvents();  // paint it before the request (WithoutInput.h)
        busy_.emplace();
    }
    std::optional<std::string> Run(const TokenExchange& exchange) override {
        return RunWithoutInput(exchange);
    }

private:
    TForm1& form_;
    std::optional<BusyCursor> busy_;
};

}  // namespace glyphwell
