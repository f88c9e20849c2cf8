/*
 * Runs the editor's playback loop, which lives inside the click on Play and pumps events once a
 * pass, and steps into it through the probe's callback. A test opens a scene filled with one
 * letter a frame, and its callback samples the picture or presses a button in a chosen pass, so
 * the command runs while Play is still on the call stack. Some pass has to end the loop, by Stop,
 * by closing the window or by emptying the list, or Play does not return. Checks after the click
 * see what the loop left behind.
 */
#include "editor/edit_commands.h"
#include "editor_fixture.h"
#include "tests/support/pass_probe.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace nightglow::editor::testing {
namespace {

constexpr int kRunaway = 500; // a loop still running after this many passes is a failure

class Playback : public EditorTest {
public:
    // Opens a scene whose frame k is filled with the k-th of `letters`.
    void OpenScene(const std::string& letters)
    {
        OpenFilledScene(QStringLiteral("play.ngq"), letters);
        // In a helper ASSERT_EQ returns from the helper alone: a wrong count is reported, but the
        // calling test goes on.
        ASSERT_EQ(form->Frames().Count(), static_cast<int>(letters.size()));
    }

    // Presses Play and runs `onPass` once per pump pass of the loop(s); returns when Play returns.
    void Play(std::function<void(int)> onPass)
    {
        // The wrapper stays in the probe after Play returns, and its copy of onPass may refer to
        // locals of the test, so the probe is stopped before returning.
        probe.onPass = [this, onPass](int pass) {
            if (pass > kRunaway) {
                ADD_FAILURE() << "playback did not stop";
                // Stopping the probe first keeps the failure from being reported again in later
                // passes.
                probe.Stop();
                form->SpeedButton6Click();
                return;
            }
            onPass(pass);
        };
        probe.Start();
        // This click returns only when the loop has ended, so the probe must already be running.
        Click(form->SpeedButton5);
        probe.Stop();
    }

    // A point on the ring of the top-left light: silver in the editing view, black while frames
    // are played.
    TColor Ring() const { return form->Image2->canvas().Pixels(15, 10); }
    TColor Pen() const { return form->Image2->canvas().Pen.Color; }

    test_support::PassProbe probe;
};

TEST_F(Playback, showsFramesInOrderWithoutRingsAndStopsOnFrameOne)
{
    OpenScene("BCD");
    std::vector<int> shown;
    QStringList labels;
    std::vector<TColor> rings;
    Play([&](int pass) {
        // Pump pass p sees what loop pass p − 1 drew.
        if (pass > 1) {
            shown.push_back(ShownFrame());
            labels << Label();
            rings.push_back(Ring());
        }
        if (pass == 8)
            Click(form->SpeedButton6);
    });
    // Pass 1 comes before anything is drawn, so passes 2 to 8 give seven samples: two full rounds
    // and frame 1 again.
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
    EXPECT_EQ(labels, (QStringList{"2", "3", "1", "2", "3", "1", "2"})) << "one ahead of the picture";
    EXPECT_EQ(rings, std::vector<TColor>(7, clBlack));
    EXPECT_EQ(probe.Passes(), 8) << "the pass in which Stop ran still finished, and no other began";

    // The last loop pass drew frame 2, the one the label named, so frame 1 with silver rings shows
    // that the end of playback redraws the editing view.
    EXPECT_EQ(ShownFrame(), 1);
    EXPECT_EQ(Ring(), clSilver);
    EXPECT_EQ(Label(), "1");
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(Playback, oneFrameKeepsTheLabelAtOne)
{
    OpenScene("E");
    QStringList labels;
    Play([&](int pass) {
        labels << Label();
        if (pass == 4)
            Click(form->SpeedButton6);
    });
    // The following frame wraps to 1 at once, so the label has the same text before the first
    // drawing and after each one.
    EXPECT_EQ(labels, (QStringList{"1", "1", "1", "1"}));
    EXPECT_EQ(ShownFrame(), 1);
}

TEST_F(Playback, emptyListShowsOnlyTheInformationBox)
{
    // With the stop flag set before Play, a Play that cleared it before looking for frames would
    // fail the last check.
    Click(form->SpeedButton6); // stop while idle changes nothing visible
    Click(form->SpeedButton5);
    EXPECT_EQ(dialogs.informations, QStringList{QStringLiteral("There is nothing to play.")});
    EXPECT_EQ(Pen(), clSilver);
    EXPECT_EQ(Label(), "1");
    EXPECT_TRUE(form->StopFlag()) << "Play did not even clear the flag";
}

struct NestedCase {
    const char* name;
    const char* letters;
    // Runs with frame 2 on the picture and the label at 3.
    std::function<void(Playback&)> atPassThree;
    // Null leaves the text unchecked; the number of boxes is still compared, as in
    // failedOpenKeepsPlaying.
    const char* error; // the last error box, if any
    int errors;
    int count;
    TColor pen; // outline colour afterwards
    // Counts in the scene as it was opened: after reversing BCD, the first frame of the list is
    // scene frame 3.
    int shown;  // scene frame on the picture afterwards, 0 for the blank grid
    friend void PrintTo(const NestedCase& c, std::ostream* os) { *os << c.name; }
};

class NestedCommand : public Playback, public ::testing::WithParamInterface<NestedCase> {};

TEST_P(NestedCommand, runsInsideTheLoopWhichGoesOnFromWhatItLeaves)
{
    const NestedCase& c = GetParam();
    OpenScene(c.letters);
    Play([&](int pass) {
        if (pass == 3)
            c.atPassThree(*this);
        // Cases that end with the index error leave the loop before this pass; the others need
        // this Stop.
        if (pass == 6)
            Click(form->SpeedButton6);
    });
    EXPECT_EQ(dialogs.errors.size(), c.errors) << dialogs.errors.join('\n').toStdString();
    if (c.error) {
        // value() yields an empty string for an index out of range, so a missing box fails the
        // comparison instead of crashing.
        EXPECT_EQ(dialogs.errors.value(dialogs.errors.size() - 1), c.error);
    }
    EXPECT_EQ(form->Frames().Count(), c.count);
    EXPECT_EQ(Pen(), c.pen);
    if (c.shown > 0)
        EXPECT_EQ(ShownFrame(), c.shown);
    else
        EXPECT_EQ(Picture(), Filled('A'));
}

constexpr const char* kIndexError = "List index out of bounds.";

INSTANTIATE_TEST_SUITE_P(
    Editor, NestedCommand,
    ::testing::Values(
        NestedCase{"stop", "BCD", [](Playback& t) { t.Click(t.form->SpeedButton6); }, nullptr, 0, 3, clSilver, 1},
        NestedCase{"newEndsWithIndexError", "BCD", [](Playback& t) { t.Click(t.form->SpeedButton10); }, kIndexError, 1,
                   0, clSilver, 0},
        NestedCase{"deleteOfTheOnlyFrameIsNew", "B", [](Playback& t) { t.Click(t.form->SpeedButton11); }, kIndexError,
                   1, 0, clSilver, 0},
        NestedCase{"deleteGoesOn", "BCD", [](Playback& t) { t.Click(t.form->SpeedButton11); }, nullptr, 0, 2, clSilver,
                   1},
        NestedCase{"openOfAnEmptyFileEnds", "BCD",
                   [](Playback& t) { t.EditorTest::OpenScene(t.WriteScene(QStringLiteral("none.ngq"), {})); },
                   kIndexError, 1, 0, clBlack, 2},
        NestedCase{"failedOpenKeepsPlaying", "BCD",
                   [](Playback& t) { t.EditorTest::OpenScene(t.dir.filePath(QStringLiteral("missing.ngq"))); }, nullptr,
                   1, 3, clSilver, 1},
        NestedCase{"secondPlayOneStopEndsBoth", "BCD", [](Playback& t) { t.Click(t.form->SpeedButton5); }, nullptr, 0,
                   3, clSilver, 1},
        NestedCase{"addAppendsTheShownPicture", "BCD", [](Playback& t) { t.Click(t.form->SpeedButton3); }, nullptr, 0,
                   4, clSilver, 1},
        NestedCase{"addThenUndoGoesOn", "BCD",
                   [](Playback& t) {
                       // Both commands run within one pump pass, so the loop meets only their
                       // result, three frames again.
                       t.Click(t.form->SpeedButton3);
                       t.form->Undo1->trigger();
                   },
                   nullptr, 0, 3, clSilver, 1},
        // Undo of the Open brings back the empty document the scene replaced.
        NestedCase{"undoOfTheOpenEnds", "BCD", [](Playback& t) { t.form->Undo1->trigger(); }, kIndexError, 1, 0,
                   clSilver, 0},
        NestedCase{"reverseFramesGoesOn", "BCD", [](Playback& t) { ReverseFrames(t.form->editing(), {}); }, nullptr, 0,
                   3, clSilver, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Playback, addDuringPlaybackShowsTheNewFrameNextThenWraps)
{
    OpenScene("BCD");
    std::vector<int> shown;
    Play([&](int pass) {
        if (pass > 1)
            shown.push_back(ShownFrame());
        if (pass == 3) { // frame 2 on the picture
            Click(form->SpeedButton3);
            EXPECT_EQ(Label(), "4");
        }
        if (pass == 6)
            Click(form->SpeedButton6);
    });
    EXPECT_EQ(form->Frames().Get(3), filledScene[1]);
    // Without Add the samples would be 1, 2, 3, 1, 2. Add moves the position to the new fourth
    // frame, so frame 3 is passed over in this round.
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 2, 1, 2})) << "the added copy of frame 2, then frame 1 again";
}

TEST_F(Playback, closingTheWindowEndsTheLoopAfterThePass)
{
    OpenScene("BCD");
    Play([&](int pass) {
        if (pass == 3)
            form->close();
    });
    // Closing works like Stop here: the pass is finished, then the label and the pen return to
    // their editing state.
    EXPECT_EQ(probe.Passes(), 3);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Label(), "1");
    EXPECT_EQ(Pen(), clSilver);
}

TEST_F(Playback, closingDuringPlaybackEndsTheMessageLoop)
{
    OpenScene("BCD");
    probe.onPass = [&](int pass) {
        if (pass == 3)
            form->close();
        if (pass > kRunaway) {
            ADD_FAILURE() << "playback did not stop";
            form->SpeedButton6Click();
        }
    };
    int passesWhenPlayReturned = 0;
    // A zero timer starts playback from within exec(), so the window closes while the playback
    // loop is nested in the application's message loop.
    QTimer::singleShot(0, form.get(), [&] {
        probe.Start();
        Click(form->SpeedButton5);
        // Read before the probe is stopped, right as Play returns.
        passesWhenPlayReturned = probe.Passes();
        probe.Stop();
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // If exec() is still running after ten seconds, exit code 1 fails the check below instead of
    // leaving the test hanging.
    QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    watchdog.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(passesWhenPlayReturned, 3) << "Play returned after the pass in which the window closed";
    EXPECT_FALSE(form->isVisible());
}

} // namespace
} // namespace nightglow::editor::testing
