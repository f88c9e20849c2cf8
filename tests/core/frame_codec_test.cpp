/*
 * Checks that pictures survive the trip between a line of letters and lights painted on a canvas.
 * restore_picture paints one light per letter and Format_Line reads one sample pixel per light
 * back into a letter, both in the order of kCellOrder. Both take a colour by reference and leave
 * their last colour in it, so one call can start from what another left. The later cases map a
 * click to a light's box and give the bounds of all lights for a drawing origin.
 */
#include "core/frame_codec.h"
#include "core/grid.h"
#include "tests/support/random_frames.h"

#include <gtest/gtest.h>

#include <optional>

namespace nightglow {
namespace {

// The first two numbers move the drawing origin: with kSaver the cell at (10, 10) is painted at
// (110, 110). With true the rings come out black even when the pen is silver.
constexpr DecodeSettings kEditor{0, 0, false};
constexpr DecodeSettings kSaver{100, 100, true};

TColor SampleOf(const Canvas& canvas, int step, int dx = 0, int dy = 0)
{
    const Cell cell = kCellOrder[static_cast<std::size_t>(step)];
    return canvas.Pixels(cell.x + kSampleOffset + dx, cell.y + kSampleOffset + dy);
}

using test_support::RandomLine;

TEST(Grid, cellOrderRunsColumnByColumn)
{
    struct Case {
        int step;
        int column, row, x, y;
    };
    // A step is column * 20 + row, and cells stand 12 pixels apart from (10, 10): step 819 is
    // column 40, row 19, so x = 10 + 40 * 12 = 490 and y = 10 + 19 * 12 = 238.
    for (const Case c : {Case{0, 0, 0, 10, 10}, {19, 0, 19, 10, 238}, {20, 1, 0, 22, 10}, {819, 40, 19, 490, 238}}) {
        const Cell cell = kCellOrder[static_cast<std::size_t>(c.step)];
        EXPECT_EQ(cell.column, c.column);
        EXPECT_EQ(cell.row, c.row);
        EXPECT_EQ(cell.x, c.x);
        EXPECT_EQ(cell.y, c.y);
    }
    EXPECT_EQ(kGridMinWidth, 501);
    EXPECT_EQ(kGridMinHeight, 249);
}

TEST(BlankGrid, isBlackDiscsWithSilverRingsThatEncodeToBlack)
{
    Canvas canvas(523, 274);
    DrawBlankGrid(canvas, canvas.Width(), canvas.Height());
    TColor carried = clWhite;
    EXPECT_EQ(Format_Line(canvas, carried), std::string(kGridCells, 'A'));
    EXPECT_EQ(carried, clBlack);
    EXPECT_EQ(canvas.Pixels(10, 15), clSilver);  // ring of cell (0, 0)
    EXPECT_EQ(canvas.Pixels(21, 15), clBlack);   // gap after it
    EXPECT_EQ(canvas.Pixels(522, 273), clBlack); // the new pen was black
    EXPECT_EQ(canvas.Pen.Color, clSilver);
}

TEST(BlankGrid, secondRunOutlinesTheImageInTheOutlineColour)
{
    Canvas canvas(523, 274);
    DrawBlankGrid(canvas, canvas.Width(), canvas.Height());
    // The first run outlines the image with the pen it finds, black on a new canvas, and leaves
    // the pen silver; the second run therefore draws the same outline in silver.
    DrawBlankGrid(canvas, canvas.Width(), canvas.Height());
    for (auto [x, y] : {std::pair{0, 0}, {522, 0}, {0, 273}, {522, 273}, {300, 273}})
        EXPECT_EQ(canvas.Pixels(x, y), clSilver) << x << "," << y;
    EXPECT_EQ(canvas.Pixels(1, 1), clBlack);
}

TEST(Decoding, thenEncodingGivesTheLineBack)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        Canvas canvas(501, 249);
        DrawBlankGrid(canvas, canvas.Width(), canvas.Height());
        const std::string line = RandomLine(seed);
        TColor carried = clBlack;
        restore_picture(canvas, line, kEditor, carried);
        EXPECT_EQ(Format_Line(canvas, carried), line) << "seed " << seed;
    }
}

TEST(Decoding, nonLettersTakeTheCarriedColourAndLettersChangeIt)
{
    struct Case {
        const char* name;
        std::string line;
        TColor carriedBefore;
        std::string expected;
    };
    const std::string blanks(kGridCells - 1, ' ');
    // Trace of the control bytes: D sets red, then NUL, CR, LF and x are no lamp letters and
    // repeat it, giving DDDDD. The explicit length 5 keeps the NUL from ending the string.
    const Case cases[] = {
        {"letter then blanks", "B" + blanks, clBlack, std::string(kGridCells, 'B')},
        {"lower case after start", std::string(kGridCells, 'c'), clBlack, std::string(kGridCells, 'A')},
        {"lower case after red", std::string(kGridCells, 'c'), clRed, std::string(kGridCells, 'D')},
        {"short line keeps the colour", "AE", clBlack, "A" + std::string(kGridCells - 1, 'E')},
        {"empty line", "", clGreen, std::string(kGridCells, 'F')},
        {"beyond 820 ignored", std::string(kGridCells, 'C') + std::string(80, 'D'), clBlack,
         std::string(kGridCells, 'C')},
        {"control bytes", std::string("D\0\r\nx", 5) + std::string(kGridCells - 5, 'I'), clBlack,
         std::string(5, 'D') + std::string(kGridCells - 5, 'I')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(501, 249);
        DrawBlankGrid(canvas, canvas.Width(), canvas.Height());
        TColor carried = c.carriedBefore;
        restore_picture(canvas, c.line, kEditor, carried);
        // Encoding overwrites the colour it is given, so it gets a variable of its own and carried
        // still holds what the decoding left.
        TColor scratch = clBlack;
        EXPECT_EQ(Format_Line(canvas, scratch), c.expected);
        // The carried colour ends as that of the last light painted. For the overlong line this is
        // C, so the 80 D after it had no effect on the colour either.
        EXPECT_EQ(carried, *ColorOfLetter(c.expected.back()));
    }
}

TEST(Encoding, storesEveryPixelReadInTheCarriedColour)
{
    Canvas canvas(501, 249);
    DrawBlankGrid(canvas, canvas.Width(), canvas.Height());
    // It must be the last cell: each pixel read replaces the carried colour, so an odd colour in
    // an earlier cell would give way to the next black one.
    const Cell last = kCellOrder.back();
    canvas.SetPixel(last.x + kSampleOffset, last.y + kSampleOffset, 0x0A0B0C);
    TColor carried = clBlack;
    EXPECT_EQ(Format_Line(canvas, carried), std::string(kGridCells, 'A'));
    EXPECT_EQ(carried, 0x0A0B0Cu);
    // The editor's next decoding of non-letters paints that raw colour.
    restore_picture(canvas, std::string(kGridCells, 'x'), kEditor, carried);
    EXPECT_EQ(SampleOf(canvas, 0), 0x0A0B0Cu);
}

// A light showing no lamp colour is stored as black in its own place: no later light moves.
TEST(Encoding, aLightOfNoLampColourIsStoredAsBlackInPlace)
{
    struct Case {
        const char* name;
        int step;
        TColor fill;
    };
    for (const Case c : {Case{"silver", 100, clSilver},
                         {"first", 0, clSilver},
                         {"last", 819, clSilver},
                         {"odd colour", 400, TColor{0x123456}}}) {
        SCOPED_TRACE(c.name);
        Canvas canvas(501, 249);
        DrawBlankGrid(canvas, canvas.Width(), canvas.Height());
        const std::string line = RandomLine(7);
        TColor carried = clBlack;
        restore_picture(canvas, line, kEditor, carried);
        DrawLight(canvas, kCellOrder[static_cast<std::size_t>(c.step)], c.fill);

        const std::string encoded = Format_Line(canvas, carried);
        std::string expected = line;
        expected[static_cast<std::size_t>(c.step)] = 'A';
        EXPECT_EQ(encoded, expected);

        // Read back, every other light is where it was.
        Canvas again(501, 249);
        TColor colour = clBlack;
        restore_picture(again, encoded, kEditor, colour);
        for (int p = 0; p < kGridCells; ++p)
            ASSERT_EQ(SampleOf(again, p), *ColorOfLetter(expected[static_cast<std::size_t>(p)])) << p;
    }
}

TEST(Encoding, cellsOutsideASmallSurfaceAreStoredAsBlack)
{
    Canvas canvas(300, 249); // columns 0…24 fit (x + 5 < 300 up to x = 298)
    DrawBlankGrid(canvas, canvas.Width(), canvas.Height());
    canvas.Brush.Color = clRed;
    canvas.Rectangle(0, 0, 300, 249);
    TColor carried = clBlack;
    const std::string line = Format_Line(canvas, carried);
    // Column 23 starts at x = 286 and column 24 at 298, so the centre of the latter falls past the
    // right edge at 300: 24 columns are read as red and the other 17 become black.
    EXPECT_EQ(line, std::string(24 * kGridRows, 'D') + std::string(17 * kGridRows, 'A'));
    // The last read fell outside the surface, and its raw value is carried on, not the black that
    // was stored.
    EXPECT_FALSE(LetterOfColor(carried).has_value());
}

TEST(Decoding, leavesPixelsOutsideTheCirclesAlone)
{
    Canvas canvas(501, 249);
    DrawBlankGrid(canvas, canvas.Width(), canvas.Height());
    canvas.Brush.Color = clRed;
    // One pitch of 12 before the first cell's corner at 10 gives -2, so this circle ends at pixel
    // 8 and touches no light of the grid.
    canvas.Ellipse(-2, -2, 9, 9);    // a circle in the margin, as a click at (3, 3) paints
    canvas.SetPixel(21, 21, clBlue); // a gap pixel
    TColor carried = clBlack;
    restore_picture(canvas, RandomLine(3), kEditor, carried);
    EXPECT_EQ(canvas.Pixels(3, 3), clRed);
    EXPECT_EQ(canvas.Pixels(21, 21), clBlue);
}

TEST(Decoding, saverDrawsAtItsOffsetWithBlackRings)
{
    Canvas canvas(700, 400);
    canvas.Pen.Color = clSilver; // whatever the pen held, the saver's rings are black
    const std::string line = RandomLine(11);
    TColor colour = clBlack;
    restore_picture(canvas, line, kSaver, colour);
    for (int step : {0, 19, 20, 419, 819}) {
        const Cell cell = kCellOrder[static_cast<std::size_t>(step)];
        SCOPED_TRACE(step);
        EXPECT_EQ(canvas.Pixels(110 + 12 * cell.column + 5, 110 + 12 * cell.row + 5),
                  *ColorOfLetter(line[static_cast<std::size_t>(step)]));
        EXPECT_EQ(canvas.Pixels(110 + 12 * cell.column, 110 + 12 * cell.row + 5), clBlack);
    }
    // Outside the lights the new canvas is still white. The last column starts at 110 + 40 * 12 =
    // 590 and is 11 wide, so x = 600 is its ring and 601 lies outside.
    EXPECT_EQ(canvas.Pixels(109, 115), clWhite);
    EXPECT_EQ(canvas.Pixels(601, 343), clWhite);
    EXPECT_EQ(canvas.Pixels(600, 343), clBlack);
}

} // namespace
} // namespace nightglow

namespace {

struct ClickCase {
    const char* name;
    int x, y;
    std::optional<nightglow::Box> box;
};

class LightBoxNearTest : public ::testing::TestWithParam<ClickCase> {};

// A click snaps to the nearest pitch point; the box reaches past the grid at its edges.
TEST_P(LightBoxNearTest, snapsToTheNearestLight)
{
    EXPECT_EQ(nightglow::LightBoxNear(GetParam().x, GetParam().y), GetParam().box);
}

// Each box corner here is 12 * round(v / 12) - 2. x = 495 gives 41.25, so 41 and 490; x = 500
// gives 41.67, so 42 and 502, a box right of the grid; x = 6 gives 0.5, which rounds up to 1 and
// 10. From x = 501 or y = 246 there is no box.
INSTANTIATE_TEST_SUITE_P(Clicks, LightBoxNearTest,
                         ::testing::Values(ClickCase{"lastCell", 495, 243, nightglow::Box{490, 238, 501, 249}},
                                           ClickCase{"rightOfTheGrid", 500, 243, nightglow::Box{502, 238, 513, 249}},
                                           ClickCase{"pastTheRightBound", 501, 243, std::nullopt},
                                           ClickCase{"belowTheLastRow", 100, 246, std::nullopt},
                                           ClickCase{"topLeftMargin", 5, 5, nightglow::Box{-2, -2, 9, 9}},
                                           ClickCase{"halfWayRoundsUp", 6, 17, nightglow::Box{10, 10, 21, 21}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The saver draws at (100, 100): its lights cover (110, 110) to (600, 348).
TEST(LightsRect, followsTheDecodeOrigin)
{
    EXPECT_EQ(nightglow::LightsRect({100, 100, true}), (nightglow::Box{110, 110, 601, 349}));
    EXPECT_EQ(nightglow::LightsRect({0, 0, false}), (nightglow::Box{10, 10, 501, 249}));
}

} // namespace
