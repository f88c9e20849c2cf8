/*
 * Sets up a real main window for a test, with its state folder and dialogs under the test's
 * control, and takes it down again. Tests act through events on the window's widgets, then read
 * back the picture, the frames or the label. Mouse events are sent, not posted, so their handlers
 * have finished when a helper returns. A scene is opened by writing a file, queueing its path as
 * the dialog's answer and clicking the toolbar button.
 */
#include "editor_fixture.h"

#include "core/grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace nightglow::editor::testing {

void EditorTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    // Unsaved work goes to the test's own folder, never the user's.
    stateHome.emplace("XDG_STATE_HOME", dir.filePath(QStringLiteral("state")).toLocal8Bit().constData());
    // A screen with room for every zoom, whatever the test platform's screen is.
    TForm1::availableScreen = [] { return QRect(0, 0, 3840, 2160); };
    // The state folder and the screen size are set before this, so that the constructor already
    // finds them.
    form = std::make_unique<TForm1>();
    // The unpaced loop, as a user can choose it: playback tests count its pump passes, and
    // paced playback has tests of its own with a clock they drive.
    form->PlayPaceBox->setValue(PlayPace::kFastest);
    form->show();
    form->activateWindow();
    // A fatal failure in SetUp() skips the test body, so no test runs on a window that isn't
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ASSERT_TRUE(form->FirstActivationDone());
}

void EditorTest::TearDown()
{
    // The window goes first, while the state folder is still redirected. The dialogs are checked
    // last, so that one opened during closing is caught as well.
    form.reset();
    stateHome.reset();
    EXPECT_TRUE(dialogs.unscripted.isEmpty()) << "unexpected dialogs: " << dialogs.unscripted.join(", ").toStdString();
}

void EditorTest::Click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

namespace {

// QTest takes the point (0, 0) for "the centre of the widget"; clicks there matter here.
void ClickAt(QWidget* widget, Qt::MouseButton button, QPoint at)
{
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

} // namespace

void EditorTest::Paint(int x, int y, Qt::MouseButton button)
{
    ClickAt(form->Image2, button, QPoint(x, y));
}

// The path needs at least one point, since front() and back() of an empty vector are undefined.
// Two points give a press at the first, then a move to the second and a release there.
void EditorTest::Drag(const std::vector<QPoint>& path, Qt::MouseButton button)
{
    QWidget* image = form->Image2;
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton which, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), QPointF(image->mapToGlobal(at)), which, held, Qt::NoModifier);
        QApplication::sendEvent(image, &event);
    };
    send(QEvent::MouseButtonPress, path.front(), button, button);
    for (std::size_t i = 1; i < path.size(); ++i)
        send(QEvent::MouseMove, path[i], Qt::NoButton, button);
    send(QEvent::MouseButtonRelease, path.back(), button, Qt::NoButton);
}

void EditorTest::Pick(int x, int y, Qt::MouseButton button)
{
    ClickAt(form->Image1, button, QPoint(x, y));
}

void EditorTest::PressSpace(QWidget* target, Qt::KeyboardModifiers modifiers)
{
    QTest::keyPress(target, Qt::Key_Space, modifiers);
    QTest::keyRelease(target, Qt::Key_Space, modifiers);
}

std::string EditorTest::Picture() const
{
    TColor carried = clBlack;
    return Format_Line(form->Image2->canvas(), carried);
}

std::vector<TColor> EditorTest::Pixels() const
{
    const Canvas& canvas = form->Image2->canvas();
    // A copy, so it can be compared with the canvas after later painting.
    return {canvas.Bits(), canvas.Bits() + static_cast<std::size_t>(canvas.Width()) * canvas.Height()};
}

QString EditorTest::Label() const
{
    return form->Label1->text();
}

std::vector<std::string> EditorTest::Lines() const
{
    std::vector<std::string> lines;
    for (int i = 0; i < form->Frames().Count(); ++i)
        lines.emplace_back(form->Frames().Get(i));
    return lines;
}

QString EditorTest::WriteScene(const QString& name, const std::vector<std::string>& lines)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    for (const std::string& line : lines) {
        file.write(line.data(), static_cast<qint64>(line.size()));
        file.write("\r\n");
    }
    return path;
}

void EditorTest::OpenScene(const QString& path)
{
    // The answer has to be waiting before the click, because the dialog asks for it while the
    // click is handled.
    dialogs.openAnswers.push_back(path);
    Click(form->SpeedButton8);
}

std::vector<std::string> EditorTest::OpenFiveFrames()
{
    std::vector<std::string> lines;
    // Looping over a std::string leaves out the terminating null that a loop over the bare literal
    // would include.
    for (char letter : std::string("BCDEF"))
        lines.push_back(Filled(letter));
    OpenScene(WriteScene(QStringLiteral("five.ngq"), lines));
    EXPECT_EQ(form->Frames().Count(), 5);
    return lines;
}

void EditorTest::OpenFilledScene(const QString& name, const std::string& letters)
{
    for (char letter : letters)
        filledScene.push_back(Filled(letter));
    OpenScene(WriteScene(name, filledScene));
}

// The first match wins: in a scene made from BCB the third frame gives 1, so frames that must be
// told apart need different letters.
int EditorTest::ShownFrame() const
{
    const std::string picture = Picture();
    for (std::size_t i = 0; i < filledScene.size(); ++i)
        if (picture == filledScene[i])
            return static_cast<int>(i) + 1;
    return 0;
}

} // namespace nightglow::editor::testing
