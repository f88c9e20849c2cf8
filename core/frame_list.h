#pragma once

#include "core/span_table.h"

#include <cstddef>
#include <cstdint>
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

private:
    void CheckIndex(int index) const;
    std::size_t Append(std::string_view line);
    void CompactWhenMostlyUnused();

    std::string bytes_;
    SpanTable<std::uint32_t> spans_;
    std::size_t unused_ = 0; // bytes of bytes_ that no line refers to any more
};

} // namespace nightglow
