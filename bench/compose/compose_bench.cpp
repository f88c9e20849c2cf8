// Making scenes: a banner of 200 frames and more (aim: 10 ms or less), and importing a 100-picture
// 640 × 480 GIF against decoding the same GIF alone with QImageReader (aim: 1.5 times or less).
#include "bench/ratio.h"
#include "compose/banner.h"
#include "compose/picture_import.h"
#include "core/grid.h"
#include "tests/support/make_gif.h"

#include <QImage>
#include <QImageReader>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

using namespace nightglow;
using bench::ReportRatio;
using bench::Stopwatch;

// 166 lit columns in Unifont: with the grid's 41, 207 positions, the first banner of this
// text's length past 200 frames.
const std::string kText = "Nightglow, 200 frames";

void BM_Banner200Frames(benchmark::State& state)
{
    const compose::BitmapFont font = compose::LoadFont("unifont");
    std::size_t frames = 0;
    Stopwatch banner, floor;
    for (auto _ : state) {
        banner.Time(1, [&] {
            const auto lines = compose::MakeBanner(font, {.text = kText});
            frames = lines.size();
            benchmark::DoNotOptimize(lines.data());
        });
        // The floor: the same number of lines of the same size, filled.
        floor.Time(1, [&] {
            std::vector<std::string> lines(frames, std::string(kGridCells, 'A'));
            benchmark::DoNotOptimize(lines.data());
        });
    }
    state.counters["frames"] = static_cast<double>(frames);
    ReportRatio(state, banner.MicrosecondsPerUnit(), floor.MicrosecondsPerUnit());
}
BENCHMARK(BM_Banner200Frames)->Unit(benchmark::kMillisecond);

void BM_LoadUnifont(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(compose::LoadFont("unifont").Height());
}
BENCHMARK(BM_LoadUnifont)->Unit(benchmark::kMillisecond);

// 100 pictures of 640 × 480: soft colour waves that move, in 64 colours.
std::string MakeGif()
{
    const std::string path = "/tmp/nightglow-compose-bench-" + std::to_string(::getpid()) + ".gif";
    std::vector<std::uint32_t> palette;
    for (int i = 0; i < 64; ++i)
        palette.push_back(static_cast<std::uint32_t>((i * 4) << 16 | ((63 - i) * 4) << 8 | ((i * 37) % 256)));
    std::vector<test_support::GifPicture> pictures;
    for (int f = 0; f < 100; ++f)
        pictures.push_back({[f](int x, int y) {
                                const double v = std::sin((x + 3 * f) * 0.03) + std::cos((y - 2 * f) * 0.04);
                                return static_cast<int>((v + 2) * 15.9);
                            },
                            4});
    if (!test_support::WriteGif(path, 640, 480, palette, pictures))
        std::fputs("cannot write the benchmark's GIF\n", stderr);
    return path;
}

void BM_ImportGif100(benchmark::State& state)
{
    const std::string path = MakeGif();
    Stopwatch import, decode;
    std::size_t frames = 0;
    for (auto _ : state) {
        import.Time(1, [&] {
            const auto lines = compose::ImportPicture(path, {});
        frames = lines ? lines->size() : 0;
    });
    decode.Time(1, [&] {
        QImageReader reader(QString::fromStdString(path));
        QImage image;
        while (reader.read(&image))
            benchmark::DoNotOptimize(image.constBits());
    });
}
std::remove(path.c_str());
state.counters["frames"] = static_cast<double>(frames);
ReportRatio(state, import.MicrosecondsPerUnit(), decode.MicrosecondsPerUnit());
} // namespace
BENCHMARK(BM_ImportGif100)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
