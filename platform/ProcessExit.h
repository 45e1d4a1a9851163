#pragma once

#include <functional>

// Work that has to be done however the game leaves, such as ending the tools it
// started. Runs on the main thread, in the order registered.
void atProcessExit(std::function<void()> work);

// The one way the game leaves: does the work above, flushes the standard streams
// and ends the process with status at once. The game keeps its objects, Qt's and
// Mesa's among them, for the life of the process; tearing them down in static-
// destruction order after the application is gone is not safe, and closing Mesa's
// X connection can hang joining llvmpipe's threads. A build that needs the normal
// teardown (a leak-checking build) changes this one place.
[[noreturn]] void leaveProcess(int status);
