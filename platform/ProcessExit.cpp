#include "ProcessExit.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
std::vector<std::function<void()>>& exitWork() {
    static std::vector<std::function<void()>> work;
    return work;
}
} // namespace

void atProcessExit(std::function<void()> work) {
    exitWork().push_back(std::move(work));
}

void leaveProcess(int status) {
    for (auto& work : exitWork())
        work();
    std::fflush(stdout);
    std::fflush(stderr);
#ifdef TILTWELL_SANITIZE
    std::exit(status); // through the exit handlers, so that LeakSanitizer checks the program
#else
    std::_Exit(status);
#endif
}
