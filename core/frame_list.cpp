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
    // Appending first keeps a line taken from this very list valid while it is copied.
    const std::size_t offset = Append(line);
    unused_ += spans_[static_cast<std::size_t>(index)].size;
    spans_.Set(static_cast<std::size_t>(index), {offset, line.size()});
    CompactWhenMostlyUnused();
}

int FrameList::Add(std::string_view line)
{
    const std::size_t offset = Append(line);
    spans_.Append({offset, line.size()});
    return Count() - 1;
}

void FrameList::Delete(int index)
{
    CheckIndex(index);
    unused_ += spans_[static_cast<std::size_t>(index)].size;
    spans_.Erase(static_cast<std::size_t>(index));
    CompactWhenMostlyUnused();
}

void FrameList::Clear()
{
    std::string().swap(bytes_);
    spans_.Clear();
    unused_ = 0;
}

void FrameList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw Error("List index out of bounds");
}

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
    std::string content = ReadSceneText(path); // ends before any NUL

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
    unused_ = bytes_.size() - used;
}

void FrameList::SaveToFile(const std::string& path) const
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
    WriteSceneText(path, text);
}

} // namespace nightglow
