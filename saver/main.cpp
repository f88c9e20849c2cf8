#include "core/atomic_file.h"
#include "saver/config_dialog.h"
#include "saver/modes.h"
#include "saver/player_window.h"

#include <QApplication>

using namespace nightglow::saver;

int main(int argc, char** argv)
{
    nightglow::IgnoreFileSizeLimitSignal(); // a size limit fails the store's write, not the program
    // Before QApplication exists: it takes some options out of argv.
    const Mode mode = SelectMode(argc, argv);
    if (mode == Mode::SetPassword) {
        TForm1::SetPassword();
        return 0;
    }
    if (mode == Mode::Preview)
        return 0;

    QApplication app(argc, argv);
    if (mode == Mode::Configure) {
        TForm2 form;
        form.show();
        form.activateWindow(); // its shortcuts work only in the active window
        return app.exec();
    }
    TForm1 form;
    form.show();
    form.activateWindow(); // without a window manager nobody else gives it the keyboard
    return app.exec();
}
