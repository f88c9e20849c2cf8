#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nightglow {

// Told of every change to a frame list once it is made: a view of the list follows it.
class FrameListListener {
public:
    virtual void LinesInserted(int first, int count) = 0;
    virtual void LinesRemoved(int first, int count) = 0;
    virtual void LineChanged(int index) = 0;
    virtual void LinesReset() = 0; // cleared or loaded: anything may have changed

protected:
    ~FrameListListener() = default;
};

// An ordered list of frame lines (byte strings) with its scene file.
// Positions are 0-based; a bad position raises "List index out of bounds".
//
// The lines live back to back in one buffer with an offset and a length each, so that a
// scene of many short lines costs 16 bytes a line beyond its bytes, not a string apiece.
class FrameList {
public:
    int Count() const { return static_cast<int>(spans_.size()); }
    // The list's own bytes, not a copy: valid until the list next changes.
    std::string_view Get(int index) const;
    void Put(int index, std::string_view line);
    int Add(std::string_view line);
    void Delete(int index);
    void Clear();

    // Replaces the content only once the file is open and read; "Cannot open file %s".
    void LoadFromFile(const std::string& path);
    // Every line followed by CR LF, written with WriteFileAtomically: the old file stays
    // whole until the new one is complete. "Cannot create file %s", "Stream write error".
    void SaveToFile(const std::string& path) const;

    // One listener at a time, nullptr for none; a copy of the list has none.
    void SetListener(FrameListListener* listener) { listener_.listener = listener; }

private:
    struct ListenerSlot {
        FrameListListener* listener = nullptr;
        ListenerSlot() = default;
        ListenerSlot(const ListenerSlot&) noexcept {}
        ListenerSlot& operator=(const ListenerSlot&) noexcept { return *this; }
        FrameListListener* operator->() const { return listener; }
        explicit operator bool() const { return listener != nullptr; }
    };

    struct Span {
        std::size_t offset;
        std::size_t size;
    };

    void CheckIndex(int index) const;
    std::size_t Append(std::string_view line);
    void CompactWhenMostlyUnused();

    std::string bytes_;
    std::vector<Span> spans_;
    std::size_t unused_ = 0; // bytes of bytes_ that no line refers to any more
    ListenerSlot listener_;
};

// The scene file's text split into lines: CR, LF or CR LF end a line, a NUL ends the text.
// Calls `line(offset, size)` for each line in order.
template <typename LineFn>
void ForEachSceneLine(std::string_view text, LineFn&& line)
{
    text = text.substr(0, text.find('\0'));
    const std::size_t end = text.size();
    // The next CR and the next LF, each searched for once and kept until the text passes it.
    std::size_t nextCr = std::min(text.find('\r'), end);
    std::size_t nextLf = std::min(text.find('\n'), end);
    std::size_t pos = 0;
    while (pos < end) {
        const std::size_t stop = std::min(nextCr, nextLf);
        line(pos, stop - pos);
        pos = stop;
        if (pos < end && text[pos] == '\r')
            ++pos;
        if (pos < end && text[pos] == '\n')
            ++pos;
        if (nextCr < pos)
            nextCr = std::min(text.find('\r', pos), end);
        if (nextLf < pos)
            nextLf = std::min(text.find('\n', pos), end);
    }
}

std::vector<std::string> SplitSceneText(const char* data, std::size_t size);

} // namespace nightglow
