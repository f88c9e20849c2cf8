#pragma once

#include "core/colors.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nightglow::render {

// GIF delays are whole hundredths of a second. Each frame ends at its exact time rounded to
// the nearest hundredth, so the rounding is carried and a long show keeps its time:
// at 3 frames per second the delays run 33, 34, 33, 33, 34, 33, …
class FrameClock {
public:
    explicit FrameClock(int fps) : fps_(fps) {}
    int NextDelay(); // hundredths of a second
private:
    std::int64_t EndOf(std::int64_t frames) const { return (frames * 200 + fps_) / (2 * fps_); }
    int fps_;
    std::int64_t frames_ = 0;
};

// An animated GIF written as it goes, LZW and all: one global palette of the colours the show
// uses, those most often needed where lights change first (so that a changed rectangle of few
// colours codes narrow); the first frame whole, every later one only the rectangle that changed.
// Unchanged pixels in a rectangle keep their colour, all show through (a transparent index the
// changed pixels do not use), or show through only where that joins a stretch of several colours
// into one run: the three are coded side by side, a way that falls clearly behind is given up,
// and the smallest is kept. Codes are as narrow as the indices an image uses allow; a full code
// table is kept while it still compresses well. Pictures are palette indices, Width × Height,
// scaled on the way out.
//
// Identical consecutive frames become one with their delays added. No frame is shown for less
// than kMinDelay (browsers show a shorter delay as a tenth of a second): a run that short gives
// its time to the next one, so above 50 frames a second frames are dropped evenly and the show
// keeps its length.
class GifAnimation {
public:
    using Sink = std::function<void(std::string_view)>;

    // `colours`: the palette, in index order (1 to 16 of them).
    GifAnimation(int width, int height, int scale, int loop, const std::vector<TColor>& colours, Sink sink);
    ~GifAnimation();
    GifAnimation(const GifAnimation&) = delete;
    GifAnimation& operator=(const GifAnimation&) = delete;

    static constexpr int kMinDelay = 2; // hundredths of a second

    void AddFrame(const std::vector<std::uint8_t>& picture, int delay);
    void Finish(); // the last frame and the trailer

private:
    struct Rect {
        int left, top, width, height;
    };
    // A run of identical frames, and how long it is shown.
    struct Run {
        std::vector<std::uint8_t> picture;
        std::int64_t delay = 0; // hundredths
    };
    class Lzw;
    void Store(const Run& run);
    void EmitChange(const std::vector<std::uint8_t>& picture, const Rect& rect, int delay);
    static constexpr int kWays = 3; // of writing a changed rectangle's unchanged pixels
    // One way of writing a changed rectangle: its first row (rows `stride` apart), its
    // transparent index (-1: none) and its minimum code size.
    struct Way {
        const std::uint8_t* first;
        std::size_t stride;
        int transparent;
        int bits;
    };
    int CodeWays(const Way* ways, int count, const Rect& rect);
    void EmitStill(int delay);
    void PutControl(int delay, int transparent);
    void PutImageStart(const Rect& rect);
    void Flush();

    int width_;
    int height_;
    int scale_;
    Sink sink_;
    std::string bytes_;          // written and not yet handed to the sink
    std::unique_ptr<Lzw[]> lzw_; // one coder for each way of writing a rectangle

    std::vector<std::uint8_t> shown_; // what a viewer shows after the frames stored so far
    // The last run long enough to be shown, held back while a short run after it may still
    // turn out to be dropped and its picture come back; then the run at hand, still growing.
    Run ready_;
    Run pending_;
    bool haveReady_ = false;
    bool havePending_ = false;
    bool haveShown_ = false;
    // A changed rectangle with every unchanged pixel shown through, and with only stretches of
    // several colours shown through; each way's scaled row and its codes.
    std::vector<std::uint8_t> allThrough_, mixedThrough_;
    std::array<std::vector<std::uint8_t>, kWays> lines_;
    std::array<std::string, kWays> coded_;
};

} // namespace nightglow::render
