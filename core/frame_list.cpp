/*
 * Keeps the lines as offset-and-size spans into one byte buffer, so an edit appends bytes and
 * repoints a span while the old bytes stay behind. unused_ has to count those leftovers exactly,
 * because CompactWhenMostlyUnused decides by it when to move the live lines together and sizes the
 * fresh buffer from it. Loading and permuting build their new spans aside and install them at the
 * end. Each change raises revision_, and a view from Get may dangle after one.
 */
#include "core/frame_list.h"

#include "core/error.h"
#include "core/scene_file.h"

#include <algorithm>
#include <climits>

namespace nightglow {

std::string_view FrameList::Get(int index) const
{
    CheckIndex(index);
    const Span span = spans_[static_cast<std::size_t>(index)];
    return std::string_view(bytes_).substr(span.offset, span.size);
}

void FrameList::Put(int index, std::string_view line)
{
    CheckIndex(index);
    ++revision_;
    // Appending first keeps a line taken from this very list valid while it is copied.
    const std::size_t offset = Append(line);
    // The old size has to be read before Set overwrites the span, and compaction has to wait until
    // after Set, since it carries over only bytes that a span refers to.
    unused_ += spans_[static_cast<std::size_t>(index)].size;
    spans_.Set(static_cast<std::size_t>(index), {offset, line.size()});
    CompactWhenMostlyUnused();
}

int FrameList::Add(std::string_view line)
{
    ++revision_;
    const std::size_t offset = Append(line);
    spans_.Append({offset, line.size()});
    return Count() - 1;
}

void FrameList::Delete(int index)
{
    CheckIndex(index);
    ++revision_;
    unused_ += spans_[static_cast<std::size_t>(index)].size;
    spans_.Erase(static_cast<std::size_t>(index));
    CompactWhenMostlyUnused();
}

void FrameList::Clear()
{
    ++revision_;
    // Swapping with an empty temporary gives the buffer's memory back, which clear() would keep as
    // capacity.
    std::string().swap(bytes_);
    spans_.Clear();
    unused_ = 0;
}

void FrameList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw Error("List index out of bounds");
}

// The bytes belong to no line until the caller records a span at the returned offset.
std::size_t FrameList::Append(std::string_view line)
{
    const std::size_t offset = bytes_.size();
    bytes_.append(line.data(), line.size());
    return offset;
}

// Replaced and deleted lines leave their bytes behind; once they outweigh the lines still
// in use, the live lines move into a fresh buffer. Each byte moves at most once per byte
// given up, so editing stays linear.
void FrameList::CompactWhenMostlyUnused()
{
    constexpr std::size_t kSmallWaste = 64 * 1024;
    // Waste must exceed both 64 KB and the live bytes: in a 200 KB buffer 90 KB of waste stays,
    // while 110 KB against 90 KB live triggers the move.
    if (unused_ <= kSmallWaste || unused_ <= bytes_.size() - unused_)
        return;
    std::string compact;
    compact.reserve(bytes_.size() - unused_);
    for (std::size_t i = 0; i < spans_.Size(); ++i) {
        const Span span = spans_[i];
        spans_.Set(i, {compact.size(), span.size});
        compact.append(bytes_, span.offset, span.size);
    }
    bytes_ = std::move(compact);
    unused_ = 0;
}

void FrameList::LoadFromFile(const std::string& path)
{
    LoadFromText(ReadSceneText(path)); // ends before any NUL
}

void FrameList::SaveToFile(const std::string& path) const
{
    WriteSceneText(path, Text());
}

void FrameList::CheckRange(int at, int count) const
{
    // Subtracting avoids the overflow that at + count could reach, and testing at first keeps the
    // difference from going negative.
    if (at < 0 || count < 0 || at > Count() || count > Count() - at)
        throw Error("List index out of bounds");
}

FrameList FrameList::Copy(int at, int count) const
{
    CheckRange(at, count);
    FrameList copy;
    std::size_t total = 0;
    for (int i = at; i < at + count; ++i)
        total += spans_[static_cast<std::size_t>(i)].size;
    copy.bytes_.reserve(total);
    copy.spans_.Reserve(static_cast<std::size_t>(count), total);
    for (int i = at; i < at + count; ++i)
        copy.Add(Get(i));
    return copy;
}

void FrameList::SwapRange(int at, int count, FrameList& lines)
{
    CheckRange(at, count);
    // Both lists end above either old number, 7 and 12 both becoming 13, so a revision noted from
    // either one no longer matches. The value is worked out first and stored last because
    // assigning taken to lines also replaces its revision.
    const std::uint64_t revision = std::max(revision_, lines.revision_) + 1;
    if (at == 0 && count == Count()) {
        std::swap(bytes_, lines.bytes_);
        std::swap(spans_, lines.spans_);
        std::swap(unused_, lines.unused_);
    } else {
        FrameList taken = Copy(at, count);
        const std::size_t first = static_cast<std::size_t>(at);
        const std::size_t last = first + static_cast<std::size_t>(count);
        for (std::size_t i = first; i < last; ++i)
            unused_ += spans_[i].size;
        // The whole buffer of lines comes over, waste included, so its offsets only need base
        // added: with 1640 bytes already here, offset 820 becomes 2460.
        const std::size_t base = bytes_.size();
        bytes_ += lines.bytes_;
        unused_ += lines.unused_;
        // The range's spans give way to the new lines' spans, moved past the old bytes.
        SpanTable<std::uint32_t> spans;
        spans.Reserve(spans_.Size() - static_cast<std::size_t>(count) + lines.spans_.Size(), bytes_.size());
        for (std::size_t i = 0; i < first; ++i)
            spans.Append(spans_[i]);
        for (std::size_t i = 0; i < lines.spans_.Size(); ++i) {
            const Span span = lines.spans_[i];
            spans.Append({span.offset + base, span.size});
        }
        for (std::size_t i = last; i < spans_.Size(); ++i)
            spans.Append(spans_[i]);
        spans_ = std::move(spans);
        lines = std::move(taken);
        CompactWhenMostlyUnused();
    }
    revision_ = revision;
    lines.revision_ = revision;
}

// Moves spans and leaves the bytes in place: order {2, 0, 1} turns a, b, c into c, a, b. Equal
// size, valid indexes and no repeat together prove that each position is named once, and a throw
// leaves the list as it was because permuted is built aside.
void FrameList::Permute(std::span<const int> order)
{
    if (order.size() != spans_.Size())
        throw Error("List index out of bounds");
    SpanTable<std::uint32_t> permuted;
    permuted.Reserve(order.size(), bytes_.size());
    std::vector<bool> taken(order.size());
    for (const int from : order) {
        CheckIndex(from);
        if (taken[static_cast<std::size_t>(from)])
            throw Error("List index out of bounds");
        taken[static_cast<std::size_t>(from)] = true;
        permuted.Append(spans_[static_cast<std::size_t>(from)]);
    }
    spans_ = std::move(permuted);
    ++revision_;
}

void FrameList::LoadFromText(std::string content)
{
    content.resize(std::min(content.size(), content.find('\0'))); // a NUL ends the text
    // Counted first, so the spans take exactly the room they need.
    std::size_t count = 0;
    ForEachLine(content, [&count](std::size_t, std::size_t) { ++count; });
    if (count > static_cast<std::size_t>(INT_MAX))
        throw Error("Out of memory"); // more lines than a list can number
    SpanTable<std::uint32_t> spans;
    spans.Reserve(count, content.size());
    std::size_t used = 0;
    ForEachLine(content, [&](std::size_t offset, std::size_t size) {
        spans.Append({offset, size});
        used += size;
    });
    bytes_ = std::move(content);
    spans_ = std::move(spans);
    // Bytes that no span covers, such as line ends, count as unused from the start; content has
    // been moved from, so the size comes from bytes_.
    unused_ = bytes_.size() - used;
    ++revision_;
}

std::string FrameList::Text() const
{
    std::size_t total = 0;
    for (std::size_t i = 0; i < spans_.Size(); ++i)
        total += spans_[i].size + 2;
    std::string text;
    text.reserve(total);
    for (std::size_t i = 0; i < spans_.Size(); ++i) {
        const Span span = spans_[i];
        text.append(bytes_, span.offset, span.size);
        text += "\r\n";
    }
    return text;
}

} // namespace nightglow
