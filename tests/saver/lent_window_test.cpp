#include "saver/lent_placement.h"
#include "saver/lent_run.h"
#include "saver/lent_show.h"
#include "saver_fixture.h"

#include <QTest>

#include <climits>
#include <thread>
#include <vector>

namespace nightglow::saver {
namespace {

using namespace std::chrono_literals;
using testing::FrameLine;
using testing::SaverFixture;
using testing::Scene;

} // namespace

void PrintTo(const LentPlacement& p, std::ostream* out)
{
    *out << "(" << p.x << ", " << p.y << ") " << p.width << " x " << p.height << " scale " << p.scale;
}

namespace {

TEST(PlaceLights, centresTheLightsScaledByTheLargestWholeFactorOrDownToFit)
{
    // The lights cover 491 × 239 pixels.
    struct Case {
        int width, height;
        LentPlacement placement;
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

TEST(LentShow, stepsOneFrameEveryIntervalAndNeverFasterThanAHundredASecond)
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
        EXPECT_EQ(LentShow::Interval(speed), interval);
    }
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

class LentShowTest : public SaverFixture {};

TEST_F(LentShowTest, everyTimerTickDrawsTheNextFrameInOrderAndWraps)
{
    LentShow show(WriteFile("show.ngq", Scene(3)), 0);
    std::vector<int> drawn; // the frame each step drew, read from the lights themselves
    QObject::connect(&show, &LentShow::frameDrawn, [&] {
        for (int k = 0; k < 3; ++k)
            if (show.lights().Pixels(10 + kSampleOffset, 10 + kSampleOffset) == *ColorOfLetter(FrameLine(k)[0]))
                drawn.push_back(k);
        EXPECT_EQ(show.ticks(), show.framesStepped()) << "one frame a tick";
    });
    EXPECT_TRUE(AllBlack(show.lights())) << "black before the first tick";
    show.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return show.framesStepped() >= 7; }, 20000));
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
    ExpectLightsShow(show.lights(), FrameLine(0));
    EXPECT_EQ(show.frameIndex(), 1);
    EXPECT_EQ(show.interval(), 10000us);
}

TEST_F(LentShowTest, aStalledLoopCatchesUpWithOneFrameNotABurst)
{
    LentShow show(WriteFile("show.ngq", Scene(3)), 10000);
    show.start();
    // Ten intervals pass while the event loop does not run.
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return show.ticks() >= 1; }, 20000));
    EXPECT_EQ(show.framesStepped(), show.ticks());
    EXPECT_EQ(show.frameIndex(), show.ticks() % 3);
}

TEST_F(LentShowTest, anEmptySceneStaysBlack)
{
    LentShow show(WriteFile("empty.ngq", ""), 0);
    show.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return show.ticks() >= 3; }, 20000));
    EXPECT_EQ(show.framesStepped(), 0);
    EXPECT_TRUE(AllBlack(show.lights()));
    EXPECT_TRUE(show.loadError().empty());
}

TEST_F(LentShowTest, anUnreadableSceneIsReportedNotBoxedAndStaysBlack)
{
    const std::string missing = (dir_ / "missing" / "show.ngq").string();
    for (const std::string& path : {missing, dir_.string(), std::string()}) {
        SCOPED_TRACE(path);
        LentShow show(path, 0);
        EXPECT_EQ(show.loadError(), "Cannot open file " + path);
        EXPECT_EQ(show.frames().Count(), 0);
        show.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return show.ticks() >= 2; }, 20000));
        EXPECT_TRUE(AllBlack(show.lights()));
    }
    EXPECT_TRUE(dialogs_.shown.isEmpty());
}

TEST_F(LentShowTest, theFirstExampleIsTheFirstSceneByNameOfTheFirstFolderThatHasOne)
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
    LentShow show(first.string(), 0);
    EXPECT_GT(show.frames().Count(), 1);
}

} // namespace
} // namespace nightglow::saver
