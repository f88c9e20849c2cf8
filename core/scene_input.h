#pragma once

#include "core/frame_list.h"
#include "core/grid.h"

#include <cstddef>
#include <string>

namespace nightglow {

// The most a scene on standard input may hold: a scene of a million frames. A pipe tells no
// size, and an endless one must not take all the memory there is.
inline constexpr std::size_t kMaxPipedSceneBytes = std::size_t{1'000'000} * (kGridCells + 2); // 822 MB

// The frames of the scene a command-line program is given: a scene file, or "-" for standard
// input, read to its end or its first NUL (where a scene ends) and up to `maxPipedBytes` (more
// is refused in words). "Cannot open file %s".
FrameList ReadScene(const std::string& scene, std::size_t maxPipedBytes = kMaxPipedSceneBytes);

} // namespace nightglow
