/*
 * Times playback against a clock and provides the spin box for choosing its pace. A playback loop
 * keeps a PlaySchedule for as long as it runs and waits on it between frames, while the schedule
 * reads the rate and the pause state from the shared PlayPace. Waiting goes through the clock,
 * which handles events, so a handler can change the pace, pause or stop in the middle of a wait.
 * That is why the waits are loops that look at everything again on each turn.
 */
#include "editor/play_pace.h"

#include "editor/view_settings.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace nightglow::editor {

namespace {

std::chrono::nanoseconds Interval(int framesPerSecond)
{
    // Converted to nanoseconds before dividing, as whole seconds would give 0: 60 fps makes
    // 16,666,666 ns. The rate must not be 0, so callers deal with kFastest first.
    return std::chrono::nanoseconds(std::chrono::seconds(1)) / framesPerSecond;
}

} // namespace

PlayClock::Time SteadyPlayClock::Now()
{
    return std::chrono::steady_clock::now();
}

void SteadyPlayClock::WaitUntil(Time due)
{
    // Rounded up, so 0.4 ms left waits 1 ms. Rounding down would give 0 and have the caller spin
    // until the time came.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - Now());
    if (wait.count() <= 0)
        return;
    // Its timer event is an event like any other: the pump returns with it at the latest.
    QTimer wakeUp;
    wakeUp.setSingleShot(true);
    wakeUp.setTimerType(Qt::PreciseTimer);
    wakeUp.start(wait);
    // Any event can end this early, so callers must check the time and their flags again.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

PlayPace::PlayPace() : framesPerSecond_(view_settings::Read(view_settings::kPlayPace, kFastest, kQuickest, kDefault)) {}

void PlayPace::SetFramesPerSecond(int framesPerSecond)
{
    // 250 is kept as 100, and a negative number becomes kFastest. The stored setting is the
    // clamped value.
    framesPerSecond_ = std::clamp(framesPerSecond, kFastest, kQuickest);
    view_settings::Write(view_settings::kPlayPace, framesPerSecond_);
}

PlaySchedule::PlaySchedule(PlayPace& pace) : pace_(pace)
{
    // A count rather than a flag, so that one loop ending inside another does not end Playing()
    // for the outer one.
    ++pace_.loops_;
}

PlaySchedule::~PlaySchedule()
{
    // The pause goes with the last loop; otherwise the next playback would start paused.
    if (--pace_.loops_ == 0)
        pace_.paused_ = false;
}

void PlaySchedule::WaitForNextFrame(const bool& stop)
{
    PlayClock& clock = pace_.Clock();
    if (pace_.FramesPerSecond() == PlayPace::kFastest) {
        due_.reset(); // a later paced frame starts a count of its own
        return;
    }
    const PlayClock::Time drawn = clock.Now();
    // At 50 fps the interval is 20 ms. A frame due at 100 ms and drawn at 108 keeps 100, so the
    // next is due at 120; one drawn at 115 is over 10 ms late and counts from 115, making the next
    // due at 135.
    if (!due_ || drawn - *due_ > Interval(pace_.FramesPerSecond()) / 2)
        due_ = drawn;
    // `stop` is a reference because it can be set by a handler that runs during the wait.
    while (!stop && !pace_.Paused()) {
        const int framesPerSecond = pace_.FramesPerSecond();
        if (framesPerSecond == PlayPace::kFastest) {
            due_.reset();
            return;
        }
        // Counted from the due time and not from the time of drawing, so small delays do not add
        // up.
        const PlayClock::Time next = *due_ + Interval(framesPerSecond);
        if (clock.Now() >= next) {
            due_ = next;
            return;
        }
        clock.WaitUntil(next);
    }
}

void PlaySchedule::WaitWhilePaused(const bool& stop)
{
    PlayClock& clock = pace_.Clock();
    while (pace_.Paused() && !stop)
        clock.WaitUntil(clock.Now() + std::chrono::seconds(1));
    due_.reset();
}

QString LengthText(int frames, int framesPerSecond)
{
    if (framesPerSecond == PlayPace::kFastest)
        return QStringLiteral("at Fastest");
    const double seconds = static_cast<double>(frames) / framesPerSecond;
    // Hundredths for a show shorter than a second, so a few frames do not read as none.
    const int decimals = seconds < 1 && frames > 0 ? 2 : 1;
    return QStringLiteral("%1 s at %2 fps").arg(seconds, 0, 'f', decimals).arg(framesPerSecond);
}

// --- The pace box ---------------------------------------------------------------------------

namespace {

constexpr int kFastestPlace = PlayPace::kQuickest + 1; // "Fastest" comes after 100

int Place(int value)
{
    // Puts kFastest, whose value is 0, at 101, so that stepping can use plain arithmetic.
    return value == PlayPace::kFastest ? kFastestPlace : value;
}

// A pace the text names: a number with or without " fps", or "Fastest" (any case).
std::optional<int> PaceOf(QString text)
{
    text = text.trimmed();
    if (text.compare(QStringLiteral("Fastest"), Qt::CaseInsensitive) == 0)
        return PlayPace::kFastest;
    if (text.endsWith(QStringLiteral("fps"), Qt::CaseInsensitive))
        text = text.chopped(3).trimmed();
    bool number = false;
    const int value = text.toInt(&number);
    // A typed "0" is refused here, so kFastest is reached only through its word.
    if (!number || value < PlayPace::kSlowest || value > PlayPace::kQuickest)
        return std::nullopt;
    return value;
}

} // namespace

PaceBox::PaceBox(QWidget* parent) : QSpinBox(parent)
{
    setRange(PlayPace::kFastest, PlayPace::kQuickest);
    // Qt shows this text at the minimum of the range, which is kFastest.
    setSpecialValueText(QStringLiteral("Fastest"));
}

void PaceBox::stepBy(int steps)
{
    // From 100, one step up gives "Fastest", and one step down returns to 100. At 1, stepping down
    // stays at 1.
    const int place = std::clamp(Place(value()) + steps, PlayPace::kSlowest, kFastestPlace);
    setValue(place == kFastestPlace ? PlayPace::kFastest : place);
    selectAll();
}

QAbstractSpinBox::StepEnabled PaceBox::stepEnabled() const
{
    // Goes by place, since the range's own ends would disable the down arrow at "Fastest", its
    // minimum.
    const int place = Place(value());
    StepEnabled enabled = StepNone;
    if (place > PlayPace::kSlowest)
        enabled |= StepDownEnabled;
    if (place < kFastestPlace)
        enabled |= StepUpEnabled;
    return enabled;
}

QString PaceBox::textFromValue(int value) const
{
    return value == PlayPace::kFastest ? QStringLiteral("Fastest") : QStringLiteral("%1 fps").arg(value);
}

int PaceBox::valueFromText(const QString& text) const
{
    // Text that names no pace keeps the current value.
    return PaceOf(text).value_or(value());
}

QValidator::State PaceBox::validate(QString& input, int&) const
{
    if (PaceOf(input))
        return QValidator::Acceptable;
    // On the way to a pace: a start of "Fastest", or digits that may yet end in " fps".
    const QString text = input.trimmed();
    if (text.isEmpty() || QStringLiteral("fastest").startsWith(text, Qt::CaseInsensitive))
        return QValidator::Intermediate;
    // Lets "50 f" and also "250" stand while typing, though 250 is no valid pace; "1000" is
    // refused.
    static const QRegularExpression partial(QStringLiteral("^[0-9]{1,3} ?f?p?s?$"), QRegularExpression::CaseInsensitiveOption);
    return partial.match(text).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
}

} // namespace nightglow::editor
