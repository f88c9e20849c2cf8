#pragma once

#include <chrono>

#include <time.h>

namespace nightglow {

using Clock = std::chrono::steady_clock; // CLOCK_MONOTONIC, the timer's clock

// When the next frame is due: `delay` after the last deadline, so the time a step takes does
// not slow the pace; but `delay` after now once that has passed, so a process that was stopped
// or starved goes on with one frame rather than a burst of the ones it missed.
Clock::time_point NextDeadline(Clock::time_point last, std::chrono::microseconds delay, Clock::time_point now);

// A point on the monotonic clock as the timer takes it; whole seconds apart from nanoseconds,
// which must stay below one second.
timespec ToTimespec(Clock::time_point at);

// The show's timer: a timerfd, which keeps microseconds and can be polled beside the X
// connection and the signal pipe.
class FrameTimer {
public:
    FrameTimer(); // raises an error when the system gives no timer
    ~FrameTimer();
    FrameTimer(const FrameTimer&) = delete;
    FrameTimer& operator=(const FrameTimer&) = delete;

    int fd() const { return fd_; }

    // Due at once: the first frame is drawn as soon as the show starts.
    void Start();
    // Due at NextDeadline after the last one.
    void After(std::chrono::microseconds delay);
    // True once the deadline has passed; reading it clears the descriptor's readiness.
    bool Expired();
    // Time left until the deadline; zero once it has passed or when the timer is not armed.
    std::chrono::nanoseconds Remaining() const;

private:
    void Arm(Clock::time_point at);

    int fd_ = -1;
    Clock::time_point deadline_;
};

} // namespace nightglow
