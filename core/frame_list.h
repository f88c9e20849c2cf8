#pragma once

#include "core/span_table.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nightglow {

// An ordered list of frame lines (byte strings) with its scene file.
// Positions are 0-based; a bad position raises "List index out of bounds".
//
// The lines live back to back in one buffer with an offset and a length each, so that a
// scene of many short lines costs 8 bytes a line beyond its bytes (16 once the buffer passes
// 4 GB), not a string apiece. A loaded scene takes the file's bytes up to its first NUL plus
// that, and nothing more: the file's text is the buffer.
class FrameList {
public:
    int Count() const { return static_cast<int>(spans_.Size()); }
    // The list's own bytes, not a copy: valid until the list next changes.
    std::string_view Get(int index) const;
    void Put(int index, std::string_view line);
    int Add(std::string_view line);
    void Delete(int index);
    void Clear();

    // Replaces the content only once the file is open and read (ReadSceneText).
    void LoadFromFile(const std::string& path);
    // Every line followed by CR LF, written whole (WriteSceneText).
    void SaveToFile(const std::string& path) const;

    // --- Editing many lines at once, for the editor's commands and their undo --------------
    // Counts every change to the list, so a caller can tell whether something changed it.
    std::uint64_t Revision() const { return revision_; }
    // A new list of `count` lines from `at`.
    FrameList Copy(int at, int count) const;
    // Exchanges lines at … at + count − 1 with all the lines of `lines`: they take the place
    // of the range, and `lines` holds the range afterwards. Exchanging the whole list moves
    // the buffers and copies nothing, so doing and undoing a whole-document change is cheap.
    void SwapRange(int at, int count, FrameList& lines);
    // Line i becomes the line that was at order[i]; `order` names every position once.
    void Permute(std::span<const int> order);
    // Calls fn(std::span<char>) with each line's own bytes, for changes that keep lengths.
    template <typename Fn>
    void ForEachLineInPlace(Fn&& fn)
    {
        ++revision_;
        for (std::size_t i = 0; i < spans_.Size(); ++i) {
            const Span span = spans_[i];
            fn(std::span<char>(bytes_.data() + span.offset, span.size));
        }
    }
    // The lines of a scene file's text, read as LoadFromFile reads a file; and the text
    // SaveToFile writes.
    void LoadFromText(std::string text);
    std::string Text() const;

private:
    void CheckIndex(int index) const;
    void CheckRange(int at, int count) const;
    std::size_t Append(std::string_view line);
    void CompactWhenMostlyUnused();

    std::string bytes_;
    SpanTable<std::uint32_t> spans_;
    std::size_t unused_ = 0; // bytes of bytes_ that no line refers to any more
    std::uint64_t revision_ = 0;
};

} // namespace nightglow
