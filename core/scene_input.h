#pragma once

#include "core/frame_list.h"

#include <string>

namespace nightglow {

// The frames of the scene a command-line program is given: a scene file, or "-" for standard
// input, read to its end or its first NUL (where a scene ends). "Cannot open file %s".
FrameList ReadScene(const std::string& scene);

} // namespace nightglow
