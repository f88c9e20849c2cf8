/*
 * Picks what the program does from its command line and runs that one mode to its end. Help,
 * version, preview and password change are answered without Qt; the paced shows go to RunShow,
 * whose result becomes the exit status; the settings dialog and the old player are Qt windows that
 * run under QApplication.
 */
#include "core/atomic_file.h"
#include "saver/config_dialog.h"
#include "saver/modes.h"
#include "saver/player_window.h"
#include "saver/show_run.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

using namespace nightglow::saver;

namespace {

// The speed limit quoted here follows from PacedShow::kShortestInterval: 10000 microseconds a
// frame is 100 frames a second. The switches themselves are recognised in SelectMode and
// ParseLentOptions, so this text must change with them.
constexpr char kHelp[] = R"(Usage: nightglow-saver [SWITCH] [OPTION...]
Plays a Nightglow light show as a screen saver.

Switches (only the first parameter counts; letters in either case):
  /c                 the settings dialog: which scene to play and how fast
  /s, or none        play full-screen until a key is pressed
  /p                 preview: does nothing
  /a                 password change: does nothing on Linux
  --fullscreen       play centred and scaled over the whole screen, paced by --speed,
                     until a key, a click or a move of the mouse (/s keeps the old
                     player, which keeps a processor busy)
  --window           the same in an ordinary window, until it is closed

In a window lent by a screen-saver program (XScreenSaver, xsecurelock):
  --root             draw in XSCREENSAVER_WINDOW's window, or the root window
  --window-id ID     draw in window ID (decimal or 0x hexadecimal)
  --file PATH        play this scene instead of the stored one
  --speed N          one frame every N microseconds (at most 100 a second)
  --send URL         mirror the show to LED lights over the network as it plays, with
                     nightglow-send's defaults: ddp://HOST[:PORT], e131://HOST[:PORT]/UNIVERSE,
                     artnet://HOST[:PORT]/NET.SUBNET.UNIVERSE or wled://HOST[:PORT]
These also apply with any switch but /a, /p and /c when XSCREENSAVER_WINDOW is set.
--file, --speed and --send apply to --fullscreen and --window too.
The lent window is left at SIGTERM, SIGINT or SIGHUP, or when it is destroyed.

  --help             show this text and end
  --version          show the version and end

Settings: the file named by NIGHTGLOW_REGISTRY, or the per-user store.
)";

} // namespace

int main(int argc, char** argv)
{
    nightglow::IgnoreFileSizeLimitSignal(); // a size limit fails the store's write, not the program
    // Before QApplication exists: it takes some options out of argv.
    const Mode mode = SelectMode(argc, argv, std::getenv("XSCREENSAVER_WINDOW"));
    switch (mode) {
    case Mode::Help:
        std::fputs(kHelp, stdout);
        return 0;
    case Mode::Version:
        std::puts("nightglow-saver " NIGHTGLOW_VERSION);
        return 0;
    case Mode::SetPassword:
        TForm1::SetPassword();
        return 0;
    case Mode::Preview:
        return 0;
    // No QApplication is made on this path, so RunShow gets argv complete and reads the options
    // after the first parameter itself.
    case Mode::LentWindow:
    case Mode::FullScreen:
    case Mode::OwnWindow:
        return RunShow(mode, argc, argv);
    // The cases that break need QApplication, which must exist before any widget and outlive it.
    case Mode::Configure:
    case Mode::Play:
        break;
    }

    QApplication app(argc, argv);
    if (mode == Mode::Configure) {
        TForm2 form;
        form.show();
        form.activateWindow(); // its shortcuts work only in the active window
        return app.exec();
    }
    // Activation is what starts the show: it queues FormActivate, whose loop then runs inside
    // app.exec() until a key or a close sets the stop flag.
    TForm1 form;
    form.show();
    form.activateWindow(); // without a window manager nobody else gives it the keyboard
    return app.exec();
}
