// Held frames: runs of identical lines shown as one thumbnail, kept whole by the frame
// commands, set by Hold… and stored by Update Whole Hold.
#include "core/holds.h"
#include "editor/frame_strip.h"
#include "editor_fixture.h"

#include <QAction>
#include <QDropEvent>
#include <QInputDialog>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace nightglow::editor::testing {
namespace {

constexpr const char* kScene = "BBCDDDE"; // held frames BB, C, DDD, E

// Each test starts with kScene open, the strip shown and grouping on. The helpers choose rows by
// mouse click and move them with a drop event, so selection and commands take the same path as a
// user's.
class Holds : public EditorTest {
public:
    void SetUp() override
    {
        EditorTest::SetUp();
        OpenFilledScene(QStringLiteral("holds.ngq"), kScene);
        form->FrameStrip1->trigger();
        ASSERT_TRUE(form->Strip->isVisible());
        ASSERT_TRUE(form->GroupHeldFrames1->isChecked()) << "on by default";
        // Handles the events queued by showing the strip before a test measures or clicks its
        // rows.
        QTest::qWait(0);
    }

    FrameStripModel& model() const { return *form->Strip->Model(); }

    // Takes the first character of each line. That is enough while every line is filled with one
    // letter; once a cell is painted, the letter stands for the first cell only.
    std::string Letters() const
    {
        std::string letters;
        for (const std::string& line : Lines())
            letters += line[0];
        return letters;
    }

    // The strip's rows as it keeps them after every change, next to the runs found afresh.
    void ExpectRowsAreTheRuns() const
    {
        const std::vector<nightglow::Run> runs = Runs(form->Frames());
        // An assertion that ends the check here, because the loop indexes runs by row and would
        // read past its end if the strip had more rows.
        ASSERT_EQ(model().rowCount(), static_cast<int>(runs.size()));
        for (int row = 0; row < model().rowCount(); ++row)
            EXPECT_EQ(model().RowLines(row), runs[static_cast<std::size_t>(row)]) << "row " << row;
    }

    void ClickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QModelIndex index = model().index(row);
        // Scrolling comes first: visualRect gives viewport coordinates, and those of a row out of
        // view would put the click outside the viewport.
        form->Strip->scrollTo(index);
        QTest::mouseClick(form->Strip->viewport(), Qt::LeftButton, modifiers, form->Strip->visualRect(index).center());
    }

    // Drops the selected thumbnails on the left quarter of `row`: before it.
    void DropBefore(int row)
    {
        QMimeData data;
        data.setData(QStringLiteral("application/x-nightglow-frame-rows"), model().DragToken());
        const QRect box = form->Strip->visualRect(model().index(row));
        QDropEvent drop(QPointF(box.left() + box.width() / 4.0, box.center().y()), Qt::MoveAction, &data,
                        Qt::LeftButton, Qt::NoModifier);
        // dropEvent is protected in FrameStrip. The using declaration makes its name reachable,
        // while the member pointer still belongs to the base class, so it can be called on the
        // real strip without a cast.
        struct Access : FrameStrip {
            using FrameStrip::dropEvent;
        };
        (form->Strip->*&Access::dropEvent)(&drop);
    }

    // The next number dialog is answered with `number`, or cancelled.
    static void Answer(std::optional<int> number)
    {
        // Has to be arranged before the action that opens the dialog. The number is captured by
        // value because the handler runs after Answer has returned.
        WhenShown<QInputDialog>([number](QInputDialog& dialog) {
            if (!number) {
                dialog.reject();
                return;
            }
            dialog.setIntValue(*number);
            dialog.accept();
        });
    }
};

// One row of the command table. `after` is what the scene must read once the command is done, and
// again after undo and redo.
struct CommandCase {
    const char* name;
    std::vector<int> rows; // thumbnails chosen, the first clicked and the others added with Ctrl
    std::function<void(Holds&)> command;
    const char* after; // the lines' letters
    friend void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }
};

class HeldFramesUnder : public Holds, public ::testing::WithParamInterface<CommandCase> {};

// Selects the rows, runs the command, then undoes and redoes it. The rows are compared with fresh
// runs after each step, so a strip that missed one change is caught even where the letters are
// right.
TEST_P(HeldFramesUnder, keepTogetherThroughTheCommandAndItsUndo)
{
    const CommandCase& c = GetParam();
    // A plain click replaces the selection, so it has to come first; the Ctrl clicks then add to
    // it.
    ClickRow(c.rows.front());
    for (std::size_t i = 1; i < c.rows.size(); ++i)
        ClickRow(c.rows[i], Qt::ControlModifier);
    c.command(*this);
    EXPECT_EQ(Letters(), c.after);
    ExpectRowsAreTheRuns();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();

    form->Undo1->trigger();
    EXPECT_EQ(Letters(), kScene) << "one step of undo";
    ExpectRowsAreTheRuns();
    form->Redo1->trigger();
    EXPECT_EQ(Letters(), c.after);
    ExpectRowsAreTheRuns();
}

// Takes a pointer to member instead of an action because the table is built before any window
// exists; the action is looked up in the test's own form when the command runs.
std::function<void(Holds&)> Trigger(QAction* TForm1::*action)
{
    return [action](Holds& t) { (t.form.get()->*action)->trigger(); };
}

std::function<void(Holds&)> HoldFor(int frames)
{
    return [frames](Holds& t) {
        Holds::Answer(frames);
        t.form->Hold1->trigger();
    };
}

// Rows are given as in the grouped strip. For moveTwoApartEarlier, rows 1 and 3 are C and E: C
// passes BB and E passes DDD, which gives CBBEDDD. A hold's number is the new length, not an
// addition: 5 on DDD gives five D's, and 2 on C and E gives CC and EE. The copy made by duplicate
// equals its neighbour, so CC must show as one row.
INSTANTIATE_TEST_SUITE_P(
    Editor, HeldFramesUnder,
    ::testing::Values(CommandCase{"delete", {2}, Trigger(&TForm1::DeleteFrames1), "BBCE"},
                      CommandCase{"cut", {0}, Trigger(&TForm1::CutFrames1), "CDDDE"},
                      CommandCase{"moveEarlier", {2}, Trigger(&TForm1::MoveEarlier1), "BBDDDCE"},
                      CommandCase{"moveLater", {0}, Trigger(&TForm1::MoveLater1), "CBBDDDE"},
                      CommandCase{"moveTwoApartEarlier", {1, 3}, Trigger(&TForm1::MoveEarlier1), "CBBEDDD"},
                      CommandCase{"reverseOfOneReversesAllHeldFrames", {2}, Trigger(&TForm1::ReverseFrames1), "EDDDCBB"},
                      CommandCase{"reverseOfTwoSwapsThem", {0, 2}, Trigger(&TForm1::ReverseFrames1), "DDDCBBE"},
                      CommandCase{"duplicate", {1}, Trigger(&TForm1::DuplicateFrames1), "BBCCDDDE"},
                      CommandCase{"dragToTheFront", {2}, [](Holds& t) { t.DropBefore(0); }, "DDDBBCE"},
                      CommandCase{"dragBeforeTheLast", {0}, [](Holds& t) { t.DropBefore(3); }, "CDDDBBE"},
                      CommandCase{"holdLonger", {2}, HoldFor(5), "BBCDDDDDE"},
                      CommandCase{"holdShorter", {2}, HoldFor(1), "BBCDE"},
                      CommandCase{"holdOfTwoChosen", {1, 3}, HoldFor(2), "BBCCDDDEE"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Holds, theStripGroupsHeldFramesAndUngroupsThem)
{
    QStringList texts;
    for (int row = 0; row < model().rowCount(); ++row)
        texts << model().index(row).data(Qt::DisplayRole).toString();
    EXPECT_EQ(texts, (QStringList{"1 ×2", "3", "4 ×3", "7"}));

    ClickRow(2);
    EXPECT_EQ(Label(), "4") << "a held frame shows its first line";
    form->findChild<QAction*>(QStringLiteral("NextKey"))->trigger();
    EXPECT_EQ(Label(), "5") << "the keys still step line by line";
    EXPECT_EQ(form->Strip->currentIndex().row(), 2);

    form->GroupHeldFrames1->trigger();
    EXPECT_EQ(model().rowCount(), 7);
    EXPECT_EQ(model().index(4).data(Qt::DisplayRole).toString(), "5");
    EXPECT_EQ(form->Strip->currentIndex().row(), 4);
    form->DeleteFrames1->trigger();
    EXPECT_EQ(Letters(), "BBCDDE") << "ungrouped, a line is a frame of its own";

    form->GroupHeldFrames1->trigger();
    ExpectRowsAreTheRuns();
    EXPECT_EQ(form->Strip->currentIndex().row(), 2);
}

TEST_F(Holds, updateSplitsAHoldAndUpdateWholeHoldStoresIntoAllOfIt)
{
    ClickRow(2);
    form->findChild<QAction*>(QStringLiteral("NextKey"))->trigger(); // line 5, inside DDD
    Paint(15, 15);
    const std::string painted = Picture();
    form->Update1->trigger();
    EXPECT_EQ(model().rowCount(), 6) << "DDD became D, the painted line and D";
    ExpectRowsAreTheRuns();
    // Undo takes back the stored line but not the stroke in the picture, so the next command has
    // the same painted picture to store.
    form->Undo1->trigger();

    form->UpdateWholeHold1->trigger();
    for (int line = 3; line < 6; ++line)
        EXPECT_EQ(form->Frames().Get(line), painted) << "line " << line + 1;
    EXPECT_EQ(Letters(), std::string("BBC") + std::string(3, painted[0]) + "E");
    ExpectRowsAreTheRuns();
    EXPECT_EQ(Label(), "5");
    form->Undo1->trigger();
    EXPECT_EQ(Letters(), kScene) << "one step of undo";
}

TEST_F(Holds, aHoldBeyondTheFrameLimitIsRefusedInWords)
{
    ClickRow(2);
    // The hold replaces the three D's, so the total would be 7 − 3 + 200000 = 200004.
    Answer(200'000);
    form->Hold1->trigger();
    EXPECT_EQ(dialogs.errors, QStringList{"The hold would make 200004 frames, more than the 200000 allowed."});
    EXPECT_EQ(Letters(), kScene);
    form->Undo1->trigger();
    EXPECT_EQ(form->Frames().Count(), 0) << "the hold left no step: undo took back the Open";
}

TEST_F(Holds, aCancelledHoldChangesNothingAndTheCurrentLineStaysInItsRun)
{
    ClickRow(2);
    form->findChild<QAction*>(QStringLiteral("LastKey"))->trigger();
    form->findChild<QAction*>(QStringLiteral("PreviousKey"))->trigger(); // line 6, the last of DDD
    Answer(std::nullopt);
    form->Hold1->trigger();
    EXPECT_EQ(Letters(), kScene);
    Answer(2);
    form->Hold1->trigger();
    EXPECT_EQ(Letters(), "BBCDDE");
    EXPECT_EQ(Label(), "5") << "its line went: the last of the run is current";
}

TEST_F(Holds, goToFrameShowsThatLine)
{
    // The dialog counts from 1, so 6 is filledScene[5].
    Answer(6);
    form->GoToFrame1->trigger();
    EXPECT_EQ(Label(), "6");
    EXPECT_EQ(Picture(), filledScene[5]);
    Answer(std::nullopt);
    form->GoToFrame1->trigger();
    EXPECT_EQ(Label(), "6");
    form->SpeedButton10->click();
    // No answer is arranged this time: with nothing to show, the command is expected to say so
    // without asking for a number.
    form->GoToFrame1->trigger();
    EXPECT_EQ(dialogs.informations, QStringList{"There is nothing to show."});
}

} // namespace
} // namespace nightglow::editor::testing
