#include "compose/compose.h"

#include "compose/options.h"
#include "core/error.h"
#include "core/frame_limit.h"
#include "core/frame_list.h"
#include "core/frame_ops.h"
#include "core/scene_file.h"
#include "core/scene_input.h"

#include <algorithm>
#include <cstdio>

namespace nightglow::compose {

namespace {

void WriteScene(const std::vector<std::string>& lines, const std::string& output)
{
    std::string text;
    text.reserve(lines.size() * (lines.empty() ? 0 : lines.front().size() + 2));
    for (const std::string& line : lines)
        text.append(line).append("\r\n");
    if (output != "-")
        WriteSceneText(output, text);
    else if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        throw Error("Stream write error");
}

// The frames of the scene a text or a picture is laid over: a file, or "-" for standard input.
std::vector<std::string> SceneToLayOver(const std::string& path)
{
    const FrameList scene = ReadScene(path);
    if (scene.Count() == 0)
        throw Error(path == "-" ? std::string("The scene on standard input has no frames")
                                : "The scene " + path + " has no frames");
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(scene.Count()));
    for (int i = 0; i < scene.Count(); ++i)
        lines.emplace_back(scene.Get(i));
    return lines;
}

// Refused as `what` before any frame is laid when `made` frames over `scene` would be too many.
void CheckRoomOver(std::size_t made, const std::vector<std::string>& scene, const char* what)
{
    CheckFrameLimit(what, static_cast<long long>(std::max(made, scene.size())));
}

std::vector<std::string> MakeText(const Options& options)
{
    BannerOptions banner = options.banner;
    if (options.over.empty())
        return MakeBanner(LoadFont(options.font), banner);
    // A background asked for covers the scene; otherwise any lamp but the text's marks where
    // the scene shows.
    char clear = '\0';
    if (options.clearBackground)
        clear = banner.background = banner.colour == 'A' ? 'B' : 'A';
    const BitmapFont font = LoadFont(options.font);
    const Banner made(font, banner);
    const std::vector<std::string> scene = SceneToLayOver(options.over);
    CheckRoomOver(static_cast<std::size_t>(made.FrameCount()), scene, "banner");
    return LayOver(made.Frames(), clear, scene);
}

std::vector<std::string> MakePicture(const Options& options)
{
    auto lines = *ImportPicture(options.input, options.import);
    if (options.over.empty())
        return lines;
    const std::vector<std::string> scene = SceneToLayOver(options.over);
    CheckRoomOver(lines.size(), scene, "import");
    return LayOver(lines, 'A', scene); // black and transparent alike
}

} // namespace

int Main(int argc, char** argv)
{
    const ProgramTexts program{kProgramName, NIGHTGLOW_VERSION, UsageText(), HelpText};
    return RunProgram(program, argc, argv, ParseOptions, [](const Options& options) {
        if (options.command == Command::effects) {
            std::fputs(EffectList().c_str(), stdout);
            return;
        }
        const std::vector<std::string> lines = options.command == Command::text ? MakeText(options)
            : options.command == Command::import                               ? MakePicture(options)
                                                                               : MakeEffect(options.input, options.effect);
        WriteScene(lines, options.output);
    });
}

} // namespace nightglow::compose
