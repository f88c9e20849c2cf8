#include "saver/player_window.h"

#include "core/grid.h"
#include "platform/app_title.h"
#include "saver_fixture.h"
#include "tests/support/pass_probe.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include <climits>
#include <functional>
#include <vector>

namespace nightglow::saver {
namespace {

using testing::FrameLine;
using testing::SaverFixture;
using testing::Scene;
using testing::TextValue;

static_assert(NextTick(0) == 1);
static_assert(NextTick(INT32_MAX) == INT32_MIN);
static_assert(NextTick(-1) == 0);

// The sample point of every cell, shifted to the saver's origin, shows the lamp of its letter.
void ExpectLightsShow(const Canvas& canvas, const std::string& line)
{
    for (int p = 0; p < kGridCells; ++p) {
        const Cell cell = kCellOrder[static_cast<std::size_t>(p)];
        const int x = 110 + 12 * cell.column + 5;
        const int y = 110 + 12 * cell.row + 5;
        ASSERT_EQ(canvas.Pixels(x, y), *ColorOfLetter(line[static_cast<std::size_t>(p)])) << "cell " << p;
    }
}

bool AllBlack(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(0, 0, 0))
                return false;
    return true;
}

void PostKey(QWidget& window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, key, modifiers));
}

// Plays the form's loop to its end, running `onPass` in the message pump of every pass;
// returns how many passes ran.
int RunLoop(TForm1& form, std::function<void(int pass)> onPass)
{
    test_support::PassProbe probe;
    probe.onPass = std::move(onPass);
    probe.Start();
    form.FormActivate();
    probe.Stop();
    return probe.Passes();
}

// Plays the loop and watches it pass by pass from its message pump: which pass drew which
// frame, and a key pressed after a pass.
struct PassLog {
    struct Step {
        int pass;
        int frame;
        bool operator==(const Step&) const = default;
    };
    int passes = 0;
    std::vector<Step> steps;
    int keyAfterPass = 0;
    bool cursorHidden = true;

    void Play(TForm1& form)
    {
        passes = RunLoop(form, [this, &form](int pass) {
            if (pass > 1)
                Record(form, pass - 1);
            const QCursor* cursor = QGuiApplication::overrideCursor();
            cursorHidden = cursorHidden && cursor && cursor->shape() == Qt::BlankCursor;
            // Posted in this pass's pump, read in the next pass's.
            if (pass == keyAfterPass)
                PostKey(form, Qt::Key_Shift, Qt::ShiftModifier);
            if (pass > keyAfterPass + 10) { // a key that did not end it: do not hang
                ADD_FAILURE() << "still playing in pass " << pass;
                PostKey(form, Qt::Key_Escape);
            }
        });
        Record(form, passes); // no pump comes after the last pass
    }

    void Record(const TForm1& form, int pass)
    {
        // Only a frame step leaves the counter at 0: a counting pass ends at 1 or more.
        if (form.tickCounter() == 0) {
            const int count = form.frames().Count();
            steps.push_back({pass, (form.frameIndex() + count - 1) % count});
        }
    }
};

class Player : public SaverFixture {
protected:
    // A store naming a scene of `frames` lines, played at `speed`.
    void Configure(int frames, std::int32_t speed)
    {
        const std::string scene = WriteFile("show.ngq", Scene(frames));
        char dword[32];
        std::snprintf(dword, sizeof dword, "dword:%08x", static_cast<unsigned>(speed));
        WriteSettings(TextValue("ScreenSaverFile", scene) + "\"ScreenSaverSpeed\"=" + dword + "\r\n");
    }
};

TEST_F(Player, drawsAFrameEverySpeedPlusOnePassesCyclingThroughTheScene)
{
    using Steps = std::vector<PassLog::Step>;
    struct Case {
        const char* name;
        std::int32_t speed;
        int frames;
        int keyAfterPass; // the loop ends after the next pass
        Steps steps;
    };
    const Case cases[] = {
        {"Speed250DrawsInTheFirstPass", 250, 3, 760, Steps{{1, 0}, {252, 1}, {503, 2}, {754, 0}}},
        {"Speed251CountsOnceFirst", 251, 3, 510, Steps{{2, 0}, {254, 1}, {506, 2}}},
        {"Speed249DrawsAtOnce", 249, 3, 300, Steps{{1, 0}, {251, 1}}},
        {"Speed1EverySecondPass", 1, 3, 6, Steps{{1, 0}, {3, 1}, {5, 2}, {7, 0}}},
        {"Speed0EveryPass", 0, 3, 4, Steps{{1, 0}, {2, 1}, {3, 2}, {4, 0}, {5, 1}}},
        {"NegativeSpeedEveryPass", -5, 2, 2, Steps{{1, 0}, {2, 1}, {3, 0}}},
        {"OneFrameRedrawn", 2, 1, 7, Steps{{1, 0}, {4, 0}, {7, 0}}},
        {"KeyInACountingPass", 250, 3, 10, Steps{{1, 0}}},
        // The key comes in the pass in which frame 1 is due: it is still drawn.
        {"Default20000KeyInAFramePass", 20000, 3, 39751, Steps{{19751, 0}, {39752, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Configure(c.frames, c.speed);
        TForm1 form;
        ASSERT_TRUE(dialogs_.shown.isEmpty()) << dialogs_.shown.join("; ").toStdString();
        PassLog log;
        log.keyAfterPass = c.keyAfterPass;
        log.Play(form);
        EXPECT_EQ(log.passes, c.keyAfterPass + 1);
        EXPECT_EQ(log.steps, c.steps);
        ExpectLightsShow(form.lights(), FrameLine(c.steps.back().frame));
    }
}

TEST_F(Player, showsTheLightsAtTheirPlaceOnBlackAndRepaintsThemWhenUncovered)
{
    Configure(1, 250);
    TForm1 form;
    EXPECT_EQ(form.geometry(), QGuiApplication::primaryScreen()->geometry());
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    form.show();
    PassLog log;
    log.keyAfterPass = 1;
    log.Play(form);

    const QImage shown = form.grab().toImage();
    for (int p = 0; p < kGridCells; ++p) {
        const Cell cell = kCellOrder[static_cast<std::size_t>(p)];
        const TColor lamp = kLamps[static_cast<std::size_t>(p % 9)].color;
        const QRgb expected = qRgb(lamp & 0xFF, (lamp >> 8) & 0xFF, (lamp >> 16) & 0xFF);
        ASSERT_EQ(shown.pixel(110 + 12 * cell.column + 5, 110 + 12 * cell.row + 5), expected) << "cell " << p;
    }
    // Outlines are black, and so is everything around the grid.
    const QRgb black = qRgb(0, 0, 0);
    for (const QPoint at : {QPoint(115, 110), QPoint(110, 115), QPoint(0, 0), QPoint(109, 109), QPoint(601, 349),
                            QPoint(700, 200), QPoint(300, 500), QPoint(shown.width() - 1, shown.height() - 1)})
        EXPECT_EQ(shown.pixel(at), black) << at.x() << "," << at.y();

    // A part uncovered after another window lay over it is painted from the kept lights.
    const QRect uncovered(200, 150, 300, 120);
    const QImage part = form.grab(uncovered).toImage();
    EXPECT_EQ(part, shown.copy(uncovered));
}

TEST_F(Player, anyKeyEndsItButTheMouseDoesNothing)
{
    Configure(1, 250);
    for (const int key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta, Qt::Key_AltGr, Qt::Key_F1,
                          Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Escape, Qt::Key_A, Qt::Key_Space}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        TForm1 form;
        form.show();
        bool cursorHidden = true;
        const int passes = RunLoop(form, [&](int pass) {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            cursorHidden = cursorHidden && cursor && cursor->shape() == Qt::BlankCursor;
            const QPointF at(300, 300);
            if (pass == 1) {
                QCoreApplication::postEvent(&form, new QMouseEvent(QEvent::MouseMove, at, at, Qt::NoButton, {}, {}));
                QCoreApplication::postEvent(
                    &form, new QMouseEvent(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, {}));
                QCoreApplication::postEvent(
                    &form, new QMouseEvent(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, {}));
            }
            if (pass == 5)
                PostKey(form, key);
            if (pass > 20)
                form.close(); // the key did not end it
        });
        EXPECT_EQ(passes, 6);
        EXPECT_TRUE(cursorHidden);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(form.isVisible());
    }
}

TEST_F(Player, closingTheWindowFromOutsideEndsTheLoop)
{
    Configure(1, 250);
    TForm1 form;
    form.show();
    const int passes = RunLoop(form, [&](int pass) {
        if (pass == 3)
            form.close(); // the session or the window manager closing it
        if (pass > 20)
            PostKey(form, Qt::Key_Space);
    });
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Player, startsPlayingOnItsFirstActivationOnly)
{
    Configure(1, 250);
    TForm1 form;
    // The loop starts from the event queue here: count only the passes of a loop, which hides
    // the cursor while it runs. A loop started inside a pass would run its own passes before
    // that pass's step: the counter a pass sees would lag behind.
    int passes = 0;
    std::vector<std::int32_t> ticks;
    test_support::PassProbe probe;
    probe.onPass = [&](int) {
        if (QGuiApplication::overrideCursor() == nullptr)
            return;
        ++passes;
        ticks.push_back(form.tickCounter());
        if (passes == 1) {
            // Coming back from another window activates it again while it plays.
            QCoreApplication::postEvent(&form, new QEvent(QEvent::WindowDeactivate));
            QCoreApplication::postEvent(&form, new QEvent(QEvent::WindowActivate));
        }
        if (passes == 4 || passes > 20) // the second: a loop that should not be
            PostKey(form, Qt::Key_Space);
    };
    probe.Start();
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return passes > 0 && !form.isVisible(); }, 5000));
    QCoreApplication::processEvents(); // a second loop would start from here
    probe.Stop();
    EXPECT_EQ(passes, 5);
    EXPECT_EQ(ticks, (std::vector<std::int32_t>{250, 0, 1, 2, 3})) << "each pass after the one before";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Player, aSceneThatCannotBeOpenedIsReportedAndTheScreenStaysBlackUntilAKey)
{
    struct Case {
        const char* name;
        std::optional<std::string> values;
        QString message; // empty: no error box
    };
    const std::string missing = (dir_ / "missing.ngq").string();
    const std::string empty = WriteFile("empty.ngq", "");
    const Case cases[] = {
        {"NoKey", std::nullopt, "Cannot open file ."},
        {"MissingFile", TextValue("ScreenSaverFile", missing) + "\"ScreenSaverSpeed\"=dword:00000000\r\n",
         QString::fromStdString("Cannot open file " + missing + ".")},
        {"FolderAsScene", TextValue("ScreenSaverFile", dir_.string()) + "\"ScreenSaverSpeed\"=dword:00000000\r\n",
         QString::fromStdString("Cannot open file " + dir_.string() + ".")},
        {"SceneWithoutLines", TextValue("ScreenSaverFile", empty) + "\"ScreenSaverSpeed\"=dword:00000000\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings(c.values);
        dialogs_.shown.clear();
        TForm1 form;
        if (c.message.isEmpty())
            EXPECT_TRUE(dialogs_.shown.isEmpty());
        else
            EXPECT_EQ(dialogs_.shown, QStringList(platform::ApplicationTitle() + "|" + c.message));
        EXPECT_EQ(form.frames().Count(), 0);
        EXPECT_EQ(form.geometry(), QGuiApplication::primaryScreen()->geometry());
        form.show();
        const int passes = RunLoop(form, [&](int pass) {
            if (pass == 1000)
                PostKey(form, Qt::Key_Control, Qt::ControlModifier);
        });
        EXPECT_EQ(passes, 1001);
        EXPECT_FALSE(form.isVisible());
        EXPECT_TRUE(AllBlack(form.grab().toImage()));
    }
}

} // namespace
} // namespace nightglow::saver
