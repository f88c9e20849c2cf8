/*
 * Paces frames with a one-shot kernel timer set to absolute CLOCK_MONOTONIC times. Start makes the
 * timer due at once, and After counts from the stored deadline, not from the moment of the call,
 * so small delays do not add up.
 */
#include "core/frame_timer.h"

#include "core/error.h"

#include <cstdint>

#include <sys/timerfd.h>
#include <unistd.h>

namespace nightglow {

// With last at 100 ms and a delay of 20 ms, a call at 110 gives 120; a call at 125 has missed that
// and gives 145, so missed frames are not made up in a burst.
Clock::time_point NextDeadline(Clock::time_point last, std::chrono::microseconds delay, Clock::time_point now)
{
    const Clock::time_point next = last + delay;
    return next > now ? next : now + delay;
}

timespec ToTimespec(Clock::time_point at)
{
    const auto since = at.time_since_epoch();
    // Rounding down keeps the nanoseconds from going negative: −0.3 s becomes −1 s and 700000000
    // ns.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
    return {static_cast<time_t>(seconds.count()),
            static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count())};
}

FrameTimer::FrameTimer() : fd_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (fd_ < 0)
        throw Error("Cannot create a timer");
}

FrameTimer::~FrameTimer()
{
    ::close(fd_);
}

void FrameTimer::Start()
{
    Arm(Clock::now());
}

void FrameTimer::After(std::chrono::microseconds delay)
{
    Arm(NextDeadline(deadline_, delay, Clock::now()));
}

void FrameTimer::Arm(Clock::time_point at)
{
    deadline_ = at;
    // A zero time disarms the timer: a deadline at the clock's very start is due anyway.
    itimerspec timing{{0, 0}, ToTimespec(at)};
    if (timing.it_value.tv_sec == 0 && timing.it_value.tv_nsec == 0)
        timing.it_value.tv_nsec = 1;
    if (::timerfd_settime(fd_, TFD_TIMER_ABSTIME, &timing, nullptr) != 0)
        throw Error("Cannot set the frame timer");
}

bool FrameTimer::Expired()
{
    // A successful read also resets the kernel's count, so one expiry gives true once; before
    // expiry the non-blocking read fails at once and gives false.
    std::uint64_t expirations = 0;
    return ::read(fd_, &expirations, sizeof expirations) == sizeof expirations;
}

std::chrono::nanoseconds FrameTimer::Remaining() const
{
    // The kernel reports the time left, even for an absolute deadline, and zero once the timer has
    // expired.
    itimerspec timing{};
    ::timerfd_gettime(fd_, &timing);
    return std::chrono::seconds(timing.it_value.tv_sec) + std::chrono::nanoseconds(timing.it_value.tv_nsec);
}

} // namespace nightglow
