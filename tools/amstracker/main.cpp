// amstracker: streams the accelerometer reading as text lines "x y z".

#include "EvdevAccelerometer.h"
#include "IioAccelerometer.h"
#include "Options.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

using namespace amstracker;

namespace {

constexpr int64_t nanosPerSecond = 1000000000;

std::string environment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return value && *value ? value : fallback;
}

// A parent may leave these ignored or blocked; a closed pipe or SIGTERM must end us at once.
void restoreDefaultSignals() {
    std::signal(SIGPIPE, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // A blocked mask is inherited across exec just like an ignored signal, so resetting the
    // dispositions alone would leave a blocked signal pending.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    sigaddset(&set, SIGTERM);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

enum class Written { ok, closed, failed };

// write may take only part of the text, so the loop resumes at the first unsent byte. On failure
// errno is still that of the write, and run turns it into a message.
Written writeAll(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == EPIPE ? Written::closed : Written::failed;
        done += static_cast<size_t>(n);
    }
    return Written::ok;
}

void fail(const std::string& line) {
    std::fprintf(stderr, "amstracker: %s\n", line.c_str());
}

int64_t nanos(const timespec& t) {
    return int64_t(t.tv_sec) * nanosPerSecond + t.tv_nsec;
}

timespec fromNanos(int64_t n) {
    // 2500000000 becomes 2 s and 500000000 ns. A negative n would give a negative tv_nsec, which
    // clock_nanosleep rejects.
    return {static_cast<time_t>(n / nanosPerSecond), static_cast<long>(n % nanosPerSecond)};
}

int64_t monotonicNow() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return nanos(now);
}

void sleepUntil(int64_t deadline) {
    timespec when = fromNanos(deadline);
    // The deadline is absolute, so a sleep cut short by a signal restarts with the same argument
    // and gains no time. A deadline already past returns at once.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr) == EINTR) {
    }
}

// Ticks on absolute deadlines start + k * interval, so the rate does not drift; ticks
// missed while stopped or slow are skipped, not caught up in a burst.
int run(Accelerometer& sensor, const Options& options) {
    // Must round to at least 1 ns, since the tick computation divides by it.
    const int64_t interval = std::llround(options.interval * nanosPerSecond);
    const int64_t start = monotonicNow();
    // Counts samples that neither succeeded nor failed. Streaming just waits for the next tick,
    // while a one-shot run gives up at the twentieth.
    int busyTicks = 0;
    for (int64_t tick = 0;;) {
        Sample sample = sensor.sample();
        if (sample.status == Sample::Status::failed) {
            fail(sample.error);
            return 1;
        }
        if (sample.status == Sample::Status::ok) {
            switch (writeAll(formatReading(sample.reading))) {
            case Written::ok:
                break;
            case Written::closed:
                return 0;
            case Written::failed:
                fail(std::string("cannot write: ") + std::strerror(errno));
                return 1;
            }
            if (!options.stream)
                return 0;
        } else if (!options.stream && ++busyTicks >= 20) {
            fail("the accelerometer stays busy");
            return 1;
        }
        // With a 100 ms interval, tick 3 and 720 ms gone, behind is 7 and the next tick is 8, at
        // 800 ms. On time, at 310 ms, behind is 3 and the next tick is simply 4.
        int64_t behind = (monotonicNow() - start) / interval;
        tick = behind >= tick + 1 ? behind + 1 : tick + 1;
        sleepUntil(start + tick * interval);
    }
}

} // namespace

// Exits with 2 for bad arguments, 1 when no sensor is found or run fails, and 0 after help or a
// delivered one-shot reading.
int main(int argc, char** argv) {
    restoreDefaultSignals();

    ParsedOptions parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.ok) {
        std::fprintf(stderr, "amstracker: %s\n%s\n", parsed.error.c_str(), usageLine);
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }

    std::string sysfs = environment("AMSTRACKER_SYSFS", "/sys");
    std::string devInput = environment("AMSTRACKER_DEVINPUT", "/dev/input");
    std::string problem;
    // The evdev lookup runs only if this one finds nothing. Both get the same problem string, and
    // what it holds at the end is the message shown.
    std::unique_ptr<Accelerometer> sensor = findIioAccelerometer(sysfs, problem);
    if (!sensor)
        sensor = findEvdevAccelerometer(devInput, sysfs, problem);
    if (!sensor) {
        fail(problem.empty() ? "no accelerometer found" : problem);
        return 1;
    }
    return run(*sensor, parsed.options);
}
