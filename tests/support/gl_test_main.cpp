#include <QGuiApplication>

#include <gtest/gtest.h>

// OpenGL suites need the Qt application before any context is made.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
