#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace nightglow {

// A stretch of a buffer.
struct Span {
    std::size_t offset;
    std::size_t size;
};

// A sequence of spans kept in two `Small` integers each while every span ends within what
// `Small` can count, and in full width from the first one that does not: a list of lines in a
// buffer under 4 GB costs 8 bytes a line with 32 bits.
template <typename Small>
class SpanTable {
public:
    std::size_t Size() const { return wide_ ? wideSpans_.size() : smallSpans_.size(); }
    Span operator[](std::size_t index) const
    {
        if (wide_)
            return wideSpans_[index];
        const Narrow& span = smallSpans_[index];
        return {span.offset, span.size};
    }

    void Set(std::size_t index, Span span)
    {
        if (!wide_ && !Fits(span))
            Widen();
        if (wide_)
            wideSpans_[index] = span;
        else
            smallSpans_[index] = Narrowed(span);
    }
    void Append(Span span)
    {
        if (!wide_ && !Fits(span))
            Widen();
        if (wide_)
            wideSpans_.push_back(span);
        else
            smallSpans_.push_back(Narrowed(span));
    }
    void Erase(std::size_t index)
    {
        if (wide_)
            wideSpans_.erase(wideSpans_.begin() + static_cast<std::ptrdiff_t>(index));
        else
            smallSpans_.erase(smallSpans_.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // Room for `count` spans into a buffer of `bufferSize` bytes, in the width they will need.
    void Reserve(std::size_t count, std::size_t bufferSize)
    {
        if (!wide_ && bufferSize > kLimit)
            Widen();
        if (wide_)
            wideSpans_.reserve(count);
        else
            smallSpans_.reserve(count);
    }
    void Clear()
    {
        std::vector<Narrow>().swap(smallSpans_);
        std::vector<Span>().swap(wideSpans_);
        wide_ = false;
    }
    bool Wide() const { return wide_; }

private:
    struct Narrow {
        Small offset;
        Small size;
    };
    static constexpr std::size_t kLimit = std::numeric_limits<Small>::max();

    static bool Fits(Span span) { return span.offset <= kLimit && span.size <= kLimit; }
    static Narrow Narrowed(Span span) { return {static_cast<Small>(span.offset), static_cast<Small>(span.size)}; }
    void Widen()
    {
        wideSpans_.reserve(std::max(smallSpans_.capacity(), smallSpans_.size() + 1));
        for (const Narrow& span : smallSpans_)
            wideSpans_.push_back({span.offset, span.size});
        std::vector<Narrow>().swap(smallSpans_);
        wide_ = true;
    }

    bool wide_ = false;
    std::vector<Narrow> smallSpans_;
    std::vector<Span> wideSpans_;
};

} // namespace nightglow
