/*
 * Carries the parsed command line over to the exporters and shows the progress. A numbered output
 * name becomes one export for each frame, any other name a single export of the whole range.
 */
#include "render/export.h"
#include "render/progress.h"
#include "render/render.h"

#include <cstdio>

namespace nightglow::render {

namespace {

ExportOptions ExportOptionsOf(const Options& options)
{
    ExportOptions exporting;
    // Any kind not named here ends up as the GIF.
    exporting.format = options.kind == OutputKind::fseq ? ExportFormat::fseq
        : options.kind == OutputKind::cHeader           ? ExportFormat::cHeader
        : options.kind == OutputKind::png               ? ExportFormat::pixelsPng
                                                        : ExportFormat::pixelsGif;
    exporting.lights = options.exporting.lights;
    exporting.fps = options.fps;
    exporting.compression = options.exporting.compression;
    exporting.media = options.exporting.media;
    exporting.scale = options.scale;
    exporting.loop = options.loop;
    exporting.colourOrder = options.exporting.colourOrder;
    exporting.board = options.exporting.board;
    exporting.avrPlayer = options.exporting.avrPlayer;
    exporting.stem = HeaderStem(options.output);
    return exporting;
}

} // namespace

void RenderExport(const Options& options, const FrameList& frames, int first, int last)
{
    const ExportOptions exporting = ExportOptionsOf(options);
    Progress progress(last - first + 1, !options.quiet);
    if (options.pattern) { // one picture a frame
        // Each picture is an export of the range n to n, as the PNG writer demands, so progress is
        // counted here and not by a hook: frames 5 to 8 report 1 to 4.
        for (int n = first; n <= last; ++n) {
            ExportToFile(exporting, frames, n, n, options.pattern->Format(n));
            progress.Update(n - first + 1);
        }
    } else {
        // No cancelled hook is set, so nothing stops the export midway and the result is not
        // looked at; failures arrive as exceptions.
        ExportToFile(
            exporting, frames, first, last, options.output,
            {.progress = [&progress](int done, int) { progress.Update(done); },
             .cancelled = {},
             .note = [](const std::string& words) { std::fprintf(stderr, "%s: %s.\n", kProgramName, words.c_str()); }});
    }
    progress.Finish();
}

} // namespace nightglow::render
