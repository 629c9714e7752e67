// The yardstick for the start-up benchmark: the least a Qt Widgets program does to show
// one window, started the same way as the real program.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("BareWindow"));
    window.resize(662, 597);
    window.show();
    return application.exec();
}
