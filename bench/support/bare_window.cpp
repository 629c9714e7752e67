// The yardstick for the start-up benchmark: the least a Qt Widgets program does to show
// one window, started the same way as the real program. With --chinese-label the window
// also shows one line of Chinese, in the font the main window asks for.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>
#include <optional>

int main(int argc, char** argv) {
    const bool withLabel = argc > 1 && std::strcmp(argv[1], "--chinese-label") == 0;
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("BareWindow"));
    window.resize(662, 597);
    std::optional<QLabel> label;
    if (withLabel) {
        label.emplace(QStringLiteral("图像识别"), &window);
        label->setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 8));
        label->move(8, 8);
    }
    window.show();
    return application.exec();
}
