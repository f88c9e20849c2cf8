#include "render/render.h"

#include "core/atomic_file.h"
#include "core/error.h"
#include "core/grid.h"
#include "core/scene_input.h"
#include "render/frame_painter.h"
#include "render/gif_animation.h"
#include "render/output_file.h"
#include "render/palette.h"
#include "render/png_picture.h"
#include "render/progress.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace nightglow::render {

namespace {

// What the editor's carried colour holds when frame `first` is shown after the ones before it.
TColor CarriedBefore(const FrameList& frames, int first)
{
    TColor carried = clBlack;
    for (int i = 0; i < first - 1; ++i)
        carried = CarriedAfter(frames.Get(i), carried);
    return carried;
}

// The colours a GIF of frames first … last can show, those most often needed first: each lamp
// counts once for every frame in which a light takes its letter, the first frame or a light that
// changes (only changes are coded after the first frame; unchanged pixels may show through).
// The colours of the blank picture and of the outlines, and in the editor's look the colour
// carried into the range for lights without a letter, are there too, whatever they count.
std::vector<TColor> ShowColours(const FrameList& frames, int first, int last, Look look, TColor carried)
{
    std::array<std::int64_t, kPaletteColors> weight{};
    FramePainter probe(look);
    const auto present = [&weight](const FramePainter& painter) {
        for (const std::uint8_t index : painter.Picture())
            weight[index] = std::max<std::int64_t>(weight[index], 1);
    };
    present(probe);
    probe.Paint(std::string(kGridCells, 'A')); // the outlines
    present(probe);
    std::string_view before;
    for (int n = first; n <= last; ++n) {
        const std::string_view line = frames.Get(n - 1);
        const std::size_t cells = std::min(line.size(), std::size_t{kGridCells});
        std::array<bool, kPaletteColors> needed{};
        for (std::size_t i = 0; i < cells; ++i)
            if (i >= before.size() || line[i] != before[i])
                if (const auto lamp = ColorOfLetter(line[i]))
                    needed[PaletteIndex(*lamp)] = true;
        for (std::size_t index = 0; index < needed.size(); ++index)
            weight[index] += needed[index];
        before = line;
    }
    if (look == Look::editor)
        weight[PaletteIndex(carried)] += 1;

    std::vector<std::size_t> order(kPaletteColors);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&weight](std::size_t a, std::size_t b) { return weight[a] > weight[b]; });
    std::vector<TColor> colours;
    for (const std::size_t index : order)
        if (weight[index] > 0)
            colours.push_back(kPalette[index]);
    return colours;
}

// The file the scene came from, links followed; nothing for a pipe or a terminal.
std::optional<struct stat> SceneFile(const std::string& scene)
{
    struct stat info {};
    const int status = scene == "-" ? ::fstat(STDIN_FILENO, &info) : ::stat(scene.c_str(), &info);
    if (status != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return info;
}

// The first output name, among all that frames first … last would write, that is the scene's
// own file under any name (a link, a hard link, a numbered name): writing it would put a
// picture where the only copy of the show was.
std::optional<std::string> OutputOverScene(const Options& options, int first, int last)
{
    const auto scene = SceneFile(options.scene);
    if (!scene)
        return std::nullopt;
    auto isScene = [&scene](const std::string& name) {
        struct stat info {};
        return ::stat(name.c_str(), &info) == 0 && info.st_dev == scene->st_dev && info.st_ino == scene->st_ino;
    };
    if (!options.pattern)
        return isScene(options.output) ? std::optional(options.output) : std::nullopt;
    for (int n = first; n <= last; ++n)
        if (const std::string name = options.pattern->Format(n); isScene(name))
            return name;
    return std::nullopt;
}

void WritePng(const std::string& path, const FramePainter& painter, int scale)
{
    OutputFile file(path);
    file.Write(EncodePng(painter.Picture(), painter.Width(), painter.Height(), scale));
    file.Commit();
}

} // namespace

void Render(const Options& options, const FrameList& frames, int first, int last)
{
    if (options.kind == OutputKind::fseq || options.kind == OutputKind::cHeader || options.look == Look::pixels) {
        RenderExport(options, frames, first, last);
        return;
    }
    FramePainter painter(options.look);
    const TColor carried = CarriedBefore(frames, first);
    painter.SetCarried(carried);
    Progress progress(last - first + 1, !options.quiet);

    if (options.kind == OutputKind::png && !options.pattern) {
        painter.Paint(frames.Get(first - 1));
        WritePng(options.output, painter, options.scale);
        return;
    }
    if (options.kind == OutputKind::png) {
        for (int n = first; n <= last; ++n) {
            painter.Paint(frames.Get(n - 1));
            WritePng(options.pattern->Format(n), painter, options.scale);
            progress.Update(n - first + 1);
        }
        progress.Finish();
        return;
    }

    OutputFile file(options.output);
    const std::vector<TColor> colours = ShowColours(frames, first, last, options.look, carried);
    painter.UseColours(colours);
    GifAnimation gif(painter.Width(), painter.Height(), options.scale, options.loop, colours,
                     [&file](std::string_view bytes) { file.Write(bytes); });
    FrameClock clock(options.fps);
    for (int n = first; n <= last; ++n) {
        painter.Paint(frames.Get(n - 1));
        gif.AddFrame(painter.Picture(), clock.NextDelay());
        progress.Update(n - first + 1);
    }
    gif.Finish();
    file.Commit();
    progress.Finish();
}

int Main(int argc, char** argv)
{
    const ProgramTexts program{kProgramName, NIGHTGLOW_VERSION, UsageText(), HelpText};
    return RunProgram(program, argc, argv, ParseOptions, [](const Options& options) {
        const FrameList frames = ReadScene(options.scene);
        if (frames.Count() == 0)
            throw Error("There is nothing to render");
        const bool onePicture = options.kind == OutputKind::png && !options.pattern;
        const int first = options.first.value_or(1);
        const int last = options.last.value_or(onePicture ? 1 : frames.Count());
        CheckFrameInScene(last, frames.Count());
        if (const auto name = OutputOverScene(options, first, last))
            throw UsageError("the output '" + *name + "' is the scene file itself");
        Render(options, frames, first, last);
    });
}

} // namespace nightglow::render
