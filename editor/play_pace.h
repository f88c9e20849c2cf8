#pragma once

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

private:
    friend class PlaySchedule;

    int framesPerSecond_;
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

private:
    PlayPace& pace_;
    std::optional<PlayClock::Time> due_; // when the frame just drawn was due
};

} // namespace nightglow::editor
