#pragma once

#include "compose/bitmap_font.h"
#include "compose/picture_import.h"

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

// A banner laid out, its frames made one at a time on demand: a long text's frames would take
// far more memory than its layout, and a preview needs only the one it shows.
//
// Scrolling starts with the text's first column (or row) entering at the edge and ends with
// the frame in which it has just left, so played in a loop the text moves one step from the
// last frame to the first as between any two. Text that moves up, or stands still, is broken
// into lines that fit the grid's width and centred; still text is shown once, held.
class Banner {
public:
    // Raises Error for a colour that is no lamp, a hold outside 1 … 10, and a banner of more
    // than kMostFrames frames.
    Banner(const BitmapFont& font, const BannerOptions& options);

    int FrameCount() const { return positions_ * hold_; }
    // A line of 820 colour letters; `index` from 0 to FrameCount() − 1.
    std::string Frame(int index) const;
    std::vector<std::string> Frames() const;

private:
    bool Lit(int x, int y) const;

    int width_ = 0; // the text's pixels, row by row
    int height_ = 0;
    std::vector<bool> lit_;
    int dx_ = 0; // where the text's left edge is on the grid in the first position
    int dy_ = 0;
    int stepX_ = 0;
    int stepY_ = 0;
    int positions_ = 1;
    int hold_ = 1;
    char colour_ = 'C';
    char background_ = 'A';
};

// All the frames of a banner, each a line of 820 colour letters.
std::vector<std::string> MakeBanner(const BitmapFont& font, const BannerOptions& options);

} // namespace nightglow::compose
