// Scenes rendered to GIF by the real program and read back with giflib.
#include "render_fixture.h"

#include "core/grid.h"
#include "render/frame_painter.h"
#include "render/palette.h"

#include <numeric>

namespace nightglow::render::test {
namespace {

class GifOutput : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        lines_ = {RandomLine(1), RandomLine(2), RandomLine(3)};
        scene_ = WriteScene("three.ngq", lines_);
    }

    Gif Render(std::vector<std::string> options)
    {
        std::vector<std::string> args{scene_, "-o", Path("show.gif"), "--quiet"};
        args.insert(args.end(), options.begin(), options.end());
        const RunResult run = RunRender(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        return ReadGif(Path("show.gif"));
    }

    std::vector<std::string> lines_;
    std::string scene_;
};

std::vector<int> Delays(const Gif& gif)
{
    std::vector<int> delays;
    for (const GifFrame& frame : gif.frames)
        delays.push_back(frame.delay);
    return delays;
}

TEST_F(GifOutput, shouldStoreEveryFrameAtFiftyPerSecondLoopingForever)
{
    const Gif gif = Render({});
    EXPECT_EQ(gif.width, 501);
    EXPECT_EQ(gif.height, 249);
    ASSERT_EQ(gif.frames.size(), 3u);
    EXPECT_EQ(Delays(gif), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(gif.loop, 0);
    EXPECT_EQ(Files(), (std::vector<std::string>{"show.gif", "three.ngq"})); // no temporary file left
}

TEST_F(GifOutput, shouldKeepOneGlobalPaletteOfTheColoursTheShowUses)
{
    // Nine lamps and the editor's silver.
    const Gif gif = Render({"--look", "editor"});
    EXPECT_EQ(gif.colorTableSize, 16);
    EXPECT_EQ(gif.colorResolution, 4);
    EXPECT_FALSE(gif.hasLocalTables);

    // Yellow on black: codes of 2 bits in a table of 2.
    const std::string yellow = std::string(kGridCells / 2, 'A') + std::string(kGridCells / 2, 'C');
    scene_ = WriteScene("two.ngq", {std::string(kGridCells, 'A'), yellow});
    const Gif two = Render({});
    EXPECT_EQ(two.colorTableSize, 2);
    ASSERT_EQ(two.shown.size(), 2u);
    EXPECT_TRUE(CellsShow(two.shown[1], yellow, false));
}

// The colours a changed light needs most come first in the palette, so that a changed
// rectangle of those few colours codes with narrow codes.
TEST_F(GifOutput, shouldPutTheColoursMostOftenNeededFirstInThePalette)
{
    std::string line(kGridCells, 'A');
    std::vector<std::string> lines{line};
    for (int k = 0; k < 20; ++k) {
        line[0] = k % 2 ? 'I' : 'H'; // purple, then fuchsia, in turn
        lines.push_back(line);
    }
    line[kGridCells - 1] = 'E'; // blue, once
    lines.push_back(line);
    scene_ = WriteScene("purples.ngq", lines);
    const Gif gif = Render({});
    EXPECT_EQ(gif.palette, (std::vector<TColor>{clPurple, clFuchsia, clBlack, clBlue}));
}

TEST_F(GifOutput, shouldCarryTheRoundingOfDelaysAtThreeFramesPerSecond)
{
    EXPECT_EQ(Delays(Render({"--fps", "3"})), (std::vector<int>{33, 34, 33}));
}

TEST_F(GifOutput, shouldStoreTheFirstFrameWholeAndLaterOnesAsChangedRectangles)
{
    const Gif gif = Render({});
    ASSERT_EQ(gif.frames.size(), 3u);
    EXPECT_EQ(gif.frames[0].left, 0);
    EXPECT_EQ(gif.frames[0].width, 501);
    EXPECT_EQ(gif.frames[0].height, 249);
    for (const GifFrame& frame : gif.frames)
        EXPECT_EQ(frame.disposal, 1); // DISPOSE_DO_NOT: the next frame draws over this one
    // Only the discs change; their black outlines and the margin stay.
    EXPECT_GT(gif.frames[1].left, 5);
    EXPECT_LT(gif.frames[1].width, 501 - 10);
}

class GifLooks : public GifOutput, public ::testing::WithParamInterface<const char*> {};

TEST_P(GifLooks, shouldShowEveryCellCentreInItsLettersLampColour)
{
    const bool editor = std::string(GetParam()) == "editor";
    const Gif gif = Render({"--look", GetParam()});
    EXPECT_EQ(gif.width, editor ? 523 : 501);
    EXPECT_EQ(gif.height, editor ? 274 : 249);
    ASSERT_EQ(gif.shown.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_TRUE(CellsShow(gif.shown[k], lines_[k], editor)) << "frame " << k + 1;
}

TEST_P(GifLooks, shouldScaleEveryPixelToASquare)
{
    const bool editor = std::string(GetParam()) == "editor";
    const Gif plain = Render({"--look", GetParam()});
    const Gif scaled = Render({"--look", GetParam(), "--scale", "3"});
    ASSERT_EQ(scaled.width, plain.width * 3);
    ASSERT_EQ(scaled.height, plain.height * 3);
    ASSERT_EQ(scaled.shown.size(), 3u);
    EXPECT_TRUE(CellsShow(scaled.shown[2], lines_[2], editor, 3));
    for (std::size_t k = 0; k < 3; ++k)
        for (int y = 0; y < scaled.height; ++y)
            for (int x = 0; x < scaled.width; ++x)
                ASSERT_EQ(scaled.shown[k].At(x, y), plain.shown[k].At(x / 3, y / 3)) << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(Looks, GifLooks, ::testing::Values("saver", "editor"));

TEST_F(GifOutput, shouldMergeIdenticalConsecutiveFramesAddingTheirDelays)
{
    scene_ = WriteScene("repeats.ngq", {lines_[0], lines_[0], lines_[1], lines_[0], lines_[0], lines_[0]});
    const Gif gif = Render({"--fps", "3"});
    ASSERT_EQ(gif.frames.size(), 3u);
    EXPECT_EQ(Delays(gif), (std::vector<int>{67, 33, 100}));
    EXPECT_TRUE(CellsShow(gif.shown[0], lines_[0], false));
    EXPECT_TRUE(CellsShow(gif.shown[1], lines_[1], false));
    EXPECT_TRUE(CellsShow(gif.shown[2], lines_[0], false));
}

TEST_F(GifOutput, shouldRenderOnlyTheFramesOfTheRange)
{
    const Gif gif = Render({"--frames", "2-3", "--look", "editor"});
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_TRUE(CellsShow(gif.shown[0], lines_[1], true));
    EXPECT_TRUE(CellsShow(gif.shown[1], lines_[2], true));

    const Gif one = Render({"--frame", "3"});
    ASSERT_EQ(one.frames.size(), 1u);
    EXPECT_TRUE(CellsShow(one.shown[0], lines_[2], false));
}

TEST_F(GifOutput, shouldStoreTheLoopCount)
{
    EXPECT_EQ(Render({"--loop", "3"}).loop, 3);
    EXPECT_EQ(Render({"--loop", "65535"}).loop, 65535);
}

TEST_F(GifOutput, shouldStoreOnlyTheLightThatChanged)
{
    std::string line(kGridCells, 'A');
    std::vector<std::string> lines{line};
    line[0] = 'D'; // cell (0, 0)
    lines.push_back(line);
    line[kGridCells - 1] = 'E'; // cell (40, 19), the far corner
    lines.push_back(line);
    scene_ = WriteScene("one-light.ngq", lines);
    const Gif gif = Render({});
    ASSERT_EQ(gif.frames.size(), 3u);
    // The disc inside the black ring of cell (0, 0), which the saver draws at (110, 110).
    EXPECT_LE(gif.frames[1].width, 11);
    EXPECT_LE(gif.frames[1].height, 11);
    EXPECT_GE(gif.frames[1].left, 5);
    EXPECT_GE(gif.frames[1].top, 5);
    EXPECT_LE(gif.frames[2].width, 11);
    EXPECT_TRUE(CellsShow(gif.shown[2], lines[2], false));
}

TEST_F(GifOutput, shouldLetUnchangedPixelsShowThroughWhereThatIsSmaller)
{
    // Two lights at opposite corners of a random picture: the rectangle is nearly the whole grid,
    // nearly all unchanged and many-coloured.
    std::string line = lines_[0];
    std::vector<std::string> lines{line};
    line[0] = line[0] == 'D' ? 'E' : 'D';
    line[kGridCells - 1] = line[kGridCells - 1] == 'D' ? 'E' : 'D';
    lines.push_back(line);
    scene_ = WriteScene("corners.ngq", lines);
    for (const char* look : {"saver", "editor"}) {
        const Gif gif = Render({"--look", look});
        ASSERT_EQ(gif.frames.size(), 2u);
        EXPECT_GT(gif.frames[1].width, 400) << look;
        EXPECT_NE(gif.frames[1].transparent, -1) << look; // an index that neither changed light uses
        EXPECT_EQ(gif.frames[0].transparent, -1) << look;
        EXPECT_TRUE(CellsShow(gif.shown[1], lines[1], std::string(look) == "editor")) << look;
    }
}

TEST_F(GifOutput, shouldReadBackEveryPixelWhereAFullCodeTableIsClearedForANewKindOfPicture)
{
    // Half the lights off and half random, the halves swapping each frame: the code table fills
    // on one half and stops fitting the other, so it is cleared in mid-picture.
    std::vector<std::string> lines;
    for (unsigned k = 0; k < 4; ++k) {
        std::string line = RandomLine(10 + k);
        for (int p = 0; p < kGridCells; ++p)
            if ((p % kGridRows < kGridRows / 2) == (k % 2 == 0))
                line[static_cast<std::size_t>(p)] = 'A';
        lines.push_back(line);
    }
    scene_ = WriteScene("halves.ngq", lines);
    const Gif gif = Render({"--look", "editor"});
    ASSERT_EQ(gif.shown.size(), lines.size());
    FramePainter painter(Look::editor);
    for (std::size_t k = 0; k < lines.size(); ++k)
        EXPECT_EQ(gif.shown[k].pixels, PaintedColours(painter, lines[k])) << "frame " << k + 1;
}

TEST_F(GifOutput, shouldSplitAWaitLongerThanOneDelayFieldHolds)
{
    // 700 identical frames at 1 per second: 70000 hundredths, more than the 65535 of one field.
    scene_ = WriteScene("still.ngq", std::vector<std::string>(700, lines_[0]));
    const Gif gif = Render({"--fps", "1"});
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(Delays(gif), (std::vector<int>{65535, 4465}));
    EXPECT_EQ(gif.frames[1].width, 1);
    EXPECT_TRUE(CellsShow(gif.shown[1], lines_[0], false));
}

TEST_F(GifOutput, shouldDrawTheEditorsCarriedColourForCharactersThatAreNoLetters)
{
    // The editor draws a cell without a colour letter in the colour the letters before it left,
    // across frames as when the user steps through them; the saver starts each frame black.
    scene_ = WriteScene("carried.ngq", {"B", std::string(kGridCells, 'x')});
    const Gif editor = Render({"--look", "editor", "--frames", "2-2"});
    ASSERT_EQ(editor.shown.size(), 1u);
    EXPECT_TRUE(CellsShow(editor.shown[0], std::string(kGridCells, 'B'), true));
    const Gif saver = Render({"--frames", "2-2"});
    EXPECT_TRUE(CellsShow(saver.shown[0], std::string(kGridCells, 'A'), false));
}

TEST_F(GifOutput, shouldPaintARepeatedLineAgainWhereTheColourCarriedIntoItChanged)
{
    // The same line twice: its first cell takes black the first time, then the colour the line
    // itself left; a held picture may be painted once only where nothing carried differs.
    const std::string line = "xB" + std::string(kGridCells - 2, 'x');
    scene_ = WriteScene("held.ngq", {line, line, line});
    const Gif editor = Render({"--look", "editor"});
    ASSERT_EQ(editor.shown.size(), 2u);
    EXPECT_TRUE(CellsShow(editor.shown[0], "AB" + std::string(kGridCells - 2, 'B'), true));
    EXPECT_TRUE(CellsShow(editor.shown[1], std::string(kGridCells, 'B'), true));
    EXPECT_EQ(Delays(editor), (std::vector<int>{2, 4}));
}

TEST_F(GifOutput, shouldCarryIntoARangeWhatTheDrawnCellsOfTheFramesBeforeItLeft)
{
    // Frame 1 draws red in all 820 cells; its blue letters lie past them and draw nothing.
    // Frame 2 starts with ten cells without a letter: red, whatever frame 2 itself holds later.
    const std::string second = std::string(10, ' ') + std::string(kGridCells - 10, 'C');
    scene_ = WriteScene("long.ngq", {std::string(kGridCells, 'D') + std::string(80, 'E'), second});
    const Gif editor = Render({"--look", "editor", "--frames", "2-2"});
    ASSERT_EQ(editor.shown.size(), 1u);
    EXPECT_TRUE(CellsShow(editor.shown[0], std::string(10, 'D') + second.substr(10), true));
}

} // namespace
} // namespace nightglow::render::test
