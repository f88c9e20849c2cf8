#include "live/frame_lights.h"

#include "core/frame_codec.h"

#include <algorithm>

namespace nightglow::live {

FrameLights::FrameLights(const WiringLayout& layout, const LightMapping& mapping)
    : cells_(LightCells(layout)), mapping_(mapping), rgb_(3 * cells_.size())
{
}

std::span<const std::uint8_t> FrameLights::Frame(std::string_view line)
{
    TColor colour = clBlack;
    return Frame(line, colour);
}

std::span<const std::uint8_t> FrameLights::Frame(std::string_view line, TColor& colour)
{
    const auto colours = LightColours(line, colour);
    std::uint8_t* rgb = rgb_.data();
    for (const int cell : cells_) {
        mapping_.Write(cell < 0 ? clBlack : colours[static_cast<std::size_t>(cell)], rgb);
        rgb += 3;
    }
    return rgb_;
}

std::span<const std::uint8_t> FrameLights::Black()
{
    std::fill(rgb_.begin(), rgb_.end(), std::uint8_t{0});
    return rgb_;
}

std::span<const std::uint8_t> FrameLights::WalkingLight(int step)
{
    Black();
    if (!cells_.empty())
        mapping_.Write(clWhite, &rgb_[3 * static_cast<std::size_t>(step % Lights())]);
    return rgb_;
}

} // namespace nightglow::live
