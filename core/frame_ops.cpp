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

std::vector<std::string> LayOver(const std::vector<std::string>& top, char clear,
                                 const std::vector<std::string>& scene)
{
    if (top.empty() || scene.empty())
        return {};
    const std::size_t frames = std::max(top.size(), scene.size());
    std::vector<std::string> lines;
    lines.reserve(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        const std::string& over = top[f % top.size()];
        const std::string& under = scene[f % scene.size()];
        std::string line(kGridCells, 'A');
        for (std::size_t p = 0; p < line.size(); ++p) {
            if (p < over.size() && over[p] != clear)
                line[p] = over[p];
            else if (p < under.size())
                line[p] = under[p];
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace nightglow
