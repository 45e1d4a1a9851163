#include <QGuiApplication>

#include "QtTestMain.h"

// OpenGL suites need the Qt application before any context is made.
int main(int argc, char** argv) {
    return runTestsUnderQt<QGuiApplication>(argc, argv);
}
