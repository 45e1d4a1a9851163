#include "Clock.h"

#include <chrono>

// Seconds since 1 January 2001, the reference date the game's clock counts from.
double currentTime() {
    using namespace std::chrono;
    constexpr double referenceDate = 978307200.0; // 2001-01-01 in Unix time
    return duration<double>(system_clock::now().time_since_epoch()).count() - referenceDate;
}
