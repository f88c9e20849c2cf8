#pragma once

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

// An animated GIF written as it goes, LZW and all: one global palette of 16 entries; the first
// frame whole, every later one only the rectangle that changed. Unchanged pixels in a rectangle
// show through (a transparent index the changed pixels do not use) where that leaves clearly fewer
// changes of index along the rows, counted before coding, so no rectangle is coded twice. Codes
// are as narrow as the indices an image uses allow; a full code table is kept while it still
// compresses well. Identical consecutive frames become one with their delays added. Pictures are
// palette indices, Width × Height, scaled on the way out.
class GifAnimation {
public:
    using Sink = std::function<void(std::string_view)>;

    GifAnimation(int width, int height, int scale, int loop, Sink sink);
    ~GifAnimation();
    GifAnimation(const GifAnimation&) = delete;
    GifAnimation& operator=(const GifAnimation&) = delete;

    void AddFrame(const std::vector<std::uint8_t>& picture, int delay);
    void Finish(); // the last frame and the trailer

private:
    struct Rect {
        int left, top, width, height;
    };
    class Lzw;
    void EmitPending();
    void EmitChange(const Rect& rect, int delay);
    void EmitStill(int delay);
    void PutControl(int delay, int transparent);
    void PutImageStart(const Rect& rect);
    void Flush();

    int width_;
    int height_;
    int scale_;
    Sink sink_;
    std::string bytes_; // written and not yet handed to the sink
    std::unique_ptr<Lzw> lzw_;

    std::vector<std::uint8_t> shown_;   // what a viewer shows after the frames stored so far
    std::vector<std::uint8_t> pending_; // the next frame to store, its delay still growing
    std::int64_t pendingDelay_ = 0;
    bool havePending_ = false;
    bool haveShown_ = false;
    std::vector<std::uint8_t> line_; // one row of symbols for the LZW coder, scaled
};

} // namespace nightglow::render
