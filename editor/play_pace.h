#pragma once

#include <QSpinBox>

#include <chrono>
#include <optional>

namespace nightglow::editor {

// The time playback goes by, and its way of waiting. The editor uses the steady clock and
// waits in the message pump; tests drive a clock of their own.
class PlayClock {
public:
    using Time = std::chrono::steady_clock::time_point;
    virtual ~PlayClock() = default;
    virtual Time Now() = 0;
    // Handles events as they arrive; returns once some were handled or `due` has come.
    virtual void WaitUntil(Time due) = 0;
};

// The steady clock; waits with a precise timer inside the message pump, so the program
// sleeps between frames and every handler still runs as its event arrives.
class SteadyPlayClock final : public PlayClock {
public:
    Time Now() override;
    void WaitUntil(Time due) override;
};

// How fast Play shows frames: 1 … 100 frames a second, or kFastest, the loop that never waits.
// Kept in the editor's settings; read once when the window is made.
class PlayPace {
public:
    static constexpr int kFastest = 0;
    static constexpr int kSlowest = 1;
    static constexpr int kQuickest = 100;
    static constexpr int kDefault = 50; // the screen saver's own pace

    PlayPace();

    int FramesPerSecond() const { return framesPerSecond_; }
    // Takes effect at the next frame of a playback that runs; stored for later runs.
    void SetFramesPerSecond(int framesPerSecond);

    PlayClock& Clock() { return *clock_; }
    void SetClock(PlayClock* clock) { clock_ = clock ? clock : &steady_; } // nullptr: the steady clock

    bool Playing() const { return loops_ > 0; } // one or more playback loops run
    // A paused playback shows the frame it reached until it is resumed or stopped.
    bool Paused() const { return paused_; }
    void SetPaused(bool paused) { paused_ = paused && Playing(); }

private:
    friend class PlaySchedule;

    int framesPerSecond_;
    bool paused_ = false;
    SteadyPlayClock steady_;
    PlayClock* clock_ = &steady_;
    int loops_ = 0;
};

// The timetable of one playback loop, made when the loop starts and gone when it ends, also
// when an error ends it. Frames are due one interval apart; a frame drawn more than half an
// interval late (a modal dialog paused playback) starts the count again from itself, so
// frames never come in a burst.
class PlaySchedule {
public:
    explicit PlaySchedule(PlayPace& pace);
    ~PlaySchedule();
    PlaySchedule(const PlaySchedule&) = delete;
    PlaySchedule& operator=(const PlaySchedule&) = delete;

    // Called once a pass has drawn its frame: handles events until the next frame is due, the
    // stop flag is set or the pace becomes kFastest. At kFastest it returns at once. The pace
    // is read afresh while waiting, so a change takes effect at the next frame.
    void WaitForNextFrame(const bool& stop);
    // Handles events while the playback is paused and not stopped; the next frame then starts
    // a count of its own.
    void WaitWhilePaused(const bool& stop);

private:
    PlayPace& pace_;
    std::optional<PlayClock::Time> due_; // when the frame just drawn was due
};

// How long `frames` frames show at a pace: "4.2 s at 50 fps".
QString LengthText(int frames, int framesPerSecond);

// The pace box: 1 to 100 frames a second, then "Fastest" above 100. The arrows, Up and Down
// and Page Up and Page Down step along that order; a typed number is that pace.
class PaceBox : public QSpinBox {
    Q_OBJECT
public:
    explicit PaceBox(QWidget* parent = nullptr);
    void stepBy(int steps) override;

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;
    StepEnabled stepEnabled() const override;
};

} // namespace nightglow::editor
