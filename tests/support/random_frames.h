#pragma once

#include "core/grid.h"

#include <random>
#include <string>
#include <vector>

namespace nightglow::test_support {

// A frame line of random lamp letters, the same for the same seed: the scenes of the
// benchmarks and the renderer's tests.
inline std::string RandomLine(unsigned seed)
{
    std::mt19937 random(seed);
    std::string line;
    for (int i = 0; i < kGridCells; ++i)
        line.push_back(static_cast<char>('A' + random() % 9));
    return line;
}

// Scenes of `frames` frames for measuring GIF sizes, each starting from a random frame.
// One light changes per frame, to the next lamp letter, at a random cell.
inline std::vector<std::string> OneLightChangingScene(int frames, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::string> lines{RandomLine(seed)};
    std::string line = lines.front();
    while (static_cast<int>(lines.size()) < frames) {
        char& cell = line[random() % kGridCells];
        cell = cell == 'I' ? 'A' : static_cast<char>(cell + 1);
        lines.push_back(line);
    }
    return lines;
}

// Every frame random.
inline std::vector<std::string> RandomScene(int frames, unsigned seed)
{
    std::vector<std::string> lines;
    for (int k = 0; k < frames; ++k)
        lines.push_back(RandomLine(seed + static_cast<unsigned>(k)));
    return lines;
}

// Every light changes in every frame: all lights in one lamp colour, the next one each time.
inline std::vector<std::string> WholeChangeScene(int frames)
{
    std::vector<std::string> lines;
    for (int k = 0; k < frames; ++k)
        lines.emplace_back(kGridCells, static_cast<char>('A' + k % 9));
    return lines;
}

} // namespace nightglow::test_support
