/*
 * Checks where a click on the drawing surface lands, which colour a click on the palette picks,
 * and how much of what is drawn reaches a frame. Paint and Pick send the clicks; the result is
 * read either as canvas pixels or through Picture, which gives one letter per cell: A for black, C
 * for yellow, D for red. The two views differ on purpose, since circles outside the grid and
 * silver cells are visible on the canvas but not in the letters. Two tables cover the edges of
 * cells and swatches, and single tests cover the rest.
 */
#include "editor_fixture.h"

#include "core/grid.h"

#include <QToolButton>

namespace nightglow::editor::testing {
namespace {

struct PaintCase {
    const char* name;
    int x, y;
    int column, row; // the cell expected to turn yellow; −1 when none
    friend void PrintTo(const PaintCase& c, std::ostream* os) { *os << c.name; }
};

class Painting : public EditorTest, public ::testing::WithParamInterface<PaintCase> {};

TEST_P(Painting, snapsToTheNearestCell)
{
    const PaintCase& c = GetParam();
    Paint(c.x, c.y);
    std::string expected = Filled('A');
    // −1 stands for a click that changes no cell, so the expected picture stays blank and
    // CellIndex is not asked for a cell outside the grid.
    if (c.column >= 0)
        expected[static_cast<std::size_t>(CellIndex(c.column, c.row))] = 'C';
    EXPECT_EQ(Picture(), expected);
}

// The expected cells fit (x − 12) / 12 rounded to the nearest whole number, halves upwards, and
// the same for y. So 17 gives 0.42 and column 0, 18 gives 0.5 and column 1, and 500 gives 40.67,
// which rounds to 41, one past the last column.
INSTANTIATE_TEST_SUITE_P(Editor, Painting,
                         ::testing::Values(PaintCase{"topLeft", 15, 15, 0, 0}, PaintCase{"stillFirst", 17, 17, 0, 0},
                                           PaintCase{"halfRoundsUp", 18, 18, 1, 1},
                                           PaintCase{"firstOfColumnOne", 18, 6, 1, 0},
                                           PaintCase{"lastCell", 495, 243, 40, 19},
                                           PaintCase{"lastRowLowestY", 100, 245, 7, 19},
                                           PaintCase{"topLeftMargin", 3, 3, -1, -1}, PaintCase{"origin", 0, 0, -1, -1},
                                           PaintCase{"rightOfGrid", 500, 243, -1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorTest, clicksOutsideTheGridDrawCirclesThatNoFrameSees)
{
    Paint(3, 3);     // box (−2, −2)–(9, 9)
    Paint(500, 243); // box (502, 238)–(513, 249)
    const Canvas& grid = form->Image2->canvas();
    EXPECT_EQ(grid.Pixels(3, 3), clYellow);
    EXPECT_EQ(grid.Pixels(507, 243), clYellow);
    // 502 is the left edge of the circle's box, where the outline runs.
    EXPECT_EQ(grid.Pixels(502, 243), clSilver) << "the ring keeps the outline colour";
    EXPECT_EQ(Picture(), Filled('A'));

    // Decoding leaves them on the surface.
    Click(form->SpeedButton3);
    Click(form->SpeedButton4);
    EXPECT_EQ(grid.Pixels(507, 243), clYellow);
}

TEST_F(EditorTest, ignoredClicksAndOtherButtonsPaintNothing)
{
    // The whole surface is compared, not Picture, which would miss a circle drawn outside the
    // grid.
    const auto blank = Pixels();
    // One pixel past 500, where a click still draws a circle. In the next line, 246 is one past
    // 245, which still paints row 19.
    Paint(501, 243);
    Paint(100, 246);
    Paint(15, 15, Qt::MiddleButton);
    EXPECT_EQ(Pixels(), blank);
}

TEST_F(EditorTest, rightClickPaintsBlack)
{
    // Yellow goes in first so that the right click has something to overwrite; on a blank cell,
    // black would prove nothing.
    Paint(15, 15);
    Paint(15, 15, Qt::RightButton);
    EXPECT_EQ(Picture(), Filled('A'));
    EXPECT_EQ(form->Image2->canvas().Pixels(15, 10), clSilver);
}

struct PickCase {
    const char* name;
    int x, y;
    Qt::MouseButton button;
    TColor colour;
    friend void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }
};

class PalettePick : public EditorTest, public ::testing::WithParamInterface<PickCase> {};

// Checks the picked colour in three places: the form's value, the swatch, and a cell painted with
// it afterwards.
TEST_P(PalettePick, takesTheColourUnderTheMouseIntoTheSwatch)
{
    const PickCase& c = GetParam();
    Pick(c.x, c.y, c.button);
    EXPECT_EQ(form->CurrentColour(), c.colour);
    const Canvas& swatch = form->Image3->canvas();
    EXPECT_EQ(swatch.Pixels(0, 0), c.colour);
    EXPECT_EQ(swatch.Pixels(14, 11), c.colour);
    Paint(15, 15);
    EXPECT_EQ(form->Image2->canvas().Pixels(15, 15), c.colour);
}

// The choice depends on the position alone, so purple and fuchsia are picked with other buttons.
// Pixel 118 is still fuchsia and 119 is already silver; 44 falls in the gap between red and blue.
INSTANTIATE_TEST_SUITE_P(Editor, PalettePick,
                         ::testing::Values(PickCase{"white", 0, 0, Qt::LeftButton, clWhite},
                                           PickCase{"yellow", 28, 12, Qt::LeftButton, clYellow},
                                           PickCase{"red", 37, 6, Qt::LeftButton, clRed},
                                           PickCase{"blue", 50, 6, Qt::LeftButton, clBlue},
                                           PickCase{"green", 65, 6, Qt::LeftButton, clGreen},
                                           PickCase{"maroon", 80, 6, Qt::LeftButton, clMaroon},
                                           PickCase{"purple", 95, 6, Qt::RightButton, clPurple},
                                           PickCase{"fuchsia", 118, 6, Qt::MiddleButton, clFuchsia},
                                           PickCase{"gapColumn", 44, 6, Qt::LeftButton, clSilver},
                                           PickCase{"rightOfSwatches", 119, 6, Qt::LeftButton, clSilver},
                                           PickCase{"rightEnd", 154, 12, Qt::LeftButton, clSilver}),
                         [](const auto& info) { return std::string(info.param.name); });

// Silver is picked from the strip's gaps and painted as silver, but no lamp shows it: it is
// stored as black in its own place, so no later light moves.
TEST_F(EditorTest, silverPaintedLightIsStoredAsBlackInItsPlace)
{
    Paint(15 + 12, 15); // yellow at column 1, row 0
    Pick(130, 6);       // silver
    Paint(15, 15);      // column 0, row 0
    EXPECT_EQ(form->Image2->canvas().Pixels(15, 15), clSilver);
    Pick(37, 6);        // red
    // If the silver light were left out of the line instead of stored as A, both the yellow and
    // the red light would move one place forward.
    Paint(15, 15 + 12); // column 0, row 1, after the silver light in cell order
    Click(form->SpeedButton3);
    ASSERT_EQ(form->Frames().Count(), 1);
    std::string expected = Filled('A');
    expected[static_cast<std::size_t>(CellIndex(1, 0))] = 'C';
    expected[static_cast<std::size_t>(CellIndex(0, 1))] = 'D';
    EXPECT_EQ(form->Frames().Get(0), expected);

    // Saved and opened again, every light is where it was painted.
    const QString path = dir.filePath(QStringLiteral("silver.ngq"));
    // The file name has to be waiting before the click, which asks for it while saving.
    dialogs.saveAnswers.push_back(path);
    Click(form->SpeedButton9);
    OpenScene(path);
    EXPECT_EQ(Picture(), expected);
}

} // namespace
} // namespace nightglow::editor::testing
