/*
 * Drives the editor window with clicks, drags, keys and menu actions and checks that changes can
 * be undone and redone exactly. Most commands run from one table: a snapshot of the document is
 * taken before and after the command, and undo and redo must land on those two snapshots. Separate
 * tests cover failed commands, drags across the grid, the byte limit of the history, keyboard
 * focus and the clipboard. Lights are addressed in picture pixels as 15 + 12 * index, so column 40
 * of row 19 lies at (495, 243).
 */
#include "editor_fixture.h"

#include "editor/edit_commands.h"
#include "editor/history.h"
#include "editor/picture_commands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <random>

namespace nightglow::editor::testing {
namespace {

// Everything a step must bring back.
struct Document {
    std::vector<std::string> lines;
    std::vector<TColor> pixels;
    QString label;
    // Kept apart from the pixels, because the pen can change without anything being drawn, as the
    // setup of newAfterBrokenPlayback does.
    TColor outline;
    // Defaulted, so a field added to the struct takes part in the comparison by itself.
    friend bool operator==(const Document&, const Document&) = default;
};

class Undo : public EditorTest {
public:
    // The braces fill Document by position, so the order here must match the order of its fields.
    Document Now() const { return {Lines(), Pixels(), Label(), form->Image2->canvas().Pen.Color}; }
    History& history() { return form->history(); }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Sent to the window itself, not to whichever child has the focus.
        QTest::keyClick(form.get(), Qt::Key(key), modifiers);
    }
};

void NoSetup(Undo&) {}

// One row of the table. setup prepares the state and may leave steps of its own; command must then
// change something in Document and add exactly one step.
struct UndoCase {
    const char* name;
    std::function<void(Undo&)> setup; // after five frames opened, frame 2 shown, cell (40, 19) painted white
    std::function<void(Undo&)> command;
    // GoogleTest prints the parameter of a failing test, and the name says more than the raw bytes
    // of two std::function objects.
    friend void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.name; }
};

class UndoCommand : public Undo, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(UndoCommand, undoBringsBackListPictureNumberAndOutlineAndRedoDoesItAgain)
{
    OpenFiveFrames();
    Click(form->SpeedButton2);
    Pick(0, 0);
    Paint(495, 243);
    GetParam().setup(*this);
    // Counted after setup, because the opening, the painting and some setups leave steps too.
    const int steps = history().Stack().count();
    const Document before = Now();

    GetParam().command(*this);
    const Document after = Now();
    // Without this check a command that did nothing would pass the undo and redo comparisons
    // below, since both snapshots would be equal.
    ASSERT_NE(after, before) << "the command changed nothing";
    ASSERT_EQ(history().Stack().count(), steps + 1) << "one step";
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();

    // Two rounds by different routes: Ctrl+Z with Ctrl+Shift+Z, then the menu action with Ctrl+Y.
    // The second round also shows that a step still undoes correctly after it has been redone.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Now(), before);
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Now(), after);
    form->Undo1->trigger();
    EXPECT_EQ(Now(), before);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Now(), after);
}

void Trigger(Undo& t, const char* name)
{
    QAction* action = t.form->findChild<QAction*>(QLatin1String(name));
    // ASSERT returns from Trigger only, not from the calling test. In the table test a misspelt
    // command name then also fails the check that something changed.
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
}

std::function<void(Undo&)> Run(const char* action)
{
    // The lambda keeps the bare pointer and runs long after the table was built, so pass string
    // literals or other text that lives as long as the program.
    return [action](Undo& t) { Trigger(t, action); };
}

// Building the table only stores the lambdas; they run inside the test body, when the window
// exists. Dialog answers are queued in setup so that they are ready when the command asks. The
// last argument makes the case name part of the test name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Editor, UndoCommand,
    ::testing::Values(
        UndoCase{"paintStroke", NoSetup, [](Undo& t) { t.Drag({{15, 15}, {100, 15}, {100, 100}}); }},
        UndoCase{"rightClick", NoSetup, [](Undo& t) { t.Paint(495, 243, Qt::RightButton); }},
        UndoCase{"addButton", NoSetup, [](Undo& t) { t.Click(t.form->SpeedButton3); }},
        UndoCase{"spaceAdds", NoSetup, [](Undo& t) { t.PressSpace(t.form.get()); }},
        UndoCase{"update", NoSetup, [](Undo& t) { t.Click(t.form->Update); }},
        UndoCase{"delete", NoSetup, [](Undo& t) { t.Click(t.form->SpeedButton11); }},
        UndoCase{"deleteTheOnlyFrameIsNew",
                 [](Undo& t) {
                     // Four deletions bring five frames down to one, so the command under test
                     // deletes the last one.
                     for (int i = 0; i < 4; ++i)
                         t.Click(t.form->SpeedButton11);
                 },
                 [](Undo& t) { t.Click(t.form->SpeedButton11); }},
        UndoCase{"new", NoSetup, [](Undo& t) { t.Click(t.form->SpeedButton10); }},
        // A playback ended by an error leaves black outlines; New makes them silver again.
        UndoCase{"newAfterBrokenPlayback", [](Undo& t) { t.form->Image2->canvas().Pen.Color = clBlack; },
                 [](Undo& t) { t.form->New1->trigger(); }},
        UndoCase{"open",
                 [](Undo& t) { t.dialogs.openAnswers.push_back(t.WriteScene("two.ngq", {t.Filled('I'), "AB"})); },
                 [](Undo& t) { t.Click(t.form->SpeedButton8); }},
        UndoCase{"openEmptyScene", [](Undo& t) { t.dialogs.openAnswers.push_back(t.WriteScene("empty.ngq", {})); },
                 [](Undo& t) { t.form->Open1->trigger(); }},
        UndoCase{"insert", NoSetup, Run("InsertFrame1")}, UndoCase{"duplicate", NoSetup, Run("DuplicateFrames1")},
        UndoCase{"deleteFromMenu", NoSetup, Run("DeleteFrames1")},
        UndoCase{"moveEarlier", NoSetup, Run("MoveEarlier1")}, UndoCase{"moveLater", NoSetup, Run("MoveLater1")},
        UndoCase{"reverse", NoSetup, Run("ReverseFrames1")}, UndoCase{"cut", NoSetup, Run("CutFrames1")},
        UndoCase{"paste", [](Undo& t) { Trigger(t, "CopyFrames1"); }, Run("PasteFrames1")},
        UndoCase{"deleteSelection", NoSetup, [](Undo& t) { DeleteFrames(t.form->editing(), {0, 2, 4}); }},
        UndoCase{"moveSelectionLater", NoSetup, [](Undo& t) { MoveFrames(t.form->editing(), {0, 1}, +1); }},
        UndoCase{"reverseSelection", NoSetup, [](Undo& t) { ReverseFrames(t.form->editing(), {1, 2, 3}); }},
        UndoCase{"duplicateSelection", NoSetup, [](Undo& t) { DuplicateFrames(t.form->editing(), {3, 0}); }},
        UndoCase{"shiftLeft", NoSetup, Run("ShiftLeft1")},
        UndoCase{"shiftDownInAllFrames", NoSetup, Run("ShiftDownAllFrames1")},
        UndoCase{"flipHorizontal", NoSetup, Run("FlipHorizontal1")},
        UndoCase{"flipVerticalInAllFrames", NoSetup, Run("FlipVerticalAllFrames1")},
        UndoCase{"clear", NoSetup, Run("Clear1")}, UndoCase{"fillInAllFrames", NoSetup, Run("FillAllFrames1")},
        UndoCase{"replaceColour", [](Undo& t) { t.dialogs.choiceAnswers.push_back(std::pair{1, 3}); },
                 Run("ReplaceColour1")},
        UndoCase{"replaceColourInAllFrames", [](Undo& t) { t.dialogs.choiceAnswers.push_back(std::pair{2, 1}); },
                 Run("ReplaceColourAllFrames1")},
        UndoCase{"reopenUnsavedWork",
                 [](Undo& t) { t.WriteScene("state/nightglow/unsaved-20200101-000000-1.ngq", {t.Filled('I'), "AB"}); },
                 [](Undo& t) {
                     // Must name the same file that setup wrote.
                     t.form->ReopenUnsavedWork(
                         t.dir.filePath("state/nightglow/unsaved-20200101-000000-1.ngq").toStdString());
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Undo, newOnAnUnsavedDocumentAndOpenComeBackWithRedoAfterThem)
{
    const auto five = OpenFiveFrames();
    Click(form->SpeedButton10);
    Click(form->SpeedButton10);
    ASSERT_EQ(form->Frames().Count(), 0);
    // The second click on New is a step as well, so it takes two undos to get the five frames
    // back.
    history().Undo();
    history().Undo();
    EXPECT_EQ(Lines(), five);
    EXPECT_EQ(Picture(), five[0]);
    history().Undo(); // the Open itself
    EXPECT_TRUE(Lines().empty());
    EXPECT_FALSE(history().CanUndo());
    history().Redo();
    EXPECT_EQ(Lines(), five);
}

TEST_F(Undo, aCommandThatFailsOrChangesNothingLeavesNoStep)
{
    // No frame exists yet, so there is nothing to update. This error and the one for the missing
    // file are the two counted at the end; the cancelled dialog adds none.
    Click(form->Update); // list index error
    dialogs.openAnswers.push_back(dir.filePath("missing.ngq"));
    Click(form->SpeedButton8); // cannot open
    dialogs.openAnswers.push_back(std::nullopt);
    Click(form->SpeedButton8);                            // cancelled
    Paint(501, 243);                                      // outside the grid
    Click(form->SpeedButton2);                            // navigation is no step
    ReplaceColour(form->editing(), clRed, clBlue, false); // no red light
    EXPECT_EQ(dialogs.errors.size(), 2);
    EXPECT_EQ(history().Stack().count(), 0);
    EXPECT_FALSE(form->Undo1->isEnabled());
}

TEST_F(Undo, aFailedOpenKeepsTheDocumentAndTheHistory)
{
    const auto five = OpenFiveFrames();
    dialogs.openAnswers.push_back(dir.filePath("missing.ngq"));
    Click(form->SpeedButton8);
    EXPECT_EQ(Lines(), five);
    // The one step is the successful Open, which the failed one must neither remove nor add to.
    EXPECT_EQ(history().Stack().count(), 1);
}

// A mouse path in picture pixels, the row it should cover and the letter that row must hold
// afterwards: C for the left button, A for the right one.
struct DragCase {
    const char* name;
    std::vector<QPoint> path;
    Qt::MouseButton button;
    int row;
    char letter;
    friend void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }
};

class DragPainting : public EditorTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragPainting, paintsEveryLightOfTheRowAsOneStep)
{
    const DragCase& c = GetParam();
    // The right button paints A, the letter of a black light. The picture is filled with yellow
    // first, since on a black one the drag would change nothing and the test would prove nothing.
    if (c.button == Qt::RightButton)
        Click(form->SpeedButton10), FillPicture(form->editing(), clYellow, false);
    const std::string start = Picture();
    // The loop below writes at computed indexes, so a picture of another size has to stop the test
    // here.
    ASSERT_EQ(start.size(), static_cast<std::size_t>(kGridCells));
    Drag(c.path, c.button);
    std::string expected = start;
    for (int column = 0; column < kGridColumns; ++column)
        expected[static_cast<std::size_t>(CellIndex(column, c.row))] = c.letter;
    EXPECT_EQ(Picture(), expected);
    // A single undo must take back the whole drag, however many mouse moves it was made of.
    form->history().Undo();
    EXPECT_EQ(Picture(), start);
}

// One point for each pixel from the first light of a row to the last, 481 in all, so that many
// moves in a row fall on the same light.
std::vector<QPoint> EveryPixel(int y)
{
    std::vector<QPoint> path;
    for (int x = 15; x <= 495; ++x)
        path.emplace_back(x, y);
    return path;
}

// The rows follow from y = 15 + 12 * row: 27 is row 1, 99 is row 7 and 243 is row 19. All cases
// but the first jump over lights between two points, so the drag has to paint the line that joins
// them; oneLongMove does this from right to left.
INSTANTIATE_TEST_SUITE_P(
    Editor, DragPainting,
    ::testing::Values(DragCase{"everyPixel", EveryPixel(15), Qt::LeftButton, 0, 'C'},
                      DragCase{"movesSkipCells", {{15, 27}, {200, 27}, {495, 27}}, Qt::LeftButton, 1, 'C'},
                      DragCase{"oneLongMove", {{495, 243}, {15, 243}}, Qt::LeftButton, 19, 'C'},
                      DragCase{"rightButtonBlackens", {{15, 99}, {495, 99}}, Qt::RightButton, 7, 'A'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorTest, aDragPaintsNothingBelowOrRightOfTheGridAndAMoveWithoutButtonNothingAtAll)
{
    // The last row lies at y = 243, so the drag runs out of the grid at the bottom and only column
    // 0 may turn to C.
    Drag({{15, 15}, {15, 300}});
    std::string expected = Filled('A');
    for (int row = 0; row < kGridRows; ++row)
        expected[static_cast<std::size_t>(CellIndex(0, row))] = 'C';
    EXPECT_EQ(Picture(), expected);
    const auto pixels = Pixels();
    // Built by hand so that no button is held. The label checked at the end shows that the move
    // did arrive, so unchanged pixels are not due to a lost event.
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 200), QPointF(form->Image2->mapToGlobal(QPoint(200, 200))),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form->Image2, &move);
    EXPECT_EQ(Pixels(), pixels);
    EXPECT_EQ(form->CellLabel->text().toStdString(), "Column 17, Row 17");
}

TEST_F(Undo, historyKeepsAThousandStrokesWithinItsBound)
{
    // Each light lit, then blackened again.
    for (int i = 0; i < 1000; ++i)
        Paint(15 + 12 * (i / 2 % 41), 15 + 12 * (i / 82 % 20), i % 2 ? Qt::RightButton : Qt::LeftButton);
    // Strokes come in pairs on one light: i = 0 and 1 share column 0 of row 0, i = 82 and 83 share
    // column 0 of row 1. Neighbouring strokes must not merge into one step, or the count would
    // fall short.
    EXPECT_EQ(history().UndoableSteps(), 1000);
    EXPECT_LE(history().Bytes(), history().ByteLimit());
    for (int i = 0; i < 1000; ++i)
        history().Undo();
    EXPECT_EQ(Picture(), Filled('A'));
}

TEST_F(Undo, theOldestStepsGoFirstWhenTheBoundIsReached)
{
    history().SetByteLimit(200 * 1024);
    for (int i = 0; i < 100; ++i)
        Paint(15 + 12 * (i / 2 % 41), 15, i % 2 ? Qt::RightButton : Qt::LeftButton);
    // The stack goes on counting steps that can no longer be undone; UndoableSteps counts just the
    // ones that still can.
    ASSERT_EQ(history().Stack().count(), 100);
    const int kept = history().UndoableSteps();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 100);
    EXPECT_LE(history().Bytes(), history().ByteLimit());
    for (int i = 0; i < 100; ++i)
        form->Undo1->trigger();
    // Only the kept steps move the index back, and the remaining triggers have no effect. With 30
    // steps kept, for example, the index would stop at 70.
    EXPECT_EQ(history().Stack().index(), 100 - kept);
}

TEST_F(Undo, theNewestStepStaysWholeEvenAboveTheBound)
{
    OpenFiveFrames();
    // No step fits into one byte, so a strict bound would leave nothing to undo. The Open is given
    // up, but the New that follows must survive.
    history().SetByteLimit(1);
    Click(form->SpeedButton10);
    EXPECT_EQ(history().UndoableSteps(), 1);
    history().Undo();
    EXPECT_EQ(form->Frames().Count(), 5);
}

TEST_F(Undo, keysMoveBetweenFramesButNotWhileATextFieldHasTheFocus)
{
    EXPECT_EQ(form->FrameCountLabel->text(), "no frames");
    const auto five = OpenFiveFrames();
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    EXPECT_EQ(Label(), "3");
    Key(Qt::Key_Left);
    EXPECT_EQ(Label(), "2");
    Key(Qt::Key_End);
    EXPECT_EQ(Label(), "5");
    EXPECT_EQ(Picture(), five[4]);
    Key(Qt::Key_Home);
    EXPECT_EQ(Label(), "1");
    EXPECT_EQ(form->FrameCountLabel->text(), "of 5");

    // Panel1 becomes the parent and deletes the field along with the window.
    auto* field = new QLineEdit(form->Panel1);
    field->setGeometry(400, 2, 60, 18);
    field->show();
    field->setFocus();
    // A field gets the keyboard focus only in an active window, so the keys have to wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Each key would show if the window acted on it: End would lead to frame 5, and Ctrl+Z would
    // undo the Open and empty the list.
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(Label(), "1");
    EXPECT_EQ(Lines(), five);
    EXPECT_EQ(history().Stack().index(), 1);
}

TEST_F(Undo, copyPutsSceneTextOnTheClipboardUnderBothTypes)
{
    const auto five = OpenFiveFrames();
    // Indexes count from 0. Frame 3 is named before frame 1, yet the text is expected in list
    // order, with a line end after the last frame too.
    CopyFrames(form->editing(), {3, 1});
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QByteArray expected = QByteArray::fromStdString(five[1] + "\r\n" + five[3] + "\r\n");
    EXPECT_EQ(data->data("application/x-nightglow-scene"), expected);
    EXPECT_EQ(data->data("text/plain"), expected);
}

TEST_F(Undo, pasteReadsPlainTextAsASceneFileAfterTheCurrentFrame)
{
    const auto five = OpenFiveFrames();
    Click(form->SpeedButton2);
    // QStringLiteral keeps the NUL inside the text. The line feed and the carriage return after CD
    // each end a line, which gives the empty frame, and the NUL ends the text, so GH is not
    // pasted.
    QGuiApplication::clipboard()->setText(QStringLiteral("AB\nCD\n\rEF\0GH"));
    Trigger(*this, "PasteFrames1");
    EXPECT_EQ(Lines(), (std::vector<std::string>{five[0], five[1], "AB", "CD", "", "EF", five[2], five[3], five[4]}));
    // The first pasted frame is now shown: frame 2 was current, so the new one is number 3.
    EXPECT_EQ(Label(), "3");
}

TEST_F(Undo, pasteOfMoreThan64MegabytesIsRefused)
{
    const auto five = OpenFiveFrames();
    auto* data = new QMimeData;
    // One byte above the limit, as 64 << 20 is 67,108,864.
    data->setData("text/plain", QByteArray((64 << 20) + 1, 'A'));
    // The clipboard takes ownership of the data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    Trigger(*this, "PasteFrames1");
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(Lines(), five);
    EXPECT_EQ(history().Stack().count(), 1);
}

TEST(FrameChanges, replacingALetterInEveryLineIsUndoneLetterForLetter)
{
    // The fixed seed gives the same letters on each run, so a failure can be repeated.
    std::mt19937 random(3);
    FrameList frames;
    // An empty line, lengths around 8 and 64, and lengths around the 820 letters of a picture with
    // 41 by 20 lights.
    for (std::size_t length : {0, 7, 8, 63, 64, 65, 819, 820, 900})
        frames.Add(std::string(length, 'A'));
    frames.ForEachLineInPlace([&](std::span<char> line) {
        for (char& letter : line)
            letter = static_cast<char>('A' + random() % 4);
    });
    const std::string start = frames.Text();
    FrameList expected;
    expected.LoadFromText(start);
    expected.ForEachLineInPlace([](std::span<char> line) { ReplaceLetter(line, 'B', 'C'); });

    // Turning each C back into B would not do for Undo, as the lines also hold Cs from the start:
    // BCB becomes CCC and must return as BCB, not BBB. The change has to know which letters it
    // replaced.
    ReplaceLetterChange change('B', 'C');
    change.Redo(frames);
    EXPECT_EQ(frames.Text(), expected.Text());
    change.Undo(frames);
    EXPECT_EQ(frames.Text(), start);
    change.Redo(frames);
    EXPECT_EQ(frames.Text(), expected.Text());
}

} // namespace
} // namespace nightglow::editor::testing
