/*
 * Turns a 1-based, inclusive range of frames into an FSEQ sequence, a picture with one pixel a
 * light, or C code. Export picks the writer by format, and the loops that write frame by frame go
 * through one Steps object, so a cancel comes back as false. ExportToFile wraps this in an output
 * file that it commits only after Export has returned true. Estimate predicts sizes through the
 * same FseqHeader and CodeOptionsOf as the writers, so both work from equal settings.
 */
#include "render/export.h"

#include "core/error.h"
#include "live/frame_lights.h"
#include "render/gif_animation.h"
#include "render/output_file.h"
#include "render/png_picture.h"

#include <vector>

namespace nightglow::render {

namespace {

using live::FrameLights;

// Runs the hooks around each frame; false once the caller asked to stop.
class Steps {
public:
    Steps(const ExportHooks& hooks, int total) : hooks_(hooks), total_(total) {}
    // A caller that gave no cancelled hook is never stopped.
    bool Go() const { return !hooks_.cancelled || !hooks_.cancelled(); }
    void Done(int done) const
    {
        if (hooks_.progress)
            hooks_.progress(done, total_);
    }

private:
    // A reference, not a copy: the hooks must outlive this object, which holds because Export
    // keeps it on its own stack for the length of the call.
    const ExportHooks& hooks_;
    int total_;
};

// Shared with Estimate, which needs the data offset of the very header that will be written; a
// field set in only one of the two places would make the exact size wrong.
FseqWriter::Header FseqHeader(const ExportOptions& options, std::uint32_t lights, std::uint32_t frames)
{
    FseqWriter::Header header;
    // Three channels a light, one for each colour byte: 50 lights take 150 channels.
    header.channels = 3 * lights;
    header.frames = frames;
    // Throws for a rate whose frame is no whole number of milliseconds; 40 fps gives 25.
    header.stepMs = FseqStepMs(options.fps);
    header.compression = options.compression;
    header.media = options.media;
    header.producer = "Nightglow " NIGHTGLOW_VERSION;
    return header;
}

bool WriteFseq(const ExportOptions& options, const FrameList& frames, int first, int last, ByteSink& sink,
               const Steps& steps)
{
    FrameLights lights(options.lights.layout, options.lights.Mapping());
    FseqWriter writer(
        FseqHeader(options, static_cast<std::uint32_t>(lights.Lights()), static_cast<std::uint32_t>(last - first + 1)),
        sink);
    for (int n = first; n <= last; ++n) {
        // A stop leaves the sequence without its Finish, so what the sink holds by then is
        // incomplete and the caller has to drop it.
        if (!steps.Go())
            return false;
        // Frame numbers count from 1 while the list is indexed from 0, hence n - 1.
        writer.AddFrame(lights.Frame(frames.Get(n - 1)));
        steps.Done(n - first + 1);
    }
    writer.Finish();
    return true;
}

// One light a pixel: the lamps' own colours (a player applies its own brightness), the
// matrix's size, row by row; each pixel's palette index is its lamp's.
std::vector<TColor> LampColours()
{
    std::vector<TColor> colours;
    for (const Lamp& lamp : kLamps)
        colours.push_back(lamp.color);
    return colours;
}

bool WritePixels(const ExportOptions& options, const FrameList& frames, int first, int last, ByteSink& sink,
                 const Steps& steps)
{
    // Built without the mapping that WriteFseq passes, so the brightness and gamma options have no
    // part in pictures.
    FrameLights lights(options.lights.layout);
    const int width = options.lights.layout.MatrixWidth();
    const int height = options.lights.layout.MatrixHeight();
    const auto lamps = [&](int n) {
        const auto span = lights.Lamps(frames.Get(n - 1), FrameLights::LampOrder::rows);
        return std::vector<std::uint8_t>(span.begin(), span.end());
    };
    if (options.format == ExportFormat::pixelsPng) {
        // Several PNG pictures are made by one call for each frame, with first equal to last.
        if (first != last)
            throw Error("A PNG picture holds one frame");
        sink.Write(EncodePng(lamps(first), width, height, options.scale));
        return true;
    }
    GifAnimation gif(width, height, options.scale, options.loop, LampColours(),
                     [&sink](std::string_view bytes) { sink.Write(bytes); });
    // One clock serves the whole animation and is asked once a frame, in order: GIF delays are
    // whole hundredths of a second, which a rate such as 30 fps does not divide into evenly.
    FrameClock clock(options.fps);
    for (int n = first; n <= last; ++n) {
        if (!steps.Go())
            return false;
        gif.AddFrame(lamps(n), clock.NextDelay());
        steps.Done(n - first + 1);
    }
    gif.Finish();
    return true;
}

CodeOptions CodeOptionsOf(const ExportOptions& options)
{
    CodeOptions code;
    code.lights = options.lights;
    code.fps = options.fps;
    code.order = options.colourOrder;
    // The fallback hides whether a board was named, so CheckedCode looks at the export options
    // themselves for that.
    code.board = options.board.value_or(Board::uno);
    code.stem = options.stem;
    code.player = options.avrPlayer;
    return code;
}

// The size check comes before anything is written: a show the board cannot hold is refused.
CodeSize CheckedCode(const ExportOptions& options, const FrameList& frames, int first, int last,
                     const ExportHooks& hooks)
{
    const CodeOptions code = CodeOptionsOf(options);
    const CodeSize size = MeasureCode(code, frames, first, last);
    // The limit binds only when a board was named or the player was asked for; a plain header may
    // exceed the uno's flash, as uno is then just the fallback.
    if ((options.board || options.avrPlayer) && !size.Fits())
        throw Error(TooLargeWords(code, size));
    if (options.avrPlayer && hooks.note)
        if (const std::string words = SlowStripWords(size); !words.empty())
            hooks.note(words);
    return size;
}

} // namespace

std::string PlayerPath(const std::string& headerPath)
{
    const std::size_t dot = headerPath.rfind('.');
    const std::size_t slash = headerPath.rfind('/');
    // A dot counts only after the last slash: in "out.d/show" it belongs to the directory, so the
    // result is "out.d/show-player.c".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? headerPath.substr(0, dot) : headerPath) + "-player.c";
}

std::string HeaderStem(const std::string& headerPath)
{
    const std::size_t slash = headerPath.rfind('/');
    std::string stem = slash == std::string::npos ? headerPath : headerPath.substr(slash + 1);
    // A dot in first place is kept as part of the name, so ".h" stays ".h" and the stem does not
    // become empty; "a.b.h" gives "a.b".
    if (const std::size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0)
        stem.resize(dot);
    return stem;
}

bool Export(const ExportOptions& options, const FrameList& frames, int first, int last, ByteSink& sink,
            const ExportHooks& hooks)
{
    const Steps steps(hooks, last - first + 1);
    switch (options.format) {
    case ExportFormat::fseq:
        return WriteFseq(options, frames, first, last, sink, steps);
    case ExportFormat::pixelsGif:
    case ExportFormat::pixelsPng:
        return WritePixels(options, frames, first, last, sink, steps);
    case ExportFormat::cHeader:
        // CheckedCode is an argument, so it runs, and may throw, before WriteCHeader can send a
        // byte to the sink.
        return WriteCHeader(CodeOptionsOf(options), CheckedCode(options, frames, first, last, hooks), frames, first,
                            last, sink, [&steps](int done) {
                                // The first call comes with 0 frames done, which is no progress to
                                // report but still a chance to stop.
                                if (done > 0)
                                    steps.Done(done);
                                return steps.Go();
                            });
    }
    return false;
}

bool ExportToFile(const ExportOptions& options, const FrameList& frames, int first, int last, const std::string& path,
                  const ExportHooks& hooks)
{
    OutputFile file(path);
    if (!Export(options, frames, first, last, file, hooks))
        return false; // the file is dropped unnamed
    if (options.format == ExportFormat::cHeader && options.avrPlayer) {
        // The player is written in full before either file is committed, so a failure while
        // writing it leaves the header uncommitted too.
        OutputFile player(PlayerPath(path));
        player.Write(AvrPlayer(CodeOptionsOf(options)));
        file.Commit();
        player.Commit();
        return true;
    }
    file.Commit();
    return true;
}

ExportEstimate Estimate(const ExportOptions& options, const FrameList& frames, int first, int last)
{
    const std::uint64_t count = static_cast<std::uint64_t>(last - first + 1);
    const std::uint64_t lights = static_cast<std::uint64_t>(options.lights.layout.Lights());
    switch (options.format) {
    case ExportFormat::fseq: {
        // The data follows the header as three bytes a light for each frame: 100 lights over 50
        // frames add 15000 bytes to the offset.
        const std::uint64_t head = FseqWriter::DataOffset(
            FseqHeader(options, static_cast<std::uint32_t>(lights), static_cast<std::uint32_t>(count)));
        // Compressed, this is the most; holds and repeated pictures pack far smaller.
        return {head + 3 * lights * count, options.compression == FseqCompression::none, {}};
    }
    case ExportFormat::cHeader: {
        // The bytes are those the data takes in flash, not the length of the C text, so the figure
        // is not marked exact.
        ExportEstimate estimate;
        estimate.code = MeasureCode(CodeOptionsOf(options), frames, first, last);
        estimate.bytes = estimate.code->dataBytes;
        estimate.exact = false;
        return estimate;
    }
    case ExportFormat::pixelsGif:
    case ExportFormat::pixelsPng:
        break;
    }
    // One palette index a light for each frame, before any coding: 100 lights over 50 frames count
    // as 5000 bytes.
    return {lights * count, false, {}};
}

} // namespace nightglow::render
