#include "editor/main_window.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    nightglow::editor::TForm1 form;
    form.show();
    // Without a window manager nobody else hands the new window the focus, and the first
    // activation is what draws the palette and the blank grid.
    form.activateWindow();
    // Ends when the main window closes; a playback loop still running finishes its pass first.
    return app.exec();
}
