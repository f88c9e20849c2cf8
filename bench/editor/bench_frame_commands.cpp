// The "in All Frames" picture commands on a scene of 100,000 frames, and their undo, each
// against the floor of copying the scene's bytes once, timed in the same run.
#include "bench/ratio.h"
#include "core/colors.h"
#include "core/frame_list.h"
#include "editor/edit_commands.h"
#include "editor/history.h"
#include "editor/main_window.h"
#include "editor/picture_commands.h"
#include "tests/support/random_frames.h"

#include <QApplication>
#include <QTest>
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace {

using namespace nightglow;
using nightglow::editor::TForm1;

// Times an edit of the whole scene, or only its undo, through a real window's document and
// history. Run builds one BigScene, then each iteration copies the scene's bytes as the floor,
// applies the command and undoes it, with the stopwatch around just one of those two steps. A
// QApplication must exist before a benchmark here runs, as BigScene opens a window.
constexpr int kFrames = 100000;

struct BigScene {
    BigScene()
    {
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            qFatal("the window never became active");
        FrameList lines;
        // Seeds repeat after 97 frames: frame 97 is made from seed 0 again.
        for (int i = 0; i < kFrames; ++i)
            lines.Add(test_support::RandomLine(static_cast<unsigned>(i % 97)));
        // Taken before the list is moved into the document, which leaves nothing to rely on in
        // `lines`.
        scene = lines.Text();
        ReplaceDocument(form.editing(), std::move(lines), QStringLiteral("Scene"));
    }
    TForm1 form;
    std::string scene; // the bytes the floor copies
};

double CopyOnce(const std::string& bytes)
{
    const double start = bench::CpuSeconds();
    std::string copy = bytes;
    // Keeps the compiler from dropping a copy that nobody reads.
    benchmark::DoNotOptimize(copy.data());
    return bench::CpuSeconds() - start;
}

// `command` timed against the floor; `undo` alone when `timeUndo`, else untimed after each.
void Run(benchmark::State& state, const std::function<void(TForm1&)>& command, bool timeUndo)
{
    BigScene big;
    bench::Stopwatch subject, floor;
    for (auto _ : state) {
        floor.Time(1, [&] { CopyOnce(big.scene); });
        if (timeUndo) {
            command(big.form);
            subject.Time(1, [&] { big.form.history().Undo(); });
        } else {
            subject.Time(1, [&] { command(big.form); });
            // Puts the scene back for the next iteration; without it ReplaceAll would find no red
            // left from the second one on.
            big.form.history().Undo();
        }
    }
    bench::ReportRatio(state, subject.MicrosecondsPerUnit(), floor.MicrosecondsPerUnit());
}

// ShiftAll and ReplaceAll fix the arguments, so that both fit the signature Run takes.
void ShiftAll(TForm1& form)
{
    ShiftPicture(form.editing(), Shift::Left, true);
}
void ReplaceAll(TForm1& form)
{
    ReplaceColour(form.editing(), clRed, clBlue, true);
}

void BM_ShiftAllFrames(benchmark::State& state)
{
    Run(state, ShiftAll, false);
}
void BM_UndoShiftAllFrames(benchmark::State& state)
{
    Run(state, ShiftAll, true);
}
void BM_ReplaceColourInAllFrames(benchmark::State& state)
{
    Run(state, ReplaceAll, false);
}
void BM_UndoReplaceColourInAllFrames(benchmark::State& state)
{
    Run(state, ReplaceAll, true);
}
// With the count fixed, the library doesn't call the function again to find one, which would
// rebuild the big scene each time.
BENCHMARK(BM_ShiftAllFrames)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_UndoShiftAllFrames)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ReplaceColourInAllFrames)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_UndoReplaceColourInAllFrames)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
