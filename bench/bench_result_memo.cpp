// The result box at the reply bound: 16 MiB shown, from ShowText to the first paint.
// Goal: within 2 s for any text up to the bound, and no single step of the window's loop
// longer than that (ShowText is the only one).
// And what a block per line costs against lines gathered into blocks, by number of lines:
// the box gives each line its own block (which assistive technology reads as a line
// break) up to ResultMemo::MaxLinesOfTheirOwn lines, where that costs some tens of
// milliseconds more than gathering them; at 100,000 lines it costs several times as much.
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

// Shows a text the way `show` does, until it is painted and its end reached.
template <typename Show>
void ShowToTheEnd(Show show) {
    ResultMemo memo;
    memo.resize(700, 400);
    memo.show();
    QApplication::processEvents();
    show(memo);
    QApplication::processEvents();  // laid out and painted
    memo.verticalScrollBar()->setValue(memo.verticalScrollBar()->maximum());
    QApplication::processEvents();  // and its end reached
}

void BM_ShowTextAtTheBound(benchmark::State& state) {
    const QString text = BoundText(state.range(0) == 1);
    for (auto _ : state) {
        ShowToTheEnd([&](ResultMemo& memo) { memo.ShowText(text); });
    }
}
BENCHMARK(BM_ShowTextAtTheBound)
    ->ArgName("one_line")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// `lines` lines of `length` characters, each in a block of its own or gathered.
void BM_ShowLines(benchmark::State& state) {
    QString line(state.range(1), u'x');
    line += u'\n';
    const QString text = line.repeated(state.range(0));
    const auto lineBlocks =
        state.range(2) == 1 ? glyphwell::LineBlocks::OneEach : glyphwell::LineBlocks::Gathered;
    for (auto _ : state) {
        ShowToTheEnd([&](ResultMemo& memo) {
            memo.Show(glyphwell::SplitForDisplay(text, ResultMemo::MaxBlockCharacters, lineBlocks));
        });
    }
}
BENCHMARK(BM_ShowLines)
    ->ArgNames({"lines", "length", "own_blocks"})
    ->ArgsProduct({{1000, 10000, 100000}, {0, 72}, {0, 1}})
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
