/*
 * Looks up the wiring test patterns by name, tells how many frames each runs and draws the one
 * still picture. The walking patterns get one frame for each light, so their length follows the
 * matrix and not the frame rate.
 */
#include "live/test_pattern.h"

#include <algorithm>

namespace nightglow::live {

std::optional<TestPattern> TestPatternNamed(std::string_view name)
{
    if (name == "walk")
        return TestPattern::walk;
    if (name == "grid")
        return TestPattern::grid;
    if (name == "corners")
        return TestPattern::corners;
    return std::nullopt;
}

int PatternFrames(TestPattern pattern, int lights, int fps)
{
    return pattern == TestPattern::corners ? 5 * fps : lights;
}

std::vector<TColor> CornersPicture(int width, int height)
{
    std::vector<TColor> picture(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), clBlack);
    const auto put = [&](int x, int y, TColor colour) {
        // Points off the picture are ignored, so the drawing below needs no special case for tiny
        // matrices.
        if (x >= 0 && y >= 0 && x < width && y < height)
            picture[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                colour;
    };
    // The arrow: a shaft down the middle column, clear of the corners' rows, and a head whose
    // arms fall away from its tip.
    const int middle = (width - 1) / 2;
    const int top = height / 5;
    const int bottom = height - 1 - top;
    for (int y = top; y <= bottom; ++y)
        put(middle, y, clYellow);
    // The arm stops at the nearer side or halfway down the shaft. On 41 × 20 the shaft is column
    // 20, rows 4 to 15, and the arms are 5 long, ending at row 9 in columns 15 and 25.
    const int arm = std::min({middle, (bottom - top) / 2, width - 1 - middle});
    for (int k = 1; k <= arm; ++k) {
        put(middle - k, top + k, clYellow);
        put(middle + k, top + k, clYellow);
    }
    // The corners are painted last so they win where a small matrix makes the arrow reach them.
    put(0, 0, clRed);
    put(width - 1, 0, clGreen);
    put(0, height - 1, clBlue);
    put(width - 1, height - 1, clWhite);
    return picture;
}

} // namespace nightglow::live
