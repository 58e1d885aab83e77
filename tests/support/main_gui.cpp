#include <gtest/gtest.h>

#include <QApplication>

// Tests of windows run under a widget application, on the offscreen platform
// unless another is asked for (test discovery runs without the test's
// environment, so the default is set here).
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
