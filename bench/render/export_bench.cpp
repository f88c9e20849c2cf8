// The exports for players and microcontrollers: writing FSEQ against writing the scene text
// of the same frames (its floor: the bytes a scene file of the show takes), and the flash a
// stored frame of code takes. Peak memory and the largest show an Uno holds are measured on
// the real programs by measure_export.sh.
#include "bench/ratio.h"
#include "core/frame_list.h"
#include "core/grid.h"
#include "core/scene_file.h"
#include "render/c_header.h"
#include "render/export.h"
#include "tests/support/random_frames.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

using namespace nightglow;
using namespace nightglow::render;

// The core benchmarks' frames: 64 random lines in turn.
FrameList Scene(int frames)
{
    FrameList list;
    for (int i = 0; i < frames; ++i)
        list.Add(test_support::RandomLine(static_cast<unsigned>(i % 64)));
    return list;
}

std::string TempName(const char* what)
{
    return "/tmp/nightglow-export-bench-" + std::to_string(::getpid()) + what;
}

// Both to files through the atomic writer, the show's 41 x 20 lights in FSEQ (2,460 bytes a
// frame) against its scene text (822 bytes a frame).
void BM_FseqAgainstSceneText(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const FrameList frames = Scene(count);
    ExportOptions options;
    options.compression = state.range(1) == 1 ? FseqCompression::zstd : FseqCompression::none;
    const std::string fseq = TempName(".fseq");
    const std::string scene = TempName(".ngq");
    bench::Stopwatch subject, floor;
    for (auto _ : state) {
        subject.Time(count, [&] { ExportToFile(options, frames, 1, count, fseq); });
        floor.Time(count, [&] { frames.SaveToFile(scene); });
    }
    bench::ReportRatio(state, subject.MicrosecondsPerUnit(), floor.MicrosecondsPerUnit());
    // FSEQ writes three bytes a light where the scene has one letter: the ratio a byte written.
    state.counters["ratio_per_byte"]
        = state.counters["ratio"] * static_cast<double>(kGridCells + 2) / (3.0 * kGridCells);
    std::remove(fseq.c_str());
    std::remove(scene.c_str());
}
BENCHMARK(BM_FseqAgainstSceneText)->Args({20000, 0})->Args({20000, 1})->Unit(benchmark::kMillisecond);

// The flash of a stored frame, in the code's own measure (avr-size agrees: measure_export.sh),
// against its floor, the lamps packed four bits a light.
void BM_FlashPerStoredFrame(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const FrameList frames = Scene(1000); // more than an Uno holds, every frame stored
    CodeOptions options;
    if (side > 0) {
        options.lights.layout.width = side;
        options.lights.layout.height = side;
    }
    CodeSize size;
    for (auto _ : state)
        benchmark::DoNotOptimize(size = MeasureCode(options, frames, 1, frames.Count()));
    const double packed = (options.lights.layout.Lights() + 1) / 2;
    state.counters["bytes_per_frame"] = static_cast<double>(size.recordBytes);
    state.counters["packed_floor"] = packed;
    state.counters["over_floor"] = size.recordBytes - packed;
    state.counters["uno_frames"] = static_cast<double>(size.framesThatFit);
}
BENCHMARK(BM_FlashPerStoredFrame)->Arg(0)->Arg(16)->ArgName("side (0: 41x20)");

} // namespace

BENCHMARK_MAIN();
