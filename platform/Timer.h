/*
 * Lets callers schedule a callback without including Qt; the factory is the only way in, and its
 * caller owns the timer.
 */
#pragma once

#include <functional>
#include <memory>

// A timer on the main run loop.
class Timer {
  public:
    using Action = std::function<void(Timer*)>;

    static std::unique_ptr<Timer> scheduledTimer(double interval, Action action, bool repeats);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

  private:
    Timer();
    struct Impl;
    std::unique_ptr<Impl> impl;
};
