#pragma once

#include "core/grid.h"

#include <random>
#include <string>

namespace nightglow::test_support {

// A frame line of random lamp letters, the same for the same seed: the scenes of the
// benchmarks and the codec's and renderer's tests.
inline std::string RandomLine(unsigned seed)
{
    std::mt19937 random(seed);
    std::string line;
    for (int i = 0; i < kGridCells; ++i)
        line.push_back(static_cast<char>('A' + random() % 9));
    return line;
}

} // namespace nightglow::test_support
