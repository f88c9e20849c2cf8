#pragma once

#include "core/frame_list.h"
#include "core/grid.h"
#include "render/options.h"

#include <cstddef>
#include <string>

namespace nightglow::render {

// The whole program: reads the options and the scene, writes the output. Returns the exit
// status: 0 done; 1 the scene cannot be read or is empty, or the output cannot be written;
// 2 a bad option or range (with the usage). Messages go to standard error.
int Main(int argc, char** argv);

// The most a scene on standard input may hold: a scene of a million frames. A pipe tells no
// size, and an endless one must not take all the memory there is.
inline constexpr std::size_t kMaxPipedSceneBytes = std::size_t{1'000'000} * (kGridCells + 2); // 822 MB

// The scene file `scene`, or the scene on standard input when it is "-", up to
// `maxPipedBytes` (more is refused in words).
FrameList ReadScene(const std::string& scene, std::size_t maxPipedBytes = kMaxPipedSceneBytes);

// Writes frames first … last (1-based, inclusive, within the scene) as `options` ask.
// Throws nightglow::Error when an output cannot be written.
void Render(const Options& options, const FrameList& frames, int first, int last);

} // namespace nightglow::render
