#include "core/atomic_file.h"
#include "editor/main_window.h"

#include <QApplication>

int main(int argc, char** argv)
{
    nightglow::IgnoreFileSizeLimitSignal(); // a size limit fails the save, not the program
    QApplication app(argc, argv);
    nightglow::editor::TForm1 form;
    form.show();
    // Without a window manager nobody else hands the new window the focus, and the first
    // activation is what draws the palette and the blank grid.
    form.activateWindow();
    // Ends when the main window closes; a playback loop still running finishes its pass first.
    return app.exec();
}
