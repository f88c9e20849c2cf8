// Effects: 1,000 frames of each against decoding 1,000 frames (aim: 3 times or less), and the
// lamp reduction of 820,000 lights searched one by one against looked up in a LampTable.
#include "bench/ratio.h"
#include "core/effects.h"
#include "core/frame_codec.h"
#include "core/grid.h"
#include "core/lamp_reduction.h"
#include "tests/support/random_frames.h"

#include <benchmark/benchmark.h>

namespace {

using namespace nightglow;
using bench::ReportRatio;
using bench::Stopwatch;

// Times two pieces of work by turns within each iteration, so that a slow spell of the machine can
// fall on both, and hands the two averages to ReportRatio. A turn covers a whole batch of kFrames
// frames and counts as one unit, so batch is compared with batch. BM_Effect sets MakeEffect
// against Decode; BM_LampReduction sets a lookup table against a search for each light, over the
// same sequence of colours.
constexpr int kFrames = 1000;

// The floor: decoding as many frames on the smallest surface that holds the grid.
void Decode(Canvas& canvas, const std::string& line)
{
    TColor carried = clBlack;
    for (int i = 0; i < kFrames; ++i)
        restore_picture(canvas, line, DecodeSettings{}, carried);
    // Nothing here reads the pixels; these two calls make the writes count as observed, so that
    // the compiler can't drop the decoding.
    benchmark::DoNotOptimize(canvas.Bits());
    benchmark::ClobberMemory();
}

void BM_Effect(benchmark::State& state, const char* name, bool dither)
{
    Canvas canvas(501, 249);
    DrawBlankGrid(canvas, canvas.Width(), canvas.Height());
    const std::string line = test_support::RandomLine(1);
    EffectOptions options;
    options.frames = kFrames;
    options.dither = dither;
    Stopwatch effect, floor;
    for (auto _ : state) {
        // Counted up outside the timed part: each turn makes its effect from another seed, so the
        // average doesn't hang on one.
        ++options.seed;
        effect.Time(1, [&] { benchmark::DoNotOptimize(MakeEffect(name, options).data()); });
        floor.Time(1, [&] { Decode(canvas, line); });
    }
    ReportRatio(state, effect.MicrosecondsPerUnit(), floor.MicrosecondsPerUnit());
}
BENCHMARK_CAPTURE(BM_Effect, plasma, "plasma", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Effect, fire, "fire", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Effect, rain, "rain", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Effect, starfield, "starfield", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Effect, matrix, "matrix", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Effect, ripples, "ripples", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Effect, metaballs, "metaballs", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Effect, twinkle, "twinkle", false)->Unit(benchmark::kMillisecond);
// The same effect as the first row, dithered: the capture's name only labels the row, the string
// picks the effect.
BENCHMARK_CAPTURE(BM_Effect, plasmaDithered, "plasma", true)->Unit(benchmark::kMillisecond);

// 820,000 lights (1,000 frames) of 128 colours: each searched in OKLab, against a table made
// of the same colours and looked up; the table's making counts.
void BM_LampReduction(benchmark::State& state)
{
    std::vector<std::uint32_t> colours;
    // Red climbs by 2 a step, so all 128 differ: i = 1 gives red 2, green 253, blue 37; i = 127
    // gives 254, 1, 91.
    for (std::uint32_t i = 0; i < 128; ++i)
        colours.push_back((i * 2) << 16 | (255 - i * 2) << 8 | (i * 37 % 256));
    Stopwatch search, table;
    for (auto _ : state) {
        search.Time(1, [&] {
            std::string line(kGridCells, 'A');
            for (int f = 0; f < kFrames; ++f)
                for (int p = 0; p < kGridCells; ++p) {
                    // Each frame starts one colour further on: p = 819 in frame 999 takes colour
                    // 1818 % 128 = 26.
                    const std::uint32_t c = colours[static_cast<std::size_t>((p + f) % 128)];
                    line[static_cast<std::size_t>(p)] = NearestLampLetter(c >> 16, c >> 8 & 0xFF, c & 0xFF);
                }
            benchmark::DoNotOptimize(line.data());
        });
        table.Time(1, [&] {
            const LampTable lamps(colours, "", false);
            std::string line(kGridCells, 'A');
            for (int f = 0; f < kFrames; ++f)
                for (int p = 0; p < kGridCells; ++p)
                    line[static_cast<std::size_t>(p)] = lamps.Letter(static_cast<std::size_t>((p + f) % 128), 0, 0);
            benchmark::DoNotOptimize(line.data());
        });
    }
    // The table takes the subject's place and the search the floor's.
    ReportRatio(state, table.MicrosecondsPerUnit(), search.MicrosecondsPerUnit());
}
BENCHMARK(BM_LampReduction)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
