#pragma once

#include "compose/bitmap_font.h"

#include <string>
#include <vector>

namespace nightglow::compose {

enum class Motion { left, up, still };

struct BannerOptions {
    std::string text;      // UTF-8
    char colour = 'C';     // lamp letter of the text
    char background = 'A'; // lamp letter of everything else
    Motion motion = Motion::left;
    int hold = 1; // frames each position is shown, 1 … 10
};

inline constexpr int kMinHold = 1;
inline constexpr int kMaxHold = 10;

// The frames of a banner, each a line of 820 colour letters.
//
// Scrolling starts with the text's first column (or row) entering at the edge and ends with
// the frame in which it has just left, so played in a loop the text moves one step from the
// last frame to the first as between any two. Text that moves up, or stands still, is broken
// into lines that fit the grid's width and centred; still text is shown once, held.
std::vector<std::string> MakeBanner(const BitmapFont& font, const BannerOptions& options);

} // namespace nightglow::compose
