#pragma once

#include "core/canvas.h"
#include "core/frame_list.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

class QSocketNotifier;

namespace nightglow::saver {

// The show in a lent window: the scene's frames stepped by a timer, one every `speed`
// microseconds, drawn on a canvas of their own. No busy loop, no input, no window here.
class LentShow : public QObject {
    Q_OBJECT
public:
    // Never faster than 100 frames a second; a speed of 0 or less takes that limit.
    static constexpr std::chrono::microseconds kShortestInterval{10000};
    static std::chrono::microseconds Interval(std::int32_t speed);

    // Loads the scene. A file that cannot be opened leaves the list empty and the picture black,
    // and its message in loadError(): nobody can answer a box under a screen saver.
    LentShow(const std::string& scenePath, std::int32_t speed);
    ~LentShow() override;

    void start(); // arms the timer

    const Canvas& lights() const { return lights_; }
    const FrameList& frames() const { return frames_; }
    const std::string& loadError() const { return loadError_; }
    int frameIndex() const { return frameIndex_; }
    std::chrono::microseconds interval() const { return interval_; }
    int ticks() const { return ticks_; }
    int framesStepped() const { return framesStepped_; }

signals:
    void frameDrawn();

private:
    void Tick();

    FrameList frames_;
    std::string loadError_;
    int frameIndex_ = 0;
    std::chrono::microseconds interval_;
    Canvas lights_;
    int ticks_ = 0;
    int framesStepped_ = 0;
    int timer_ = -1; // a timerfd: microsecond intervals, which QTimer does not offer
    std::unique_ptr<QSocketNotifier> timerNotifier_;
};

} // namespace nightglow::saver
