#include "core/frame_timer.h"
#include "saver/light_placement.h"
#include "saver/paced_show.h"
#include "saver/show_run.h"
#include "saver_fixture.h"

#include <climits>
#include <vector>

namespace nightglow::saver {
namespace {

using namespace std::chrono_literals;
using testing::FrameLine;
using testing::SaverFixture;
using testing::Scene;

} // namespace

void PrintTo(const LightPlacement& p, std::ostream* out)
{
    *out << "(" << p.x << ", " << p.y << ") " << p.width << " x " << p.height << " scale " << p.scale;
}

namespace {

TEST(PlaceLights, centresTheLightsScaledByTheLargestWholeFactorOrDownToFit)
{
    // The lights cover 491 × 239 pixels.
    struct Case {
        int width, height;
        LightPlacement placement;
    };
    const Case cases[] = {
        {320, 200, {0, 22, 320, 155, 0}},        // a settings program's preview: scaled down, width decides
        {200, 320, {0, 111, 200, 97, 0}},        // upright: still the width
        {1000, 100, {397, 0, 205, 100, 0}},      // wide and low: the height decides
        {640, 480, {74, 120, 491, 239, 1}},      // the grid as it is
        {491, 239, {0, 0, 491, 239, 1}},         // exactly fits
        {1920, 1080, {223, 181, 1473, 717, 3}},  // width limits to 3
        {3840, 2160, {201, 243, 3437, 1673, 7}}, // width limits to 7
        {1024, 768, {21, 145, 982, 478, 2}},     // the test's virtual screen
        {3000, 500, {1009, 11, 982, 478, 2}},    // height limits to 2
        {0, 0, {0, 0, 0, 0, 0}},                 // nothing to draw in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(PlaceLights(c.width, c.height), c.placement);
    }
}

TEST(PacedShow, stepsOneFrameEveryIntervalAndNeverFasterThanAHundredASecond)
{
    const std::pair<std::int32_t, std::chrono::microseconds> cases[] = {
        {20000, 20000us},     {80000, 80000us},
        {10001, 10001us},     {10000, 10000us},
        {9999, 10000us},      {1, 10000us},
        {0, 10000us},         {-5, 10000us},
        {INT32_MIN, 10000us}, {INT32_MAX, std::chrono::microseconds(INT32_MAX)},
    };
    for (const auto& [speed, interval] : cases) {
        SCOPED_TRACE(speed);
        EXPECT_EQ(PacedShow::Interval(speed), interval);
    }
}

TEST(FrameTimer, paceKeepsToDeadlinesAndGoesOnWithOneFrameAfterAStall)
{
    const Clock::time_point t0{std::chrono::seconds(1000)};
    struct Case {
        const char* name;
        Clock::time_point last, now, next;
    };
    const Case cases[] = {
        {"stepTookAWhile", t0, t0 + 3ms, t0 + 20ms},    // the step's own time does not slow the pace
        {"justBeforeDue", t0, t0 + 19999us, t0 + 20ms}, //
        {"dueNow", t0, t0 + 20ms, t0 + 40ms},           // missed: one interval from now, no burst
        {"stalledForTenFrames", t0, t0 + 200ms, t0 + 220ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NextDeadline(c.last, 20000us, c.now), c.next);
    }
}

TEST(FrameTimer, takesDelaysOfASecondAndMore)
{
    const auto at = [](auto d) { return ToTimespec(Clock::time_point(d)); };
    const auto fields = [](timespec t) { return std::pair<long long, long>(t.tv_sec, t.tv_nsec); };
    EXPECT_EQ(fields(at(999999us)), (std::pair<long long, long>(0, 999999000)));
    EXPECT_EQ(fields(at(1000000us)), (std::pair<long long, long>(1, 0)));
    EXPECT_EQ(fields(at(2500000us)), (std::pair<long long, long>(2, 500000000)));
    EXPECT_EQ(fields(at(std::chrono::microseconds(INT32_MAX))), (std::pair<long long, long>(2147, 483647000)));

    // Armed for real: a speed of 1.5 s leaves the timer waiting, not failed or due at once.
    FrameTimer timer;
    timer.Start();
    timer.After(1500000us);
    EXPECT_GT(timer.Remaining(), 1s);
    EXPECT_LE(timer.Remaining(), 1500ms);
    EXPECT_FALSE(timer.Expired());
}

// The sample point of every cell, at the lent window's origin, shows the lamp of its letter.
void ExpectLightsShow(const Canvas& canvas, const std::string& line)
{
    for (int p = 0; p < kGridCells; ++p) {
        const Cell cell = kCellOrder[static_cast<std::size_t>(p)];
        ASSERT_EQ(canvas.Pixels(cell.x + kSampleOffset, cell.y + kSampleOffset),
                  *ColorOfLetter(line[static_cast<std::size_t>(p)]))
            << "cell " << p;
    }
}

bool AllBlack(const Canvas& canvas)
{
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            if (canvas.Pixels(x, y) != clBlack)
                return false;
    return true;
}

class PacedShowTest : public SaverFixture {};

TEST_F(PacedShowTest, everyStepDrawsTheNextFrameInOrderAndWraps)
{
    PacedShow show(WriteFile("show.ngq", Scene(3)), 0);
    EXPECT_TRUE(AllBlack(show.lights())) << "black before the first step";
    for (int step = 0; step < 7; ++step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(show.Step(), 10000us);
        ExpectLightsShow(show.lights(), FrameLine(step % 3));
        EXPECT_EQ(show.frameIndex(), (step + 1) % 3);
    }
    EXPECT_EQ(show.framesStepped(), 7);
}

// A cell without a letter takes the colour of the cell before it; each frame starts from black,
// whatever the frame before it ended with.
TEST_F(PacedShowTest, cellsWithoutALetterCarryColourWithinAFrameOnly)
{
    PacedShow show(WriteFile("short.ngq", "BD\r\n\r\nab\r\naB\r\n"), 0);
    const std::string frames[] = {"BD" + std::string(kGridCells - 2, 'D'), std::string(kGridCells, 'A'),
                                  std::string(kGridCells, 'A'), "AB" + std::string(kGridCells - 2, 'B')};
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(step);
        show.Step();
        ExpectLightsShow(show.lights(), frames[step % 4]);
    }
}

TEST_F(PacedShowTest, anEmptySceneStaysBlackAtTheSamePace)
{
    PacedShow show(WriteFile("empty.ngq", ""), 50000);
    for (int step = 0; step < 3; ++step)
        EXPECT_EQ(show.Step(), 50000us);
    EXPECT_EQ(show.framesStepped(), 0);
    EXPECT_TRUE(AllBlack(show.lights()));
    EXPECT_TRUE(show.loadError().empty());
}

TEST_F(PacedShowTest, anUnreadableSceneIsReportedNotBoxedAndStaysBlack)
{
    const std::string missing = (dir_ / "missing" / "show.ngq").string();
    for (const std::string& path : {missing, dir_.string(), std::string()}) {
        SCOPED_TRACE(path);
        PacedShow show(path, 0);
        EXPECT_EQ(show.loadError(), "Cannot open file " + path);
        EXPECT_EQ(show.frames().Count(), 0);
        show.Step();
        EXPECT_TRUE(AllBlack(show.lights()));
    }
    EXPECT_TRUE(dialogs_.shown.isEmpty());
}

TEST_F(PacedShowTest, resizeMovesTheLightsOnlyWhenTheirPlaceChanges)
{
    PacedShow show(WriteFile("show.ngq", Scene(1)), 0);
    EXPECT_TRUE(show.Resize(1024, 768));
    EXPECT_EQ(show.placement(), PlaceLights(1024, 768));
    EXPECT_FALSE(show.Resize(1024, 768));
    EXPECT_FALSE(show.Resize(1025, 768)) << "one more column: the lights stay where they are";
    EXPECT_TRUE(show.Resize(320, 200));
    EXPECT_EQ(show.placement(), PlaceLights(320, 200));
}

TEST_F(PacedShowTest, theFirstExampleIsTheFirstSceneByNameOfTheFirstFolderThatHasOne)
{
    namespace fs = std::filesystem;
    fs::create_directories(dir_ / "empty");
    fs::create_directories(dir_ / "other");
    WriteFile("empty/notes.txt", "");
    WriteFile("other/b.ngq", "");
    WriteFile("other/a.ngq", "");
    WriteFile("other/0.txt", "");
    EXPECT_EQ(FirstExample({dir_ / "missing", dir_ / "empty", dir_ / "other"}), dir_ / "other" / "a.ngq");
    EXPECT_EQ(FirstExample({dir_ / "missing", dir_ / "empty"}), fs::path());
    // The build's own examples are found, and the first is a scene that plays.
    const fs::path first = FirstExample(ExampleFolders());
    ASSERT_FALSE(first.empty());
    PacedShow show(first.string(), 0);
    EXPECT_GT(show.frames().Count(), 1);
}

} // namespace
} // namespace nightglow::saver
