#pragma once

#include "core/canvas.h"
#include "core/frame_list.h"
#include "saver/light_placement.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace nightglow::saver {

// The show in a window of the saver's own or a lent one, shaped as a screen-saver hack: all
// its state here, Step() draws the next frame on the lights' canvas and says how long until the
// one after, Resize() places the lights in a window of a new size. Whoever drives it owns the
// timer and the window; no busy loop, no input, nothing of X here.
class PacedShow {
public:
    // Never faster than 100 frames a second; a speed of 0 or less takes that limit.
    static constexpr std::chrono::microseconds kShortestInterval{10000};
    static std::chrono::microseconds Interval(std::int32_t speed);

    // Loads the scene. A file that cannot be opened leaves the list empty and the picture black,
    // and its message in loadError(): nobody can answer a box under a screen saver.
    PacedShow(const std::string& scenePath, std::int32_t speed);

    // Draws the frame at the frame index and moves on, wrapping after the last; an empty list
    // stays black. Returns the delay until the next step: one interval.
    std::chrono::microseconds Step();

    // Places the lights in a window of this size; true when they moved or changed scale, so
    // the window must show all of them again.
    bool Resize(int width, int height);

    const Canvas& lights() const { return lights_; }
    const LightPlacement& placement() const { return placement_; }
    const FrameList& frames() const { return frames_; }
    const std::string& loadError() const { return loadError_; }
    int frameIndex() const { return frameIndex_; }
    // The frame line the last step drew; empty before the first and for an empty list.
    std::string_view shownFrame() const { return shown_ < 0 ? std::string_view() : frames_.Get(shown_); }
    int framesStepped() const { return framesStepped_; }

private:
    FrameList frames_;
    std::string loadError_;
    std::chrono::microseconds interval_;
    int frameIndex_ = 0;
    int shown_ = -1;
    int framesStepped_ = 0;
    Canvas lights_;
    LightPlacement placement_;
};

} // namespace nightglow::saver
