#include "saver/lent_run.h"

#include "saver/lent_show.h"
#include "saver/lent_x_window.h"
#include "saver/modes.h"
#include "saver/settings.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace nightglow::saver {

namespace {

namespace fs = std::filesystem;

int signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    // Only what is safe in a handler: the event loop reads the byte and quits.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

// The screen-saver program ends its hack with SIGTERM; a user at a terminal with SIGINT or by
// closing it. Each ends the event loop, so the program leaves normally with status 0.
class QuitOnSignals {
public:
    QuitOnSignals()
    {
        if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            throw std::system_error(errno, std::generic_category(), "pipe");
        notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(signal, &action, nullptr);
    }

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

std::string ProgramName(const char* argv0)
{
    return argv0 ? fs::path(argv0).filename().string() : std::string("nightglow-saver");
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

int RunLentWindow(int argc, char** argv)
{
    const std::string program = ProgramName(argc > 0 ? argv[0] : nullptr);
    const LentOptions options = ParseLentOptions(argc, argv, std::getenv("XSCREENSAVER_WINDOW"));
    if (!options.error.empty()) {
        std::cerr << program << ": " << options.error << "\n";
        return 2;
    }
    // Signals count from here on: a screen-saver program may end its hack as soon as it starts.
    QCoreApplication app(argc, argv);
    QuitOnSignals quitOnSignals;

    // What the command line leaves out comes from the store, as the player reads it.
    PlayerSettings settings;
    if (!options.file || !options.speed)
        settings = ReadPlayerSettings();
    std::string scene = options.file.value_or(settings.scenePath);
    if (scene.empty())
        scene = FirstExample(ExampleFolders()).string();
    const std::int32_t speed = options.speed.value_or(settings.speed);

    std::string error;
    const std::unique_ptr<LentXWindow> window = LentXWindow::Open(options.window, error);
    if (!window) {
        std::cerr << program << ": " << error << "\n";
        return 1;
    }
    LentShow show(scene, speed);
    if (!show.loadError().empty())
        std::cerr << program << ": " << show.loadError() << ".\n";
    QObject::connect(&show, &LentShow::frameDrawn, window.get(), [&] { window->Show(show.lights()); });
    QObject::connect(
        window.get(), &LentXWindow::needsRedraw, window.get(), [&] { window->Show(show.lights()); },
        Qt::QueuedConnection);
    QObject::connect(window.get(), &LentXWindow::gone, &app, &QCoreApplication::quit);
    window->Show(show.lights());
    show.start();
    return app.exec();
}

} // namespace nightglow::saver
