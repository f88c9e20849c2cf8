// Peak memory of editing, read with /usr/bin/time -v around one run:
//   editor_memory_probe strokes        1,000 paint strokes on the grid, each a step of undo
//   editor_memory_probe open SCENE     the scene opened, nothing else (the floor)
//   editor_memory_probe new-undo SCENE the scene opened, then New and Ctrl+Z
//   editor_memory_probe duplicate SCENE N   the scene opened with its held frames grouped in
//                                       the strip, then Ctrl+D on frame 1 N times
#include "editor/history.h"
#include "editor/main_window.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    nightglow::editor::TForm1 form;
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        return 1;
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "strokes") == 0) {
        for (int i = 0; i < 1000; ++i) {
            const QPoint at(15 + 12 * (i / 2 % 41), 15 + 12 * (i / 82 % 20));
            const Qt::MouseButton button = i % 2 ? Qt::RightButton : Qt::LeftButton;
            QMouseEvent press(QEvent::MouseButtonPress, at, form.Image2->mapToGlobal(at), button, button,
                              Qt::NoModifier);
            QApplication::sendEvent(form.Image2, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, form.Image2->mapToGlobal(at), button, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(form.Image2, &release);
        }
        std::printf("steps %d, history %zu bytes\n", form.history().UndoableSteps(), form.history().Bytes());
        return 0;
    }
    if (argc < 3)
        return 2;
    form.OpenScene(argv[2]);
    if (std::strcmp(mode, "new-undo") == 0) {
        form.New1->trigger();
        form.Undo1->trigger();
    }
    if (std::strcmp(mode, "duplicate") == 0) {
        if (!form.FrameStrip1->isChecked())
            form.FrameStrip1->trigger();
        if (!form.GroupHeldFrames1->isChecked())
            form.GroupHeldFrames1->trigger();
        // A refusal's error box is read out and closed.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                std::printf("%s\n", qPrintable(box->text()));
                box->accept();
            }
        });
        closer.start(10);
        for (int i = argc > 3 ? std::atoi(argv[3]) : 1; i > 0; --i)
            form.DuplicateFrames1->trigger();
    }
    std::printf("frames %d, history %zu bytes\n", form.Frames().Count(), form.history().Bytes());
    return 0;
}
