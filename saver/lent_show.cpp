/*
 * Plays a scene by stepping one frame for each wake-up of a kernel timer. The constructor loads
 * the frames, start() arms the timer and hooks it to the event loop, and Tick() draws into the
 * canvas before frameDrawn tells listeners to fetch it.
 */
#include "saver/lent_show.h"

#include "core/error.h"
#include "core/frame_codec.h"
#include "core/grid.h"
#include "saver/lent_placement.h"

#include <QSocketNotifier>

#include <algorithm>

#include <sys/timerfd.h>
#include <unistd.h>

namespace nightglow::saver {

std::chrono::microseconds LentShow::Interval(std::int32_t speed)
{
    // A speed of 2500 gives 10000 µs; 40000 stays as it is.
    return std::max(std::chrono::microseconds(speed), kShortestInterval);
}

LentShow::LentShow(const std::string& scenePath, std::int32_t speed)
    : interval_(Interval(speed)), lights_(LookCanvas(kLentLook))
{
    try {
        frames_.LoadFromFile(scenePath);
    } catch (const Error& error) {
        loadError_ = error.what();
    }
}

LentShow::~LentShow()
{
    // The notifier watches the descriptor, so it goes before the descriptor is closed.
    timerNotifier_.reset();
    if (timer_ >= 0)
        ::close(timer_);
}

void LentShow::start()
{
    timer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timer_ < 0)
        throw Error("Cannot create a timer");
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(interval_);
    const timespec period{static_cast<time_t>(seconds.count()),
                          static_cast<long>(std::chrono::nanoseconds(interval_ - seconds).count())};
    // The first value is the delay to the first tick, and zero there would disarm the timer;
    // 1500000 µs becomes 1 s and 500000000 ns.
    const itimerspec timing{period, period};
    ::timerfd_settime(timer_, 0, &timing, nullptr);
    timerNotifier_ = std::make_unique<QSocketNotifier>(timer_, QSocketNotifier::Read);
    connect(timerNotifier_.get(), &QSocketNotifier::activated, this, &LentShow::Tick);
}

void LentShow::Tick()
{
    // Expirations missed while the process waited are dropped: one frame per wake-up, so a
    // stalled machine does not catch up in a burst.
    std::uint64_t expirations = 0;
    // Reading also resets the expiration count; left unread, the descriptor would stay readable
    // and keep waking the loop.
    if (::read(timer_, &expirations, sizeof expirations) != sizeof expirations)
        return;
    ++ticks_;
    if (frames_.Count() == 0)
        return;              // an empty list stays black
    TColor colour = clBlack; // the colour lives for one frame
    restore_picture(lights_, frames_.Get(frameIndex_), kLentDecoding, colour);
    frameIndex_ = NextFrame(frameIndex_, frames_.Count());
    ++framesStepped_;
    emit frameDrawn();
}

} // namespace nightglow::saver
