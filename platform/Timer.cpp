/*
 * Calls back after an interval, once or repeatedly, through a QTimer owned by the returned object,
 * so destroying that object cancels the calls.
 */
#include "Timer.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

struct Timer::Impl {
    QTimer timer;
};

Timer::Timer() : impl(std::make_unique<Impl>()) {}

Timer::~Timer() = default;

std::unique_ptr<Timer> Timer::scheduledTimer(double interval, Action action, bool repeats) {
    std::unique_ptr<Timer> timer(new Timer);
    QTimer& qtimer = timer->impl->timer;
    // Qt counts whole milliseconds; a shorter interval fires on every pass of the run loop.
    const double ms = std::isfinite(interval) ? std::clamp(interval * 1000.0, 0.0, 2.0e9) : 0.0;
    // The upper bound of 2.0e9 fits an int; NaN and infinity have become 0.
    qtimer.setInterval(int(std::lround(ms)));
    qtimer.setTimerType(Qt::PreciseTimer);
    qtimer.setSingleShot(!repeats);
    Timer* self = timer.get();
    QObject::connect(&qtimer, &QTimer::timeout, [self, action = std::move(action)] {
        if (action)
            action(self);
    });
    qtimer.start();
    return timer;
}
