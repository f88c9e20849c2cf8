#include "live/frame_lights.h"

#include <algorithm>
#include <cstring>

namespace nightglow::live {

namespace {

// Each byte's lamp (0 … 8), or 0xFF for a byte that is no colour letter.
constexpr std::array<std::uint8_t, 256> kLampOfByte = [] {
    std::array<std::uint8_t, 256> lamps{};
    lamps.fill(0xFF);
    for (std::size_t i = 0; i < kLamps.size(); ++i)
        lamps[static_cast<std::uint8_t>(kLamps[i].letter)] = static_cast<std::uint8_t>(i);
    return lamps;
}();

} // namespace

FrameLights::FrameLights(const WiringLayout& layout, const LightMapping& mapping)
    : mapping_(mapping), rgb_(3 * static_cast<std::size_t>(layout.Lights()) + 1)
{
    for (const int cell : LightCells(layout))
        cells_.push_back(static_cast<std::uint16_t>(cell < 0 ? kGridCells : cell));
    auto mapped = [this](TColor colour) {
        std::uint8_t rgb[4] = {};
        mapping_.Write(colour, rgb);
        std::uint32_t value;
        std::memcpy(&value, rgb, 4);
        return value;
    };
    for (std::size_t i = 0; i < kLamps.size(); ++i)
        palette_[i] = mapped(kLamps[i].color);
    palette_[kOff] = mapped(clBlack);
    entries_[kGridCells] = kOff;
}

std::span<const std::uint8_t> FrameLights::Frame(std::string_view line)
{
    TColor colour = clBlack;
    return Frame(line, colour);
}

std::span<const std::uint8_t> FrameLights::Frame(std::string_view line, TColor& colour)
{
    std::uint8_t rgb[4] = {};
    mapping_.Write(colour, rgb);
    std::memcpy(&palette_[kCarriedIn], rgb, 4);

    // Locals, not members, in the loops: their byte stores may alias anything, which would make
    // the compiler read every member again for each light.
    std::uint8_t* const entries = entries_.data();
    const std::uint32_t* const palette = palette_.data();
    std::uint8_t entry = kCarriedIn;
    const std::size_t letters = std::min<std::size_t>(line.size(), kGridCells);
    for (std::size_t p = 0; p < letters; ++p) {
        const std::uint8_t lamp = kLampOfByte[static_cast<std::uint8_t>(line[p])];
        entry = lamp != 0xFF ? lamp : entry;
        entries[p] = entry;
    }
    std::fill(entries + letters, entries + kGridCells, entry);
    if (entry != kCarriedIn)
        colour = kLamps[entry].color;

    // Four bytes a light, each store overlapping the next light's: one move instead of three.
    std::uint8_t* out = rgb_.data();
    for (const std::uint16_t* cell = cells_.data(), *end = cell + cells_.size(); cell != end; ++cell) {
        std::memcpy(out, &palette[entries[*cell]], 4);
        out += 3;
    }
    return Lit();
}

std::span<const std::uint8_t> FrameLights::Black()
{
    std::fill(rgb_.begin(), rgb_.end(), std::uint8_t{0});
    return Lit();
}

std::span<const std::uint8_t> FrameLights::WalkingLight(int step)
{
    Black();
    if (!cells_.empty())
        mapping_.Write(clWhite, &rgb_[3 * static_cast<std::size_t>(step % Lights())]);
    return Lit();
}

} // namespace nightglow::live
