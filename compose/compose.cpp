#include "compose/compose.h"

#include "compose/options.h"
#include "core/error.h"
#include "core/frame_limit.h"
#include "core/frame_list.h"
#include "core/frame_ops.h"
#include "core/scene_file.h"
#include "core/scene_input.h"

#include <cstdio>
#include <functional>

namespace nightglow::compose {

namespace {

void WriteScene(const std::string& text, const std::string& output)
{
    if (output != "-")
        WriteSceneText(output, text);
    else if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        throw Error("Stream write error");
}

std::string SceneText(const std::vector<std::string>& lines)
{
    std::string text;
    text.reserve(lines.size() * (kGridCells + 2));
    for (const std::string& line : lines)
        text.append(line).append("\r\n");
    return text;
}

// The scene a text or a picture is laid over: a file, or "-" for standard input.
FrameList SceneBeneath(const std::string& path)
{
    FrameList scene = ReadScene(path);
    if (scene.Count() == 0)
        throw Error(path == "-" ? std::string("The scene on standard input has no frames")
                                : "The scene " + path + " has no frames");
    return scene;
}

// The scene with `made` new frames laid over it from its first frame, as the editor lays them
// over the frames: refused as `what` before any frame is laid when it would be too long.
// `top` makes the new frames once the length is known to be within bounds.
std::string LaidOverScene(const FrameList& scene, std::size_t made,
                          const std::function<std::vector<std::string>()>& top, char clear, bool repeat,
                          const char* what)
{
    const Overlay plan(made, static_cast<std::size_t>(scene.Count()), repeat);
    const auto kept = static_cast<std::size_t>(scene.Count()) - plan.beneath; // past the laid frames
    CheckFrameLimit(what, static_cast<long long>(plan.laid + kept));
    const std::vector<std::string> lines = top();
    const auto beneath = [&scene](std::size_t i) { return scene.Get(static_cast<int>(i)); };
    std::string text;
    text.reserve((plan.laid + kept) * (kGridCells + 2));
    for (std::size_t f = 0; f < plan.laid; ++f)
        text.append(LaidFrame(plan, f, lines, clear, beneath)).append("\r\n");
    for (int i = static_cast<int>(plan.beneath); i < scene.Count(); ++i)
        text.append(scene.Get(i)).append("\r\n");
    return text;
}

std::string MakeText(const Options& options)
{
    BannerOptions banner = options.banner;
    // A background asked for covers the scene; otherwise any lamp but the text's marks where
    // the scene shows.
    char clear = '\0';
    if (!options.over.empty() && options.clearBackground)
        clear = banner.background = banner.colour == 'A' ? 'B' : 'A';
    const BitmapFont font = LoadFont(options.font);
    const Banner made(font, banner);
    if (options.over.empty())
        return SceneText(made.Frames());
    return LaidOverScene(
        SceneBeneath(options.over), static_cast<std::size_t>(made.FrameCount()), [&made] { return made.Frames(); },
        clear, options.repeat, "banner");
}

std::string MakePicture(const Options& options)
{
    auto lines = *ImportPicture(options.input, options.import);
    if (options.over.empty())
        return SceneText(lines);
    // Black and transparent alike show the scene.
    return LaidOverScene(
        SceneBeneath(options.over), lines.size(), [&lines] { return std::move(lines); }, 'A', options.repeat, "import");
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
        WriteScene(options.command == Command::text         ? MakeText(options)
                       : options.command == Command::import ? MakePicture(options)
                                                            : SceneText(MakeEffect(options.input, options.effect)),
                   options.output);
    });
}

} // namespace nightglow::compose
