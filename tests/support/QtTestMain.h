#pragma once

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

// Runs the suites under a Qt application of the given kind. The application is never
// destroyed: closing Mesa's X connection at exit can hang joining llvmpipe's threads, so
// the process leaves with the result as soon as the tests have ended.
template <class Application> int runTestsUnderQt(int argc, char** argv) {
    new Application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::fflush(nullptr);
    std::_Exit(result);
}
