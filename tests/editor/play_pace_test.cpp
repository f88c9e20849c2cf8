#include "editor_fixture.h"
#include "tests/support/pass_probe.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <functional>

namespace nightglow::editor::testing {
namespace {

using namespace std::chrono_literals;
using Time = PlayClock::Time;

// Time that moves only while playback waits: each wait handles the events that are there and
// then moves the clock on by one tick. A frame is drawn at the clock's time of the wait that
// ended before it.
class DrivenClock : public PlayClock {
public:
    Time Now() override { return now; }
    void WaitUntil(Time due) override
    {
        asked.push_back(due - Time());
        if (++waits > kRunaway) {
            ADD_FAILURE() << "playback did not stop";
            stop();
            return;
        }
        if (onWait)
            onWait(now - Time());
        QCoreApplication::processEvents();
        now += tick;
    }

    static constexpr int kRunaway = 5000;
    std::chrono::nanoseconds tick = 3ms;
    Time now{};
    std::vector<std::chrono::nanoseconds> asked; // the deadline of every wait
    std::function<void(std::chrono::nanoseconds)> onWait;
    std::function<void()> stop;
    int waits = 0;
};

class PacedPlayback : public EditorTest {
public:
    void SetUp() override
    {
        EditorTest::SetUp();
        clock.stop = [this] { form->SpeedButton6Click(); };
        form->Pace().SetClock(&clock);
        form->PlayPaceBox->setValue(50);
    }
    void TearDown() override
    {
        form->Pace().SetClock(nullptr);
        EditorTest::TearDown();
    }

    void OpenScene(const std::string& letters) { OpenFilledScene(QStringLiteral("paced.ngq"), letters); }

    // Plays until `until` on the clock, then presses Stop; returns each frame drawn with the
    // time it was drawn, `during` running in every wait before that.
    std::vector<std::pair<int, std::chrono::nanoseconds>>
    PlayUntil(std::chrono::nanoseconds until, std::function<void(std::chrono::nanoseconds)> during = {})
    {
        std::vector<std::pair<int, std::chrono::nanoseconds>> drawn;
        std::string last;
        clock.onWait = [&](std::chrono::nanoseconds now) {
            if (Picture() != last) { // every frame of these scenes differs from the one before
                last = Picture();
                drawn.emplace_back(ShownFrame(), now);
            }
            if (now >= until)
                Click(form->SpeedButton6);
            else if (during)
                during(now);
        };
        // A loop that never waits would never reach the clock: the probe ends it.
        probe.onPass = [this](int pass) {
            if (pass > DrivenClock::kRunaway) {
                ADD_FAILURE() << "playback never waited";
                probe.Stop();
                form->SpeedButton6Click();
            }
        };
        probe.Start();
        Click(form->SpeedButton5);
        probe.Stop();
        return drawn;
    }

    DrivenClock clock;
    test_support::PassProbe probe;
};

TEST_F(PacedPlayback, drawsOneFramePerIntervalNoneSkippedNoneEarly)
{
    OpenScene("BCD");
    const auto drawn = PlayUntil(190ms);
    ASSERT_EQ(drawn.size(), 10u) << "frames due at 0, 20, …, 180 ms; Stop at 192 ms ends before the next";
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(drawn[k].first, static_cast<int>(k % 3) + 1);
        const auto due = 20ms * static_cast<int>(k);
        EXPECT_GE(drawn[k].second, due) << "early";
        EXPECT_LT(drawn[k].second, due + clock.tick) << "late by more than a tick of the clock";
    }
    // The loop asks for one deadline a frame, each one interval after the one before.
    std::vector<std::chrono::nanoseconds> deadlines;
    for (auto due : clock.asked)
        if (deadlines.empty() || deadlines.back() != due)
            deadlines.push_back(due);
    ASSERT_EQ(deadlines.size(), 10u);
    for (std::size_t k = 0; k < deadlines.size(); ++k)
        EXPECT_EQ(deadlines[k], 20ms * static_cast<int>(k + 1));

    EXPECT_EQ(ShownFrame(), 1) << "Stop still ends on frame 1";
    EXPECT_EQ(form->Image2->canvas().Pen.Color, clSilver);
    EXPECT_EQ(Label(), "1");
}

TEST_F(PacedPlayback, aNewPaceTakesEffectAtTheNextFrame)
{
    OpenScene("BCDEF");
    const auto drawn = PlayUntil(230ms, [&](std::chrono::nanoseconds now) {
        if (now == 30ms) // waiting for frame 3, due at 40 ms
            form->PlayPaceBox->setValue(10);
    });
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[1].second, 21ms);
    EXPECT_EQ(drawn[2].second, 120ms) << "100 ms after frame 2 was due";
    EXPECT_EQ(drawn[3].second, 222ms) << "the first tick at or after 220 ms";
    EXPECT_EQ(form->Pace().FramesPerSecond(), 10);
}

TEST_F(PacedPlayback, aFrameDrawnLateStartsTheCountAgainInsteadOfABurst)
{
    OpenScene("BCDEF");
    // A modal dialog would hold the loop like this: the clock runs on while nothing is drawn.
    const auto drawn = PlayUntil(150ms, [&](std::chrono::nanoseconds now) {
        if (now == 21ms)
            clock.now += 50ms;
    });
    ASSERT_GE(drawn.size(), 4u);
    EXPECT_EQ(drawn[2].second, 74ms) << "frame 3 as soon as the pump returned";
    EXPECT_EQ(drawn[3].second, 95ms) << "one interval after frame 3, not at the 80 ms of the old count";
}

struct PacedNestedCase {
    const char* name;
    std::function<void(PacedPlayback&)> atFiftyMs; // while frame 3 is awaited
    QStringList errors;
    int count;
    TColor pen;
    friend void PrintTo(const PacedNestedCase& c, std::ostream* os) { *os << c.name; }
};

class PacedNested : public PacedPlayback, public ::testing::WithParamInterface<PacedNestedCase> {};

// The commands that run while the loop waits: the loop goes on from what they leave, or ends
// with the list index error exactly as the unpaced one.
TEST_P(PacedNested, commandsInTheWaitBehaveAsInTheUnpacedLoop)
{
    const PacedNestedCase& c = GetParam();
    OpenScene("BCDE");
    bool done = false;
    PlayUntil(120ms, [&](std::chrono::nanoseconds now) {
        if (now >= 50ms && !done) {
            done = true;
            c.atFiftyMs(*this);
        }
    });
    EXPECT_EQ(dialogs.errors, c.errors);
    EXPECT_EQ(form->Frames().Count(), c.count);
    EXPECT_EQ(form->Image2->canvas().Pen.Color, c.pen);
    EXPECT_FALSE(form->Pace().Playing());
}

INSTANTIATE_TEST_SUITE_P(
    Editor, PacedNested,
    ::testing::Values(
        PacedNestedCase{
            "stopEndsAfterThePass", [](PacedPlayback& t) { t.Click(t.form->SpeedButton6); }, {}, 4, clSilver},
        PacedNestedCase{"newEndsWithTheIndexError",
                        [](PacedPlayback& t) { t.Click(t.form->SpeedButton10); },
                        {"List index out of bounds."},
                        0,
                        clSilver},
        PacedNestedCase{
            "secondPlayOneStopEndsBoth", [](PacedPlayback& t) { t.Click(t.form->SpeedButton5); }, {}, 4, clSilver},
        PacedNestedCase{"addAppends", [](PacedPlayback& t) { t.Click(t.form->SpeedButton3); }, {}, 5, clSilver}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PacedPlayback, nextDuringTheWaitPicksTheFrameDrawnNext)
{
    OpenScene("BCDEF");
    bool done = false;
    const auto drawn = PlayUntil(70ms, [&](std::chrono::nanoseconds now) {
        if (now >= 30ms && !done) { // frame 2 on screen, the label at 3
            done = true;
            Click(form->SpeedButton2);
            EXPECT_EQ(Label(), "4");
        }
    });
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[2], std::make_pair(4, std::chrono::nanoseconds(33ms)))
        << "Next drew frame 4 at once, seen a tick on";
    // At 42 ms the loop drew the frame the label named, 4 again; then 5, on the count.
    EXPECT_EQ(drawn[3], std::make_pair(5, std::chrono::nanoseconds(60ms)));
}

// The schedule alone, one frame at a time: frame 1 drawn at 0 ms; frame 2 due at 20 ms, the
// wait ends at the clock's first tick after it, and the frame is drawn `late` after that.
struct LateCase {
    const char* name;
    std::chrono::nanoseconds late;
    std::chrono::nanoseconds nextDue; // when frame 3 is due
    friend void PrintTo(const LateCase& c, std::ostream* os) { *os << c.name; }
};

// A schedule at 50 frames a second on a driven clock, without a window.
struct DrivenSchedule {
    DrivenSchedule()
    {
        clock.stop = [this] { stop = true; };
        pace.SetClock(&clock);
        pace.SetFramesPerSecond(50);
    }
    void FrameDrawn() { schedule.WaitForNextFrame(stop); }
    std::chrono::nanoseconds Now() const { return clock.now - Time(); }

    DrivenClock clock;
    bool stop = false;
    PlayPace pace;
    PlaySchedule schedule{pace};
};

class PlayScheduleLate : public ::testing::TestWithParam<LateCase> {};

TEST_P(PlayScheduleLate, aFrameMoreThanHalfAnIntervalLateStartsTheCountAgain)
{
    DrivenSchedule s;
    s.FrameDrawn();
    ASSERT_EQ(s.Now(), 21ms);
    s.clock.now += GetParam().late;
    s.FrameDrawn();
    EXPECT_EQ(s.clock.asked.back(), GetParam().nextDue);
    EXPECT_GE(s.Now(), GetParam().nextDue);
    EXPECT_FALSE(s.stop);
}

INSTANTIATE_TEST_SUITE_P(Editor, PlayScheduleLate,
                         ::testing::Values(LateCase{"onTime", 0ms, 40ms}, LateCase{"byAQuarter", 5ms, 40ms},
                                           LateCase{"byThreeQuarters", 15ms, 56ms},
                                           LateCase{"byTwoIntervals", 40ms, 81ms}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlaySchedule, aPaceChosenAfterFastestCountsFromTheFirstPacedFrame)
{
    DrivenSchedule s;
    s.FrameDrawn(); // frame 2 due at 20 ms
    s.pace.SetFramesPerSecond(PlayPace::kFastest);
    s.FrameDrawn();
    EXPECT_EQ(s.Now(), 21ms) << "no wait at the fastest pace";
    s.clock.now += 4ms; // drawing frame 3, within half an interval of the old count
    s.pace.SetFramesPerSecond(50);
    s.FrameDrawn();
    EXPECT_EQ(s.clock.asked.back(), 45ms) << "one interval after frame 3, not on the count before Fastest";
    EXPECT_FALSE(s.stop);
}

TEST_F(EditorTest, thePaceControlSitsRightOfStopAndStartsAtTheDefault)
{
    const QRect stop = form->SpeedButton6->geometry();
    const QRect pace = form->PlayPaceBox->geometry();
    EXPECT_EQ(form->PlayPaceBox->parentWidget(), form->Panel2);
    EXPECT_GT(pace.left(), stop.right());
    EXPECT_LE(pace.bottom(), form->Panel2->height());
    EXPECT_EQ(form->PlayPaceBox->minimum(), PlayPace::kFastest);
    EXPECT_EQ(form->PlayPaceBox->maximum(), 100);
    EXPECT_EQ(form->PlayPaceBox->specialValueText(), "Fastest");

    TForm1 fresh; // no store in these tests: the default
    EXPECT_EQ(fresh.Pace().FramesPerSecond(), 50);
    EXPECT_EQ(fresh.PlayPaceBox->value(), 50);
}

TEST_F(PacedPlayback, resumeGoesOnWithTheFrameAfterThePausedOneAtThePace)
{
    OpenScene("BCDEF");
    const auto drawn = PlayUntil(150ms, [&](std::chrono::nanoseconds now) {
        if (now == 30ms || now == 90ms) // frame 2 on screen; then a while later
            form->Pause1->trigger();
        if (now > 30ms && now < 90ms) {
            EXPECT_EQ(Label(), "2") << "paused at " << now.count();
        }
    });
    ASSERT_GE(drawn.size(), 4u);
    EXPECT_EQ(drawn[1].first, 2);
    EXPECT_EQ(drawn[2], std::make_pair(3, std::chrono::nanoseconds(93ms))) << "at once on resuming, a tick on";
    EXPECT_EQ(drawn[3], std::make_pair(4, std::chrono::nanoseconds(114ms))) << "then one interval later";
}

struct PaceKeyCase {
    const char* name;
    int from;
    Qt::Key key;
    int to;
    friend void PrintTo(const PaceKeyCase& c, std::ostream* os) { *os << c.name; }
};

class PaceKeys : public EditorTest, public ::testing::WithParamInterface<PaceKeyCase> {};

TEST_P(PaceKeys, stepAlongOneToAHundredThenFastest)
{
    const PaceKeyCase& c = GetParam();
    form->PlayPaceBox->setValue(c.from);
    form->PlayPaceBox->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->PlayPaceBox->hasFocus(); }));
    QTest::keyClick(form->PlayPaceBox, c.key);
    EXPECT_EQ(form->PlayPaceBox->value(), c.to);
    EXPECT_EQ(form->Pace().FramesPerSecond(), c.to);
}

constexpr int kFastest = PlayPace::kFastest;

INSTANTIATE_TEST_SUITE_P(Editor, PaceKeys,
                         ::testing::Values(PaceKeyCase{"upFromAHundredIsFastest", 100, Qt::Key_Up, kFastest},
                                           PaceKeyCase{"downFromFastestIsAHundred", kFastest, Qt::Key_Down, 100},
                                           PaceKeyCase{"upFromFastestStays", kFastest, Qt::Key_Up, kFastest},
                                           PaceKeyCase{"downFromOneStays", 1, Qt::Key_Down, 1},
                                           PaceKeyCase{"upOne", 50, Qt::Key_Up, 51},
                                           PaceKeyCase{"pageUpPastAHundredIsFastest", 95, Qt::Key_PageUp, kFastest},
                                           PaceKeyCase{"pageDownFromFastest", kFastest, Qt::Key_PageDown, 91},
                                           PaceKeyCase{"pageDownStopsAtOne", 5, Qt::Key_PageDown, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorTest, aTypedPaceIsThatPace)
{
    const struct {
        const char* typed;
        int pace;
    } cases[] = {{"50", 50}, {"7 fps", 7}, {"fastest", kFastest}, {"100", 100}, {"250", 100}, {"0", 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        form->PlayPaceBox->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->PlayPaceBox->hasFocus(); }));
        QTest::keyClick(form->PlayPaceBox, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(form->PlayPaceBox, QLatin1String(c.typed));
        QTest::keyClick(form->PlayPaceBox, Qt::Key_Return);
        EXPECT_EQ(form->PlayPaceBox->value(), c.pace) << "a number out of range leaves the pace as it was";
    }
}

TEST_F(EditorTest, theStatusBarShowsTheShowsLengthAtThePace)
{
    const struct {
        int frames, pace;
        const char* text;
    } cases[] = {{210, 50, "4.2 s at 50 fps"}, {1, 50, "0.02 s at 50 fps"}, {0, 50, "0.0 s at 50 fps"},
                 {90, 25, "3.6 s at 25 fps"},  {5, kFastest, "at Fastest"}};
    for (const auto& c : cases)
        EXPECT_EQ(LengthText(c.frames, c.pace), c.text);

    OpenFilledScene(QStringLiteral("length.ngq"), "BCDEFBCDEF");
    form->PlayPaceBox->setValue(5);
    EXPECT_EQ(form->LengthLabel->text(), "2.0 s at 5 fps");
    form->SpeedButton3->click();
    EXPECT_EQ(form->LengthLabel->text(), "2.2 s at 5 fps");
    EXPECT_TRUE(form->LengthLabel->isVisible());
    form->Image2->mouseMove(Qt::NoButton, 15, 15); // over light (1, 1): it is named instead
    EXPECT_EQ(form->CellLabel->text(), "Column 1, Row 1");
    EXPECT_FALSE(form->LengthLabel->isVisible());
    form->Image2->mouseMove(Qt::NoButton, 515, 5); // between the lights
    EXPECT_TRUE(form->LengthLabel->isVisible());
}

} // namespace
} // namespace nightglow::editor::testing
