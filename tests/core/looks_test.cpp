#include "core/looks.h"

#include <gtest/gtest.h>

#include <string>

namespace nightglow {
namespace {

TEST(LooksTest, pictureSizesAreTheProgramsOwn)
{
    // The editor's grid image between toolbar and status bar; the saver's picture up to the
    // lights' far corner at (100, 100); a lent window's just the lights.
    EXPECT_EQ(kEditorLook.width, 523);
    EXPECT_EQ(kEditorLook.height, 274);
    EXPECT_EQ(kSaverLook.width, 601);
    EXPECT_EQ(kSaverLook.height, 349);
    EXPECT_EQ(kLentLook.width, kGridMinWidth);
    EXPECT_EQ(kLentLook.height, kGridMinHeight);
}

TEST(LooksTest, canvasStartsWithTheLooksBackground)
{
    const Canvas saver = LookCanvas(kSaverLook);
    ASSERT_EQ(saver.Width(), kSaverLook.width);
    ASSERT_EQ(saver.Height(), kSaverLook.height);
    for (int y = 0; y < saver.Height(); ++y)
        for (int x = 0; x < saver.Width(); ++x)
            ASSERT_EQ(saver.Pixels(x, y), clBlack) << x << ", " << y;

    // The editor's: the blank grid with the silver edge a later New leaves.
    const Canvas editor = LookCanvas(kEditorLook);
    EXPECT_EQ(editor.Pixels(0, 0), clSilver);
    EXPECT_EQ(editor.Pixels(522, 273), clSilver);
    EXPECT_EQ(editor.Pixels(1, 1), clBlack);
    EXPECT_EQ(editor.Pixels(15, 10), clSilver); // the ring of cell (0, 0)
    EXPECT_EQ(editor.Pixels(15, 15), clBlack);
    EXPECT_EQ(editor.Pen.Color, clSilver);
}

TEST(LooksTest, everyFrameStartsItsColourBlack)
{
    // Yellow lights, then a frame of no colour letters on the same picture: black, not yellow.
    Canvas picture = FramePicture(kSaverLook, std::string(kGridCells, 'C'));
    const int x = kSaverLook.decoding.dx + kCellOrigin + kSampleOffset;
    const int y = kSaverLook.decoding.dy + kCellOrigin + kSampleOffset;
    EXPECT_EQ(picture.Pixels(x, y), clYellow);
    EXPECT_EQ(picture.Pixels(x, y - kSampleOffset), clBlack); // the look's black ring
    DrawFrame(picture, kSaverLook, "??");
    EXPECT_EQ(picture.Pixels(x, y), clBlack);
}

TEST(LooksTest, showStartsAgainWithTheFirstFrameAfterTheLast)
{
    const struct {
        int index, count, next;
    } rows[] = {{0, 3, 1}, {1, 3, 2}, {2, 3, 0}, {0, 1, 0}};
    for (const auto& row : rows)
        EXPECT_EQ(NextFrame(row.index, row.count), row.next) << row.index << " of " << row.count;
}

} // namespace
} // namespace nightglow
