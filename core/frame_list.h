#pragma once

#include <string>
#include <vector>

namespace nightglow {

// An ordered list of frame lines (byte strings) with its scene file.
// Positions are 0-based; a bad position raises "List index out of bounds".
class FrameList {
public:
    int Count() const { return static_cast<int>(lines_.size()); }
    std::string Get(int index) const;
    void Put(int index, std::string line);
    int Add(std::string line);
    void Delete(int index);
    void Clear() { lines_.clear(); }

    // Replaces the content only once the file is open and read; "Cannot open file %s".
    void LoadFromFile(const std::string& path);
    // Every line followed by CR LF. The old file stays whole until the new one is complete:
    // "Cannot create file %s", "Stream write error".
    void SaveToFile(const std::string& path) const;

private:
    void CheckIndex(int index) const;

    std::vector<std::string> lines_;
};

// The scene file's text split into lines: CR, LF or CR LF end a line, a NUL ends the text.
std::vector<std::string> SplitSceneText(const char* data, std::size_t size);

} // namespace nightglow
