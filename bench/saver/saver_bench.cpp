// The player's pace: passes of its loop per second next to a bare processEvents() loop, frames
// per second at the default speed, and what an uncovered screen costs to repaint.
// Runs on the platform Qt picks: offscreen without a display, X11 with DISPLAY set.
#include "bench/ratio.h"
#include "core/frame_codec.h"
#include "core/grid.h"
#include "platform/canvas_image.h"
#include "saver/player_window.h"
#include "tests/support/pass_probe.h"
#include "tests/support/store_text.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace nightglow;
using Clock = std::chrono::steady_clock;

constexpr int kPasses = 400000;
constexpr int kDrawingPasses = 20000; // speed 0 draws in every pass

// A store that names a three-frame scene at the given speed, in a folder of its own.
class Setting {
public:
    explicit Setting(std::int32_t speed)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "nightglow-bench-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        std::ofstream scene(dir_ / "show.ngq", std::ios::binary);
        for (int k = 0; k < 3; ++k) {
            for (int p = 0; p < kGridCells; ++p)
                scene << kLamps[static_cast<std::size_t>((p + k) % 9)].letter;
            scene << "\r\n";
        }
        std::ofstream(dir_ / "registry.reg", std::ios::binary)
            << test_support::SaverSettingsStore((dir_ / "show.ngq").string(), speed);
        ::setenv("NIGHTGLOW_REGISTRY", (dir_ / "registry.reg").c_str(), 1);
    }
    ~Setting() { std::filesystem::remove_all(dir_); }

private:
    std::filesystem::path dir_;
};

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The floor: a shown full-screen window and nothing but the message pump.
void BM_BareProcessEventsLoop(benchmark::State& state)
{
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.show();
    QCoreApplication::processEvents();
    double passes = 0, seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < kPasses; ++i)
            QCoreApplication::processEvents();
        const double took = Seconds(Clock::now() - start);
        state.SetIterationTime(took);
        passes += kPasses;
        seconds += took;
    }
    state.counters["passes_per_s"] = passes / seconds;
}
BENCHMARK(BM_BareProcessEventsLoop)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor of a frame of the player: decoding one on a canvas of the player's, with its
// settings, plus one bare pump call with a full-screen window shown. The player is made but
// not shown: shown, its activation would start its loop inside this pump.
double FrameFloorMicroseconds()
{
    constexpr int kRounds = 2000;
    bench::Stopwatch pump, decoding;
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.show();
    QCoreApplication::processEvents();
    pump.Time(kRounds, [] {
        for (int i = 0; i < kRounds; ++i)
            QCoreApplication::processEvents();
    });
    const saver::TForm1 player;
    Canvas canvas(player.lights().Width(), player.lights().Height());
    const DecodeSettings settings = saver::TForm1::kDecoding;
    decoding.Time(kRounds, [&] {
        for (int i = 0; i < kRounds; ++i) {
            TColor colour = clBlack;
            restore_picture(canvas, player.frames().Get(i % player.frames().Count()), settings, colour);
        }
    });
    return pump.MicrosecondsPerUnit() + decoding.MicrosecondsPerUnit();
}

// The real loop of the player, from its first pass to the key that ends it. At speed 0 every
// pass draws a frame, which is set against its floor, timed in this run first.
void BM_PlayerLoop(benchmark::State& state)
{
    const Setting setting(static_cast<std::int32_t>(state.range(0)));
    const int total = static_cast<int>(state.range(1));
    const double floorUs = state.range(0) == 0 ? FrameFloorMicroseconds() : 0.0;
    double passes = 0, frames = 0, seconds = 0, cpuSeconds = 0;
    for (auto _ : state) {
        saver::TForm1 form;
        form.show();
        nightglow::test_support::PassProbe probe;
        int steps = 0;
        probe.onPass = [&](int pass) {
            // The pump of a pass sees what the pass before it drew.
            if (pass > 1 && form.tickCounter() == 0)
                ++steps;
            // Read in the next pass, the last.
            if (pass == total - 1)
                QCoreApplication::postEvent(&form, new QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier));
        };
        const auto start = Clock::now();
        probe.Start();
        const double cpuStart = bench::CpuSeconds();
        form.FormActivate();
        cpuSeconds += bench::CpuSeconds() - cpuStart;
        const double took = Seconds(Clock::now() - start);
        probe.Stop();
        state.SetIterationTime(took);
        if (form.tickCounter() == 0)
            ++steps; // the last pass, which no pump came after
        passes += probe.Passes();
        frames += steps;
        seconds += took;
    }
    state.counters["passes_per_s"] = passes / seconds;
    state.counters["frames_per_s"] = frames / seconds;
    if (state.range(0) == 0)
        bench::ReportRatio(state, cpuSeconds * 1e6 / frames, floorUs);
}
BENCHMARK(BM_PlayerLoop)
    ->Args({INT32_MAX, kPasses}) // never a frame: the loop alone
    ->Args({20000, kPasses})
    ->Args({250, kPasses})
    ->Args({0, kDrawingPasses})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Repainting a whole uncovered 1920 × 1080 screen: the player keeps only the lights and
// fills the rest black; the alternative keeps a canvas the size of the screen.
void BM_ExposeScreenFromLightsCanvas(benchmark::State& state)
{
    const QRect screen(0, 0, 1920, 1080);
    Canvas lights(601, 349);
    QImage target(screen.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawImage(0, 0, platform::ToQImage(lights));
        painter.setClipRegion(QRegion(screen).subtracted(QRect(0, 0, 601, 349)));
        painter.fillRect(screen, Qt::black);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_ExposeScreenFromLightsCanvas)->Unit(benchmark::kMicrosecond);

void BM_ExposeScreenFromScreenCanvas(benchmark::State& state)
{
    const QRect screen(0, 0, 1920, 1080);
    Canvas whole(screen.width(), screen.height());
    QImage target(screen.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawImage(0, 0, platform::ToQImage(whole));
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_ExposeScreenFromScreenCanvas)->Unit(benchmark::kMicrosecond);

} // namespace
