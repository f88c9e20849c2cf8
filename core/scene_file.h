#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace nightglow {

// The scene file's bytes, read whole. "Cannot open file %s" when the path names no readable
// regular file.
std::string ReadSceneText(const std::string& path);

// Puts `text` at `path` with the core's atomic writer: the old file stays whole until the new
// one is complete. "Cannot create file %s", "Stream write error".
void WriteSceneText(const std::string& path, std::string_view text);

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

} // namespace nightglow
