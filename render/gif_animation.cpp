#include "render/gif_animation.h"

#include "core/error.h"
#include "render/palette.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace nightglow::render {

namespace {

constexpr int kMaxDelay = 65535; // the GIF's delay field holds 16 bits

// giflib writes through this; it must not throw through C code.
int Collect(GifFileType* gif, const GifByteType* data, int size)
{
    try {
        static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size);
        return size;
    } catch (...) {
        return 0;
    }
}

} // namespace

int FrameClock::NextDelay()
{
    const std::int64_t delay = EndOf(frames_ + 1) - EndOf(frames_);
    ++frames_;
    return static_cast<int>(delay);
}

GifAnimation::GifAnimation(int width, int height, int scale, int loop, Sink sink)
    : width_(width), height_(height), scale_(scale), sink_(std::move(sink))
{
    int error = 0;
    gif_ = EGifOpen(&bytes_, Collect, &error);
    if (!gif_)
        throw Error(std::string("GIF: ") + GifErrorString(error));
    EGifSetGifVersion(gif_, true);

    GifColorType colors[kPaletteSize]{};
    for (int i = 0; i < kPaletteColors; ++i)
        colors[i] = {Red(kPalette[i]), Green(kPalette[i]), Blue(kPalette[i])};
    ColorMapObject* map = GifMakeMapObject(kPaletteSize, colors);
    if (!map)
        throw Error("Out of memory");
    const int result = EGifPutScreenDesc(gif_, width_ * scale_, height_ * scale_, kPaletteBits, 0, map);
    GifFreeMapObject(map);
    Check(result);

    // NETSCAPE2.0: the loop count, 0 = forever.
    const GifByteType loopData[3] = {1, static_cast<GifByteType>(loop & 0xFF), static_cast<GifByteType>(loop >> 8)};
    Check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
    Check(EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0"));
    Check(EGifPutExtensionBlock(gif_, 3, loopData));
    Check(EGifPutExtensionTrailer(gif_));
    line_.resize(static_cast<std::size_t>(width_ * scale_));
}

GifAnimation::~GifAnimation()
{
    if (gif_) {
        int error = 0;
        EGifCloseFile(gif_, &error);
    }
}

void GifAnimation::Check(int result)
{
    if (result != GIF_OK)
        throw Error(std::string("GIF: ") + GifErrorString(gif_ ? gif_->Error : 0));
}

void GifAnimation::Flush()
{
    if (!bytes_.empty()) {
        sink_(bytes_);
        bytes_.clear();
    }
}

void GifAnimation::AddFrame(const std::vector<std::uint8_t>& picture, int delay)
{
    if (havePending_ && picture == pending_) {
        pendingDelay_ += delay;
        return;
    }
    if (havePending_)
        EmitPending();
    pending_ = picture;
    pendingDelay_ = delay;
    havePending_ = true;
}

void GifAnimation::Finish()
{
    if (havePending_)
        EmitPending();
    havePending_ = false;
    int error = 0;
    const int result = EGifCloseFile(gif_, &error); // writes the trailer and frees
    gif_ = nullptr;
    if (result != GIF_OK)
        throw Error(std::string("GIF: ") + GifErrorString(error));
    Flush();
}

void GifAnimation::EmitPending()
{
    const int delay = static_cast<int>(std::min<std::int64_t>(pendingDelay_, kMaxDelay));
    if (framesStored_ == 0) {
        EmitImage({0, 0, width_, height_}, delay, false);
        shown_ = pending_;
    } else {
        // The rectangle around every pixel that differs from what is shown.
        int left = width_, right = -1, top = height_, bottom = -1;
        for (int y = 0; y < height_; ++y) {
            const std::uint8_t* now = pending_.data() + static_cast<std::size_t>(y) * width_;
            const std::uint8_t* before = shown_.data() + static_cast<std::size_t>(y) * width_;
            if (std::memcmp(now, before, static_cast<std::size_t>(width_)) == 0)
                continue;
            top = std::min(top, y);
            bottom = y;
            int x = 0;
            while (now[x] == before[x])
                ++x;
            left = std::min(left, x);
            x = width_ - 1;
            while (now[x] == before[x])
                --x;
            right = std::max(right, x);
        }
        if (bottom < 0) {
            EmitStill(delay);
        } else {
            const Rect rect{left, top, right - left + 1, bottom - top + 1};
            const std::size_t start = bytes_.size();
            EmitImage(rect, delay, false);
            if (HasUnchangedPixel(rect)) {
                // Both ways, the smaller one kept: giflib's state does not outlive an image.
                const std::size_t opaque = bytes_.size() - start;
                EmitImage(rect, delay, true);
                const std::size_t transparent = bytes_.size() - start - opaque;
                if (transparent < opaque)
                    bytes_.erase(start, opaque);
                else
                    bytes_.resize(start + opaque);
                --framesStored_;
            }
            for (int y = rect.top; y < rect.top + rect.height; ++y)
                std::memcpy(shown_.data() + static_cast<std::size_t>(y) * width_ + rect.left,
                            pending_.data() + static_cast<std::size_t>(y) * width_ + rect.left,
                            static_cast<std::size_t>(rect.width));
        }
    }
    // A wait longer than one delay field holds: frames that change nothing.
    for (std::int64_t rest = pendingDelay_ - delay; rest > 0; rest -= kMaxDelay)
        EmitStill(static_cast<int>(std::min<std::int64_t>(rest, kMaxDelay)));
    if (bytes_.size() >= (1u << 20))
        Flush();
}

bool GifAnimation::HasUnchangedPixel(const Rect& rect) const
{
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const std::uint8_t* now = pending_.data() + static_cast<std::size_t>(y) * width_ + rect.left;
        const std::uint8_t* before = shown_.data() + static_cast<std::size_t>(y) * width_ + rect.left;
        for (int x = 0; x < rect.width; ++x)
            if (now[x] == before[x])
                return true;
    }
    return false;
}

void GifAnimation::EmitImage(const Rect& rect, int delay, bool transparent)
{
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = transparent ? kTransparentIndex : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    Check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
    Check(EGifPutImageDesc(gif_, rect.left * scale_, rect.top * scale_, rect.width * scale_, rect.height * scale_,
                           false, nullptr));
    const int outWidth = rect.width * scale_;
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const std::uint8_t* now = pending_.data() + static_cast<std::size_t>(y) * width_ + rect.left;
        const std::uint8_t* before = shown_.data() + static_cast<std::size_t>(y) * width_ + rect.left;
        GifPixelType* out = line_.data();
        for (int x = 0; x < rect.width; ++x) {
            const std::uint8_t index = transparent && now[x] == before[x] ? kTransparentIndex : now[x];
            std::fill_n(out, scale_, index);
            out += scale_;
        }
        for (int k = 0; k < scale_; ++k)
            Check(EGifPutLine(gif_, line_.data(), outWidth));
    }
    ++framesStored_;
}

void GifAnimation::EmitStill(int delay)
{
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delay;
    control.TransparentColor = kTransparentIndex;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    Check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
    Check(EGifPutImageDesc(gif_, 0, 0, 1, 1, false, nullptr));
    GifPixelType pixel = kTransparentIndex;
    Check(EGifPutLine(gif_, &pixel, 1));
    ++framesStored_;
}

} // namespace nightglow::render
