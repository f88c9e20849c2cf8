#include "core/canvas.h"
#include "core/grid.h"

#include <gtest/gtest.h>

namespace nightglow {
namespace {

constexpr TColor kRing = 0x123456;
constexpr TColor kFill = 0x654321;

Canvas CanvasWithCircle(int x, int y)
{
    Canvas canvas(30, 30);
    canvas.Pen.Color = kRing;
    canvas.Brush.Color = kFill;
    canvas.Ellipse(x, y, x + kCellSize, y + kCellSize);
    return canvas;
}

TEST(Canvas, startsWhiteWithBlackSolidPen)
{
    Canvas canvas(4, 3);
    EXPECT_EQ(canvas.Pixels(0, 0), clWhite);
    EXPECT_EQ(canvas.Pixels(3, 2), clWhite);
    EXPECT_EQ(canvas.Pen.Color, clBlack);
    EXPECT_EQ(canvas.Pen.Style, TPenStyle::psSolid);
}

TEST(Canvas, readsOutsideTheSurfaceAreNoLampColour)
{
    Canvas canvas(4, 3);
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {100, 100}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_FALSE(LetterOfColor(canvas.Pixels(x, y)).has_value());
    }
}

TEST(Canvas, circleIsAClosedRingTouchingItsBoxAndFilledInside)
{
    const Canvas canvas = CanvasWithCircle(5, 7);
    // Touches all four sides of the box, leaves the corners and everything outside alone.
    bool top = false, bottom = false, left = false, right = false;
    for (int i = 0; i < kCellSize; ++i) {
        top |= canvas.Pixels(5 + i, 7) == kRing;
        bottom |= canvas.Pixels(5 + i, 17) == kRing;
        left |= canvas.Pixels(5, 7 + i) == kRing;
        right |= canvas.Pixels(15, 7 + i) == kRing;
    }
    EXPECT_TRUE(top && bottom && left && right);
    for (auto [x, y] : {std::pair{5, 7}, {15, 7}, {5, 17}, {15, 17}, {4, 12}, {16, 12}, {10, 6}, {10, 18}})
        EXPECT_EQ(canvas.Pixels(x, y), clWhite) << x << "," << y;
    EXPECT_EQ(canvas.Pixels(10, 12), kFill);

    // Symmetric in both axes, and only ring and fill inside the shape.
    for (int dy = 0; dy < kCellSize; ++dy)
        for (int dx = 0; dx < kCellSize; ++dx) {
            const TColor here = canvas.Pixels(5 + dx, 7 + dy);
            EXPECT_EQ(here, canvas.Pixels(15 - dx, 7 + dy));
            EXPECT_EQ(here, canvas.Pixels(5 + dx, 17 - dy));
            EXPECT_TRUE(here == kRing || here == kFill || here == clWhite);
        }

    // Closed: a fill bounded by the ring colour from the centre never reaches outside.
    Canvas filled = canvas;
    filled.Brush.Color = clRed;
    filled.FloodFill(10, 12, kRing);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            if (canvas.Pixels(x, y) == clWhite) {
                ASSERT_EQ(filled.Pixels(x, y), clWhite) << x << "," << y;
            }
        }
}

TEST(Canvas, circlePartlyOffTheSurfaceIsClipped)
{
    Canvas canvas(20, 20);
    canvas.Brush.Color = kFill;
    canvas.Ellipse(-2, -2, 9, 9);
    EXPECT_EQ(canvas.Pixels(3, 3), kFill);
    EXPECT_EQ(canvas.Pixels(19, 19), clWhite);
}

// Drawing near the edges must give exactly the pixels of the same ellipse drawn whole on a
// larger surface, for both pens; a clear pen fills the shape of a box one pixel smaller.
TEST(Canvas, ellipseCutByTheEdgesIsTheWholeEllipseCut)
{
    constexpr int kMargin = 20;
    constexpr TColor kOdd = 0x1F123456; // a top byte set: stored and read back exactly
    for (const TPenStyle style : {TPenStyle::psSolid, TPenStyle::psClear})
        for (int x = -12; x <= 14; x += 2)
            for (int y = -11; y <= 9; y += 5)
                for (int size : {kCellSize, 4, 2}) {
                    SCOPED_TRACE(testing::Message()
                                 << "pen " << int(style) << " at " << x << "," << y << " size " << size);
                    Canvas small(13, 10), whole(13 + 2 * kMargin, 10 + 2 * kMargin);
                    for (Canvas* canvas : {&small, &whole}) {
                        canvas->Pen = {kOdd, style};
                        canvas->Brush.Color = kFill;
                    }
                    small.Ellipse(x, y, x + size, y + size + 1);
                    whole.Ellipse(x + kMargin, y + kMargin, x + kMargin + size, y + kMargin + size + 1);

                    Canvas shrunk(whole.Width(), whole.Height());
                    shrunk.Pen.Color = kFill;
                    shrunk.Brush.Color = kFill;
                    shrunk.Ellipse(x + kMargin, y + kMargin, x + kMargin + size - 1, y + kMargin + size);
                    for (int py = 0; py < whole.Height(); ++py)
                        for (int px = 0; px < whole.Width(); ++px) {
                            if (style == TPenStyle::psClear) {
                                ASSERT_EQ(whole.Pixels(px, py), shrunk.Pixels(px, py)) << px << "," << py;
                            }
                            if (small.Pixels(px - kMargin, py - kMargin) != clNone) {
                                ASSERT_EQ(small.Pixels(px - kMargin, py - kMargin), whole.Pixels(px, py))
                                    << px - kMargin << "," << py - kMargin;
                            }
                        }
                }
}

TEST(Canvas, reportsTheAreaDrawnOnSinceItWasLastAsked)
{
    Canvas canvas(20, 15);
    using Area = Canvas::Area;
    auto is = [](Area a, Area b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    EXPECT_TRUE(is(canvas.TakeChangedArea(), Area{0, 0, 20, 15})); // a new surface was never shown
    EXPECT_TRUE(canvas.TakeChangedArea().empty());

    canvas.Ellipse(-2, -3, 9, 8); // cut by the edges
    canvas.SetPixel(12, 13, clRed);
    EXPECT_TRUE(is(canvas.TakeChangedArea(), Area{0, 0, 13, 14}));

    canvas.Ellipse(30, 30, 41, 41); // wholly off the surface
    canvas.SetPixel(-1, 4, clRed);
    EXPECT_TRUE(canvas.TakeChangedArea().empty());

    canvas.Rectangle(3, 4, 8, 7);
    EXPECT_TRUE(is(canvas.TakeChangedArea(), Area{3, 4, 8, 7}));
    canvas.Brush.Color = clBlue;
    canvas.FloodFill(5, 5, clBlack); // the rectangle's inside, one row
    EXPECT_TRUE(is(canvas.TakeChangedArea(), Area{4, 5, 7, 6}));
}

TEST(Canvas, rectangleOutlinesWithThePenAndShrinksWithoutIt)
{
    Canvas solid(10, 10);
    solid.Pen.Color = kRing;
    solid.Brush.Color = kFill;
    solid.Rectangle(1, 2, 6, 8); // covers x 1…5, y 2…7
    EXPECT_EQ(solid.Pixels(1, 2), kRing);
    EXPECT_EQ(solid.Pixels(5, 7), kRing);
    EXPECT_EQ(solid.Pixels(3, 4), kFill);
    EXPECT_EQ(solid.Pixels(6, 4), clWhite);
    EXPECT_EQ(solid.Pixels(3, 8), clWhite);

    Canvas clear(10, 10);
    clear.Pen.Style = TPenStyle::psClear;
    clear.Brush.Color = kFill;
    clear.Rectangle(1, 2, 6, 8); // fill only, x 1…4, y 2…6
    EXPECT_EQ(clear.Pixels(1, 2), kFill);
    EXPECT_EQ(clear.Pixels(4, 6), kFill);
    EXPECT_EQ(clear.Pixels(5, 6), clWhite);
    EXPECT_EQ(clear.Pixels(4, 7), clWhite);
}

TEST(Canvas, floodFillStopsAtTheBorderColourOnly)
{
    Canvas canvas(10, 10);
    canvas.Pen.Color = kRing;
    canvas.Brush.Color = clBlue;
    canvas.Rectangle(0, 0, 5, 5); // a ring of kRing around blue
    canvas.SetPixel(7, 7, clGreen);

    Canvas inside = canvas;
    inside.Brush.Color = clYellow;
    inside.FloodFill(2, 2, kRing);
    EXPECT_EQ(inside.Pixels(2, 2), clYellow);
    EXPECT_EQ(inside.Pixels(0, 0), kRing);
    EXPECT_EQ(inside.Pixels(8, 8), clWhite);

    // Outside the ring every other colour is part of the area.
    Canvas outside = canvas;
    outside.Brush.Color = clYellow;
    outside.FloodFill(8, 8, kRing);
    EXPECT_EQ(outside.Pixels(7, 7), clYellow);
    EXPECT_EQ(outside.Pixels(2, 2), clBlue);

    // Starting on the border colour changes nothing; a brush equal to the area still ends.
    Canvas onBorder = canvas;
    onBorder.Brush.Color = clYellow;
    onBorder.FloodFill(0, 0, kRing);
    EXPECT_EQ(onBorder.Pixels(8, 8), clWhite);
    Canvas same = canvas;
    same.Brush.Color = clWhite;
    same.FloodFill(8, 8, clBlack);
    EXPECT_EQ(same.Pixels(2, 2), clWhite);
}

} // namespace
} // namespace nightglow
