/*
 * Drives the drawing tools of a real main window with key and mouse events, then checks the
 * picture, the stored frames, the undo stack and the clipboard. Pictures are compared as strings
 * with one letter for each cell, where A is black, C yellow and D red. The tests on selections
 * first paint a block of known cells, then move, cut or lay it down and compare with cells worked
 * out by hand. Undo counts are compared with one taken earlier in the same test.
 */
#include "editor_fixture.h"

#include "core/cell_shapes.h"
#include "core/frame_ops.h"
#include "editor/drawing_tools.h"
#include "editor/history.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

namespace nightglow::editor::testing {
namespace {

QPoint Centre(int column, int row)
{
    return {15 + kCellPitch * column, 15 + kCellPitch * row};
}

std::size_t At(int column, int row)
{
    return static_cast<std::size_t>(StepOf(column, row));
}

class Drawing : public EditorTest {
public:
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(form.get(), key, modifiers);
    }
    // Undone steps stay on the stack until a new one is pushed, so the tests read this count
    // before they trigger Undo1.
    int Steps() { return form->history().Stack().count(); }
    DrawingTools& Tools() { return form->document().Tools(); }
    // Sends a single mouse event to the grid, so a test can stop in the middle of a drag or hold a
    // modifier, which Drag() and Paint() can't. As Qt has it, a move has NoButton as its button
    // and the pressed ones in held, and a release no longer has its own button in held.
    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, QPointF(at), QPointF(form->Image2->mapToGlobal(at)), button, held, modifiers);
        QApplication::sendEvent(form->Image2, &event);
    }
    // A yellow 3 × 2 block at columns 1–3, rows 1–2, on black.
    std::string PaintBlock()
    {
        // Relies on the colour and tool a new window starts with, so call this before choosing
        // others.
        Drag({Centre(1, 1), Centre(3, 1)});
        Drag({Centre(1, 2), Centre(3, 2)});
        std::string line = Filled('A');
        for (int c = 1; c <= 3; ++c)
            for (int r = 1; r <= 2; ++r)
                line[At(c, r)] = 'C';
        EXPECT_EQ(Picture(), line);
        return line;
    }
    void SelectBlock() // with the Select tool, by dragging over the block
    {
        Key(Qt::Key_M);
        Drag({Centre(1, 1), Centre(2, 2), Centre(3, 2)});
        // The last two numbers are width and height: columns 1 to 3 and rows 1 to 2 make 3 by 2. A
        // failure here leaves only this helper, and the calling test goes on.
        ASSERT_EQ(Tools().Selection(), (CellRect{1, 1, 3, 2}));
    }
};

struct ToolCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::optional<CellShape> shape; // none: the pencil's row of lights
    Qt::MouseButton button;
    const char* step;
    friend void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }
};

class EachTool : public Drawing, public ::testing::WithParamInterface<ToolCase> {};

// Press at one light, drag through another, release at a third: the cells of the shape from the
// press to the release, in the current colour with the left button and black with the right,
// as one step that undo takes back whole.
TEST_P(EachTool, paintsTheShapeFromPressToReleaseAsOneStep)
{
    const ToolCase& tool = GetParam();
    Key(Qt::Key_F, Qt::ControlModifier); // Fill: yellow everywhere, so black shows too
    Pick(37, 6);                          // red
    const std::string before = Picture();
    Key(tool.key, tool.modifiers);
    const int steps = Steps();
    // Eight columns by five rows, unequal so that a mix-up of the two axes would show.
    const CellPos from{2, 3}, to{9, 7};
    // Through the corner (9, 3): only the press and the release make a shape.
    Drag({Centre(from.column, from.row), Centre(to.column, from.row), Centre(to.column, to.row)}, tool.button);

    // Red was picked above, so a left drag must give D, while a right drag must ignore the picked
    // colour and give A.
    const char letter = tool.button == Qt::LeftButton ? 'D' : 'A';
    std::string expected = before;
    if (tool.shape) {
        // The expected cells come from the core's own ShapeCells(), so this checks that the editor
        // uses the right shape, end points and colour, not the geometry itself.
        const std::vector<CellPos> cells = ShapeCells(*tool.shape, from, to);
        PaintCells(std::span(expected), std::span(cells), letter);
    }
    if (!tool.shape) { // the pencil paints where the pointer went
        // Two straight runs: row 3 from column 2 to 9, then column 9 from row 3 to 7. They share
        // the corner (9, 3), which makes 8 + 5 - 1 = 12 lights.
        for (const auto& [a, b] : {std::pair{from, CellPos{to.column, from.row}}, {CellPos{to.column, from.row}, to}}) {
            const std::vector<CellPos> cells = ShapeCells(CellShape::Line, a, b);
            PaintCells(std::span(expected), std::span(cells), letter);
        }
    }
    EXPECT_EQ(Picture(), expected);
    EXPECT_NE(Picture(), before);
    ASSERT_EQ(Steps(), steps + 1);
    // Indexes start at 0, so the count taken before the drag is the index of the step it added.
    EXPECT_EQ(form->history().Stack().text(steps), tool.step);
    form->Undo1->trigger();
    EXPECT_EQ(Picture(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Drawing, EachTool,
    ::testing::Values(ToolCase{"pencil", Qt::Key_P, Qt::NoModifier, std::nullopt, Qt::LeftButton, "Paint"},
                      ToolCase{"line", Qt::Key_L, Qt::NoModifier, CellShape::Line, Qt::LeftButton, "Line"},
                      ToolCase{"rectangle", Qt::Key_R, Qt::NoModifier, CellShape::Rectangle, Qt::LeftButton,
                               "Rectangle"},
                      ToolCase{"rectangleInBlack", Qt::Key_R, Qt::NoModifier, CellShape::Rectangle,
                               Qt::RightButton, "Rectangle"},
                      ToolCase{"filledRectangle", Qt::Key_R, Qt::ShiftModifier, CellShape::FilledRectangle,
                               Qt::LeftButton, "Filled Rectangle"},
                      ToolCase{"ellipse", Qt::Key_E, Qt::NoModifier, CellShape::Ellipse, Qt::LeftButton, "Ellipse"},
                      ToolCase{"filledEllipseInBlack", Qt::Key_E, Qt::ShiftModifier, CellShape::FilledEllipse,
                               Qt::RightButton, "Filled Ellipse"}),
    [](const auto& info) { return std::string(info.param.name); });

// Stops in the middle of a drag and compares two views: Pixels() reads the canvas, which must not
// change yet, while grab() renders the widget with the preview on it.
TEST_F(Drawing, thePreviewFollowsThePointerOnScreenOnly)
{
    Key(Qt::Key_R, Qt::ShiftModifier);
    const std::vector<TColor> pixels = Pixels();
    Send(QEvent::MouseButtonPress, Centre(2, 2), Qt::LeftButton, Qt::LeftButton);
    // The rectangle now covers columns 2 to 6 and rows 2 to 5, so (5, 4) lies inside it and (7, 4)
    // just outside.
    Send(QEvent::MouseMove, Centre(6, 5), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(Pixels(), pixels) << "the preview changed the picture";
    QImage shown = form->Image2->grab().toImage();
    EXPECT_EQ(shown.pixelColor(Centre(5, 4)), QColor(255, 255, 0));
    EXPECT_EQ(shown.pixelColor(Centre(7, 4)), QColor(0, 0, 0));

    // Pulling back to (3, 3) shrinks the rectangle to 2 by 2 cells, so (5, 4) has to turn black
    // again.
    Send(QEvent::MouseMove, Centre(3, 3), Qt::NoButton, Qt::LeftButton);
    shown = form->Image2->grab().toImage();
    EXPECT_EQ(shown.pixelColor(Centre(5, 4)), QColor(0, 0, 0)) << "the preview stayed where the pointer was";
    Send(QEvent::MouseButtonRelease, Centre(3, 3), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Picture()[At(3, 3)], 'C');
    EXPECT_EQ(Picture()[At(5, 4)], 'A');
}

TEST_F(Drawing, fillTurnsTheRegionIntoTheCurrentColourAndPickingTakesALightsColour)
{
    Key(Qt::Key_R);
    Drag({Centre(2, 2), Centre(6, 6)}); // a yellow ring
    Pick(37, 6);                        // red
    Key(Qt::Key_F);
    const int steps = Steps();
    // The black region inside the ring is columns 3 to 5 and rows 3 to 5. One click in its middle
    // has to reach the corner (3, 5) and stop at the ring.
    Paint(Centre(4, 4).x(), Centre(4, 4).y());
    const std::string picture = Picture();
    EXPECT_EQ(picture[At(4, 4)], 'D');
    EXPECT_EQ(picture[At(3, 5)], 'D');
    EXPECT_EQ(picture[At(2, 4)], 'C') << "the ring is another region";
    EXPECT_EQ(picture[At(1, 1)], 'A') << "outside the ring";
    EXPECT_EQ(Steps(), steps + 1);

    Key(Qt::Key_I);
    Paint(Centre(2, 2).x(), Centre(2, 2).y());
    EXPECT_EQ(form->CurrentColour(), clYellow);
    EXPECT_EQ(form->Image3->canvas().Pixels(5, 5), clYellow) << "the swatch shows it";
    EXPECT_EQ(Picture(), picture);

    // Ctrl+click picks with any tool, and the pencil paints nothing.
    Key(Qt::Key_P);
    // Sent by hand because Paint() has no way to hold Ctrl. The light at (4, 4) is red from the
    // fill, while yellow is current.
    Send(QEvent::MouseButtonPress, Centre(4, 4), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    Send(QEvent::MouseButtonRelease, Centre(4, 4), Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    EXPECT_EQ(form->CurrentColour(), clRed);
    EXPECT_EQ(Picture(), picture);
    EXPECT_EQ(Steps(), steps + 1);
}

// Unlike a shape's preview, floating cells do show in Picture(), and the place they were lifted
// from turns black.
TEST_F(Drawing, aSelectionMovedOffTheGridAndBackLosesNothing)
{
    const std::string block = PaintBlock();
    PressSpace(form.get());
    PressSpace(form.get());
    SelectBlock();
    const int steps = Steps();
    // Takes columns 1 to 3 to columns -4 to -2, wholly off the grid, so the block can come back
    // only if the floating cells are kept apart from the picture.
    for (int i = 0; i < 5; ++i)
        Key(Qt::Key_Left);
    EXPECT_EQ(Picture(), Filled('A')) << "the cells float off the grid";
    EXPECT_TRUE(Tools().Floating());
    for (int i = 0; i < 5; ++i)
        Key(Qt::Key_Right);
    EXPECT_EQ(Picture(), block);
    Key(Qt::Key_Return);
    EXPECT_FALSE(Tools().HasSelection());
    EXPECT_EQ(Picture(), block);
    EXPECT_EQ(Steps(), steps) << "nothing moved in the end";
    EXPECT_EQ(Label(), "2") << "the arrows did not go through frames";
}

TEST_F(Drawing, enterLaysTheMovedCellsDownAsOneStepAndEscapeTakesThemBack)
{
    const std::string block = PaintBlock();
    SelectBlock();
    const int steps = Steps();
    Key(Qt::Key_Down);
    // Columns 1 to 3 become 6 to 8, and the single Down has turned rows 1 and 2 into 2 and 3.
    Key(Qt::Key_Right, Qt::ShiftModifier); // five
    std::string moved = Filled('A');
    for (int c = 6; c <= 8; ++c)
        for (int r = 2; r <= 3; ++r)
            moved[At(c, r)] = 'C';
    EXPECT_EQ(Picture(), moved);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Picture(), block);
    EXPECT_FALSE(Tools().HasSelection());
    EXPECT_EQ(Steps(), steps);

    SelectBlock();
    Key(Qt::Key_Down);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Enter);
    EXPECT_EQ(Picture(), moved);
    ASSERT_EQ(Steps(), steps + 1);
    form->Undo1->trigger();
    EXPECT_EQ(Picture(), block);
}

TEST_F(Drawing, anyOtherCommandLaysFloatingCellsDownFirst)
{
    PaintBlock();
    SelectBlock();
    Key(Qt::Key_Up);
    std::string moved = Filled('A');
    for (int c = 1; c <= 3; ++c)
        for (int r = 0; r <= 1; ++r)
            moved[At(c, r)] = 'C';
    // Taken while the cells still float. The move is not on the stack yet, so it is one of the two
    // steps expected below.
    const int steps = Steps();
    PressSpace(form.get()); // Add
    EXPECT_EQ(Lines(), std::vector<std::string>{moved});
    EXPECT_FALSE(Tools().Floating());
    EXPECT_EQ(Steps(), steps + 2) << "the move, then Add";
    EXPECT_EQ(Tools().Selection(), (CellRect{1, 0, 3, 2})) << "the selection stays where it was laid";

    Key(Qt::Key_Down);                   // floats again
    Key(Qt::Key_F, Qt::ControlModifier); // Fill lays the cells down, then fills over them
    EXPECT_FALSE(Tools().Floating());
    EXPECT_EQ(Picture(), Filled('C'));
    // The selection is at columns 1 to 3 and rows 1 and 2 again. One step right it covers columns
    // 2 to 4, which leaves column 1 black there, and (0, 0) lies outside it and stays yellow.
    Key(Qt::Key_Right); // lifts what Fill made
    EXPECT_EQ(Picture()[At(1, 1)], 'A');
    EXPECT_EQ(Picture()[At(0, 0)], 'C');
    Key(Qt::Key_L); // another tool lays it down and drops the selection
    EXPECT_FALSE(Tools().HasSelection());
    EXPECT_EQ(Picture()[At(1, 1)], 'A');
    EXPECT_EQ(Picture()[At(4, 1)], 'C');
    PressSpace(form.get());
    Key(Qt::Key_Left);
    EXPECT_EQ(Label(), "1") << "without a selection the arrows go through frames again";
}

TEST_F(Drawing, deleteCutCopyAndPasteWorkOnTheSelectedCells)
{
    const std::string block = PaintBlock();
    // Stores the block as a frame. The later edits touch the picture alone, so Lines() can show
    // that the frame was neither changed nor deleted.
    PressSpace(form.get());
    SelectBlock();
    int steps = Steps();
    Key(Qt::Key_C, Qt::ControlModifier);
    // The clipboard owns this object and may replace it at the next copy, so later checks ask for
    // mimeData() again.
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied->hasFormat("application/x-nightglow-cells"));
    // The header gives width x height, then the column and row of the top left cell. Each line
    // after it is one row of letters.
    EXPECT_EQ(copied->data("application/x-nightglow-cells").toStdString(),
              "nightglow-cells 3x2 at 1,1\nCCC\nCCC\n");
    EXPECT_EQ(Steps(), steps);

    Key(Qt::Key_Delete);
    EXPECT_EQ(Picture(), Filled('A'));
    EXPECT_EQ(Lines(), std::vector<std::string>{block}) << "Delete took the cells, not the frame";
    EXPECT_EQ(Steps(), ++steps);

    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Picture(), block) << "the cells float where they came from";
    EXPECT_TRUE(Tools().Floating());
    // Pasting, moving and laying down count as one step together, and the block ends one column
    // right of where it was copied.
    Key(Qt::Key_Right);
    Key(Qt::Key_Return);
    std::string pasted = Filled('A');
    for (int c = 2; c <= 4; ++c)
        for (int r = 1; r <= 2; ++r)
            pasted[At(c, r)] = 'C';
    EXPECT_EQ(Picture(), pasted);
    EXPECT_EQ(Steps(), ++steps);
    EXPECT_EQ(Lines().size(), 1U);

    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Tools().Selection(), kWholeGrid);
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Picture(), Filled('A'));
    EXPECT_EQ(Steps(), ++steps);
    EXPECT_TRUE(
        QGuiApplication::clipboard()->mimeData()->data("application/x-nightglow-cells").startsWith("nightglow-cells 41x20 at 0,0\n"));
    EXPECT_EQ(Lines().size(), 1U);

    // Without a selection the keys work on frames again.
    Key(Qt::Key_Escape);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("application/x-nightglow-scene"));
}

TEST_F(Drawing, scrollingBringsBlackInAndWrapsNothing)
{
    const std::string block = PaintBlock();
    // Each press shifts the picture by one column: columns 1 to 3 become -1 to 1, so two yellow
    // columns remain, at 0 and 1.
    Key(Qt::Key_Left, Qt::AltModifier);
    Key(Qt::Key_Left, Qt::AltModifier);
    std::string scrolled = Filled('A');
    scrolled[At(0, 1)] = scrolled[At(0, 2)] = scrolled[At(1, 1)] = scrolled[At(1, 2)] = 'C';
    EXPECT_EQ(Picture(), scrolled) << "column 1 went off the left edge";

    PressSpace(form.get());
    PressSpace(form.get());
    const std::vector<std::string> lines = Lines();
    const int steps = Steps();
    // With Shift the scroll reaches both frames, as one step for each press. Rows 1 and 2 become
    // -1 and 0, so only row 0 stays lit.
    Key(Qt::Key_Up, Qt::AltModifier | Qt::ShiftModifier);
    Key(Qt::Key_Up, Qt::AltModifier | Qt::ShiftModifier);
    std::string up = Filled('A');
    up[At(0, 0)] = up[At(1, 0)] = 'C';
    EXPECT_EQ(Lines(), std::vector<std::string>(2, up));
    EXPECT_EQ(Steps(), steps + 2);
    form->Undo1->trigger();
    form->Undo1->trigger();
    EXPECT_EQ(Lines(), lines);
}

TEST_F(Drawing, theToolBarTakesItsRoomAboveTheGridAndFollowsTheTool)
{
    EXPECT_TRUE(form->DrawToolBar->isHidden());
    const QSize grid = form->Image2->size();
    const QSize client = form->centralWidget()->size();
    form->DrawToolBar1->trigger();
    // Lets pending events run, so that the layout and the window size have settled before they are
    // measured.
    QTest::qWait(0);
    ASSERT_TRUE(form->DrawToolBar->isVisible());
    EXPECT_EQ(form->Image2->size(), grid);
    EXPECT_EQ(form->centralWidget()->size(), client + QSize(0, form->DrawToolBar->height()));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 for the first row below
    // it.
    EXPECT_EQ(form->DrawToolBar->geometry().bottom() + 1, form->Image2->geometry().top());

    auto* fill = form->DrawToolBar->findChild<QToolButton*>("FloodFillButton");
    ASSERT_TRUE(fill);
    Click(fill);
    EXPECT_EQ(Tools().Current(), Tool::fill);
    EXPECT_TRUE(form->findChild<QAction*>("FloodFill1")->isChecked());
    Key(Qt::Key_M);
    EXPECT_FALSE(fill->isChecked());
    EXPECT_TRUE(form->DrawToolBar->findChild<QToolButton*>("SelectButton")->isChecked());

    form->DrawToolBar1->trigger();
    QTest::qWait(0);
    EXPECT_EQ(form->centralWidget()->size(), client);
}

} // namespace
} // namespace nightglow::editor::testing
