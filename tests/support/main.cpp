#include <gtest/gtest.h>

#include <QCoreApplication>

// The Qt SQL drivers need an application object; tests run under one.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
