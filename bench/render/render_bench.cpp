// nightglow-render's speed against decoding alone, and the size of its GIFs against a GIF that
// stores every frame whole. `bench_render --write-scene FILE` writes the 100,000-frame scene for
// measure_memory.sh instead.
#include "core/frame_codec.h"
#include "core/frame_list.h"
#include "core/grid.h"
#include "core/looks.h"
#include "render/frame_painter.h"
#include "render/palette.h"
#include "render/render.h"
#include "tests/support/random_frames.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace nightglow;
using namespace nightglow::render;

// The frames of the core benchmarks (bench/core): 64 random lines in turn, 100,000 frames.
using test_support::RandomLine;

constexpr int kSceneFrames = 100000;

FrameList CoreBenchScene()
{
    FrameList list;
    for (int i = 0; i < kSceneFrames; ++i)
        list.Add(RandomLine(static_cast<unsigned>(i % 64)));
    return list;
}

std::string TempName(const char* what)
{
    return "/tmp/nightglow-render-bench-" + std::to_string(::getpid()) + what;
}

long long FileSize(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

Options GifOptions(const std::string& output, Look look)
{
    Options options;
    options.output = output;
    options.kind = OutputKind::gif;
    options.look = look;
    options.quiet = true;
    return options;
}

// CPU time of this process: the figures hold on a machine that other work shares.
double CpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Each repetition decodes the first Arg frames of the 100,000-frame scene alone (restore_picture
// with the saver's settings, as FramePainter calls it) and then renders the same frames to a GIF;
// both CPU times go into the counters. The whole scene is 100000; a prefix gives the same rates
// (the scene is 64 random frames in turn) when the machine is too busy for the whole.
void BM_SceneToGifAgainstDecodeOnly(benchmark::State& state)
{
    static const FrameList frames = CoreBenchScene();
    const std::string output = TempName(".gif");
    for (auto _ : state) {
        const double start = CpuSeconds();
        Canvas canvas = LookCanvas(kSaverLook);
        const int count = static_cast<int>(state.range(0));
        for (int i = 0; i < count; ++i) {
            TColor colour = clBlack;
            restore_picture(canvas, frames.Get(i), kSaverLook.decoding, colour);
            benchmark::DoNotOptimize(canvas.Bits());
        }
        const double decoded = CpuSeconds();
        Render(GifOptions(output, Look::saver), frames, 1, count);
        const double rendered = CpuSeconds();

        const double decode = decoded - start;
        const double render = rendered - decoded;
        state.SetIterationTime(render);
        state.counters["decode_fps"] = count / decode;
        state.counters["render_fps"] = count / render;
        state.counters["render_over_decode"] = render / decode;
        state.counters["gif_MB"] = static_cast<double>(FileSize(output)) / 1e6;
    }
    std::remove(output.c_str());
}
BENCHMARK(BM_SceneToGifAgainstDecodeOnly)
    ->Arg(kSceneFrames)
    ->Arg(10000)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);

// A GIF that stores every frame whole: the same palette, no rectangles, no transparency, no merging.
long long WholeFrameGifBytes(const std::vector<std::string>& lines, Look look)
{
    long long bytes = 0;
    auto count = [](GifFileType* gif, const GifByteType*, int size) {
        *static_cast<long long*>(gif->UserData) += size;
        return size;
    };
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, count, &error);
    EGifSetGifVersion(gif, true);
    FramePainter painter(look);
    GifColorType colors[kPaletteSize]{};
    for (int i = 0; i < kPaletteColors; ++i)
        colors[i] = {Red(kPalette[i]), Green(kPalette[i]), Blue(kPalette[i])};
    ColorMapObject* map = GifMakeMapObject(kPaletteSize, colors);
    EGifPutScreenDesc(gif, painter.Width(), painter.Height(), kPaletteBits, 0, map);
    GifFreeMapObject(map);
    std::vector<GifPixelType> row(static_cast<std::size_t>(painter.Width()));
    for (const std::string& line : lines) {
        painter.Paint(line);
        GraphicsControlBlock control{};
        control.DelayTime = 10;
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(EGifGCBToExtension(&control, extension)),
                         extension);
        EGifPutImageDesc(gif, 0, 0, painter.Width(), painter.Height(), false, nullptr);
        for (int y = 0; y < painter.Height(); ++y) {
            std::memcpy(row.data(), painter.Picture().data() + static_cast<std::size_t>(y) * painter.Width(),
                        row.size());
            EGifPutLine(gif, row.data(), painter.Width());
        }
    }
    EGifCloseFile(gif, &error);
    return bytes;
}

// 1,000 frames in which one light changes each time, cell after cell.
std::vector<std::string> OneLightPerFrame()
{
    std::string line(kGridCells, 'A');
    std::vector<std::string> lines;
    for (int k = 0; k < 1000; ++k) {
        char& cell = line[static_cast<std::size_t>(k * 7 % kGridCells)];
        cell = cell == 'I' ? 'B' : static_cast<char>(cell + 1);
        lines.push_back(line);
    }
    return lines;
}

// 1,000 different random frames.
std::vector<std::string> RandomFrames()
{
    std::vector<std::string> lines;
    for (unsigned k = 0; k < 1000; ++k)
        lines.push_back(RandomLine(1000 + k));
    return lines;
}

// 1,000 frames in which every light changes, all lights in one colour.
std::vector<std::string> WholeFrameChanges()
{
    return test_support::WholeChangeScene(1000);
}

void GifBytesPerFrame(benchmark::State& state, std::vector<std::string> (*scene)(), Look look)
{
    const std::vector<std::string> lines = scene();
    FrameList frames;
    for (const std::string& line : lines)
        frames.Add(line);
    const std::string output = TempName(".size.gif");
    for (auto _ : state) {
        Render(GifOptions(output, look), frames, 1, frames.Count());
        state.counters["render_B_per_frame"] = static_cast<double>(FileSize(output)) / frames.Count();
        state.counters["whole_B_per_frame"] = static_cast<double>(WholeFrameGifBytes(lines, look)) / frames.Count();
        state.counters["whole_over_render"] =
            state.counters["whole_B_per_frame"] / state.counters["render_B_per_frame"];
    }
    std::remove(output.c_str());
}
BENCHMARK_CAPTURE(GifBytesPerFrame, one_light_saver, OneLightPerFrame, Look::saver)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(GifBytesPerFrame, one_light_editor, OneLightPerFrame, Look::editor)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(GifBytesPerFrame, random_saver, RandomFrames, Look::saver)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(GifBytesPerFrame, random_editor, RandomFrames, Look::editor)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(GifBytesPerFrame, whole_change_saver, WholeFrameChanges, Look::saver)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-scene") == 0) {
        CoreBenchScene().SaveToFile(argv[2]);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
