#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nightglow {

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

    // Replaces the content only once the file is open and read (ReadSceneText).
    void LoadFromFile(const std::string& path);
    // Every line followed by CR LF, written whole (WriteSceneText).
    void SaveToFile(const std::string& path) const;

private:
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
};

} // namespace nightglow
