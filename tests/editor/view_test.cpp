/*
 * Checks what the editor window shows on top of the stored frames: the enlarged grid, the dimmed
 * previous frame, the thumbnails, and the strip that selects and reorders frames. The fixtures
 * build on EditorTest and drive the form through clicks, triggered actions and painted points. The
 * results are read from the bitmap with Pixels(), from the encoded frames with Lines() and from
 * the painted widget with grab(), because some effects belong on the screen alone. Layout and
 * scrolling settle in the event loop, so several tests wait before they measure. The
 * FrameThumbnail tests need no window and compare images pixel by pixel.
 */
#include "editor/edit_commands.h"
#include "editor/frame_strip.h"
#include "editor/history.h"
#include "editor_fixture.h"
#include "tests/support/pass_probe.h"
#include "tests/support/random_frames.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <set>

namespace nightglow::editor::testing {
namespace {

// TColor keeps red in its lowest byte and blue in its third, the reverse of QRgb, so the channels
// are taken apart and put together again. For example 0x00FFFF gives red 255, green 255, blue 0,
// which is yellow. qRgb also sets the alpha to opaque, as the grabbed pixels have it.
QRgb Rgb(TColor colour)
{
    return qRgb(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

// --- Zoom -------------------------------------------------------------------------------------

struct ZoomPoint {
    int x, y;
};

// The parameter is the zoom factor.
class Zoom : public EditorTest, public ::testing::WithParamInterface<int> {};

// The snapping table of the grid, the margins and the ignored clicks, at every factor and at
// both ends of the square each bitmap pixel becomes.
TEST_P(Zoom, aClickPaintsWhatTheSameBitmapPointPaintsAtActualSize)
{
    const int factor = GetParam();
    const ZoomPoint points[] = {{15, 15}, {17, 17}, {18, 18},   {18, 6},    {495, 243}, {100, 245},
                                {3, 3},   {0, 0},   {500, 243}, {501, 243}, {100, 246}};
    for (const ZoomPoint& p : points) {
        // Both ends of the enlarged pixel must lead back to the same bitmap pixel: at factor 3, x
        // = 15 becomes 45 to 47, and both 45 and 47 are tried. At factor 1 the two offsets are
        // both 0.
        for (int within : {0, factor - 1}) {
            SCOPED_TRACE(::testing::Message() << p.x << "," << p.y << " +" << within);
            // New at 1×: the window may be too small for a larger factor, and New outlines
            // the grid image as far as it is seen.
            form->SetZoom(1);
            Click(form->SpeedButton10);
            Paint(p.x, p.y);
            const auto atActualSize = Pixels();
            // The grid is emptied again, or the light from the first click would still be there
            // and the comparison would pass even if the enlarged click did nothing.
            Click(form->SpeedButton10);
            form->SetZoom(factor);
            // SetZoom may stop at a smaller factor when the screen is too small. The scaled
            // coordinates below would then be wrong, so the test ends here.
            ASSERT_EQ(form->Zoom(), factor);
            Paint(factor * p.x + within, factor * p.y + within);
            EXPECT_EQ(Pixels(), atActualSize);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Editor, Zoom, ::testing::Values(1, 2, 3, 4));

TEST_F(EditorTest, zoomGrowsTheWindowAndActualSizeGivesTheLayoutBack)
{
    Paint(15, 15);
    const auto picture = Pixels();
    form->ZoomIn1->trigger();
    EXPECT_EQ(form->Zoom(), 2);
    const QSize available = form->screen()->availableGeometry().size();
    // The window grows to fit the doubled grid unless the screen stops it, so either outcome is
    // accepted in each direction.
    EXPECT_TRUE(form->Image2->width() >= 2 * 523 || form->width() == available.width());
    EXPECT_TRUE(form->Image2->height() >= 2 * 274 || form->height() == available.height());
    EXPECT_EQ(Pixels(), picture) << "the bitmap keeps its size and content";
    EXPECT_EQ(form->Image2->grab().toImage().pixel(31, 31), qRgb(255, 255, 0)) << "bitmap pixel (15, 15), enlarged";

    // Two of these steps lead from 2 to 4; the others must change nothing.
    for (int i = 0; i < 5; ++i)
        form->ZoomIn1->trigger();
    EXPECT_EQ(form->Zoom(), 4);
    EXPECT_FALSE(form->ZoomIn1->isEnabled());
    form->ZoomOut1->trigger();
    EXPECT_EQ(form->Zoom(), 3);
    form->ActualSize1->trigger();
    EXPECT_EQ(form->Zoom(), 1);
    EXPECT_FALSE(form->ZoomOut1->isEnabled());
    // One turn of the event loop lets the layout settle before the sizes are read.
    QTest::qWait(0);
    EXPECT_EQ(form->centralWidget()->size(), QSize(523, 330));
    EXPECT_EQ(form->Image2->size(), QSize(523, 274));
}

// The largest zoom keeps the window on the screen with the strip shown: the whole grid and the
// status bar with the palette stay in view.
struct ScreenCase {
    const char* name;
    QSize screen;
    // The greatest factor at which the window still fits that screen.
    int largest;
};

class ZoomCap : public EditorTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ZoomCap, theLargestZoomFitsTheScreenWithEveryBarShown)
{
    const ScreenCase& c = GetParam();
    const QRect screen(QPoint(0, 0), c.screen);
    // The form asks this hook for the usable area instead of the real screen. The lambda holds its
    // own copy of the rectangle, so it does not depend on this function's locals.
    TForm1::availableScreen = [screen] { return screen; };
    // From the middle of the screen the window cannot grow in place: at factor 3 the grid is 1569
    // wide, and 960 + 1569 passes 1920. It has to move back as well to stay inside.
    form->move(screen.width() / 2, screen.height() / 2);
    for (int i = 0; i < 4; ++i)
        form->ZoomIn1->trigger();
    EXPECT_EQ(form->Zoom(), c.largest);
    EXPECT_FALSE(form->ZoomIn1->isEnabled());
    // The limit must hold for a direct call too, not just for the action that has been disabled.
    form->SetZoom(4);
    EXPECT_EQ(form->Zoom(), c.largest);
    form->ShowFrameStrip(true);
    // On the 1920 wide screen, factor 3 gives 1569 × 822 while factor 4 would need 2092 across. On
    // the 1280 wide one, factor 2 gives 1046 × 548 and factor 3 would already be too wide.
    const QSize grid = QSize(523, 274) * c.largest;
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->Image2->size() == grid; })) << "the whole grid shows";
    EXPECT_TRUE(screen.contains(form->frameGeometry()))
        << form->frameGeometry().x() << "," << form->frameGeometry().y() << " " << form->frameGeometry().width() << "x"
        << form->frameGeometry().height();
    // The panel's position is relative to its parent, so it is mapped to screen coordinates before
    // the comparison.
    const QRect status(form->Panel1->mapToGlobal(QPoint(0, 0)), form->Panel1->size());
    EXPECT_TRUE(screen.contains(status));
}

INSTANTIATE_TEST_SUITE_P(Editor, ZoomCap,
                         ::testing::Values(ScreenCase{"fullHd", QSize(1920, 1080), 3},
                                           ScreenCase{"laptop", QSize(1280, 800), 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Enlarged, a light is a round, smooth disc: its colour inside, its ring at the same distance
// from the centre all round (square pixels make an octagon, black at the diagonals), and edge
// pixels that mix the two.
TEST_F(EditorTest, zoomedLightsAreRoundDiscs)
{
    Paint(15, 15);
    // Smoothing may shift the ring's colour slightly, so each channel may differ by up to 48.
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 48 && std::abs(qGreen(a) - qGreen(b)) <= 48
            && std::abs(qBlue(a) - qBlue(b)) <= 48;
    };
    for (const int factor : {2, 3, 4}) {
        SCOPED_TRACE(factor);
        form->SetZoom(factor);
        const QImage shown = form->Image2->grab().toImage();
        const QPointF centre = QPointF(15.5, 15.5) * factor; // the middle of cell (0, 0)
        int mixed = 0;
        // 32 steps of π/16 go once round the circle, diagonals included.
        for (int step = 0; step < 32; ++step) {
            SCOPED_TRACE(step);
            const double angle = step * M_PI / 16;
            // The radius is given in bitmap pixels and scaled here. At factor 2 the centre is (31,
            // 31), so radius 3 at angle 0 reads pixel (37, 31).
            const auto at = [&](double radius) {
                const QPointF point = centre + radius * factor * QPointF(std::cos(angle), std::sin(angle));
                return shown.pixel(static_cast<int>(std::floor(point.x())), static_cast<int>(std::floor(point.y())));
            };
            EXPECT_EQ(at(3.0), Rgb(clYellow));
            EXPECT_TRUE(near(at(5.0), Rgb(clSilver))) << std::hex << at(5.0);
            // Radius 4.5 lies between the disc sampled at 3 and the ring sampled at 5. A pixel
            // there that is neither pure colour counts as mixed; one in the whole circle is
            // enough, since some samples may fall wholly on one side.
            const QRgb edge = at(4.5);
            mixed += edge != Rgb(clYellow) && edge != Rgb(clSilver) ? 1 : 0;
        }
        EXPECT_GT(mixed, 0) << "smooth edges mix the disc with its ring";
    }
    form->SetZoom(1);
    // Pixel (11, 11) is where radius 5 lands on the diagonal: 15.5 − 3.54 is 11.96. The enlarged
    // drawing has the silver ring there, the plain bitmap black.
    EXPECT_EQ(form->Image2->grab().toImage().pixel(11, 11), Rgb(clBlack)) << "at 1x the bitmap itself";
}

// --- Onion skin -------------------------------------------------------------------------------

class OnionSkin : public EditorTest {
public:
    // Frame 1: cell (0, 0) red and cell (2, 2) white; frame 2: cell (1, 1) blue.
    void SetUp() override
    {
        EditorTest::SetUp();
        // Both frames start with every cell at 'A', which shows as black, so any colour seen
        // elsewhere must come from the cells set below or from the skin.
        std::string first = Filled('A'), second = Filled('A');
        first[static_cast<std::size_t>(CellIndex(0, 0))] = 'D';
        first[static_cast<std::size_t>(CellIndex(2, 2))] = 'B';
        second[static_cast<std::size_t>(CellIndex(1, 1))] = 'E';
        scene = {first, second};
        OpenScene(WriteScene(QStringLiteral("onion.ngq"), scene));
        Click(form->SpeedButton2); // frame 2
    }

    // The screen's colour at the centre of cell (c, r).
    QRgb Shown(int column, int row) const
    {
        // Cells are 12 pixels apart and the first centre is at 15, so cell (2, 2) is read at (39,
        // 39). This grabs the painted widget; Pixels() would miss the skin, which is not in the
        // bitmap.
        return form->Image2->grab().toImage().pixel(15 + 12 * column, 15 + 12 * row);
    }

    std::vector<std::string> scene;
};

TEST_F(OnionSkin, showsTheFrameBeforeDimlyOnScreenOnly)
{
    // Taken before the skin is switched on, as the reference for the check that the bitmap stays
    // untouched.
    const auto picture = Pixels();
    EXPECT_EQ(Shown(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(form->OnionSkin1->text(), "Onion Skin");
    form->OnionSkin1->trigger();
    ASSERT_TRUE(form->OnionSkin());

    const QRgb red = Shown(0, 0);
    EXPECT_GT(qRed(red), 40) << "frame 1's red light, dimmed";
    EXPECT_LT(qRed(red), 255);
    EXPECT_EQ(qGreen(red), 0);
    EXPECT_GT(qRed(Shown(2, 2)), 40) << "and its white one";
    EXPECT_EQ(Shown(1, 1), qRgb(0, 0, 255)) << "frame 2's own light is drawn as it is";
    EXPECT_EQ(Shown(5, 5), qRgb(0, 0, 0));
    Paint(15, 15); // a light lit on the picture covers the skin
    EXPECT_EQ(Shown(0, 0), qRgb(255, 255, 0));
    // The right button puts the light out again, so that the picture can be compared with the one
    // taken at the start.
    Paint(15, 15, Qt::RightButton);

    // What is encoded or saved never holds it.
    EXPECT_EQ(Pixels(), picture);
    // Update encodes the picture into frame 2 and the next click adds it once more as frame 3. If
    // the skin leaked into the bitmap, cell (0, 0) would no longer be 'A' in those two lines.
    Click(form->Update);
    Click(form->SpeedButton3);
    EXPECT_EQ(Lines(), (std::vector<std::string>{scene[0], scene[1], scene[1]}));
    const QString saved = dir.filePath(QStringLiteral("saved.ngq"));
    // The answer must be queued before the click, because the save asks for its file name during
    // it.
    dialogs.saveAnswers.push_back(saved);
    Click(form->SpeedButton9);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each frame is one line ended by CR LF, the last one included.
    EXPECT_EQ(file.readAll().toStdString(), scene[0] + "\r\n" + scene[1] + "\r\n" + scene[1] + "\r\n");

    Click(form->SpeedButton4); // frame 1 has no frame before it
    // Cell (1, 1) is lit in frame 2 alone, so black here also shows that the skin does not take
    // the following frame.
    EXPECT_EQ(Shown(1, 1), qRgb(0, 0, 0));
    form->OnionSkin1->trigger();
    Click(form->SpeedButton2);
    EXPECT_EQ(Shown(0, 0), qRgb(0, 0, 0)) << "off again";
}

TEST_F(OnionSkin, isOffWhilePlaying)
{
    form->OnionSkin1->trigger();
    test_support::PassProbe probe;
    // This start value differs from opaque black, so the test fails if the third pass never comes.
    QRgb whilePlaying = 1;
    probe.onPass = [&](int pass) {
        if (pass == 3) {               // frame 2 on screen: frame 1's red cell is dark and would show the skin
            Click(form->SpeedButton1); // Previous: label 2, frame 2 drawn anew
            whilePlaying = Shown(0, 0);
            Click(form->SpeedButton6);
        }
    };
    // The probe must be running before playback starts. The click returns after the handler has
    // stopped playback, so the checks that follow see the finished state.
    probe.Start();
    Click(form->SpeedButton5);
    probe.Stop();
    EXPECT_EQ(whilePlaying, qRgb(0, 0, 0));
    Click(form->SpeedButton2);
    EXPECT_NE(Shown(0, 0), qRgb(0, 0, 0)) << "back once playback is over";
}

// --- Frame strip -------------------------------------------------------------------------------

TEST(FrameThumbnail, showsEachLightInItsLampColour)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        const std::string line = test_support::RandomLine(seed);
        const QImage thumbnail = FrameThumbnail(line);
        // 41 columns and 20 rows of lights at 3 blocks each make 123 × 60 thumbnail pixels.
        ASSERT_EQ(thumbnail.size(), QSize(123, 60));
        for (int p = 0; p < kGridCells; ++p) {
            const Cell cell = CellAt(p);
            // The centre block of each light's 3 × 3 blocks lies wholly inside its disc.
            ASSERT_EQ(thumbnail.pixel(3 * cell.column + 1, 3 * cell.row + 1), Rgb(*ColorOfLetter(line[p])))
                << "seed " << seed << " cell " << cell.column << "," << cell.row;
        }
    }
}

// The mean colour of a rectangle of a canvas, each channel rounded down.
QRgb Mean(const Canvas& canvas, const QRect& box)
{
    // QRect's right and bottom are the last pixels inside it, hence the inclusive loops. The
    // division by the box's own area keeps a narrow block from being darkened by pixels it does
    // not have.
    int red = 0, green = 0, blue = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb pixel = Rgb(canvas.Pixels(x, y));
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
        }
    }
    const int n = box.width() * box.height();
    return qRgb(red / n, green / n, blue / n);
}

// The lights cover 491 × 239 pixels: the last column and row of blocks are 3 pixels wide, not 4.
TEST(FrameThumbnail, theLastPartialColumnAndRowAverageOnlyTheirOwnPixels)
{
    const std::string line = test_support::RandomLine(4);
    // The reference is the frame drawn at full size by the grid and decoding code, then averaged
    // here independently of FrameThumbnail.
    Canvas canvas(kGridMinWidth, kGridMinHeight);
    DrawBlankGrid(canvas, canvas.Width(), canvas.Height());
    TColor colour = clBlack;
    restore_picture(canvas, line, DecodeSettings{0, 0, true}, colour);
    const QImage thumbnail = FrameThumbnail(line);
    // Gives a block's first canvas pixel and its length. Across, 122 full blocks of 4 cover 488 of
    // the 491 pixels and leave 3 for the last; down, 59 blocks cover 236 of 239. With the origin
    // at 10 the last blocks start at 498 and 246.
    const auto block = [](int t, int last) { return std::pair{kCellOrigin + 4 * t, t == last ? 3 : 4}; };
    for (int ty = 0; ty < 60; ++ty) {
        const auto [y, height] = block(ty, 59);
        ASSERT_EQ(thumbnail.pixel(122, ty), Mean(canvas, QRect(498, y, 3, height))) << "row " << ty;
    }
    for (int tx = 0; tx < 123; ++tx) {
        const auto [x, width] = block(tx, 122);
        ASSERT_EQ(thumbnail.pixel(tx, 59), Mean(canvas, QRect(x, 246, width, 3))) << "column " << tx;
    }
}

// Starts each test with five frames open, frame 1 current and the strip shown and laid out. Frame
// numbers here count from one, as the label does, while rows of the model count from zero.
class Strip : public EditorTest {
public:
    void SetUp() override
    {
        EditorTest::SetUp();
        scene = OpenFiveFrames();
        form->FrameStrip1->trigger();
        ASSERT_TRUE(form->Strip->isVisible());
        QTest::qWait(0);
    }

    FrameStrip& strip() const { return *form->Strip; }
    // With no current thumbnail the index is invalid and its row is −1, so this gives 0.
    int Current() const { return strip().currentIndex().row() + 1; }
    void ClickThumbnail(int number, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QModelIndex index = strip().Model()->index(number - 1);
        // The click goes to viewport coordinates, so a thumbnail that is scrolled out of view must
        // be brought in before its rectangle is read.
        strip().scrollTo(index);
        QTest::mouseClick(strip().viewport(), Qt::LeftButton, modifiers, strip().visualRect(index).center());
    }

    std::vector<std::string> scene;
};

TEST_F(Strip, takesItsRoomUnderTheGridAndGivesItBack)
{
    EXPECT_EQ(form->FrameStrip1->text(), "Frame Strip");
    EXPECT_EQ(form->Image2->size(), QSize(523, 274));
    // QRect::bottom() is the last row inside the grid, so the strip begins one pixel below it with
    // no gap or overlap.
    EXPECT_EQ(strip().geometry().top(), form->Image2->geometry().bottom() + 1);
    EXPECT_EQ(strip().Model()->rowCount(), 5);
    form->FrameStrip1->trigger();
    QTest::qWait(0);
    EXPECT_FALSE(strip().isVisible());
    EXPECT_EQ(form->centralWidget()->size(), QSize(523, 330));
}

TEST_F(Strip, clickingAThumbnailShowsThatFrameAsNavigationDoes)
{
    ClickThumbnail(4);
    EXPECT_EQ(Label(), "4");
    EXPECT_EQ(Picture(), scene[3]);
    EXPECT_EQ(Current(), 4);
    // Changes the picture without storing it. The click that follows does not change the current
    // thumbnail, so the strip has to react to the click itself to bring the stored frame back.
    Paint(15, 15);
    ClickThumbnail(4); // the current one again: its stored picture comes back
    EXPECT_EQ(Picture(), scene[3]);
}

TEST_F(Strip, theCurrentFrameFollowsEveryCommand)
{
    struct Step {
        const char* name;
        std::function<void()> command;
        int current;
    };
    // The steps build on one another and their order matters. Add is given on frame 4 but puts its
    // frame at the end, hence 6; deleting that one leaves 5 as the last; New leaves no frame,
    // hence 0.
    const Step steps[] = {
        {"first", [&] { Click(form->SpeedButton4); }, 1}, {"next", [&] { Click(form->SpeedButton2); }, 2},
        {"last", [&] { Click(form->SpeedButton7); }, 5},  {"previous", [&] { Click(form->SpeedButton1); }, 4},
        {"add", [&] { Click(form->SpeedButton3); }, 6},   {"delete", [&] { Click(form->SpeedButton11); }, 5},
        {"new", [&] { Click(form->SpeedButton10); }, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.command();
        EXPECT_EQ(Current(), step.current);
        EXPECT_EQ(strip().Model()->rowCount(), form->Frames().Count());
        if (step.current > 0) {
            EXPECT_EQ(strip().SelectedRows(), QList<int>{step.current - 1});
        }
    }
}

TEST_F(Strip, theCurrentFrameFollowsPlayback)
{
    test_support::PassProbe probe;
    QStringList seen;
    probe.onPass = [&](int pass) {
        // The strip's frame and the label are recorded together in each pass, so a highlight that
        // lags one frame behind shows up as a pair such as "1/2".
        seen << QString::number(Current()) + "/" + Label();
        if (pass == 7)
            Click(form->SpeedButton6);
    };
    probe.Start();
    Click(form->SpeedButton5);
    probe.Stop();
    EXPECT_EQ(seen, (QStringList{"1/1", "2/2", "3/3", "4/4", "5/5", "1/1", "2/2"}));
    // Stopping during frame 2 of the second round puts the highlight back on frame 1.
    EXPECT_EQ(Current(), 1);
}

TEST_F(Strip, ctrlAndShiftSelectSeveralFrames)
{
    ClickThumbnail(2);
    ClickThumbnail(4, Qt::ControlModifier);
    EXPECT_EQ(strip().SelectedRows(), (QList<int>{1, 3}));
    EXPECT_EQ(Label(), "4");
    // The range runs from the last clicked thumbnail, 4, to 5, and is added to what Ctrl had
    // selected, so row 1 stays. The plain click afterwards drops the whole selection.
    ClickThumbnail(5, Qt::ShiftModifier);
    EXPECT_EQ(strip().SelectedRows(), (QList<int>{1, 3, 4}));
    ClickThumbnail(3);
    EXPECT_EQ(strip().SelectedRows(), QList<int>{2});
}

TEST_F(Strip, thumbnailsFollowTheListAndAreMadeOnlyForWhatIsSeen)
{
    // This first request also fills the cache, so the check after Update would catch a stale
    // thumbnail.
    EXPECT_EQ(strip().Model()->Thumbnail(0), FrameThumbnail(scene[0]));
    Paint(15, 15);
    Click(form->Update); // frame 1 changes
    EXPECT_EQ(strip().Model()->Thumbnail(0), FrameThumbnail(Picture()));
    EXPECT_NE(strip().Model()->Thumbnail(0), FrameThumbnail(scene[0]));

    std::vector<std::string> many;
    for (unsigned i = 0; i < 2000; ++i)
        many.push_back(test_support::RandomLine(i));
    EditorTest::OpenScene(WriteScene(QStringLiteral("many.ngq"), many));
    QTest::qWait(0);
    ASSERT_EQ(strip().Model()->rowCount(), 2000);
    EXPECT_LT(strip().Model()->CachedThumbnails(), 40) << "only the rows on screen";
    // A row that was never on screen still gets its thumbnail when it is asked for.
    EXPECT_EQ(strip().Model()->Thumbnail(1999), FrameThumbnail(many[1999]));
}

TEST_F(Strip, thumbnailsAreNumberedFromOne)
{
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(strip().Model()->index(row).data(Qt::DisplayRole).toString(), QString::number(row + 1));
}

// What the views are told of a change that moves several frames: each thumbnail that shows
// another frame now must be drawn again.
TEST_F(Strip, aChangeOfSeveralFramesNamesEachOfTheirThumbnails)
{
    // The spy has to exist before the change, since it records just the signals sent after its
    // creation.
    QSignalSpy changed(strip().Model(), &QAbstractItemModel::dataChanged);
    ReverseFrames(form->editing(), {0, 1, 2, 3, 4});
    std::set<int> rows;
    // Each signal names a first and a last index, both included. Collecting the rows in a set
    // accepts one wide signal as well as several narrow ones. Row 2, the middle, keeps its frame
    // in this reversal but is expected too.
    for (const QList<QVariant>& signal : changed)
        for (int row = signal[0].toModelIndex().row(); row <= signal[1].toModelIndex().row(); ++row)
            rows.insert(row);
    EXPECT_EQ(rows, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST_F(Strip, undoAndRedoKeepTheCurrentFrameHighlightedAndInView)
{
    std::vector<std::string> many;
    for (unsigned i = 0; i < 30; ++i)
        many.push_back(test_support::RandomLine(i));
    EditorTest::OpenScene(WriteScene(QStringLiteral("many.ngq"), many));
    // Compares the strip with the label after a step of undo or redo. Scrolling may finish later,
    // so the position is waited for rather than read once.
    const auto expectFollowed = [&](const char* label) {
        SCOPED_TRACE(label);
        EXPECT_EQ(Label(), label);
        // The added frame repeats frame 30: one held frame, one thumbnail.
        EXPECT_EQ(strip().currentIndex().row(), strip().Model()->RowOfLine(Label().toInt() - 1));
        // Its middle, at least: at the end of the strip the view leaves its last pixel out.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return strip().viewport()->rect().contains(strip().visualRect(strip().currentIndex()).center()); }))
            << "in view";
    };
    // Going to the last frame first means that undoing the addition must lead back to frame 30.
    Click(form->SpeedButton7);
    Click(form->SpeedButton3); // frame 31 added
    form->Undo1->trigger();
    expectFollowed("30");
    form->Redo1->trigger();
    expectFollowed("31");
    Click(form->SpeedButton10); // New empties the strip
    // Undoing New has to refill the strip and also find its way back to the frame that was shown,
    // not to the first.
    form->Undo1->trigger();
    expectFollowed("31");
}

TEST_F(Strip, frameCommandsActOnTheSelectedFrames)
{
    ClickThumbnail(2);
    ClickThumbnail(4, Qt::ControlModifier);
    form->DeleteFrames1->trigger();
    EXPECT_EQ(Lines(), (std::vector<std::string>{scene[0], scene[2], scene[4]}));
    EXPECT_EQ(strip().Model()->rowCount(), 3);
    // The two deleted frames were not neighbours, yet one step of undo puts both back in their
    // places.
    form->Undo1->trigger();
    EXPECT_EQ(Lines(), scene);

    ClickThumbnail(1);
    ClickThumbnail(3, Qt::ShiftModifier);
    form->ReverseFrames1->trigger();
    EXPECT_EQ(Lines(), (std::vector<std::string>{scene[2], scene[1], scene[0], scene[3], scene[4]}));
    EXPECT_EQ(strip().Model()->Thumbnail(0), FrameThumbnail(scene[2])) << "the strip shows the new order";
}

struct DropCase {
    const char* name;
    // Rows to select and drag, counted from zero and in ascending order, as SelectedRows() reports
    // them.
    QList<int> rows;
    int target;   // the row dropped on
    double along; // where across that thumbnail, 0 its left edge and 1 its right
    const char* order; // the letters of the five frames afterwards
    // The number, counted from one, that the first moved frame has after the drop.
    int label;
    // Lets GoogleTest name the case in its messages instead of printing the bytes of the struct.
    friend void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }
};

// Replays a drag without a running one: Dragged() asks the model for the data of the current
// selection, and Drop() hands an event carrying it to the strip.
class StripDragging : public Strip {
public:
    // Drops what a drag of the selected thumbnails carries at that point of the strip.
    void Drop(const QMimeData& data, int target, double along)
    {
        const QModelIndex index = strip().Model()->index(target);
        strip().scrollTo(index);
        const QRect box = strip().visualRect(index);
        // The place within the thumbnail decides the side: in the cases below, fractions under 0.5
        // insert before the target and those over 0.5 after it.
        const QPointF at(box.left() + box.width() * along, box.center().y());
        QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Qt delivers drop events only while a drag runs, and the headless platform runs none:
        // the event goes to the handler itself.
        struct Access : FrameStrip {
            using FrameStrip::dropEvent;
        };
        (strip().*&Access::dropEvent)(&drop);
    }
    // mimeData() returns a new object that belongs to the caller, so it is put in a unique_ptr at
    // once.
    std::unique_ptr<QMimeData> Dragged() const
    {
        return std::unique_ptr<QMimeData>(strip().Model()->mimeData(strip().selectionModel()->selectedIndexes()));
    }
};

class StripDrop : public StripDragging, public ::testing::WithParamInterface<DropCase> {};

TEST_P(StripDrop, droppedThumbnailsMoveTheirFrames)
{
    const DropCase& c = GetParam();
    // The plain click replaces any earlier selection; the others are then added with Ctrl. For a
    // single row, sliced(1) is empty and the loop does nothing.
    ClickThumbnail(c.rows.front() + 1);
    for (int row : c.rows.sliced(1))
        ClickThumbnail(row + 1, Qt::ControlModifier);
    ASSERT_EQ(strip().SelectedRows(), c.rows);
    Drop(*Dragged(), c.target, c.along);
    // The five frames begin with the letters B to F, so the first letter of each line is enough to
    // tell them apart.
    std::string order;
    for (const std::string& line : Lines())
        order += line[0];
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(Label(), QString::number(c.label)) << "the first moved frame is shown";
    EXPECT_EQ(Picture(), Lines()[static_cast<std::size_t>(c.label - 1)]);
    // A drop that leaves the order as it was adds no step to the history, so an undo there would
    // take back the Open instead.
    if (std::string(c.order) != "BCDEF") {
        form->Undo1->trigger();
        EXPECT_EQ(Lines(), scene) << "one step of undo";
    }
}

// The insertion point counts the rows that stay. In twoApartIntoTheMiddle, C and E are dropped
// before row 3; C stood in front of that point, so they land at index 3 − 1 = 2 among B, D and F,
// giving BDCEF and label 3.
INSTANTIATE_TEST_SUITE_P(Editor, StripDrop,
                         ::testing::Values(DropCase{"firstToTheEnd", {0}, 4, 0.75, "CDEFB", 5},
                                           DropCase{"lastTwoToTheFront", {3, 4}, 0, 0.25, "EFBCD", 1},
                                           DropCase{"twoApartIntoTheMiddle", {1, 3}, 3, 0.25, "BDCEF", 3},
                                           DropCase{"leftHalfLandsBefore", {0}, 2, 0.4, "CBDEF", 2},
                                           DropCase{"rightHalfLandsAfter", {0}, 2, 0.6, "CDBEF", 3},
                                           DropCase{"ontoItself", {2}, 2, 0.25, "BCDEF", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StripDragging, framesDraggedFromElsewhereAreRefused)
{
    ClickThumbnail(1);
    auto other = Dragged();
    // Replaces the strip's own entry in otherwise genuine data. With the original entry this drop
    // would move frame 1 to third place, so an unchanged order shows that the entry is checked.
    other->setData(QStringLiteral("application/x-nightglow-frame-rows"), "another strip");
    Drop(*other, 3, 0.25);
    EXPECT_EQ(Lines(), scene);
    EXPECT_EQ(form->history().Stack().count(), 1) << "only the Open";
}

} // namespace
} // namespace nightglow::editor::testing
