#include "saver/show_run.h"

#include "core/error.h"
#include "core/frame_timer.h"
#include "saver/lights_mirror.h"
#include "saver/modes.h"
#include "saver/paced_show.h"
#include "saver/settings.h"
#include "saver/show_x_window.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace nightglow::saver {

namespace {

namespace fs = std::filesystem;

// A screen-saver program ends its hack with SIGTERM and expects it gone at once, whatever the X
// server is doing; a user at a terminal ends it with SIGINT or by closing the terminal. The
// show leaves normally only from its wait for the next event: anywhere else, X may be blocking
// it (a server grabbed by another client, or stopped), so the handler ends the process there and
// then. The server frees what we made with the connection.
volatile std::sig_atomic_t waiting = 0;
volatile std::sig_atomic_t signalled = 0;
int signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    signalled = 1;
    if (!waiting)
        ::_exit(0);
    // Only what is safe in a handler: the wait sees the byte and the show leaves normally.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

void EndOnSignals()
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    // A server that went away fails the write instead of killing us, so we can say so.
    std::signal(SIGPIPE, SIG_IGN);
}

std::string ProgramName(const char* argv0)
{
    return argv0 ? fs::path(argv0).filename().string() : std::string("nightglow-saver");
}

// Steps the show and shows it, and on the lights when there are any, until a signal or the
// window's end. Returns the program's status.
int Play(ShowXWindow& window, PacedShow& show, LightsMirror* mirror, const std::string& program)
{
    FrameTimer timer;
    show.Resize(window.width(), window.height());
    timer.Start();
    while (true) {
        pollfd waits[] = {{signalPipe[0], POLLIN, 0}, {timer.fd(), POLLIN, 0}, {window.fd(), POLLIN, 0}};
        waiting = 1;
        if (!signalled)
            ::poll(waits, std::size(waits), -1);
        waiting = 0;
        if (signalled)
            return 0;
        bool due = false;
        if (timer.Expired()) {
            timer.After(show.Step());
            if (mirror) // first: sending never waits, drawing may
                mirror->Show(show.shownFrame());
            due = true;
        }
        // Drawing may read events into xcb's queue, where poll cannot see them: handle events
        // until drawing brings no more.
        while (true) {
            if (window.HandleEvents()) {
                show.Resize(window.width(), window.height());
                due = true;
            }
            if (!due || window.ending() != ShowXWindow::Ending::None)
                break;
            window.Show(show);
            due = false;
        }
        switch (window.ending()) {
        case ShowXWindow::Ending::None:
            break;
        case ShowXWindow::Ending::WindowGone:
        case ShowXWindow::Ending::UserInput:
            return 0;
        case ShowXWindow::Ending::ServerGone:
            std::cerr << program << ": Lost the connection to the X server\n";
            return 1;
        }
    }
}

} // namespace

std::vector<fs::path> ExampleFolders()
{
    std::vector<fs::path> folders;
    std::error_code error;
    // The real file, so a link such as libexec/xscreensaver/nightglow finds the prefix of bin/.
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (!error)
        folders.push_back(executable.parent_path().parent_path() / "share" / "nightglow" / "examples");
#ifdef NIGHTGLOW_BUILD_EXAMPLES
    folders.emplace_back(NIGHTGLOW_BUILD_EXAMPLES);
#endif
    return folders;
}

fs::path FirstExample(const std::vector<fs::path>& folders)
{
    for (const fs::path& folder : folders) {
        std::vector<fs::path> scenes;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
            if (entry.path().extension() == ".ngq")
                scenes.push_back(entry.path());
        if (!scenes.empty())
            return *std::min_element(scenes.begin(), scenes.end());
    }
    return {};
}

int RunShow(Mode mode, int argc, char** argv)
{
    // First of all: a screen-saver program may end its hack as soon as it has started it.
    EndOnSignals();
    const std::string program = ProgramName(argc > 0 ? argv[0] : nullptr);
    const bool lent = mode == Mode::LentWindow;
    const LentOptions options = ParseLentOptions(argc, argv, lent ? std::getenv("XSCREENSAVER_WINDOW") : nullptr);
    if (!options.error.empty()) {
        std::cerr << program << ": " << options.error << "\n";
        return 2;
    }
    // What the command line leaves out comes from the store, as the player reads it.
    PlayerSettings settings;
    if (!options.file || !options.speed)
        settings = ReadPlayerSettings();
    std::string scene = options.file.value_or(settings.scenePath);
    if (scene.empty())
        scene = FirstExample(ExampleFolders()).string();
    const std::int32_t speed = options.speed.value_or(settings.speed);

    // A lent window stays black when the scene cannot be read, as the screen must stay covered;
    // a window of our own would only show black until a key, so the show ends before it opens.
    PacedShow show(scene, speed);
    if (!show.loadError().empty()) {
        std::cerr << program << ": " << show.loadError() << ".\n";
        if (!lent)
            return 1;
    }
    std::string error;
    const std::unique_ptr<ShowXWindow> window = lent
        ? ShowXWindow::Lend(options.window, error)
        : ShowXWindow::Make(mode == Mode::FullScreen ? ShowXWindow::Kind::FullScreen : ShowXWindow::Kind::Ordinary,
                            error);
    if (!window) {
        std::cerr << program << ": " << error << "\n";
        return 1;
    }
    std::optional<LightsMirror> mirror;
    if (options.send)
        mirror.emplace(*options.send, program);
    try {
        return Play(*window, show, mirror ? &*mirror : nullptr, program);
    } catch (const Error& e) {
        std::cerr << program << ": " << e.what() << "\n";
        return 1;
    }
}

} // namespace nightglow::saver
