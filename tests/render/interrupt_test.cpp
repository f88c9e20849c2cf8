// A render that is killed or stopped half-way leaves no part-written file under the name asked
// for; the progress line shows on a terminal only.
#include "render_fixture.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace nightglow::render::test {
namespace {

using namespace std::chrono_literals;

class Interrupted : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // Random frames take long to encode: a few thousand run for seconds.
        std::vector<std::string> lines;
        for (unsigned i = 0; i < 4000; ++i)
            lines.push_back(RandomLine(i % 97));
        scene_ = WriteScene("long.ngq", lines);
    }

    // Starts a render into show.gif and returns once it is writing the new content: a file
    // without a name in the test's folder (O_TMPFILE shows as "folder/#inode (deleted)"), or a
    // hidden one where the file system has no unnamed files.
    test_support::ChildProgram StartAndWaitForNewContent()
    {
        test_support::ChildProgram render = StartRender({scene_, "-o", Path("show.gif"), "--quiet"});
        EXPECT_TRUE(render.Running());
        const std::string fds = "/proc/" + std::to_string(render.pid()) + "/fd";
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            std::error_code ignored;
            for (const auto& fd : std::filesystem::directory_iterator(fds, ignored))
                if (const std::string to = std::filesystem::read_symlink(fd.path(), ignored).string();
                    to.rfind(dir_ + "/#", 0) == 0 || to.rfind(dir_ + "/.show.gif.", 0) == 0) {
                    std::this_thread::sleep_for(200ms); // well into the frames
                    return render;
                }
            std::this_thread::sleep_for(5ms);
        }
        ADD_FAILURE() << "the render never started writing";
        return render;
    }

    std::string scene_;
};

TEST_F(Interrupted, shouldLeaveNothingWhenEndedByASignal)
{
    // Whatever ends it, and whether it could clean up or not: no file under the name, no
    // temporary file beside it.
    for (int signal : {SIGKILL, SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGUSR1, SIGALRM}) {
        test_support::ChildProgram render = StartAndWaitForNewContent();
        ASSERT_TRUE(render.Running()) << "the render ended before it could be stopped";
        EXPECT_EQ(render.Stop(signal), 128 + signal);
        EXPECT_EQ(Files(), (std::vector<std::string>{"long.ngq"})) << "signal " << signal;
    }
}

TEST_F(Interrupted, shouldKeepTheOldFileWhole)
{
    WriteScene("show.gif", {"the old show"});
    const std::string old = Content(Path("show.gif"));
    test_support::ChildProgram render = StartAndWaitForNewContent();
    ASSERT_TRUE(render.Running()) << "the render ended before it could be killed";
    render.Stop(SIGKILL);
    EXPECT_EQ(Content(Path("show.gif")), old);
    EXPECT_EQ(Files(), (std::vector<std::string>{"long.ngq", "show.gif"}));
}

// Runs a render with standard error on a pseudo-terminal and returns what it printed there.
std::string RenderOnTerminal(std::vector<std::string> args)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return "no pseudo-terminal";
    const std::string slave = ::ptsname(master);
    std::vector<std::string> argv{NIGHTGLOW_RENDER_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    test_support::ChildProgram render(argv, {.err = slave});

    std::string text;
    bool running = true;
    while (true) {
        pollfd fd{master, POLLIN, 0};
        if (::poll(&fd, 1, 50) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) {
                text.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
        }
        if (!running)
            break;
        running = render.Running();
    }
    render.Wait();
    ::close(master);
    return text;
}

TEST_F(Interrupted, shouldShowOneProgressLineOnATerminal)
{
    // 2,000 frames of random lights at twice the size take some seconds: the line shows after one.
    const std::string text =
        RenderOnTerminal({scene_, "-o", Path("show.gif"), "--frames", "1-2000", "--scale", "2"});
    EXPECT_EQ(text.rfind("\rnightglow-render: ", 0), 0u) << text;
    EXPECT_NE(text.find(" of 2000 frames ("), std::string::npos) << text;
    // One line, updated in place: a single line end, after the last count.
    ASSERT_NE(text.find('\n'), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.rfind('\r', text.find_last_not_of("\r\n"))),
              "\rnightglow-render: 2000 of 2000 frames (100%)" + text.substr(text.find_last_not_of("\r\n") + 1));
    EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
}

TEST_F(Interrupted, shouldShowNoProgressWhenQuietOrShort)
{
    EXPECT_EQ(RenderOnTerminal({scene_, "-o", Path("show.gif"), "--quiet", "--frames", "1-800"}), "");
    const std::string shortScene = WriteScene("short.ngq", {RandomLine(1)});
    EXPECT_EQ(RenderOnTerminal({shortScene, "-o", Path("short.gif")}), "");
}

TEST_F(Interrupted, shouldShowNoProgressWhenStandardErrorIsNoTerminal)
{
    const RunResult run = RunRender({scene_, "-o", Path("show.gif"), "--frames", "1-600"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
}

} // namespace
} // namespace nightglow::render::test
