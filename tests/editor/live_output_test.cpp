// Live output from the editor: the Live Output dialog keeps its values in the settings store and
// refuses, in words, what cannot be sent to; Send to Lights sends what the grid shows to a
// listener on 127.0.0.1 and says in the status bar where it sends or what goes wrong.
#include "editor/live_output.h"
#include "editor/live_output_dialog.h"
#include "editor_fixture.h"
#include "live/live_settings.h"
#include "tests/support/udp_listener.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace nightglow::editor::testing {
namespace {

using namespace std::chrono_literals;
using test_support::Bytes;
using test_support::UdpListener;

// Gives every test its own settings store, and helpers to start sending and to wait for one
// particular frame. The dialog is filled in by handlers that must be arranged before the action
// that opens it.
class LiveOutputTest : public EditorTest {
protected:
    void SetUp() override
    {
        // A store of the test's own; the window reads it when it is made.
        store.emplace("NIGHTGLOW_REGISTRY", dir.filePath(QStringLiteral("registry.reg")).toLocal8Bit().constData());
        EditorTest::SetUp();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the variable stays set through the base class's TearDown, so
        // settings touched there still go to the test's own store.
        EditorTest::TearDown();
        store.reset();
    }

    // Send to Lights on with no target yet: the dialog asks for one, which is given.
    void SendTo(const std::string& url)
    {
        // The url is copied into the handler. Accepting runs the dialog's own checks, so a target
        // it refuses would leave it open.
        WhenShown<LiveOutputDialog>([url](LiveOutputDialog& dialog) {
            dialog.Target->setText(QString::fromStdString(url));
            dialog.accept();
        });
        form->SendToLights1->trigger();
        ASSERT_TRUE(form->SendToLights1->isChecked());
    }

    // Frames until one is `expected`, the window's events handled meanwhile; false when none
    // is within a generous bound (the last frame comes again every second).
    static bool Receives(UdpListener& matrix, const Bytes& expected)
    {
        // Frames that differ from the expected one are read and dropped, so a test may wait for a
        // change without counting the repeats before it. The wait for each frame is short because
        // the window sends from this same thread: no new frame leaves until processEvents runs
        // again.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents();
            if (matrix.NextDdpFrame(20ms) == expected)
                return true;
        }
        return false;
    }

    // Optional so that it can be filled in SetUp, once dir can give a path, and emptied in
    // TearDown after the window is done with it.
    std::optional<ScopedEnv> store;
};

// 41 × 20 = 820 lights, which makes a frame of 2460 bytes at three per light.
constexpr int kLights = kGridColumns * kGridRows;

// The same values are written twice, once as a struct and once through the dialog's fields, and
// must come out equal from the store, the running window, a new window and a new dialog.
TEST_F(LiveOutputTest, theDialogKeepsItsValuesInTheStoreAndShowsThemAgain)
{
    live::LiveSettings chosen;
    chosen.target = "e131://10.0.0.7:5569/3";
    chosen.brightness = 80;
    chosen.gamma = 1.5;
    chosen.timeout = 9;
    chosen.layout = {.width = 16,
                     .height = 16,
                     .first = live::Corner::bottomRight,
                     .columns = true,
                     .serpentine = true,
                     .rotation = 270,
                     .offset = live::WiringLayout::Offset{-2, 3},
                     .panels = {}};
    WhenShown<LiveOutputDialog>([](LiveOutputDialog& dialog) {
        EXPECT_EQ(dialog.Values(), live::LiveSettings()) << "the defaults before anything is stored";
        EXPECT_TRUE(dialog.Centred->isChecked());
        dialog.Target->setText(QStringLiteral("e131://10.0.0.7:5569/3"));
        dialog.Brightness->setValue(80);
        dialog.Gamma->setValue(1.5);
        dialog.Timeout->setValue(9);
        dialog.MatrixWidth->setValue(16);
        dialog.MatrixHeight->setValue(16);
        // Entries are found by their visible text. A text that is not there gives −1, which clears
        // the choice, and the comparison with `chosen` would then fail.
        dialog.First->setCurrentIndex(dialog.First->findText(QStringLiteral("Bottom right")));
        dialog.Wired->setCurrentIndex(dialog.Wired->findText(QStringLiteral("Column by column")));
        dialog.Serpentine->setChecked(true);
        dialog.Rotate->setCurrentIndex(dialog.Rotate->findData(270));
        // Centred is switched off because an offset is given; the dialog made from the stored
        // values below must show it off again.
        dialog.Centred->setChecked(false);
        dialog.OffsetColumn->setValue(-2);
        dialog.OffsetRow->setValue(3);
        dialog.accept();
    });
    form->LiveOutput1->trigger();
    EXPECT_EQ(live::LoadLiveSettings(), chosen);
    EXPECT_EQ(form->Live().Settings(), chosen);

    // The next run's window reads them back, and its dialog shows them.
    form.reset();
    form = std::make_unique<TForm1>();
    EXPECT_EQ(form->Live().Settings(), chosen);
    const LiveOutputDialog again(form->Live().Settings());
    EXPECT_EQ(again.Values(), chosen);
    EXPECT_FALSE(again.Centred->isChecked());
    EXPECT_EQ(again.Protocol->currentText(), QStringLiteral("E1.31 (sACN)"));

    // Cancel keeps nothing.
    WhenShown<LiveOutputDialog>([](LiveOutputDialog& dialog) {
        dialog.Brightness->setValue(10);
        dialog.reject();
    });
    form->LiveOutput1->trigger();
    EXPECT_EQ(live::LoadLiveSettings(), chosen);
}

TEST_F(LiveOutputTest, theDialogRefusesWhatCannotBeSentToInWords)
{
    // Width 41 is the default, so the target alone is at fault in those cases. Width 4000 with the
    // default 20 rows makes 80000 lights, over the 65536 allowed.
    struct Case {
        const char* target;
        int width;
        const char* words;
    };
    // Two targets are refused for the matrix's size, not their syntax. 63999 is a valid E1.31
    // universe, but 2460 channels at 512 at most per universe need five of them, running past the
    // last. 127.15.15 is likewise the highest Art-Net address, with none after it.
    for (const Case c : {
             Case{"", 41, "No target: give the lights' address"},
             Case{"gopher://lights", 41, "the protocol is ddp, e131, artnet or wled"},
             Case{"ddp://lights:99999", 41, "the port is a number from 1 to 65535"},
             Case{"ddp://:4048", 41, "no host"},
             Case{"e131://lights/63999", 41, "the last universe is 63999"},
             Case{"artnet://lights/127.15.15", 41, "more universes than Art-Net has"},
             Case{"artnet://lights/-0.0.0", 41, "NET.SUBNET.UNIVERSE"},
             Case{"ddp://lights", 4000, "has more than 65536 lights"},
         }) {
        // A new dialog for each case, so a message left by the one before cannot satisfy the
        // check.
        LiveOutputDialog dialog(live::LiveSettings{});
        dialog.Target->setText(QString::fromUtf8(c.target));
        dialog.MatrixWidth->setValue(c.width);
        dialog.accept();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << c.target;
        EXPECT_TRUE(dialog.Problem->text().contains(QString::fromUtf8(c.words)))
            << c.target << ": " << dialog.Problem->text().toStdString();
        dialog.TestPattern->setChecked(true);
        EXPECT_FALSE(dialog.TestPattern->isChecked()) << c.target << ": no test pattern either";
    }
    EXPECT_TRUE(dialogs.errors.isEmpty()) << "no error box";
}

TEST_F(LiveOutputTest, theProtocolAndTheTargetsSchemeFollowEachOther)
{
    LiveOutputDialog dialog(live::LiveSettings{});
    EXPECT_EQ(dialog.Protocol->currentText(), QStringLiteral("DDP"));
    // Typed key by key because Qt emits textEdited for typing but not for setText.
    QTest::keyClicks(dialog.Target, QStringLiteral("artnet://10.0.0.5/0.0.1"));
    EXPECT_EQ(dialog.Protocol->currentText(), QStringLiteral("Art-Net")) << "typed";
    dialog.Target->setText(QStringLiteral("matrix.local"));
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice. What is checked
    // here is that Values joins the chosen scheme to a bare host.
    dialog.Protocol->setCurrentIndex(dialog.Protocol->findText(QStringLiteral("WLED")));
    EXPECT_EQ(dialog.Values().target, "wled://matrix.local") << "a bare host takes the protocol chosen";
    // Emitted by hand to stand for a user's choice, after which the scheme must appear in the
    // Target field itself.
    emit dialog.Protocol->activated(dialog.Protocol->findText(QStringLiteral("DDP")));
    EXPECT_EQ(dialog.Target->text(), QStringLiteral("ddp://matrix.local")) << "chosen";
}

TEST_F(LiveOutputTest, whatTheGridShowsGoesToTheLightsUntilSendingStops)
{
    UdpListener matrix;
    SendTo("ddp://127.0.0.1:" + std::to_string(matrix.port()));
    const Bytes black(3 * kLights, 0);
    EXPECT_TRUE(Receives(matrix, black)) << "the blank grid at once";
    EXPECT_EQ(form->Live().StatusText->text(), QStringLiteral("ddp://127.0.0.1:%1").arg(matrix.port()));
    EXPECT_TRUE(form->Live().Status->isVisible());

    // Column 3, row 2 painted yellow: light 2 × 41 + 3 in the default wiring, at half brightness.
    Paint(10 + 12 * 3 + 5, 10 + 12 * 2 + 5);
    Bytes painted = black;
    // This is a byte offset, not a light number: 3 × (2 × 41 + 3) = 255. Yellow is red and green,
    // so bytes 255 and 256 become 128, half of 255 rounded up, and the blue byte 257 stays 0.
    const std::size_t light = 3 * (2 * kGridColumns + 3);
    painted[light] = painted[light + 1] = 128;
    EXPECT_TRUE(Receives(matrix, painted));

    form->SendToLights1->trigger();
    EXPECT_FALSE(form->SendToLights1->isChecked());
    EXPECT_FALSE(form->Live().Status->isVisible());
    // The black frames sent before the stroke were read while waiting for the painted one, so a
    // black frame now is a new one.
    EXPECT_TRUE(Receives(matrix, black)) << "the lights go off";
    Paint(10 + 5, 10 + 5);
    QCoreApplication::processEvents();
    EXPECT_EQ(matrix.Next(300ms), std::nullopt) << "nothing once sending stopped";
}

TEST_F(LiveOutputTest, aRefusedPortIsToldInTheStatusBarWithoutABox)
{
    // Binding a listener finds a free port, and closing it at the end of the block leaves a port
    // where nothing listens.
    int closedPort = 0;
    {
        UdpListener closed;
        closedPort = closed.port();
    }
    SendTo("ddp://127.0.0.1:" + std::to_string(closedPort));
    const QString where = QStringLiteral("ddp://127.0.0.1:%1").arg(closedPort);
    const QString refused = QStringLiteral("Refused: ") + where;
    // The refusal comes back some time after the datagram was sent, so the text is awaited with
    // events running instead of being read at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->Live().StatusText->text() == refused; }, 10000))
        << form->Live().StatusText->text().toStdString();
    EXPECT_EQ(form->Live().StatusText->toolTip(),
              QStringLiteral("Cannot send to %1: refused (nothing listens on that port)").arg(where));
    const QImage lamp = form->Live().StatusLamp->pixmap().toImage();
    EXPECT_EQ(lamp.pixelColor(4, 4), QColor(255, 0, 0));
    // Five strokes in columns 0 to 4 of row 0 change the picture again and again while the port
    // refuses; none of them may open an error box.
    for (int x = 0; x < 5; ++x)
        Paint(10 + 12 * x + 5, 15);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << "no box for any frame";
}

} // namespace
} // namespace nightglow::editor::testing
