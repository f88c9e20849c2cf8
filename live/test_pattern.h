#pragma once

#include "core/colors.h"

#include <optional>
#include <string_view>
#include <vector>

namespace nightglow::live {

// Pictures that check a matrix's wiring on the real lights.
//   walk     one light at a time in wiring order: follows the strip's path, whatever the
//            layout says, so it finds the wiring;
//   grid     one light at a time, row by row from the matrix's top-left light through the
//            layout: it runs left to right, top to bottom exactly when the layout is right;
//   corners  a still picture: top-left red, top-right green, bottom-left blue, bottom-right
//            white, and a yellow arrow pointing up, which shows a turn or a mirror at a glance.
enum class TestPattern { walk, grid, corners };

std::optional<TestPattern> TestPatternNamed(std::string_view name);

// The frames a pattern takes once through on a matrix of `lights` lights at `fps`: every
// light's turn for the walking ones; five seconds of the still picture.
int PatternFrames(TestPattern pattern, int lights, int fps);

// The corners picture, `width` × `height` colours row by row from the top-left.
std::vector<TColor> CornersPicture(int width, int height);

} // namespace nightglow::live
