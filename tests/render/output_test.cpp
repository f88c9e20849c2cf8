// Where the output goes: written through the core's atomic writer as Save writes scenes, never
// over the scene itself, whatever the name's length, the file's mode or a file-size limit.
#include "render_fixture.h"

#include "core/error.h"
#include "core/scene_input.h"
#include "render/render.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nightglow::render::test {
namespace {

namespace fs = std::filesystem;

class Output : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        lines_ = {RandomLine(21), RandomLine(22), RandomLine(23)};
    }

    std::vector<std::string> lines_;
};

TEST_F(Output, shouldRefuseAnOutputThatIsTheSceneUnderAnyName)
{
    struct Case {
        const char* name;
        const char* scene;  // the scene's file name in the folder
        const char* output; // as given to -o
        const char* alias;  // made to point at the scene first: a link or a hard link
        bool hardLink;
        const char* refused; // the name the message gives
    };
    const Case cases[] = {
        {"sceneNamedLikeThePicture", "scene.png", "scene.png", nullptr, false, "scene.png"},
        {"numberedNameOfTheSecondFrame", "show-2.png", "show-%d.png", nullptr, false, "show-2.png"},
        {"numberedNameOfTheLastFrame", "show-3.png", "show-%d.png", nullptr, false, "show-3.png"},
        {"linkToTheScene", "scene.ngq", "link.gif", "link.gif", false, "link.gif"},
        {"hardLinkOfTheScene", "scene.ngq", "hard.gif", "hard.gif", true, "hard.gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        const std::string scene = WriteScene(c.scene, lines_);
        if (c.alias && c.hardLink)
            fs::create_hard_link(scene, Path(c.alias));
        else if (c.alias)
            fs::create_symlink(scene, Path(c.alias));
        const std::string sceneBytes = Content(scene);
        const auto before = Files();

        const RunResult run = RunRender({scene, "-o", Path(c.output)});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
                  "nightglow-render: the output '" + Path(c.refused) + "' is the scene file itself");
        EXPECT_EQ(Content(scene), sceneBytes);
        EXPECT_EQ(Files(), before); // not even the numbered names before the scene's
    }
}

TEST_F(Output, shouldRefuseAnOutputThatIsTheFileOnStandardInput)
{
    const std::string scene = WriteScene("scene.gif", lines_);
    const RunResult run = RunRender({"-", "-o", scene}, scene);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(Content(scene).size(), 3 * (820 + 2u));
}

TEST_F(Output, shouldKeepTheModeOfTheFileItReplaces)
{
    const std::string scene = WriteScene("s.ngq", lines_);
    for (const mode_t mode : {0600, 0640}) {
        ASSERT_EQ(RunRender({scene, "-o", Path("show.gif")}).status, 0);
        ASSERT_EQ(::chmod(Path("show.gif").c_str(), mode), 0);
        ASSERT_EQ(RunRender({scene, "-o", Path("show.gif"), "--fps", "5"}).status, 0);
        struct stat info {};
        ASSERT_EQ(::stat(Path("show.gif").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
        EXPECT_EQ(ReadGif(Path("show.gif")).frames.at(0).delay, 20); // the new content
    }
}

TEST_F(Output, shouldWriteTheFileALinkPointsTo)
{
    const std::string scene = WriteScene("s.ngq", lines_);
    fs::create_directory(Path("shows"));
    WriteScene("shows/winter.gif", {"old"});
    fs::create_symlink("shows/winter.gif", Path("latest.gif"));

    const RunResult run = RunRender({scene, "-o", Path("latest.gif")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(Path("latest.gif")));
    EXPECT_EQ(ReadGif(Path("shows/winter.gif")).frames.size(), 3u);
    EXPECT_EQ(Files(), (std::vector<std::string>{"latest.gif", "s.ngq", "shows"}));
}

TEST_F(Output, shouldRefuseALinkPlantedByAnotherUserInASharedStickyFolder)
{
    const passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    if (!nobody)
        GTEST_SKIP() << "needs root to give a link to another user";
    const std::string scene = WriteScene("s.ngq", lines_);
    const std::string shared = Path("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0); // root's, like /tmp
    const std::string victim = WriteScene("bashrc", {"precious"});
    const std::string link = shared + "/show.gif";
    fs::create_symlink(victim, link);
    ASSERT_EQ(::lchown(link.c_str(), nobody->pw_uid, nobody->pw_gid), 0);

    const RunResult run = RunRender({scene, "-o", link});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "nightglow-render: Cannot create file " + link
                           + ": it is another user's link in a folder others can write.\n");
    EXPECT_EQ(Content(victim), "precious\r\n");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::directory_iterator(shared)->path().filename(), "show.gif");
}

TEST_F(Output, shouldTakeNamesUpToTheFileSystemsLimit)
{
    const std::string scene = WriteScene("s.ngq", lines_);
    for (const std::size_t length : {240u, 250u, 251u, 255u}) {
        const std::string name = std::string(length - 4, 'n') + ".gif";
        const RunResult run = RunRender({scene, "-o", Path(name)});
        EXPECT_EQ(run.status, 0) << length << ": " << run.err;
        EXPECT_EQ(ReadGif(Path(name)).frames.size(), 3u) << length;
        fs::remove(Path(name));
    }
    EXPECT_EQ(Files(), (std::vector<std::string>{"s.ngq"}));
}

TEST_F(Output, shouldReportAFileSizeLimitAndLeaveNothing)
{
    // Random frames: far more than 8 KB of GIF.
    std::vector<std::string> lines;
    for (unsigned i = 0; i < 40; ++i)
        lines.push_back(RandomLine(i));
    const std::string scene = WriteScene("s.ngq", lines);
    WriteScene("show.gif", {"old"});
    const auto before = Files();

    // The limit passes to the child as ulimit -f does; this process writes nothing meanwhile.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const rlimit small{8192, old.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const RunResult run = RunRender({scene, "-o", Path("show.gif")});
    ::setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "nightglow-render: Stream write error on " + Path("show.gif") + ": File too large.\n");
    EXPECT_EQ(Content(Path("show.gif")), "old\r\n");
    EXPECT_EQ(Files(), before);
}

// The scene "-" is read from standard input exactly as a file: here through a pipe.
TEST_F(Output, shouldReadTheSceneFromStandardInputAsAFile)
{
    // Line ends of every kind, and a NUL that ends the scene.
    const std::string text = lines_[0] + "\r\n" + lines_[1] + "\n" + lines_[2] + "\r" + std::string(1, '\0') + "junk";
    const std::string scene = Path("s.ngq");
    std::ofstream(scene, std::ios::binary) << text;
    ASSERT_EQ(RunRender({scene, "-o", Path("file.gif")}).status, 0);

    const std::string pipe = Path("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(pipe, std::ios::binary) << text; });
    const RunResult run = RunRender({"-", "-o", Path("piped.gif")}, pipe);
    writer.join();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadGif(Path("piped.gif")).frames.size(), 3u);
    EXPECT_EQ(Content(Path("piped.gif")), Content(Path("file.gif")));

    const RunResult empty = RunRender({"-", "-o", Path("empty.gif")});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "nightglow-render: There is nothing to render.\n");
}

// Nothing past the NUL is read: a writer that never stops sees the renderer finish.
TEST_F(Output, shouldStopReadingStandardInputAtTheFirstNul)
{
    const std::string pipe = Path("endless");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    constexpr std::size_t kEnough = std::size_t{8} << 20; // far more than one read before the NUL
    std::size_t sent = 0;
    std::thread writer([&] {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr); // a closed pipe fails the write instead
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
        const std::string head = lines_[0] + "\n" + std::string(1, '\0');
        const std::string more(65536, 'x');
        for (ssize_t n = ::write(fd, head.data(), head.size()); n > 0 && sent < kEnough;
             n = ::write(fd, more.data(), more.size()))
            sent += static_cast<std::size_t>(n);
        ::close(fd);
    });
    const RunResult run = RunRender({"-", "-o", Path("one.gif")}, pipe);
    writer.join();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadGif(Path("one.gif")).frames.size(), 1u);
    EXPECT_LT(sent, kEnough); // the renderer closed the pipe
}

// A pipe tells no size, so a scene on standard input is taken up to a limit and refused past
// it, however long the writer goes on. Here with a limit of ten frames, read in this process.
TEST_F(Output, shouldTakeAPipedSceneUpToTheLimitAndRefuseOneLargerInWords)
{
    constexpr std::size_t kLimit = 10 * (kGridCells + 2);
    const std::string frame = std::string(kGridCells, 'A') + "\r\n";
    const struct {
        const char* what;
        std::size_t bytes; // what the writer sends before it closes; 0: until the reader is gone
    } cases[] = {{"exactly the limit", kLimit}, {"one byte more", kLimit + 1}, {"endless", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        std::thread writer([&, in = ends[1]] {
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            ::pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr); // a closed pipe fails the write instead
            std::string text;
            while (text.size() < std::max(c.bytes, std::size_t{65536}))
                text += frame;
            if (c.bytes > 0)
                text.resize(c.bytes);
            do {
                for (std::size_t at = 0; at < text.size();) {
                    const ssize_t n = ::write(in, text.data() + at, text.size() - at);
                    if (n <= 0) {
                        ::close(in);
                        return;
                    }
                    at += static_cast<std::size_t>(n);
                }
            } while (c.bytes == 0);
            ::close(in);
        });
        const int standardInput = ::dup(STDIN_FILENO);
        ::dup2(ends[0], STDIN_FILENO);
        ::close(ends[0]);
        std::string refusal;
        int frames = -1;
        try {
            frames = ReadScene("-", kLimit).Count();
        } catch (const Error& e) {
            refusal = e.what();
        }
        ::dup2(standardInput, STDIN_FILENO); // the pipe's last reader goes: the writer stops
        ::close(standardInput);
        writer.join();
        if (c.bytes == kLimit) {
            EXPECT_EQ(frames, 10);
            EXPECT_EQ(refusal, "");
        } else {
            EXPECT_EQ(refusal, "The scene on standard input is larger than a scene of 10 frames (8220 bytes)");
        }
    }
}

} // namespace
} // namespace nightglow::render::test
