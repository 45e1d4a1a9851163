#include <QCoreApplication>

#include "tests/support/QtTestMain.h"

// The runner and the sound player deliver their work through the Qt event loop.
int main(int argc, char** argv) { return runTestsUnderQt<QCoreApplication>(argc, argv); }
