#include "core/scene_input.h"

#include "core/error.h"
#include "core/scene_file.h"

#include <cerrno>
#include <string_view>

#include <unistd.h>

namespace nightglow {

FrameList ReadScene(const std::string& scene)
{
    FrameList frames;
    if (scene != "-") {
        frames.LoadFromFile(scene);
        return frames;
    }
    std::string text;
    char piece[65536];
    while (true) {
        const ssize_t n = ::read(STDIN_FILENO, piece, sizeof piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw Error("Cannot open file -");
        const std::string_view got(piece, static_cast<std::size_t>(n));
        const auto nul = got.find('\0');
        text.append(got.substr(0, nul));
        if (n == 0 || nul != std::string_view::npos)
            break;
    }
    ForEachSceneLine(
        text, [&](std::size_t offset, std::size_t size) { frames.Add(std::string_view(text).substr(offset, size)); });
    return frames;
}

} // namespace nightglow
