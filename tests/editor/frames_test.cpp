/*
 * Checks the commands that move through, add, replace and delete frames, mostly from tables of
 * cases. A case names a button by member pointer, a selection to delete or a callable that works a
 * dialog, together with the expected label, count, picture and error; the test brings the document
 * to the starting state, runs the command and compares. The label is 1-based while the frame list
 * is indexed from 0, hence the many subtractions of 1. The later cases run at or just below the
 * limit of 200000 frames and also watch the undo stack, which must grow by one step or not at all.
 */
#include "editor_fixture.h"
#include "editor/banner_dialog.h"
#include "editor/edit_commands.h"
#include "editor/document.h"
#include "editor/effect_dialog.h"
#include "editor/history.h"
#include "editor/import_command.h"
#include "tests/support/make_gif.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QUndoStack>

#include <functional>

namespace nightglow::editor::testing {
namespace {

// What the picture must be after the command: Unchanged keeps even the unsaved painting, Blank is
// an all-A picture with the grid outlined, and Frame is a stored frame drawn afresh.
enum class Shown { Unchanged, Blank, Frame };

// One row of the table. The button is a member pointer because the rows are built before the test
// has created its form.
struct CommandCase {
    const char* name;
    int frames;     // 0, 1 or 5 frames of the five-frame scene
    int startFrame; // the frame number before the command
    QToolButton* TForm1::*button;
    const char* label;
    int count;
    Shown shown;
    int frame; // for Shown::Frame: 1-based number in the original scene
    // The full text of the error box, or nullptr when no error may appear.
    const char* error;
    // GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw
    // bytes of the struct.
    friend void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }
};

class FrameCommand : public EditorTest, public ::testing::WithParamInterface<CommandCase> {};

// An unsaved painting (cell (40, 19) white) sits on the picture before every command.
TEST_P(FrameCommand, changesListLabelAndPictureAsTheTableSays)
{
    const CommandCase& c = GetParam();
    std::vector<std::string> scene;
    // With 0 frames the fixture's new document is used as it is, with an empty list and the label
    // at 1.
    if (c.frames > 0) {
        scene = OpenFiveFrames();
        scene.resize(static_cast<std::size_t>(c.frames));
        // Deletes from the end until the wanted number is left: for one frame, four rounds of Last
        // and Delete remove frames 5 to 2. The expected scene was cut to the same length above.
        while (form->Frames().Count() > c.frames) {
            Click(form->SpeedButton7);
            Click(form->SpeedButton11);
        }
        // Starts from the first frame and steps forward startFrame - 1 times, so a start at 2
        // takes one Next.
        Click(form->SpeedButton4);
        for (int n = 1; n < c.startFrame; ++n)
            Click(form->SpeedButton2);
    }
    // The expectations hold only from the right starting point, so a wrong setup ends the test
    // here.
    ASSERT_EQ(form->Frames().Count(), c.frames);
    ASSERT_EQ(Label(), QString::number(c.startFrame));
    Pick(0, 0);
    Paint(495, 243);
    // Taken after the painting, so an Unchanged case demands that the unsaved cell is still on the
    // screen.
    const auto before = Pixels();
    const std::string picture = Picture();

    Click(form.get()->*c.button);

    EXPECT_EQ(Label(), c.label);
    EXPECT_EQ(form->Frames().Count(), c.count);
    switch (c.shown) {
    case Shown::Unchanged:
        EXPECT_EQ(Pixels(), before);
        break;
    case Shown::Blank:
        EXPECT_EQ(Picture(), Filled('A'));
        EXPECT_EQ(form->Image2->canvas().Pixels(0, 0), clSilver) << "a later New outlines the grid";
        break;
    case Shown::Frame:
        // Indexes the scene as it was opened, not the list after the command: when frame 2 of 5 is
        // deleted, c.frame is 3 and the picture must be scene[2].
        EXPECT_EQ(Picture(), scene[static_cast<std::size_t>(c.frame - 1)]);
        break;
    }
    if (c.error) {
        EXPECT_EQ(dialogs.errors, QStringList{QString::fromLatin1(c.error)});
    } else {
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    }

    // Add and Update store the picture that was on the screen.
    if (c.button == &TForm1::SpeedButton3) {
        // Add appends at the end whatever the current frame is: from frame 2 of 5, the picture
        // lands at index 5 and the label becomes 6.
        EXPECT_EQ(form->Frames().Get(form->Frames().Count() - 1), picture);
    }
    if (c.button == &TForm1::Update && !c.error) {
        // Only the current frame may change: for an Update at frame 2, index 1 holds the painting
        // and indexes 0, 2, 3 and 4 keep their original letters.
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(form->Frames().Get(i), i == c.startFrame - 1 ? picture : scene[static_cast<std::size_t>(i)]) << i;
    }
}

// Expected when Update runs on an empty list: the label says 1, but there is no frame to replace.
constexpr const char* kIndexError = "List index out of bounds.";

using F = TForm1;
// The edges are the point of the table. Previous at the first frame and Next at the last leave
// even the unsaved painting alone, deleting the only frame acts like New, and deleting the last of
// five moves the label back to 4. The lambda turns each row's name into the test's name, so names
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Editor, FrameCommand,
    ::testing::Values(
        CommandCase{"emptyFirst", 0, 1, &F::SpeedButton4, "1", 0, Shown::Unchanged, 0, nullptr},
        CommandCase{"emptyPrevious", 0, 1, &F::SpeedButton1, "1", 0, Shown::Unchanged, 0, nullptr},
        CommandCase{"emptyNext", 0, 1, &F::SpeedButton2, "1", 0, Shown::Unchanged, 0, nullptr},
        CommandCase{"emptyLast", 0, 1, &F::SpeedButton7, "1", 0, Shown::Unchanged, 0, nullptr},
        CommandCase{"emptyDelete", 0, 1, &F::SpeedButton11, "1", 0, Shown::Unchanged, 0, nullptr},
        CommandCase{"emptyUpdate", 0, 1, &F::Update, "1", 0, Shown::Unchanged, 0, kIndexError},
        CommandCase{"emptyAdd", 0, 1, &F::SpeedButton3, "1", 1, Shown::Unchanged, 0, nullptr},
        CommandCase{"oneFramePrevious", 1, 1, &F::SpeedButton1, "1", 1, Shown::Unchanged, 0, nullptr},
        CommandCase{"oneFrameNext", 1, 1, &F::SpeedButton2, "1", 1, Shown::Unchanged, 0, nullptr},
        CommandCase{"oneFrameDeleteIsNew", 1, 1, &F::SpeedButton11, "1", 0, Shown::Blank, 0, nullptr},
        CommandCase{"fiveAtTwoFirst", 5, 2, &F::SpeedButton4, "1", 5, Shown::Frame, 1, nullptr},
        CommandCase{"fiveAtTwoPrevious", 5, 2, &F::SpeedButton1, "1", 5, Shown::Frame, 1, nullptr},
        CommandCase{"fiveAtTwoNext", 5, 2, &F::SpeedButton2, "3", 5, Shown::Frame, 3, nullptr},
        CommandCase{"fiveAtTwoLast", 5, 2, &F::SpeedButton7, "5", 5, Shown::Frame, 5, nullptr},
        CommandCase{"fiveAtTwoAdd", 5, 2, &F::SpeedButton3, "6", 6, Shown::Unchanged, 0, nullptr},
        CommandCase{"fiveAtTwoUpdate", 5, 2, &F::Update, "2", 5, Shown::Unchanged, 0, nullptr},
        CommandCase{"fiveAtTwoDeleteShowsFollower", 5, 2, &F::SpeedButton11, "2", 4, Shown::Frame, 3, nullptr},
        CommandCase{"fiveAtFiveDeleteShowsPredecessor", 5, 5, &F::SpeedButton11, "4", 4, Shown::Frame, 4, nullptr},
        CommandCase{"fiveAtFiveNext", 5, 5, &F::SpeedButton2, "5", 5, Shown::Unchanged, 0, nullptr},
        CommandCase{"fiveAtOnePrevious", 5, 1, &F::SpeedButton1, "1", 5, Shown::Unchanged, 0, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Deletes several frames at once from the scene whose frames start with B, C, D, E and F.
struct DeleteCase {
    const char* name;
    std::vector<int> frames; // 0-based, of the five-frame scene
    const char* left;        // the letters of the frames that stay
    int label;
    friend void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }
};

class DeleteSelection : public EditorTest, public ::testing::WithParamInterface<DeleteCase> {};

// The frame that takes the place of the first deleted one is shown; past the end, the last.
TEST_P(DeleteSelection, showsTheFrameInTheFirstPlaceDeletedOrTheLastFrame)
{
    const DeleteCase& c = GetParam();
    OpenFiveFrames();
    // Called directly rather than through a button, so that the selection can have gaps.
    DeleteFrames(form->editing(), c.frames);
    std::string left;
    // The first letter is enough to tell the five frames apart.
    for (const std::string& line : Lines())
        left += line[0];
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(Label(), QString::number(c.label));
    // Guards the index below: a label beyond the list would read past the end of Lines().
    ASSERT_LE(c.label, form->Frames().Count());
    EXPECT_EQ(Picture(), Lines()[static_cast<std::size_t>(c.label - 1)]);
}

// Deleting C and D leaves B, E, F, with E now in place 2. Deleting E and F leaves nothing in place
// 4, so the label falls back to 3. Deleting B, D and F puts C in place 1.
INSTANTIATE_TEST_SUITE_P(Editor, DeleteSelection,
                         ::testing::Values(DeleteCase{"middleTwo", {1, 2}, "BEF", 2},
                                           DeleteCase{"lastTwo", {3, 4}, "BCD", 3},
                                           DeleteCase{"apart", {0, 2, 4}, "CE", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// After an Open of an empty file the label may be above the count.
struct AfterEmptyOpenCase {
    const char* name;
    QToolButton* TForm1::*button;
    const char* label;
    int count;
    // Only whether one error box appears is compared, not its text.
    bool error;
    friend void PrintTo(const AfterEmptyOpenCase& c, std::ostream* os) { *os << c.name; }
};

class AfterEmptyOpen : public EditorTest, public ::testing::WithParamInterface<AfterEmptyOpenCase> {};

// Brings the label to 4 over an empty list, then checks how each command copes with a label that
// has no frame behind it.
TEST_P(AfterEmptyOpen, commandsReadTheLabelAsItIs)
{
    const AfterEmptyOpenCase& c = GetParam();
    OpenFiveFrames();
    Click(form->SpeedButton7);
    Click(form->SpeedButton1);
    ASSERT_EQ(Label(), "4");
    OpenScene(WriteScene(QStringLiteral("empty.ngq"), {}));
    ASSERT_EQ(form->Frames().Count(), 0);
    const auto before = Pixels();

    Click(form.get()->*c.button);

    EXPECT_EQ(Label(), c.label);
    EXPECT_EQ(form->Frames().Count(), c.count);
    // Holds for all the cases, even First, which sets the label back to 1: with no frame to show,
    // the picture stays.
    EXPECT_EQ(Pixels(), before);
    EXPECT_EQ(dialogs.errors.size(), c.error ? 1 : 0);
}

// Next and Last leave the label at 4. Previous lowers it to 3 before it fails, and the lowered
// value stays. Add takes the label from the new count, so it gives 1 and not 5.
INSTANTIATE_TEST_SUITE_P(Editor, AfterEmptyOpen,
                         ::testing::Values(AfterEmptyOpenCase{"next", &F::SpeedButton2, "4", 0, false},
                                           AfterEmptyOpenCase{"last", &F::SpeedButton7, "4", 0, false},
                                           AfterEmptyOpenCase{"previousLowersThenFails", &F::SpeedButton1, "3", 0,
                                                              true},
                                           AfterEmptyOpenCase{"first", &F::SpeedButton4, "1", 0, false},
                                           AfterEmptyOpenCase{"add", &F::SpeedButton3, "1", 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorTest, menuItemsRunTheSameCommandsAsTheButtons)
{
    Paint(15, 15);
    form->Add1->trigger();
    ASSERT_EQ(form->Frames().Count(), 1);
    // The right button puts the painted cell back to blank, so Update must store a picture that is
    // all A again.
    Paint(15, 15, Qt::RightButton);
    form->Update1->trigger();
    EXPECT_EQ(form->Frames().Get(0), Filled('A'));
    form->New1->trigger();
    EXPECT_EQ(form->Frames().Count(), 0);
    EXPECT_EQ(form->Image2->canvas().Pixels(0, 0), clSilver);
}

// New has to reset colour, swatch, list, label and picture together; the swatch is sampled at one
// pixel to see that it follows the colour.
TEST_F(EditorTest, newResetsColourAndSwatch)
{
    Pick(37, 6);
    Paint(15, 15);
    Click(form->SpeedButton3);
    Click(form->SpeedButton10);
    EXPECT_EQ(form->CurrentColour(), clYellow);
    EXPECT_EQ(form->Image3->canvas().Pixels(7, 6), clYellow);
    EXPECT_EQ(form->Frames().Count(), 0);
    EXPECT_EQ(Label(), "1");
    EXPECT_EQ(Picture(), Filled('A'));
}

// --- The frame limit ----------------------------------------------------------------------------

struct LimitCase {
    const char* name;
    int frames;  // in the scene, one letter each ("B", "C" by turns, all "B" when held)
    bool held;   // one held frame, grouped in the strip
    int current; // the frame shown, 0 for the last
    // Gets the whole fixture, because some commands need its dialogs and folder as well as the
    // form.
    std::function<void(EditorTest&)> command;
    int after;         // frames afterwards
    const char* error; // the error box's text, nullptr for none
    friend void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }
};

class FrameLimit : public EditorTest, public ::testing::WithParamInterface<LimitCase> {};

// Every command that adds frames counts them before it makes any, and a show past the limit is
// refused in words naming the command, with nothing changed and no step of undo.
TEST_P(FrameLimit, commandsThatAddFramesStopAtIt)
{
    const LimitCase& c = GetParam();
    std::vector<std::string> lines;
    // Alternating letters leave no two equal neighbours, so no frame is held; all B makes one
    // single hold. One letter per line keeps the file small, where full lines of 822 bytes would
    // come to about 164 MB for 200000 frames.
    for (int i = 0; i < c.frames; ++i)
        lines.emplace_back(c.held || i % 2 == 0 ? "B" : "C");
    OpenScene(WriteScene(QStringLiteral("long.ngq"), lines));
    ASSERT_EQ(form->Frames().Count(), c.frames);
    if (c.held) {
        // With held frames grouped, a command on the current frame takes in its whole hold, which
        // is why one duplicate asks for 400000 frames.
        form->FrameStrip1->trigger();
        ASSERT_TRUE(form->GroupHeldFrames1->isChecked());
    }
    form->editing().document.GoToFrame(c.current > 0 ? c.current : c.frames);
    // Counted after the setup, so that only the command itself can change the number.
    const int steps = form->history().Stack().count();

    c.command(*this);
    EXPECT_EQ(form->Frames().Count(), c.after);
    if (c.error) {
        EXPECT_EQ(dialogs.errors, QStringList{QString::fromUtf8(c.error)});
        EXPECT_EQ(form->history().Stack().count(), steps);
    } else {
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
        // Exactly one step, however many frames the command added, so that one undo takes them all
        // back.
        EXPECT_EQ(form->history().Stack().count(), steps + 1);
    }
}

// Captures only the member pointer; the action is looked up on the form of the running test when
// the case is run.
std::function<void(EditorTest&)> Run(QAction* TForm1::*action)
{
    return [action](EditorTest& t) { (t.form.get()->*action)->trigger(); };
}

std::function<void(EditorTest&)> PasteTwo()
{
    return [](EditorTest& t) {
        // Two lines make two frames: 199998 + 2 just fits, while 199999 + 2 is one too many. The
        // clipboard is shared by the whole process, so the text is set right before the paste.
        QGuiApplication::clipboard()->setText(QStringLiteral("D\r\nE\r\n"));
        t.form->PasteFrames1->trigger();
    };
}

// Two frames of fire from the Effect dialog, over the frames from the current one on.
std::function<void(EditorTest&)> EffectOver()
{
    return [](EditorTest& t) {
        // The handler is set up before trigger(), which is what opens the dialog.
        WhenShown<EffectDialog>([](EffectDialog& dialog) {
            dialog.FrameCount->setValue(2);
            // Looked up by its data, so the order of the entries in the box does not matter.
            dialog.Where->setCurrentIndex(dialog.Where->findData(static_cast<int>(Placement::overFromCurrent)));
            dialog.accept();
        });
        t.form->Effect1->trigger();
    };
}

// With this font, text and hold the banner takes 50 frames, so 199951 + 50 is one past the limit.
// A change to any of the three can change that number, and the case's figures with it.
std::function<void(EditorTest&)> BannerAppended()
{
    return [](EditorTest& t) {
        WhenShown<BannerDialog>([](BannerDialog& dialog) {
            dialog.Font->setCurrentIndex(dialog.Font->findData(QStringLiteral("small")));
            dialog.Text->setText(QStringLiteral("HI"));
            dialog.Hold->setValue(1);
            dialog.accept();
        });
        t.form->TextBanner1->trigger();
    };
}

// A picture of two frames, inserted after the current frame.
std::function<void(EditorTest&)> ImportTwo()
{
    return [](EditorTest& t) {
        const QString path = t.dir.filePath(QStringLiteral("two.gif"));
        const auto black = [](int, int) { return 0; };
        // A failed ASSERT returns only from this lambda; the test body then still goes on to its
        // own checks.
        ASSERT_TRUE(
            test_support::WriteGif(path.toStdString(), 82, 40, {0x000000, 0xFF0000}, {{black, 10}, {black, 10}}));
        // The file dialog's answer and the handler for the import dialog both have to be ready
        // before trigger().
        t.dialogs.pictureAnswers.push_back(path);
        WhenShown<ImportDialog>([](ImportDialog& dialog) {
            dialog.Fps->setValue(10);
            dialog.Where->setCurrentIndex(dialog.Where->findData(static_cast<int>(Placement::insertAfterCurrent)));
            dialog.accept();
        });
        t.form->Import1->trigger();
    };
}

// Refusals sit one frame past the limit where possible, and the cases without an error land
// exactly on it. The effect writes over frames from the current one on: at frame 200000 its second
// frame would be number 200001, while at 199999 both fall on existing frames and the count stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameLimit,
    ::testing::Values(
        LimitCase{"duplicateAtTheLimit", 200'000, false, 1, Run(&TForm1::DuplicateFrames1), 200'000,
                  "The duplicate would make 200001 frames, more than the 200000 allowed."},
        LimitCase{"duplicateOfAWholeHold", 200'000, true, 1, Run(&TForm1::DuplicateFrames1), 200'000,
                  "The duplicate would make 400000 frames, more than the 200000 allowed."},
        LimitCase{"duplicateUpToTheLimit", 199'999, false, 1, Run(&TForm1::DuplicateFrames1), 200'000, nullptr},
        LimitCase{"insertAtTheLimit", 200'000, false, 7, Run(&TForm1::InsertFrame1), 200'000,
                  "The insert would make 200001 frames, more than the 200000 allowed."},
        LimitCase{"pastePastTheLimit", 199'999, false, 1, PasteTwo(), 199'999,
                  "The paste would make 200001 frames, more than the 200000 allowed."},
        LimitCase{"pasteUpToTheLimit", 199'998, false, 1, PasteTwo(), 200'000, nullptr},
        LimitCase{"effectOverTheLastFrame", 200'000, false, 0, EffectOver(), 200'000,
                  "The effect would make 200001 frames, more than the 200000 allowed."},
        LimitCase{"effectOverTheLastTwoFrames", 200'000, false, 199'999, EffectOver(), 200'000, nullptr},
        LimitCase{"bannerAppended", 199'951, false, 1, BannerAppended(), 199'951,
                  "The text banner would make 200001 frames, more than the 200000 allowed."},
        LimitCase{"importInserted", 199'999, false, 1, ImportTwo(), 199'999,
                  "The import would make 200001 frames, more than the 200000 allowed."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace nightglow::editor::testing
