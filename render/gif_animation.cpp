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
constexpr int kRowBits = 4;      // the code table has a row of 16 for each code: every index fits
constexpr unsigned kIndices = 1u << kRowBits;
constexpr int kDisposeNone = 1; // the next frame draws over this one
// A full code table is cleared once a stretch codes this much worse than the best stretch (the
// picture changed), or this much better (it turned plainer: a fresh table would grow longer strings).
constexpr double kClearAbove = 1.3;
constexpr double kClearBelow = 0.5;
constexpr double kClearOnceFull = 1.1; // see ClearsOnceFull
// A way of coding a rectangle is given up once it is this many bits, and a hundredth, behind the
// best: past that the ways seldom change places.
constexpr std::int64_t kBehind = 256;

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

// An image's minimum code size, then its codes in sub-blocks of at most 255 bytes.
void PutImageData(std::string& out, int bits, std::string_view codes)
{
    out.push_back(static_cast<char>(bits));
    for (std::size_t at = 0; at < codes.size(); at += 255) {
        const std::size_t length = std::min<std::size_t>(255, codes.size() - at);
        out.push_back(static_cast<char>(length));
        out.append(codes.substr(at, length));
    }
    out.push_back(0);
}

// GIF's LZW, one image at a time, its codes packed but not yet in sub-blocks. The code table is
// a dense array (code, index) → code: with at most 16 indices it is 128 KiB and needs no hashing.
// When the table is about to fill, it is cleared at once if its second half coded clearly worse
// than the whole table did (the picture has moved on). Else the full table is kept (GIF lets the
// clear code wait) while each stretch of pixels, one period of the lights' grid so that stretches
// of a steady picture compare alike, codes about as well as the best since the table's second
// half began to fill; one much worse or much better means the picture has changed.
class GifAnimation::Lzw {
public:
    void Begin(std::string& out, int bits, std::int64_t stretch);
    // The next `count` pixels of N images, each coder taking its own row, in step: the coders'
    // table look-ups do not wait for each other.
    template <int N>
    static void PutInStep(Lzw* const* coders, const std::uint8_t* const* rows, int count);
    void End();
    void Abandon(); // ends an image whose codes are thrown away
    std::int64_t BitsWritten() const { return bitsWritten_; }

private:
    void Step(std::uint8_t index, std::int64_t at)
    {
        if (const int code = next_[(static_cast<std::size_t>(prefix_) << kRowBits) | index])
            prefix_ = code;
        else
            Extend(index, at);
    }
    void Extend(std::uint8_t index, std::int64_t at);
    bool ClearsOnceFull(std::int64_t at);
    void StartStretch(std::int64_t at);
    double StretchRate(std::int64_t at) const;
    void Reset(std::int64_t at);
    void Emit(int code);

    std::vector<std::uint16_t> next_ = std::vector<std::uint16_t>(kMaxCodes << kRowBits); // 0: no such string
    // Each code's string: the code one shorter and the last index.
    std::vector<std::uint16_t> parent_ = std::vector<std::uint16_t>(kMaxCodes);
    std::vector<std::uint8_t> suffix_ = std::vector<std::uint8_t>(kMaxCodes);
    std::vector<std::uint8_t> recode_ = std::vector<std::uint8_t>(kMaxCodes);
    std::string* out_ = nullptr; // the codes, packed, not yet in sub-blocks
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
    double bestRate_ = 0;         // bits per pixel
    std::int64_t tableStart_ = 0; // the pixel and the bit the table was last cleared at
    std::int64_t tableStartBits_ = 0;
};

void GifAnimation::Lzw::Begin(std::string& out, int bits, std::int64_t stretch)
{
    std::fill_n(next_.begin(), static_cast<std::size_t>(nextCode_) << kRowBits, 0); // what the last image used
    out_ = &out;
    out.clear();
    bits_ = bits;
    clear_ = 1 << bits;
    stretch_ = stretch;
    pixels_ = 0;
    bitsWritten_ = 0;
    width_ = bits + 1;
    nextCode_ = 0;
    Emit(clear_);
    Reset(0);
}

void GifAnimation::Lzw::Reset(std::int64_t at)
{
    std::fill_n(next_.begin(), static_cast<std::size_t>(nextCode_) << kRowBits, 0);
    nextCode_ = clear_ + 2;
    width_ = bits_ + 1;
    tableStart_ = at;
    tableStartBits_ = bitsWritten_;
}

template <int N>
void GifAnimation::Lzw::PutInStep(Lzw* const* coders, const std::uint8_t* const* rows, int count)
{
    int prefix[N];
    const std::uint16_t* table[N];
    const std::uint8_t* row[N];
    int first = 0;
    for (int k = 0; k < N; ++k) {
        if (coders[k]->prefix_ < 0) { // the image's first pixel
            coders[k]->prefix_ = rows[k][0];
            first = 1;
        }
        prefix[k] = coders[k]->prefix_;
        table[k] = coders[k]->next_.data();
        row[k] = rows[k];
    }
    const std::int64_t start = coders[0]->pixels_;
    for (int i = first; i < count; ++i) {
        for (int k = 0; k < N; ++k) {
            const std::uint8_t index = row[k][i];
            if (const int code = table[k][(static_cast<std::size_t>(prefix[k]) << kRowBits) | index]) [[likely]] {
                prefix[k] = code;
            } else {
                coders[k]->prefix_ = prefix[k];
                coders[k]->Extend(index, start + i);
                prefix[k] = coders[k]->prefix_;
            }
        }
    }
    for (int k = 0; k < N; ++k) {
        coders[k]->prefix_ = prefix[k];
        coders[k]->pixels_ += count;
    }
}

// The string at hand cannot grow by `index` (pixel `at`): its code goes out, the string plus
// `index` enters the table, and a new string starts at `index`.
void GifAnimation::Lzw::Extend(std::uint8_t index, std::int64_t at)
{
    if (nextCode_ == kMaxCodes - 2 && ClearsOnceFull(at)) {
        // The string at hand is coded again by the fresh table instead of going out as a last
        // wide code of the old one.
        const int string = prefix_;
        Emit(clear_);
        Reset(at);
        int length = 0;
        int code = string;
        for (; code >= clear_; code = parent_[static_cast<std::size_t>(code)])
            recode_[static_cast<std::size_t>(length++)] = suffix_[static_cast<std::size_t>(code)];
        prefix_ = code; // the string's first index
        while (length > 0)
            Step(recode_[static_cast<std::size_t>(--length)], at);
        Step(index, at);
        return;
    }
    Emit(prefix_);
    if (nextCode_ < kMaxCodes) {
        next_[(static_cast<std::size_t>(prefix_) << kRowBits) | index] = static_cast<std::uint16_t>(nextCode_);
        parent_[static_cast<std::size_t>(nextCode_)] = static_cast<std::uint16_t>(prefix_);
        suffix_[static_cast<std::size_t>(nextCode_)] = index;
        ++nextCode_;
        if (nextCode_ == kMaxCodes / 2 || nextCode_ == kMaxCodes)
            StartStretch(at);
    } else if (at - stretchStart_ >= stretch_) {
        const double rate = StretchRate(at);
        if (rate > bestRate_ * kClearAbove || rate < bestRate_ * kClearBelow) {
            Emit(clear_);
            Reset(at);
        } else {
            bestRate_ = std::min(bestRate_, rate);
            StartStretch(at);
        }
    }
    prefix_ = index;
}

// The table is about to fill. It is cleared at once when its second half coded clearly (a tenth)
// worse than the whole table did on average: what it learned last no longer fits the picture,
// and a fresh table is likely to do better. Short of that, what it holds is worth keeping.
bool GifAnimation::Lzw::ClearsOnceFull(std::int64_t at)
{
    bestRate_ = StretchRate(at); // the second half: codes as wide as a full table's
    const double wholeRate = static_cast<double>(bitsWritten_ - tableStartBits_)
        / static_cast<double>(std::max<std::int64_t>(at - tableStart_, 1));
    return bestRate_ > wholeRate * kClearOnceFull;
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
    if (bitCount_ >= 32) {
        const char bytes[4] = {static_cast<char>(bitBuffer_), static_cast<char>(bitBuffer_ >> 8),
                               static_cast<char>(bitBuffer_ >> 16), static_cast<char>(bitBuffer_ >> 24)};
        out_->append(bytes, 4);
        bitBuffer_ >>= 32;
        bitCount_ -= 32;
    }
    // A decoder widens its codes once the entry about to be made no longer fits.
    if (nextCode_ >= (1 << width_) && width_ < 12)
        ++width_;
}

void GifAnimation::Lzw::End()
{
    Emit(prefix_);
    Emit(clear_ + 1); // end of information
    for (; bitCount_ > 0; bitCount_ -= 8, bitBuffer_ >>= 8)
        out_->push_back(static_cast<char>(bitBuffer_));
    bitBuffer_ = 0;
    bitCount_ = 0;
    prefix_ = -1;
}

void GifAnimation::Lzw::Abandon()
{
    bitBuffer_ = 0;
    bitCount_ = 0;
    prefix_ = -1;
}

int FrameClock::NextDelay()
{
    const std::int64_t delay = EndOf(frames_ + 1) - EndOf(frames_);
    ++frames_;
    return static_cast<int>(delay);
}

GifAnimation::GifAnimation(int width, int height, int scale, int loop, const std::vector<TColor>& colours, Sink sink)
    : width_(width), height_(height), scale_(scale), sink_(std::move(sink)), lzw_(std::make_unique<Lzw[]>(kWays))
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
    for (std::vector<std::uint8_t>& line : lines_)
        line.resize(static_cast<std::size_t>(width_ * scale_));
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

// The picture's pixels in `rect` over what is shown (nothing before the first frame). Unchanged
// pixels may keep their colour or show through a transparent index that no changed pixel uses;
// which pays depends on how LZW's strings fall, so every way worth trying is coded, all at once,
// and the smallest kept.
void GifAnimation::EmitChange(const std::vector<std::uint8_t>& picture, const Rect& rect, int delay)
{
    const auto rowAt = [&](const std::vector<std::uint8_t>& from, int y) {
        return from.data() + static_cast<std::size_t>(rect.top + y) * width_ + rect.left;
    };
    // Which indices the changed pixels use, and which the others: a flag for each, set without
    // reading it back, so that no pixel waits for the one before.
    std::array<std::uint8_t, 2 * kIndices> seen{};
    for (int y = 0; y < rect.height; ++y) {
        const std::uint8_t* now = rowAt(picture, y);
        const std::uint8_t* before = haveShown_ ? rowAt(shown_, y) : nullptr;
        if (!before) {
            for (int x = 0; x < rect.width; ++x)
                seen[now[x]] = 1;
            continue;
        }
        for (int x = 0; x < rect.width; ++x)
            seen[static_cast<std::size_t>(now[x] | (now[x] == before[x]) << kRowBits)] = 1;
    }
    unsigned changed = 0, unchanged = 0;
    for (unsigned i = 0; i < kIndices; ++i) {
        changed |= static_cast<unsigned>(seen[i]) << i;
        unchanged |= static_cast<unsigned>(seen[i + kIndices]) << i;
    }

    Way ways[kWays];
    int count = 0;
    ways[count++] = {rowAt(picture, 0), static_cast<std::size_t>(width_), -1,
                     CodeBitsFor(HighestIndex(changed | unchanged))};
    // Showing through needs an index the changed pixels leave unused, and must not widen codes.
    const int through = std::countr_one(changed);
    const int throughBits = CodeBitsFor(std::max(through, HighestIndex(changed)));
    if (unchanged != 0 && through < static_cast<int>(kIndices) && throughBits <= ways[0].bits) {
        const auto symbol = static_cast<std::uint8_t>(through);
        const std::size_t area = static_cast<std::size_t>(rect.width) * rect.height;
        allThrough_.resize(area);
        mixedThrough_.resize(area);
        unsigned mixedUses = changed;
        bool kept = false, shownThrough = false;
        for (int y = 0; y < rect.height; ++y) {
            const std::uint8_t* now = rowAt(picture, y);
            const std::uint8_t* before = rowAt(shown_, y);
            std::uint8_t* all = allThrough_.data() + static_cast<std::size_t>(y) * rect.width;
            std::uint8_t* mixed = mixedThrough_.data() + static_cast<std::size_t>(y) * rect.width;
            for (int x = 0; x < rect.width;) {
                if (now[x] != before[x]) {
                    all[x] = mixed[x] = now[x];
                    ++x;
                    continue;
                }
                // A stretch of unchanged pixels: of one colour it keeps it in the mixed way (it
                // may go on a changed neighbour's run); of several it becomes one transparent run.
                int end = x;
                bool oneColour = true;
                for (; end < rect.width && now[end] == before[end]; ++end) {
                    oneColour = oneColour && now[end] == now[x];
                    all[end] = symbol;
                }
                const auto length = static_cast<std::size_t>(end - x);
                if (oneColour) {
                    std::memcpy(mixed + x, now + x, length);
                    mixedUses |= 1u << now[x];
                    kept = true;
                } else {
                    std::memset(mixed + x, symbol, length);
                    shownThrough = true;
                }
                x = end;
            }
        }
        ways[count++] = {allThrough_.data(), static_cast<std::size_t>(rect.width), through, throughBits};
        if (kept && shownThrough) // else the same as one of the others
            ways[count++] = {mixedThrough_.data(), static_cast<std::size_t>(rect.width), through,
                             CodeBitsFor(HighestIndex(mixedUses | 1u << through))};
    }

    const int best = CodeWays(ways, count, rect);
    PutControl(delay, ways[best].transparent);
    PutImageStart(rect);
    PutImageData(bytes_, ways[best].bits, coded_[static_cast<std::size_t>(best)]);
}

// Codes each way's rows, scaled, in step; a way that falls well behind the best so far stops.
// Returns the way whose codes (in coded_) are the fewest bytes.
int GifAnimation::CodeWays(const Way* ways, int count, const Rect& rect)
{
    const std::int64_t gridPeriod = static_cast<std::int64_t>(rect.width) * scale_ * kCellPitch * scale_; // pixels
    int live[kWays] = {0, 1, 2}; // the ways still coded
    for (int k = 0; k < count; ++k)
        lzw_[k].Begin(coded_[static_cast<std::size_t>(k)], ways[k].bits, gridPeriod);
    int alive = count;
    const int width = rect.width * scale_;
    for (int y = 0; y < rect.height; ++y) {
        Lzw* coders[kWays];
        const std::uint8_t* rows[kWays];
        for (int i = 0; i < alive; ++i) {
            const Way& way = ways[live[i]];
            const std::uint8_t* row = way.first + static_cast<std::size_t>(y) * way.stride;
            if (scale_ > 1) {
                std::uint8_t* line = lines_[static_cast<std::size_t>(i)].data();
                for (int x = 0; x < rect.width; ++x, line += scale_)
                    std::fill_n(line, scale_, row[x]);
                row = lines_[static_cast<std::size_t>(i)].data();
            }
            coders[i] = &lzw_[live[i]];
            rows[i] = row;
        }
        for (int k = 0; k < scale_; ++k) {
            switch (alive) {
            case 3:
                Lzw::PutInStep<3>(coders, rows, width);
                break;
            case 2:
                Lzw::PutInStep<2>(coders, rows, width);
                break;
            default:
                Lzw::PutInStep<1>(coders, rows, width);
                break;
            }
        }
        if (alive > 1) {
            std::int64_t least = lzw_[live[0]].BitsWritten();
            for (int i = 1; i < alive; ++i)
                least = std::min(least, lzw_[live[i]].BitsWritten());
            int kept = 0;
            for (int i = 0; i < alive; ++i) {
                Lzw& coder = lzw_[live[i]];
                if (coder.BitsWritten() > least + least / 100 + kBehind)
                    coder.Abandon();
                else
                    live[kept++] = live[i];
            }
            alive = kept;
        }
    }
    int best = live[0];
    for (int i = 0; i < alive; ++i) {
        lzw_[live[i]].End();
        if (coded_[static_cast<std::size_t>(live[i])].size() < coded_[static_cast<std::size_t>(best)].size())
            best = live[i];
    }
    return best;
}

// A 1 × 1 frame of its transparent index: it only waits.
void GifAnimation::EmitStill(int delay)
{
    PutControl(delay, 0);
    PutImageStart({0, 0, 1, 1});
    lzw_[0].Begin(coded_[0], 2, 1);
    static constexpr std::uint8_t kPixel = 0;
    Lzw* coder = &lzw_[0];
    const std::uint8_t* row = &kPixel;
    Lzw::PutInStep<1>(&coder, &row, 1);
    lzw_[0].End();
    PutImageData(bytes_, 2, coded_[0]);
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
