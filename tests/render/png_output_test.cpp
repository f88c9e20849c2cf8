// Frames rendered to PNG by the real program and read back with libpng.
#include "render_fixture.h"

#include "core/canvas.h"
#include "core/frame_codec.h"

namespace nightglow::render::test {
namespace {

// The three frames are random lines from different seeds, so the colours alone tell which frame a
// picture shows.
class PngOutput : public RenderTest {
protected:
    void SetUp() override
    {
        // The base makes the temporary folder that WriteScene writes into, so it has to run first.
        RenderTest::SetUp();
        lines_ = {RandomLine(11), RandomLine(12), RandomLine(13)};
        scene_ = WriteScene("three.ngq", lines_);
    }

    // The run must also leave standard error empty. A failed run is recorded without ending the
    // test, so the checks after it still run.
    void Render(const std::string& output, std::vector<std::string> options)
    {
        std::vector<std::string> args{scene_, "-o", Path(output)};
        args.insert(args.end(), options.begin(), options.end());
        const RunResult run = RunRender(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
    }

    std::vector<std::string> lines_;
    std::string scene_;
};

TEST_F(PngOutput, shouldWriteTheFirstFrameByDefault)
{
    Render("one.png", {});
    const Picture picture = ReadPng(Path("one.png"));
    // From the first to the last of the 41 columns are 40 steps of 12 pixels, 480, and over the 20
    // rows 19 steps, 228. Either way 21 pixels are left for one light and the margins.
    EXPECT_EQ(picture.width, 501);
    EXPECT_EQ(picture.height, 249);
    EXPECT_TRUE(CellsShow(picture, lines_[0], false));
}

TEST_F(PngOutput, shouldWriteTheFrameAskedForInEitherLook)
{
    Render("saver.png", {"--frame", "2"});
    EXPECT_TRUE(CellsShow(ReadPng(Path("saver.png")), lines_[1], false));
    Render("editor.png", {"--frame", "3", "--look", "editor"});
    const Picture editor = ReadPng(Path("editor.png"));
    EXPECT_EQ(editor.width, 523);
    EXPECT_EQ(editor.height, 274);
    EXPECT_TRUE(CellsShow(editor, lines_[2], true));
}

TEST_F(PngOutput, shouldWriteOnePngPerFrameForANumberedName)
{
    Render("frame-%04d.png", {"--look", "editor"});
    // Files() lists the whole folder, so the scene is expected too and a stray file would fail the
    // test.
    EXPECT_EQ(Files(), (std::vector<std::string>{"frame-0001.png", "frame-0002.png", "frame-0003.png", "three.ngq"}));
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(CellsShow(ReadPng(Path("frame-000" + std::to_string(k + 1) + ".png")), lines_[k], true));
}

TEST_F(PngOutput, shouldNumberTheFramesOfARangeByTheirPlaceInTheScene)
{
    Render("f%d.png", {"--frames", "2-3"});
    EXPECT_EQ(Files(), (std::vector<std::string>{"f2.png", "f3.png", "three.ngq"}));
    EXPECT_TRUE(CellsShow(ReadPng(Path("f2.png")), lines_[1], false));
}

TEST_F(PngOutput, shouldKeepADoublePerCentSignAsOne)
{
    // The doubled sign becomes a plain % and numbers nothing, so one file appears although the
    // scene has three frames.
    Render("100%%.png", {});
    EXPECT_EQ(Files(), (std::vector<std::string>{"100%.png", "three.ngq"}));
}

TEST_F(PngOutput, shouldScaleByWholePixels)
{
    Render("big.png", {"--scale", "8", "--look", "editor"});
    const Picture picture = ReadPng(Path("big.png"));
    EXPECT_EQ(picture.width, 523 * 8);
    EXPECT_EQ(picture.height, 274 * 8);
    EXPECT_TRUE(CellsShow(picture, lines_[0], true, 8));
}

// The two looks are what the programs draw, pixel for pixel: the core's blank grid and
// restore_picture with each program's settings.
TEST_F(PngOutput, shouldMatchTheEditorsGridImageAfterAFrameCommand)
{
    Canvas grid(523, 274);
    DrawBlankGrid(grid, 523, 274); // New at start-up
    DrawBlankGrid(grid, 523, 274); // a later New: the edge in silver
    // Both calls share this variable and the canvas, so whatever the first frame leaves in them is
    // part of the picture expected for the second.
    TColor carried = clBlack;
    restore_picture(grid, lines_[0], DecodeSettings{0, 0, false}, carried);
    restore_picture(grid, lines_[1], DecodeSettings{0, 0, false}, carried); // Next

    Render("editor.png", {"--frame", "2", "--look", "editor"});
    const Picture picture = ReadPng(Path("editor.png"));
    // The size is settled first, so that the loops below ask only for pixels the picture has.
    ASSERT_EQ(picture.width, 523);
    ASSERT_EQ(picture.height, 274);
    for (int y = 0; y < 274; ++y)
        for (int x = 0; x < 523; ++x)
            ASSERT_EQ(picture.At(x, y), grid.Pixels(x, y)) << x << ", " << y;
    EXPECT_EQ(picture.At(0, 0), clSilver);
    EXPECT_EQ(picture.At(522, 273), clSilver);
}

TEST_F(PngOutput, shouldMatchTheSaversLightsWithAMarginOfFive)
{
    // The player's canvas: black, the frame at (100, 100) with the black pen and a fresh colour.
    Canvas screen(601, 349);
    screen.Pen.Color = clBlack;
    screen.Brush.Color = clBlack;
    screen.Rectangle(0, 0, 601, 349);
    TColor colour = clBlack;
    restore_picture(screen, lines_[2], DecodeSettings{100, 100, true}, colour);

    Render("saver.png", {"--frame", "3"});
    const Picture picture = ReadPng(Path("saver.png"));
    ASSERT_EQ(picture.width, 501);
    ASSERT_EQ(picture.height, 249);
    for (int y = 0; y < 249; ++y)
        for (int x = 0; x < 501; ++x) {
            // Picture column 495 is canvas column 600, the last one. Columns 496 to 500 and rows
            // 244 to 248 fall outside the canvas and must be black.
            const bool onScreen = x + 105 < 601 && y + 105 < 349;
            ASSERT_EQ(picture.At(x, y), onScreen ? screen.Pixels(x + 105, y + 105) : clBlack) << x << ", " << y;
        }
}

} // namespace
} // namespace nightglow::render::test
