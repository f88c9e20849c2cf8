#include "editor/play_pace.h"

#include "editor/view_settings.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace nightglow::editor {

namespace {

std::chrono::nanoseconds Interval(int framesPerSecond)
{
    return std::chrono::nanoseconds(std::chrono::seconds(1)) / framesPerSecond;
}

} // namespace

PlayClock::Time SteadyPlayClock::Now()
{
    return std::chrono::steady_clock::now();
}

void SteadyPlayClock::WaitUntil(Time due)
{
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - Now());
    if (wait.count() <= 0)
        return;
    // Its timer event is an event like any other: the pump returns with it at the latest.
    QTimer wakeUp;
    wakeUp.setSingleShot(true);
    wakeUp.setTimerType(Qt::PreciseTimer);
    wakeUp.start(wait);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

PlayPace::PlayPace() : framesPerSecond_(view_settings::Read(view_settings::kPlayPace, kFastest, kQuickest, kDefault)) {}

void PlayPace::SetFramesPerSecond(int framesPerSecond)
{
    framesPerSecond_ = std::clamp(framesPerSecond, kFastest, kQuickest);
    view_settings::Write(view_settings::kPlayPace, framesPerSecond_);
}

PlaySchedule::PlaySchedule(PlayPace& pace) : pace_(pace)
{
    ++pace_.loops_;
}

PlaySchedule::~PlaySchedule()
{
    --pace_.loops_;
}

void PlaySchedule::WaitForNextFrame(const bool& stop)
{
    PlayClock& clock = pace_.Clock();
    if (pace_.FramesPerSecond() == PlayPace::kFastest) {
        due_.reset(); // a later paced frame starts a count of its own
        return;
    }
    const PlayClock::Time drawn = clock.Now();
    if (!due_ || drawn - *due_ > Interval(pace_.FramesPerSecond()) / 2)
        due_ = drawn;
    while (!stop) {
        const int framesPerSecond = pace_.FramesPerSecond();
        if (framesPerSecond == PlayPace::kFastest) {
            due_.reset();
            return;
        }
        const PlayClock::Time next = *due_ + Interval(framesPerSecond);
        if (clock.Now() >= next) {
            due_ = next;
            return;
        }
        clock.WaitUntil(next);
    }
}

} // namespace nightglow::editor
