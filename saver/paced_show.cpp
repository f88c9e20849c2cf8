#include "saver/paced_show.h"

#include "core/error.h"
#include "core/frame_codec.h"
#include "core/grid.h"

#include <algorithm>

namespace nightglow::saver {

std::chrono::microseconds PacedShow::Interval(std::int32_t speed)
{
    return std::max(std::chrono::microseconds(speed), kShortestInterval);
}

PacedShow::PacedShow(const std::string& scenePath, std::int32_t speed)
    : interval_(Interval(speed)), lights_(kGridMinWidth, kGridMinHeight)
{
    lights_.Pen.Color = clBlack;
    lights_.Brush.Color = clBlack;
    lights_.Rectangle(0, 0, lights_.Width(), lights_.Height());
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
    TColor colour = clBlack; // the colour lives for one frame
    restore_picture(lights_, frames_.Get(frameIndex_), kLentDecoding, colour);
    ++frameIndex_;
    if (frameIndex_ == frames_.Count())
        frameIndex_ = 0;
    ++framesStepped_;
    return interval_;
}

bool PacedShow::Resize(int width, int height)
{
    const LentPlacement placement = PlaceLights(width, height);
    if (placement == placement_)
        return false;
    placement_ = placement;
    return true;
}

} // namespace nightglow::saver
