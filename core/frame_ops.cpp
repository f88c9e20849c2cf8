#include "core/frame_ops.h"

namespace nightglow {

std::size_t ReplaceLetter(std::span<char> line, char from, char to)
{
    std::size_t changed = 0;
    for (char& letter : frame_ops_detail::GridPart(line))
        if (letter == from) {
            letter = to;
            ++changed;
        }
    return from == to ? 0 : changed;
}

std::string FilledLine(char letter)
{
    return std::string(kGridCells, letter);
}

} // namespace nightglow
