// Drawing, encoding and scene file throughput.
#include "bench/ratio.h"
#include "core/frame_codec.h"
#include "core/frame_list.h"
#include "core/frame_ops.h"
#include "core/grid.h"
#include "tests/support/random_frames.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <unistd.h>

namespace {

using namespace nightglow;

using test_support::RandomLine;

// The floor for drawing a frame: only storing the same 820 × 121 pixels.
void WriteCellPixels(std::vector<TColor>& pixels, const std::string& line)
{
    for (int p = 0; p < kGridCells; ++p) {
        const Cell& cell = kCellOrder[static_cast<std::size_t>(p)];
        const TColor colour = *ColorOfLetter(line[static_cast<std::size_t>(p)]);
        for (int dy = 0; dy < kCellSize; ++dy)
            std::fill_n(pixels.data() + (cell.y + dy) * 501 + cell.x, kCellSize, colour);
    }
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
}

// Decoding a full line on the smallest surface that holds the grid, next to its floor, taking
// turns so that both see the same machine. The row's time is one turn: sixteen of each.
void BM_RestorePicture(benchmark::State& state)
{
    Canvas canvas(501, 249);
    DrawBlankGrid(canvas, canvas.Width(), canvas.Height());
    std::vector<TColor> pixels(501 * 249, clWhite);
    const std::string line = RandomLine(1);
    TColor carried = clBlack;
    constexpr int kTurn = 16;
    bench::Stopwatch decoding, floor;
    for (auto _ : state) {
        decoding.Time(kTurn, [&] {
            for (int i = 0; i < kTurn; ++i)
                restore_picture(canvas, line, DecodeSettings{}, carried);
            benchmark::DoNotOptimize(canvas.Bits());
            benchmark::ClobberMemory();
        });
        floor.Time(kTurn, [&] {
            for (int i = 0; i < kTurn; ++i)
                WriteCellPixels(pixels, line);
        });
    }
    bench::ReportRatio(state, decoding.MicrosecondsPerUnit(), floor.MicrosecondsPerUnit());
}
BENCHMARK(BM_RestorePicture)->Unit(benchmark::kMicrosecond);

void BM_FormatLineBlankGrid(benchmark::State& state)
{
    Canvas canvas(523, 274);
    DrawBlankGrid(canvas, canvas.Width(), canvas.Height());
    TColor carried = clBlack;
    for (auto _ : state)
        benchmark::DoNotOptimize(Format_Line(canvas, carried));
}
BENCHMARK(BM_FormatLineBlankGrid);

// Replace Colour in All Frames on a busy line: the core's replacement, marks kept for undo,
// next to the plain letter-by-letter loop it stands in for, taking turns. The plain loop
// mispredicts on every other letter of a random picture.
void BM_ReplaceLetter(benchmark::State& state)
{
    const std::string start = RandomLine(3);
    std::string line = start;
    std::vector<std::uint64_t> marks(MarkWords(line.size()));
    constexpr int kTurn = 256;
    bench::Stopwatch replacing, plain;
    for (auto _ : state) {
        replacing.Time(kTurn, [&] {
            for (int i = 0; i < kTurn; ++i) {
                benchmark::DoNotOptimize(ReplaceLetter(line, 'D', 'E', marks));
                PutLetter(line, marks, 'D');
            }
        });
        plain.Time(kTurn, [&] {
            for (int i = 0; i < kTurn; ++i) {
                std::size_t changed = 0;
                for (char& letter : line)
                    if (letter == 'D') {
                        letter = 'E';
                        ++changed;
                    }
                benchmark::DoNotOptimize(changed);
                line = start;
            }
        });
    }
    bench::ReportRatio(state, replacing.MicrosecondsPerUnit(), plain.MicrosecondsPerUnit());
}
BENCHMARK(BM_ReplaceLetter)->Unit(benchmark::kMicrosecond);

constexpr int kSceneFrames = 100000;

const std::string& ScenePath()
{
    static const std::string path = [] {
        std::string p = "/tmp/nightglow-bench-" + std::to_string(::getpid()) + ".ngq";
        FrameList list;
        for (int i = 0; i < kSceneFrames; ++i)
            list.Add(RandomLine(static_cast<unsigned>(i % 64)));
        list.SaveToFile(p);
        std::atexit([] { std::remove(ScenePath().c_str()); });
        return p;
    }();
    return path;
}

constexpr std::int64_t kSceneBytes = std::int64_t{kSceneFrames} * (kGridCells + 2);

void BM_LoadFromFile(benchmark::State& state)
{
    const std::string& path = ScenePath();
    for (auto _ : state) {
        FrameList list;
        list.LoadFromFile(path);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetBytesProcessed(state.iterations() * kSceneBytes);
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// What loading is measured against: read the same bytes in one block and find every line break.
void BM_ReadAndMemchrScan(benchmark::State& state)
{
    const std::string& path = ScenePath();
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::string content(static_cast<std::size_t>(kSceneBytes), '\0');
        in.read(content.data(), kSceneBytes);
        std::size_t breaks = 0;
        const char* pos = content.data();
        const char* end = pos + content.size();
        while (const void* hit = std::memchr(pos, '\n', static_cast<std::size_t>(end - pos))) {
            ++breaks;
            pos = static_cast<const char*>(hit) + 1;
        }
        benchmark::DoNotOptimize(breaks);
    }
    state.SetBytesProcessed(state.iterations() * kSceneBytes);
}
BENCHMARK(BM_ReadAndMemchrScan)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveToFile(benchmark::State& state)
{
    FrameList list;
    list.LoadFromFile(ScenePath());
    const std::string out = ScenePath() + ".out";
    for (auto _ : state)
        list.SaveToFile(out);
    std::remove(out.c_str());
    state.SetBytesProcessed(state.iterations() * kSceneBytes);
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond)->UseRealTime(); // the flush to disk counts

} // namespace

BENCHMARK_MAIN();
