// One light a pixel: the matrix's lights as a GIF or PNG of their lamps' own colours, read
// back with giflib and libpng, every pixel and every delay.
#include "render_fixture.h"

#include "core/grid.h"

#include <functional>

namespace nightglow::render::test {
namespace {

struct PixelCase {
    const char* name;
    std::vector<std::string> wiring;
    int width, height;
    std::function<int(int x, int y)> cell; // the grid cell pixel (x, y) shows, -1 for black
};

void PrintTo(const PixelCase& c, std::ostream* out)
{
    *out << c.name;
}

class PixelLook : public RenderTest, public ::testing::WithParamInterface<PixelCase> {
protected:
    static TColor Lamp(const std::string& line, int cell)
    {
        return cell < 0 ? clBlack : *ColorOfLetter(line[static_cast<std::size_t>(cell)]);
    }
    ::testing::AssertionResult Shows(const Picture& picture, const std::string& line) const
    {
        const PixelCase& c = GetParam();
        if (picture.width != c.width || picture.height != c.height)
            return ::testing::AssertionFailure() << "a picture of " << picture.width << "x" << picture.height;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (picture.At(x, y) != Lamp(line, c.cell(x, y)))
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y;
        return ::testing::AssertionSuccess();
    }
};

TEST_P(PixelLook, eachPixelIsItsLightsLampAndHoldsBecomeDelays)
{
    // A, B held for three frames, C: at 50 a second 2, 6 and 2 hundredths.
    const std::vector<std::string> lines{RandomLine(1), RandomLine(2), RandomLine(2), RandomLine(2), RandomLine(3)};
    std::vector<std::string> args{WriteScene("show.ngq", lines), "-o", Path("show.gif"), "--look", "pixels"};
    args.insert(args.end(), GetParam().wiring.begin(), GetParam().wiring.end());
    const RunResult run = RunRender(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const Gif gif = ReadGif(Path("show.gif"));
    ASSERT_EQ(gif.frames.size(), 3u);
    const int delays[] = {2, 6, 2};
    const int shown[] = {0, 1, 4};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(gif.frames[k].delay, delays[k]) << "frame " << k;
        EXPECT_TRUE(Shows(gif.shown[k], lines[static_cast<std::size_t>(shown[k])])) << "frame " << k;
    }

    args[2] = Path("third.png");
    args.insert(args.end(), {"--frame", "5"});
    ASSERT_EQ(RunRender(args).status, 0);
    EXPECT_TRUE(Shows(ReadPng(Path("third.png")), lines[4]));
}

INSTANTIATE_TEST_SUITE_P(
    Wirings, PixelLook,
    ::testing::Values(
        PixelCase{"wholeGrid", {}, 41, 20, [](int x, int y) { return StepOf(x, y); }},
        // A 32 × 8 panel is centred: columns from (41 − 32) / 2 = 4, rows from (20 − 8) / 2 = 6.
        // Its wiring (serpentine) does not move a pixel.
        PixelCase{"centred32x8",
                  {"--size", "32x8", "--serpentine", "--columns"},
                  32,
                  8,
                  [](int x, int y) { return StepOf(x + 4, y + 6); }},
        PixelCase{"offsetPastTheEdge",
                  {"--size", "4x3", "--offset", "39,18"},
                  4,
                  3,
                  [](int x, int y) { return x + 39 < 41 && y + 18 < 20 ? StepOf(x + 39, y + 18) : -1; }},
        // Turned clockwise: the top row is the grid's left column from the bottom up.
        PixelCase{
            "rotated90", {"--rotate", "90", "--size", "20x41"}, 20, 41, [](int x, int y) { return StepOf(y, 19 - x); }},
        // Two panels of 16 × 16 side by side, chained from the right: 32 × 16, centred from
        // column 4 and row 2.
        PixelCase{"panels",
                  {"--size", "16x16", "--panels", "2x1", "--panel-first", "top-right"},
                  32,
                  16,
                  [](int x, int y) { return StepOf(x + 4, y + 2); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, pixelsAboveFiftyFramesASecondDropFramesEvenlyAndKeepTheLength)
{
    std::vector<std::string> lines;
    for (unsigned seed = 1; seed <= 10; ++seed)
        lines.push_back(RandomLine(seed));
    const RunResult run = RunRender(
        {WriteScene("show.ngq", lines), "-o", Path("fast.gif"), "--look", "pixels", "--fps", "100", "--size", "8x8"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Gif gif = ReadGif(Path("fast.gif"));
    int total = 0;
    for (const GifFrame& frame : gif.frames) {
        EXPECT_GE(frame.delay, 2);
        total += frame.delay;
    }
    EXPECT_EQ(gif.frames.size(), 5u);
    EXPECT_EQ(total, 10);
}

} // namespace
} // namespace nightglow::render::test
