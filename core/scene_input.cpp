/*
 * Loads a scene into a FrameList, which reads a named file itself but is handed the bytes when the
 * scene comes from standard input.
 */
#include "core/scene_input.h"

#include "core/error.h"
#include "core/files.h"

#include <cerrno>

#include <unistd.h>

namespace nightglow {

FrameList ReadScene(const std::string& scene, std::size_t maxPipedBytes)
{
    FrameList frames;
    if (scene != "-") {
        frames.LoadFromFile(scene);
        return frames;
    }
    // Read to its end or its first NUL, where a scene ends.
    FileBytes text = ReadToEnd(STDIN_FILENO, {.maxBytes = maxPipedBytes, .stopAt = '\0'});
    // Tested before the general failure, so an oversized scene is told its limit: by default
    // 1000000 frames of kGridCells + 2 bytes.
    if (text.error == EFBIG)
        throw Error("The scene on standard input is larger than a scene of "
                    + std::to_string(maxPipedBytes / (kGridCells + 2)) + " frames (" + std::to_string(maxPipedBytes)
                    + " bytes)");
    if (!text)
        throw Error("Cannot open file -");
    frames.LoadFromText(std::move(text.bytes));
    return frames;
}

} // namespace nightglow
