#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct GifFileType;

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

// An animated GIF written as it goes (giflib does the LZW): one global palette of 16 entries;
// the first frame whole, every later one only the rectangle that changed, with the transparent
// index for unchanged pixels when that encodes smaller; identical consecutive frames become one
// with their delays added. Pictures are palette indices, Width × Height, scaled on the way out.
class GifAnimation {
public:
    using Sink = std::function<void(std::string_view)>;

    GifAnimation(int width, int height, int scale, int loop, Sink sink);
    ~GifAnimation();
    GifAnimation(const GifAnimation&) = delete;
    GifAnimation& operator=(const GifAnimation&) = delete;

    void AddFrame(const std::vector<std::uint8_t>& picture, int delay);
    void Finish(); // the last frame and the trailer

    int FramesStored() const { return framesStored_; }

private:
    struct Rect {
        int left, top, width, height;
    };
    void EmitPending();
    void EmitImage(const Rect& rect, int delay, bool transparent);
    void EmitStill(int delay);
    bool HasUnchangedPixel(const Rect& rect) const; // a 1 × 1 transparent frame that only waits
    void Check(int result);
    void Flush();

    int width_;
    int height_;
    int scale_;
    Sink sink_;
    GifFileType* gif_ = nullptr;
    std::string bytes_; // what giflib produced and the sink has not had yet

    std::vector<std::uint8_t> shown_;   // what a viewer shows after the frames stored so far
    std::vector<std::uint8_t> pending_; // the next frame to store, its delay still growing
    std::int64_t pendingDelay_ = 0;
    bool havePending_ = false;
    int framesStored_ = 0;
    std::vector<std::uint8_t> line_;
};

} // namespace nightglow::render
