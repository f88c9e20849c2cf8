// How long the renderer's GIF frames are shown: runs of identical frames merged, the rounding
// to hundredths carried, and no frame under 2 hundredths, read back with giflib.
#include "render_fixture.h"

#include "core/grid.h"

#include <cmath>
#include <numeric>

namespace nightglow::render::test {
namespace {

// When frame `frames` of a show begins, in hundredths of a second, rounded.
std::int64_t StartOf(std::int64_t frames, int fps)
{
    return std::llround(static_cast<double>(frames) * 100.0 / fps);
}

struct ShortFrames {
    const char* name;
    int fps;
    std::string frames;      // one letter a frame, a picture a letter
    std::vector<int> delays; // of the GIF's frames
    std::string shown;       // the picture of each
};

void PrintTo(const ShortFrames& row, std::ostream* out)
{
    *out << row.name;
}

class GifShortFrames : public RenderTest, public ::testing::WithParamInterface<ShortFrames> {};

TEST_P(GifShortFrames, shouldGiveAFrameUnderTwoHundredthsToTheNextOne)
{
    const ShortFrames& row = GetParam();
    const auto lineOf = [](char letter) { return RandomLine(static_cast<unsigned>(letter)); };
    std::vector<std::string> lines;
    for (const char letter : row.frames)
        lines.push_back(lineOf(letter));
    const std::string scene = WriteScene("short.ngq", lines);
    const RunResult run = RunRender({scene, "-o", Path("show.gif"), "--quiet", "--fps", std::to_string(row.fps)});
    ASSERT_EQ(run.status, 0) << run.err;
    const Gif gif = ReadGif(Path("show.gif"));
    std::vector<int> delays;
    for (const GifFrame& frame : gif.frames)
        delays.push_back(frame.delay);
    EXPECT_EQ(delays, row.delays);
    ASSERT_EQ(gif.shown.size(), row.shown.size());
    for (std::size_t k = 0; k < row.shown.size(); ++k)
        EXPECT_TRUE(CellsShow(gif.shown[k], lineOf(row.shown[k]), false)) << "frame " << k + 1;
}

INSTANTIATE_TEST_SUITE_P(Paces, GifShortFrames,
                         ::testing::Values(
                             // 100 a second: every other frame dropped, its hundredth shown by the next.
                             ShortFrames{"everyOtherAtHundred", 100, "ABCD", {2, 2}, "BD"},
                             // 60 a second rounds to 2, 1, 2, 2, 1, 2 hundredths: one frame in three goes.
                             ShortFrames{"oneInThreeAtSixty", 60, "ABCDEF", {2, 3, 2, 3}, "ACDF"},
                             // The picture a dropped frame interrupted goes on as one frame.
                             ShortFrames{"interruptionDropped", 100, "AABAA", {5}, "A"},
                             // The show's last picture stays, taking a hundredth from the one before...
                             ShortFrames{"lastTakesFromTheOneBefore", 100, "AAAAB", {3, 2}, "AB"},
                             // ...unless that would leave the one before too short.
                             ShortFrames{"lastTooShortToKeep", 100, "ABCDE", {2, 3}, "BD"},
                             ShortFrames{"oneFrameShow", 100, "A", {2}, "A"},
                             // At 50 a second and below every frame is long enough.
                             ShortFrames{"everyFrameAtFifty", 50, "ABAB", {2, 2, 2, 2}, "ABAB"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A long show of runs of identical frames, each run its own picture (its number in binary in
// the first lights).
struct LongShow {
    const char* name;
    int fps;
    std::vector<int> holds; // the runs' lengths, in turn
};

void PrintTo(const LongShow& row, std::ostream* out)
{
    *out << row.name;
}

class GifLongShow : public RenderTest, public ::testing::WithParamInterface<LongShow> {};

std::string RunLine(int run)
{
    std::string line(kGridCells, 'A');
    for (int bit = 0; bit < 16; ++bit)
        if (run >> bit & 1)
            line[static_cast<std::size_t>(bit)] = 'C';
    return line;
}

TEST_P(GifLongShow, shouldKeepEveryRunsTimeToTheHundredthOverTenThousandFrames)
{
    constexpr int kFrames = 10000;
    const LongShow& row = GetParam();
    std::vector<std::string> lines;
    std::vector<std::int64_t> runEnds; // the frame after each run
    for (int run = 0; static_cast<int>(lines.size()) < kFrames; ++run) {
        const int hold = std::min(row.holds[static_cast<std::size_t>(run) % row.holds.size()],
                                  kFrames - static_cast<int>(lines.size()));
        lines.insert(lines.end(), static_cast<std::size_t>(hold), RunLine(run));
        runEnds.push_back(static_cast<std::int64_t>(lines.size()));
    }
    const std::string scene = WriteScene("long.ngq", lines);
    const RunResult run = RunRender({scene, "-o", Path("show.gif"), "--quiet", "--fps", std::to_string(row.fps)});
    ASSERT_EQ(run.status, 0) << run.err;

    // Each GIF frame shows a later run than the one before (every light's centre in its lamp's
    // colour), ends exactly when its run ends, and only runs shown for under 2 hundredths are
    // left out.
    std::int64_t clock = 0;
    std::size_t next = 0; // the first run not yet shown or left out
    bool lost = false;
    ReadGifFrames(Path("show.gif"), [&](const GifFrame& frame, const Picture& screen) {
        if (lost)
            return;
        EXPECT_GE(frame.delay, 2) << "at " << clock;
        std::size_t shown = next;
        while (shown < runEnds.size() && shown < next + 3
               && !CellsShow(screen, RunLine(static_cast<int>(shown)), false))
            ++shown;
        if (shown == runEnds.size() || shown == next + 3) {
            ADD_FAILURE() << "the frame at " << clock << " shows none of runs " << next << " to " << next + 2;
            lost = true;
            return;
        }
        for (std::size_t skipped = next; skipped < shown; ++skipped) {
            const std::int64_t start = skipped == 0 ? 0 : runEnds[skipped - 1];
            EXPECT_LT(StartOf(runEnds[skipped], row.fps) - StartOf(start, row.fps), 2)
                << "run " << skipped << " left out";
        }
        clock += frame.delay;
        EXPECT_EQ(clock, StartOf(runEnds[shown], row.fps)) << "run " << shown;
        next = shown + 1;
    });
    EXPECT_EQ(next, runEnds.size()); // the last run shown
    EXPECT_EQ(clock, StartOf(kFrames, row.fps));
}

const std::vector<int> kHolds{1, 2, 3, 1, 5, 1, 1, 4, 2, 7};

INSTANTIATE_TEST_SUITE_P(Paces, GifLongShow,
                         ::testing::Values(LongShow{"heldAtThirty", 30, kHolds}, LongShow{"heldAtFifty", 50, kHolds},
                                           LongShow{"everyFrameAtSixty", 60, {1}},
                                           LongShow{"everyFrameAtHundred", 100, {1}},
                                           LongShow{"heldAtHundred", 100, kHolds}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace nightglow::render::test
