#include <gtest/gtest.h>

#include <QApplication>

// Widget tests run without a display: Qt's offscreen platform, one application object for
// the whole run (Qt allows only one, and it must outlive every widget).
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
