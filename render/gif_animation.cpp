#include "render/gif_animation.h"

#include "core/grid.h"
#include "render/palette.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace nightglow::render {

namespace {

constexpr int kMaxDelay = 65535; // the GIF's delay field holds 16 bits
constexpr int kMaxCodes = 4096;  // LZW codes are at most 12 bits wide
constexpr int kDisposeNone = 1;  // the next frame draws over this one
// A full code table is cleared once a stretch codes this much worse than the best stretch (the
// picture changed), or this much better (it turned plainer: a fresh table would grow longer strings).
constexpr double kClearAbove = 1.3;
constexpr double kClearBelow = 0.5;

void PutWord(std::string& out, int value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// The LZW minimum code size that holds every index up to `highest` (GIF asks for at least 2).
int CodeBitsFor(int highest)
{
    return std::max(2, static_cast<int>(std::bit_width(static_cast<unsigned>(highest))));
}

int HighestIndex(unsigned indices)
{
    return static_cast<int>(std::bit_width(indices)) - 1;
}

} // namespace

// GIF's LZW, one image at a time, written straight into sub-blocks. The code table is a dense
// array (code, index) → code: with at most 16 indices it is 128 KiB and needs no hashing.
// A full table is kept (GIF lets the clear code wait) while each stretch of pixels, one period of
// the lights' grid so that stretches of a steady picture compare alike, codes about as well as the
// best since the table's second half began to fill; one much worse or much better means the
// picture has changed.
class GifAnimation::Lzw {
public:
    void Begin(std::string& out, int bits, std::int64_t stretch);
    void Put(const std::uint8_t* indices, int count);
    void End();

private:
    void Extend(std::uint8_t index, std::int64_t at);
    void StartStretch(std::int64_t at);
    double StretchRate(std::int64_t at) const;
    void Reset();
    void Emit(int code);
    void PutByte(std::uint8_t byte);

    std::vector<std::uint16_t> next_ = std::vector<std::uint16_t>(kMaxCodes << 4); // 0: no such string
    std::string* out_ = nullptr;
    std::size_t blockStart_ = 0; // where the current sub-block's length goes
    int blockLength_ = 0;
    std::uint64_t bitBuffer_ = 0;
    int bitCount_ = 0;
    std::int64_t bitsWritten_ = 0;

    int bits_ = 0; // the image's minimum code size
    int clear_ = 0;
    int width_ = 0; // bits of the next code
    int nextCode_ = 0;
    int prefix_ = -1;         // the code of the string at hand
    std::int64_t pixels_ = 0; // taken before the current Put

    std::int64_t stretch_ = 0;
    std::int64_t stretchStart_ = 0;
    std::int64_t stretchBits_ = 0;
    double bestRate_ = 0; // bits per pixel
};

void GifAnimation::Lzw::Begin(std::string& out, int bits, std::int64_t stretch)
{
    std::fill_n(next_.begin(), static_cast<std::size_t>(nextCode_) << bits_, 0); // what the last image used
    out_ = &out;
    bits_ = bits;
    clear_ = 1 << bits;
    stretch_ = stretch;
    pixels_ = 0;
    bitsWritten_ = 0;
    out.push_back(static_cast<char>(bits));
    blockStart_ = out.size();
    out.push_back(0);
    blockLength_ = 0;
    width_ = bits + 1;
    nextCode_ = 0;
    Emit(clear_);
    Reset();
}

void GifAnimation::Lzw::Reset()
{
    std::fill_n(next_.begin(), static_cast<std::size_t>(nextCode_) << bits_, 0);
    nextCode_ = clear_ + 2;
    width_ = bits_ + 1;
}

void GifAnimation::Lzw::Put(const std::uint8_t* indices, int count)
{
    int i = 0;
    if (prefix_ < 0) {
        prefix_ = indices[0];
        i = 1;
    }
    for (; i < count; ++i) {
        if (const int code = next_[(static_cast<std::size_t>(prefix_) << bits_) | indices[i]])
            prefix_ = code;
        else
            Extend(indices[i], pixels_ + i);
    }
    pixels_ += count;
}

// The string at hand cannot grow by `index` (pixel `at`): its code goes out, the string plus
// `index` enters the table, and a new string starts at `index`.
void GifAnimation::Lzw::Extend(std::uint8_t index, std::int64_t at)
{
    Emit(prefix_);
    if (nextCode_ < kMaxCodes) {
        next_[(static_cast<std::size_t>(prefix_) << bits_) | index] = static_cast<std::uint16_t>(nextCode_++);
        if (nextCode_ == kMaxCodes)
            bestRate_ = StretchRate(at); // the second half: codes as wide as a full table's
        if (nextCode_ == kMaxCodes / 2 || nextCode_ == kMaxCodes)
            StartStretch(at);
    } else if (at - stretchStart_ >= stretch_) {
        const double rate = StretchRate(at);
        if (rate > bestRate_ * kClearAbove || rate < bestRate_ * kClearBelow) {
            Emit(clear_);
            Reset();
        } else {
            bestRate_ = std::min(bestRate_, rate);
            StartStretch(at);
        }
    }
    prefix_ = index;
}

void GifAnimation::Lzw::StartStretch(std::int64_t at)
{
    stretchStart_ = at;
    stretchBits_ = bitsWritten_;
}

double GifAnimation::Lzw::StretchRate(std::int64_t at) const
{
    return static_cast<double>(bitsWritten_ - stretchBits_)
        / static_cast<double>(std::max<std::int64_t>(at - stretchStart_, 1));
}

void GifAnimation::Lzw::Emit(int code)
{
    bitBuffer_ |= static_cast<std::uint64_t>(code) << bitCount_;
    bitCount_ += width_;
    bitsWritten_ += width_;
    while (bitCount_ >= 8) {
        PutByte(static_cast<std::uint8_t>(bitBuffer_));
        bitBuffer_ >>= 8;
        bitCount_ -= 8;
    }
    // A decoder widens its codes once the entry about to be made no longer fits.
    if (nextCode_ >= (1 << width_) && width_ < 12)
        ++width_;
}

void GifAnimation::Lzw::PutByte(std::uint8_t byte)
{
    out_->push_back(static_cast<char>(byte));
    if (++blockLength_ == 255) {
        (*out_)[blockStart_] = static_cast<char>(255);
        blockStart_ = out_->size();
        out_->push_back(0);
        blockLength_ = 0;
    }
}

void GifAnimation::Lzw::End()
{
    Emit(prefix_);
    Emit(clear_ + 1); // end of information
    if (bitCount_ > 0)
        PutByte(static_cast<std::uint8_t>(bitBuffer_));
    bitBuffer_ = 0;
    bitCount_ = 0;
    if (blockLength_ > 0) {
        (*out_)[blockStart_] = static_cast<char>(blockLength_);
        out_->push_back(0);
    } // else the empty sub-block already in place ends the data
    prefix_ = -1;
}

int FrameClock::NextDelay()
{
    const std::int64_t delay = EndOf(frames_ + 1) - EndOf(frames_);
    ++frames_;
    return static_cast<int>(delay);
}

GifAnimation::GifAnimation(int width, int height, int scale, int loop, const std::vector<TColor>& colours,
                           Sink sink)
    : width_(width), height_(height), scale_(scale), sink_(std::move(sink)), lzw_(std::make_unique<Lzw>())
{
    bytes_ = "GIF89a";
    PutWord(bytes_, width_ * scale_);
    PutWord(bytes_, height_ * scale_);
    // A global colour table of 2^bits entries (at least 2), as many bits of colour resolution.
    const int bits = std::max(1, static_cast<int>(std::bit_width(colours.size() - 1)));
    bytes_.push_back(static_cast<char>(0x80 | (bits - 1) << 4 | (bits - 1)));
    bytes_.push_back(0); // background: the first entry
    bytes_.push_back(0); // square pixels
    for (std::size_t i = 0; i < std::size_t{1} << bits; ++i) {
        const TColor colour = i < colours.size() ? colours[i] : clBlack;
        bytes_ += {static_cast<char>(Red(colour)), static_cast<char>(Green(colour)), static_cast<char>(Blue(colour))};
    }
    // NETSCAPE2.0: the loop count, 0 = forever.
    bytes_ += "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
    PutWord(bytes_, loop);
    bytes_.push_back(0);
    line_.resize(static_cast<std::size_t>(width_ * scale_));
}

GifAnimation::~GifAnimation() = default;

void GifAnimation::Flush()
{
    if (!bytes_.empty()) {
        sink_(bytes_);
        bytes_.clear();
    }
}

void GifAnimation::AddFrame(const std::vector<std::uint8_t>& picture, int delay)
{
    if (havePending_ && picture == pending_.picture) {
        pending_.delay += delay;
        return;
    }
    if (havePending_ && pending_.delay < kMinDelay) {
        // Too short to be shown: dropped, its time given to this frame.
        delay += static_cast<int>(pending_.delay);
        if (haveReady_ && picture == ready_.picture) { // the picture before it goes on
            std::swap(pending_, ready_);
            haveReady_ = false;
            pending_.delay += delay;
            return;
        }
    } else if (havePending_) {
        if (haveReady_)
            Store(ready_);
        std::swap(ready_, pending_);
        haveReady_ = true;
    }
    pending_.picture = picture;
    pending_.delay = delay;
    havePending_ = true;
}

void GifAnimation::Finish()
{
    if (havePending_ && pending_.delay < kMinDelay) {
        if (!haveReady_) {
            pending_.delay = kMinDelay; // a show of one short frame
        } else if (ready_.delay + pending_.delay >= 2 * kMinDelay) {
            // The last picture stays, taking what it lacks from the one before.
            ready_.delay -= kMinDelay - pending_.delay;
            pending_.delay = kMinDelay;
        } else {
            ready_.delay += pending_.delay;
            havePending_ = false;
        }
    }
    if (haveReady_)
        Store(ready_);
    if (havePending_)
        Store(pending_);
    haveReady_ = havePending_ = false;
    bytes_.push_back(0x3B); // trailer
    Flush();
}

void GifAnimation::Store(const Run& run)
{
    const std::vector<std::uint8_t>& picture = run.picture;
    const int delay = static_cast<int>(std::min<std::int64_t>(run.delay, kMaxDelay));
    if (!haveShown_) {
        EmitChange(picture, {0, 0, width_, height_}, delay);
        shown_ = picture;
        haveShown_ = true;
    } else {
        // The rectangle around every pixel that differs from what is shown.
        int left = width_, right = -1, top = height_, bottom = -1;
        for (int y = 0; y < height_; ++y) {
            const std::uint8_t* now = picture.data() + static_cast<std::size_t>(y) * width_;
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
            EmitChange(picture, rect, delay);
            for (int y = rect.top; y < rect.top + rect.height; ++y)
                std::memcpy(shown_.data() + static_cast<std::size_t>(y) * width_ + rect.left,
                            picture.data() + static_cast<std::size_t>(y) * width_ + rect.left,
                            static_cast<std::size_t>(rect.width));
        }
    }
    // A wait longer than one delay field holds: frames that change nothing.
    for (std::int64_t rest = run.delay - delay; rest > 0; rest -= kMaxDelay)
        EmitStill(static_cast<int>(std::min<std::int64_t>(rest, kMaxDelay)));
    if (bytes_.size() >= (1u << 20))
        Flush();
}

// The picture's pixels in `rect` over what is shown (nothing before the first frame).
void GifAnimation::EmitChange(const std::vector<std::uint8_t>& picture, const Rect& rect, int delay)
{
    auto rowOf = [&](const std::vector<std::uint8_t>& picture, int y) {
        return picture.data() + static_cast<std::size_t>(y) * width_ + rect.left;
    };
    // Which indices the changed pixels use, and which the unchanged ones; and how often the index
    // changes along the rows, as they are and with every unchanged pixel transparent: LZW's codes
    // grow with that count, so it tells which way codes smaller without coding both.
    unsigned changed = 0, unchanged = 0;
    std::int64_t opaqueSteps = 0, transparentSteps = 0;
    constexpr int kShowsThrough = 0xFF; // stands for the transparent index, which no changed pixel uses
    int lastOpaque = -1, lastTransparent = -1;
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const std::uint8_t* now = rowOf(picture, y);
        const std::uint8_t* before = haveShown_ ? rowOf(shown_, y) : nullptr;
        for (int x = 0; x < rect.width; ++x) {
            const bool same = before && now[x] == before[x];
            (same ? unchanged : changed) |= 1u << now[x];
            const int seen = same ? kShowsThrough : now[x];
            opaqueSteps += now[x] != lastOpaque;
            transparentSteps += seen != lastTransparent;
            lastOpaque = now[x];
            lastTransparent = seen;
        }
    }
    // Showing through needs an index that the changed pixels leave unused; unchanged pixels go
    // transparent where that takes a quarter of the index changes away and widens no code.
    int bits = CodeBitsFor(HighestIndex(changed | unchanged));
    int transparent = -1;
    if (unchanged != 0) {
        const int unused = std::countr_one(changed);
        const int needed = CodeBitsFor(std::max(unused, HighestIndex(changed)));
        if (needed <= bits && transparentSteps * 4 < opaqueSteps * 3) {
            transparent = unused;
            bits = needed;
        }
    }

    PutControl(delay, transparent);
    PutImageStart(rect);
    const std::int64_t gridPeriod = static_cast<std::int64_t>(rect.width) * scale_ * kCellPitch * scale_; // pixels
    lzw_->Begin(bytes_, bits, gridPeriod);
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const std::uint8_t* now = rowOf(picture, y);
        const std::uint8_t* before = transparent >= 0 ? rowOf(shown_, y) : nullptr;
        std::uint8_t* out = line_.data();
        for (int x = 0; x < rect.width; ++x) {
            std::uint8_t symbol = now[x];
            if (before && now[x] == before[x])
                symbol = static_cast<std::uint8_t>(transparent);
            std::fill_n(out, scale_, symbol);
            out += scale_;
        }
        for (int k = 0; k < scale_; ++k)
            lzw_->Put(line_.data(), rect.width * scale_);
    }
    lzw_->End();
}

// A 1 × 1 frame of its transparent index: it only waits.
void GifAnimation::EmitStill(int delay)
{
    PutControl(delay, 0);
    PutImageStart({0, 0, 1, 1});
    lzw_->Begin(bytes_, 2, 1);
    const std::uint8_t pixel = 0;
    lzw_->Put(&pixel, 1);
    lzw_->End();
}

void GifAnimation::PutControl(int delay, int transparent)
{
    bytes_ += "\x21\xF9\x04";
    bytes_.push_back(static_cast<char>(kDisposeNone << 2 | (transparent >= 0 ? 1 : 0)));
    PutWord(bytes_, delay);
    bytes_.push_back(static_cast<char>(std::max(transparent, 0)));
    bytes_.push_back(0);
}

void GifAnimation::PutImageStart(const Rect& rect)
{
    bytes_.push_back(0x2C);
    PutWord(bytes_, rect.left * scale_);
    PutWord(bytes_, rect.top * scale_);
    PutWord(bytes_, rect.width * scale_);
    PutWord(bytes_, rect.height * scale_);
    bytes_.push_back(0); // no local colour table, not interlaced
}

} // namespace nightglow::render
