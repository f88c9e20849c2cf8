#include "render/frame_painter.h"

#include "core/error.h"
#include "core/frame_codec.h"
#include "core/grid.h"
#include "core/looks.h"
#include "render/palette.h"

#include <algorithm>
#include <array>

namespace nightglow::render {

namespace {

// The saver's picture is cropped to its lights with this margin on every side.
constexpr int kSaverMargin = 5;
constexpr std::uint8_t kNoIndex = 0xFF;

Canvas PainterCanvas(Look look)
{
    if (look == Look::editor)
        return LookCanvas(kEditorLook);
    // Black beyond the player's canvas too, as the screen around it: wide enough for the margin.
    return BlackCanvas(kSaverLook.width + kSaverMargin, kSaverLook.height + kSaverMargin);
}

} // namespace

std::uint8_t PaletteIndex(TColor colour)
{
    for (std::size_t i = 0; i < kPalette.size(); ++i)
        if (kPalette[i] == colour)
            return static_cast<std::uint8_t>(i);
    throw Error("Colour " + std::to_string(colour) + " is not in the palette");
}

TColor CarriedAfter(std::string_view line, TColor before)
{
    const std::string_view drawn = line.substr(0, std::min(line.size(), std::size_t{kGridCells}));
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
        if (const auto lamp = ColorOfLetter(*it))
            return *lamp;
    return before;
}

FramePainter::FramePainter(Look look) : look_(look), canvas_(PainterCanvas(look))
{
    for (std::size_t i = 0; i < index_.size(); ++i)
        index_[i] = static_cast<std::uint8_t>(i);
    if (look_ == Look::saver) {
        // The lights cover (110, 110) to (600, 348): five pixels more on every side.
        const Box lights = LightsRect(kSaverLook.decoding);
        left_ = lights.x1 - kSaverMargin;
        top_ = lights.y1 - kSaverMargin;
        width_ = lights.x2 - lights.x1 + 2 * kSaverMargin;
        height_ = lights.y2 - lights.y1 + 2 * kSaverMargin;
    } else {
        width_ = canvas_.Width();
        height_ = canvas_.Height();
    }
    picture_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    ReadPicture();
}

void FramePainter::UseColours(const std::vector<TColor>& colours)
{
    havePainted_ = false;
    for (std::size_t i = 0; i < index_.size(); ++i) {
        const auto at = std::find(colours.begin(), colours.end(), kPalette[i]);
        index_[i] = at == colours.end() ? kNoIndex : static_cast<std::uint8_t>(at - colours.begin());
    }
}

void FramePainter::Paint(std::string_view line)
{
    // A held picture is painted once: the same line over the same carried colour (which only the
    // editor's look uses) gives the same picture and leaves the same colour carried.
    if (havePainted_ && line == painted_ && (look_ == Look::saver || carried_ == paintedOver_))
        return;
    painted_.assign(line);
    paintedOver_ = carried_;
    havePainted_ = true;
    if (look_ == Look::saver) {
        DrawFrame(canvas_, kSaverLook, line);
    } else {
        restore_picture(canvas_, line, kEditorLook.decoding, carried_);
    }
    ReadPicture();
}

void FramePainter::ReadPicture()
{
    // Long runs of one colour: remember the last colour's index; and the index of each colour
    // seen, by a hash of its bits, so the palette is searched once a colour.
    struct Slot {
        std::uint32_t stored;
        std::uint8_t index;
        bool used;
    };
    std::array<Slot, 64> seen{};
    auto indexOf = [&](std::uint32_t stored) {
        Slot& slot = seen[(stored * 0x9E3779B1u) >> 26];
        if (slot.used && slot.stored == stored)
            return slot.index;
        const std::uint8_t index = index_[PaletteIndex(Canvas::ColorOfBits(stored))];
        if (index == kNoIndex)
            throw Error("Colour " + std::to_string(Canvas::ColorOfBits(stored)) + " is not among the picture's");
        slot = {stored, index, true};
        return index;
    };
    const std::uint32_t* bits = canvas_.Bits();
    std::uint32_t lastStored = bits[static_cast<std::size_t>(top_) * canvas_.Width() + left_];
    std::uint8_t lastIndex = indexOf(lastStored);
    std::uint8_t* out = picture_.data();
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* row = bits + static_cast<std::size_t>(top_ + y) * canvas_.Width() + left_;
        for (int x = 0; x < width_; ++x) {
            if (row[x] != lastStored) {
                lastStored = row[x];
                lastIndex = indexOf(lastStored);
            }
            *out++ = lastIndex;
        }
    }
}

} // namespace nightglow::render
