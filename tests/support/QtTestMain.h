#pragma once

#include <gtest/gtest.h>

// Runs the suites under a Qt application of the given kind, made before any test and
// torn down after the last one.
template <class Application> int runTestsUnderQt(int argc, char** argv) {
    Application application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
