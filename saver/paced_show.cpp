/*
 * Plays a loaded scene frame by frame onto an off-screen canvas, leaving the timing and the window
 * to the caller. Step and Resize are independent: one changes the picture, the other where it
 * goes.
 */
#include "saver/paced_show.h"

#include "core/error.h"
#include "core/frame_codec.h"
#include "core/grid.h"
#include "core/looks.h"

#include <algorithm>

namespace nightglow::saver {

std::chrono::microseconds PacedShow::Interval(std::int32_t speed)
{
    return std::max(std::chrono::microseconds(speed), kShortestInterval);
}

PacedShow::PacedShow(const std::string& scenePath, std::int32_t speed)
    : interval_(Interval(speed)), lights_(LookCanvas(kLentLook))
{
    try {
        frames_.LoadFromFile(scenePath);
    } catch (const Error& error) {
        loadError_ = error.what();
    }
}

std::chrono::microseconds PacedShow::Step()
{
    if (frames_.Count() == 0)
        return interval_;
    DrawFrame(lights_, kLentLook, frames_.Get(frameIndex_));
    // Kept apart from frameIndex_, which already points at the next frame when the caller asks for
    // shownFrame().
    shown_ = frameIndex_;
    frameIndex_ = NextFrame(frameIndex_, frames_.Count());
    ++framesStepped_;
    return interval_;
}

bool PacedShow::Resize(int width, int height)
{
    const LightPlacement placement = PlaceLights(width, height);
    if (placement == placement_)
        return false;
    placement_ = placement;
    return true;
}

} // namespace nightglow::saver
