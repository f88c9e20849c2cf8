#include "live/frame_lights.h"

#include <algorithm>
#include <bit>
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

// The lamps' letters follow each other from 'A', in the lamps' order.
constexpr bool LettersInOrder()
{
    for (std::size_t i = 0; i < kLamps.size(); ++i)
        if (kLamps[i].letter != static_cast<char>(kLamps[0].letter + i))
            return false;
    return true;
}
static_assert(LettersInOrder());

} // namespace

FrameLights::FrameLights(const WiringLayout& layout, const LightMapping& mapping)
    : width_(layout.MatrixWidth()), height_(layout.MatrixHeight()), mapping_(mapping),
      rgb_(3 * static_cast<std::size_t>(layout.Lights()) + 1)
{
    const GridWindow window(layout);
    const std::vector<MatrixPoint> points = LightPoints(layout);
    cells_.reserve(points.size());
    lightAt_.resize(points.size());
    for (std::size_t light = 0; light < points.size(); ++light) {
        const int cell = window.CellAt(points[light]);
        cells_.push_back(static_cast<std::uint16_t>(cell < 0 ? kGridCells : cell));
        lightAt_[static_cast<std::size_t>(points[light].y * width_ + points[light].x)]
            = static_cast<std::uint16_t>(light);
    }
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

void FrameLights::Decode(std::string_view line, TColor& colour)
{
    std::uint8_t rgb[4] = {};
    mapping_.Write(colour, rgb);
    std::memcpy(&palette_[kCarriedIn], rgb, 4);

    // Locals, not members, in the loops: their byte stores may alias anything, which would make
    // the compiler read every member again for each light.
    std::uint8_t* const entries = entries_.data();
    const std::size_t letters = std::min<std::size_t>(line.size(), kGridCells);
    // A line of colour letters only, as nearly every frame is, carries no colour from cell to
    // cell: each lamp is the letter's distance from 'A', worked out many bytes at a time.
    const auto* const bytes = reinterpret_cast<const std::uint8_t*>(line.data());
    unsigned others = 0;
    for (std::size_t p = 0; p < letters; ++p) {
        const auto lamp = static_cast<std::uint8_t>(bytes[p] - kLamps[0].letter);
        entries[p] = lamp;
        others |= lamp >= kLamps.size();
    }
    if (others != 0) {
        std::uint8_t entry = kCarriedIn;
        for (std::size_t p = 0; p < letters; ++p) {
            const std::uint8_t lamp = kLampOfByte[bytes[p]];
            entry = lamp != 0xFF ? lamp : entry;
            entries[p] = entry;
        }
    }
    const std::uint8_t entry = letters > 0 ? entries[letters - 1] : kCarriedIn;
    std::fill(entries + letters, entries + kGridCells, entry);
    if (entry != kCarriedIn)
        colour = kLamps[entry].color;
}

std::span<const std::uint8_t> FrameLights::Frame(std::string_view line, TColor& colour)
{
    Decode(line, colour);
    const std::uint8_t* const entries = entries_.data();
    const std::uint32_t* const palette = palette_.data();
    // Four bytes a light, each store overlapping the next light's: one move instead of three.
    // The cells are read four at a time, which leaves the loads to the entries and the palette.
    std::uint8_t* out = rgb_.data();
    const std::uint16_t* cell = cells_.data();
    const std::uint16_t* const end = cell + cells_.size();
    for (; end - cell >= 4; cell += 4) {
        std::uint64_t four;
        std::memcpy(&four, cell, 8);
        for (int k = 0; k < 4; ++k) {
            const int shift = std::endian::native == std::endian::little ? 16 * k : 48 - 16 * k;
            std::memcpy(out, &palette[entries[(four >> shift) & 0xFFFF]], 4);
            out += 3;
        }
    }
    for (; cell != end; ++cell) {
        std::memcpy(out, &palette[entries[*cell]], 4);
        out += 3;
    }
    return Lit();
}

std::span<const std::uint8_t> FrameLights::Lamps(std::string_view line, LampOrder order)
{
    TColor colour = clBlack;
    Decode(line, colour);
    // The entries past the lamps' are the colour carried in, black here, and a light off the grid.
    constexpr std::array<std::uint8_t, 11> kLampOf = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0};
    lamps_.resize(cells_.size());
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const std::size_t light = order == LampOrder::wiring ? i : lightAt_[i];
        lamps_[i] = kLampOf[entries_[cells_[light]]];
    }
    return lamps_;
}

std::span<const std::uint8_t> FrameLights::Colours(std::span<const TColor, kGridCells> cells)
{
    std::array<std::uint32_t, kGridCells + 1> mapped{}; // the last is a light off the grid: black
    for (std::size_t p = 0; p < kGridCells; ++p)
        mapping_.Write(cells[p], reinterpret_cast<std::uint8_t*>(&mapped[p]));
    std::memcpy(&mapped[kGridCells], &palette_[kOff], 4);
    std::uint8_t* out = rgb_.data();
    for (const std::uint16_t cell : cells_) {
        std::memcpy(out, &mapped[cell], 4);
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

std::span<const std::uint8_t> FrameLights::Picture(std::span<const TColor> points)
{
    for (std::size_t point = 0; point < lightAt_.size() && point < points.size(); ++point)
        mapping_.Write(points[point], &rgb_[3 * std::size_t{lightAt_[point]}]);
    return Lit();
}

std::span<const std::uint8_t> FrameLights::Pattern(TestPattern pattern, int step)
{
    switch (pattern) {
    case TestPattern::walk:
        return WalkingLight(step);
    case TestPattern::grid:
        // Through the mapping from the matrix's top-left light, row by row: it runs like text
        // on the real matrix exactly when the layout describes its wiring.
        Black();
        if (!lightAt_.empty())
            mapping_.Write(clWhite, &rgb_[3 * std::size_t{lightAt_[static_cast<std::size_t>(step) % lightAt_.size()]}]);
        return Lit();
    case TestPattern::corners:
        if (corners_.empty())
            corners_ = CornersPicture(width_, height_);
        return Picture(corners_);
    }
    return Black();
}

} // namespace nightglow::live
