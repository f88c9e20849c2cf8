// Peak memory of editing, read with /usr/bin/time -v around one run:
//   editor_memory_probe strokes        1,000 paint strokes on the grid, each a step of undo
//   editor_memory_probe open SCENE     the scene opened, nothing else (the floor)
//   editor_memory_probe new-undo SCENE the scene opened, then New and Ctrl+Z
#include "editor/history.h"
#include "editor/main_window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <cstdio>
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
    std::printf("frames %d, history %zu bytes\n", form.Frames().Count(), form.history().Bytes());
    return 0;
}
