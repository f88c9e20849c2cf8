#pragma once

#include "core/atomic_file.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace nightglow {

// The scene file's bytes up to its first NUL, where a scene ends (nothing after it is read).
// "Cannot open file %s" when the path names no readable regular file.
std::string ReadSceneText(const std::string& path);

// Puts `text` at `path` with the core's atomic writer: the old file stays whole until the new
// one is complete. Fails as ThrowUnlessSaved words it.
void WriteSceneText(const std::string& path, std::string_view text);

// A save's failure in the words every program shows: "Cannot create file %s" (with the reason
// where another user's link was refused), "Stream write error on %s: " and the cause. Nothing
// when it was written.
void ThrowUnlessSaved(const std::string& path, const AtomicWriteResult& result);

// A text that holds no NUL split into lines: CR, LF or CR LF end a line. Calls
// `line(offset, size)` for each line in order.
template <typename LineFn>
void ForEachLine(std::string_view text, LineFn&& line)
{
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

// Any scene file's bytes split into lines: as ForEachLine, and a NUL ends the text.
template <typename LineFn>
void ForEachSceneLine(std::string_view text, LineFn&& line)
{
    ForEachLine(text.substr(0, text.find('\0')), line);
}

} // namespace nightglow
