#include "render/frame_painter.h"

#include "core/error.h"
#include "core/frame_codec.h"
#include "core/grid.h"
#include "render/palette.h"

#include <algorithm>

namespace nightglow::render {

namespace {

// The saver's settings (saver/player_window.*): the grid's origin on its window, the black pen.
constexpr DecodeSettings kSaverDecoding{100, 100, true};
constexpr int kSaverMargin = 5;
// The editor's (editor/main_window.*): the grid image's own origin, the pen left as it is.
constexpr DecodeSettings kEditorDecoding{0, 0, false};
constexpr int kEditorImageWidth = 523;  // the grid image Image2 at the window's reference size
constexpr int kEditorImageHeight = 274; // 330 − toolbar 33 − status bar 23

Canvas SaverCanvas()
{
    // As the player's canvas: created white, painted black with a black pen and brush. Wide
    // enough for the crop's margin right and below the lights.
    Canvas canvas(kSaverDecoding.dx + kGridMinWidth + kSaverMargin, kSaverDecoding.dy + kGridMinHeight + kSaverMargin);
    canvas.Pen.Color = clBlack;
    canvas.Brush.Color = clBlack;
    canvas.Rectangle(0, 0, canvas.Width(), canvas.Height());
    return canvas;
}

Canvas EditorCanvas()
{
    Canvas canvas(kEditorImageWidth, kEditorImageHeight);
    canvas.Pen.Color = clSilver; // what every blank grid after the first leaves
    DrawBlankGrid(canvas, canvas.Width(), canvas.Height());
    return canvas;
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

FramePainter::FramePainter(Look look) : look_(look), canvas_(look == Look::saver ? SaverCanvas() : EditorCanvas())
{
    if (look_ == Look::saver) {
        // The lights cover (110, 110) to (600, 348): five pixels more on every side.
        left_ = kSaverDecoding.dx + kCellOrigin - kSaverMargin;
        top_ = kSaverDecoding.dy + kCellOrigin - kSaverMargin;
        width_ = kGridMinWidth - kCellOrigin + 2 * kSaverMargin;
        height_ = kGridMinHeight - kCellOrigin + 2 * kSaverMargin;
    } else {
        width_ = canvas_.Width();
        height_ = canvas_.Height();
    }
    picture_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    ReadPicture();
}

void FramePainter::Paint(std::string_view line)
{
    if (look_ == Look::saver) {
        TColor colour = clBlack; // the saver's colour lives for one call
        restore_picture(canvas_, line, kSaverDecoding, colour);
    } else {
        restore_picture(canvas_, line, kEditorDecoding, carried_);
    }
    ReadPicture();
}

void FramePainter::ReadPicture()
{
    // Long runs of one colour: remember the last colour's index.
    const std::uint32_t* bits = canvas_.Bits();
    std::uint32_t lastStored = bits[static_cast<std::size_t>(top_) * canvas_.Width() + left_];
    std::uint8_t lastIndex = PaletteIndex(Canvas::ColorOfBits(lastStored));
    std::uint8_t* out = picture_.data();
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* row = bits + static_cast<std::size_t>(top_ + y) * canvas_.Width() + left_;
        for (int x = 0; x < width_; ++x) {
            if (row[x] != lastStored) {
                lastStored = row[x];
                lastIndex = PaletteIndex(Canvas::ColorOfBits(lastStored));
            }
            *out++ = lastIndex;
        }
    }
}

} // namespace nightglow::render
