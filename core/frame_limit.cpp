/*
 * Turns a frame count above the limit into an Error naming the command and both numbers; exactly
 * 200000 passes.
 */
#include "core/frame_limit.h"

#include "core/error.h"

#include <string>

namespace nightglow {

void CheckFrameLimit(std::string_view what, long long frames)
{
    if (frames > kMostFrames)
        throw Error("The " + std::string(what) + " would make " + std::to_string(frames) + " frames, more than the "
                    + std::to_string(kMostFrames) + " allowed");
}

} // namespace nightglow
