#include <gtest/gtest.h>

#include <QApplication>

// Tests of windows run under a widget application (offscreen unless told).
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
