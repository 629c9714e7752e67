// The result box at the reply bound: 16 MiB shown, from ShowText to the first paint.
// Goal: within 2 s for any text up to the bound, and no single step of the window's loop
// longer than that (ShowText is the only one).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>

#include "service/HttpsExchange.h"
#include "ui/ResultMemo.h"

namespace {

using glyphwell::ResultMemo;

// One line of letters and digits without a space, or lines of words of 72 characters.
QString BoundText(bool oneLine) {
    const qsizetype size = static_cast<qsizetype>(glyphwell::MaxReplyBodyBytes);
    static constexpr char Line[] =
        "0123456789 abcdefghijklmnopqrstuvwxyz 0123456789 abcdefghijklmnopqrstuv\n";
    static constexpr char Run[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const char* pattern = oneLine ? Run : Line;
    const qsizetype period = static_cast<qsizetype>(std::char_traits<char>::length(pattern));
    QString text(size, u' ');
    for (qsizetype i = 0; i < size; ++i) {
        text[i] = QLatin1Char(pattern[i % period]);
    }
    return text;
}

void BM_ShowTextAtTheBound(benchmark::State& state) {
    const QString text = BoundText(state.range(0) == 1);
    for (auto _ : state) {
        ResultMemo memo;
        memo.resize(700, 400);
        memo.show();
        QApplication::processEvents();
        memo.ShowText(text);
        QApplication::processEvents();  // laid out and painted
        memo.verticalScrollBar()->setValue(memo.verticalScrollBar()->maximum());
        QApplication::processEvents();  // and its end reached
    }
}
BENCHMARK(BM_ShowTextAtTheBound)
    ->ArgName("one_line")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
