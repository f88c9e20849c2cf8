#include "core/atomic_file.h"
#include "core/error.h"
#include "core/frame_list.h"
#include "core/scene_file.h"
#include "tests/support/expect_error.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nightglow {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

Lines LinesOf(const FrameList& list)
{
    Lines lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.emplace_back(list.Get(i));
    return lines;
}

FrameList ListOf(const Lines& lines)
{
    FrameList list;
    for (const auto& line : lines)
        list.Add(line);
    return list;
}

Lines SplitSceneText(const std::string& text)
{
    Lines lines;
    ForEachSceneLine(text, [&](std::size_t offset, std::size_t size) { lines.push_back(text.substr(offset, size)); });
    return lines;
}

using SceneFile = ScratchFolder;

TEST(SceneText, splitsAtEveryLineBreakForm)
{
    struct Case {
        const char* name;
        std::string bytes;
        Lines lines;
    };
    const Case cases[] = {
        {"CR LF", "AB\r\nCD\r\n", {"AB", "CD"}},
        {"LF without final break", "AB\nCD", {"AB", "CD"}},
        {"CR alone", "AB\rCD\r\n", {"AB", "CD"}},
        {"LF CR is two breaks", "AB\n\rCD", {"AB", "", "CD"}},
        {"two breaks at the end", "AB\r\n\r\n", {"AB", ""}},
        {"NUL ends the text", std::string("AB\0CD\r\n", 7), {"AB"}},
        {"starts with NUL", std::string("\0AB", 3), {}},
        {"empty", "", {}},
        {"only a break", "\r\n", {""}},
        {"other bytes untouched", " a\t\x7f\xff \r\n", {" a\t\x7f\xff "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitSceneText(c.bytes), c.lines);
    }
}

TEST_F(SceneFile, savesEveryLineWithCrLf)
{
    struct Case {
        const char* name;
        Lines lines;
        std::string bytes;
    };
    const Case cases[] = {
        {"two lines", {"AB", "CD"}, "AB\r\nCD\r\n"},
        {"one empty line", {""}, "\r\n"},
        {"empty list", {}, ""},
        {"frame", {std::string(820, 'I')}, std::string(820, 'I') + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("scene.ngq");
        ListOf(c.lines).SaveToFile(path);
        EXPECT_EQ(ReadBytes(path), c.bytes);
        FrameList loaded;
        loaded.Add("stale");
        loaded.LoadFromFile(path);
        EXPECT_EQ(LinesOf(loaded), c.lines);
    }
}

TEST_F(SceneFile, saveReplacesALongerFileAndWritesCrLfForLf)
{
    const std::string path = Path("scene.ngq");
    WriteBytes(path, "AB\nCD\n" + std::string(5000, 'x'));
    FrameList list;
    list.LoadFromFile(path);
    list.Delete(2);
    list.SaveToFile(path);
    EXPECT_EQ(ReadBytes(path), "AB\r\nCD\r\n");
    EXPECT_EQ(Entries(dir_), Lines{"scene.ngq"}); // no temporary file left behind
}

TEST_F(SceneFile, loadedLinesEditAndSaveExactly)
{
    const std::string path = Path("scene.ngq");
    WriteBytes(path, "AB\nCD\r\n\r\nEF\rGH");
    FrameList list;
    list.LoadFromFile(path);
    list.Put(1, list.Get(3));
    list.Delete(0);
    list.Add("IJ");
    EXPECT_EQ(LinesOf(list), (Lines{"EF", "", "EF", "GH", "IJ"}));
    list.SaveToFile(path);
    EXPECT_EQ(ReadBytes(path), "EF\r\n\r\nEF\r\nGH\r\nIJ\r\n");
}

TEST_F(SceneFile, failedLoadKeepsTheListAndNamesThePath)
{
    FrameList list;
    list.Add("kept");
    for (const std::string& path : {Path("missing.ngq"), dir_.string()}) {
        SCOPED_TRACE(path);
        ExpectError([&] { list.LoadFromFile(path); }, "Cannot open file " + path);
        EXPECT_EQ(LinesOf(list), Lines{"kept"});
    }
}

TEST_F(SceneFile, saveWhereNoFileCanBeCreatedFails)
{
    const std::string path = Path("no/such/folder/scene.ngq");
    ExpectError([&] { ListOf({"A"}).SaveToFile(path); }, "Cannot create file " + path);
    ExpectError([&] { ListOf({"A"}).SaveToFile(dir_.string()); }, "Cannot create file " + dir_.string());
    // A FIFO is no scene: refused at once, neither opened nor replaced.
    const std::string fifo = Path("fifo.ngq");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    ExpectError([&] { ListOf({"A"}).SaveToFile(fifo); }, "Cannot create file " + fifo);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// A scene swapped for another user's link is refused in words, and the file it points at kept.
TEST_F(SceneFile, saveThroughAnotherUsersLinkSaysWhyItIsRefused)
{
    const passwd* nobody = NobodyWhenRoot();
    if (!nobody)
        GTEST_SKIP() << "needs root to give a link to another user";
    const fs::path team = dir_ / "team";
    ASSERT_EQ(::mkdir(team.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(team.c_str(), 02770), 0);
    const std::string victim = Path("private.ngq");
    WriteBytes(victim, "precious\r\n");
    const std::string link = (team / "show.ngq").string();
    fs::create_symlink(victim, link);
    ASSERT_EQ(::lchown(link.c_str(), nobody->pw_uid, nobody->pw_gid), 0);

    ExpectError([&] { ListOf({"A"}).SaveToFile(link); },
                "Cannot create file " + link + ": it is another user's link in a folder others can write");
    EXPECT_EQ(ReadBytes(victim), "precious\r\n");
}

// A lock held by another process, taken with the real flock(1): `user` is empty for this
// user, else the account it runs as. Released (the holder's process group ended) on scope exit.
class LockHolder {
public:
    LockHolder(const std::string& path, const char* mode, const char* user)
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            test_support::DefaultSignals::InForkedChild();
            ::setpgid(0, 0);
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            const char* flock[] = {"flock", mode, path.c_str(), "sh", "-c", "echo locked; exec sleep 600", nullptr};
            if (*user) {
                const std::string uid = std::string("--reuid=") + user;
                const char* asUser[] = {"setpriv",
                                        uid.c_str(),
                                        "--regid=nogroup",
                                        "--clear-groups",
                                        "flock",
                                        mode,
                                        path.c_str(),
                                        "sh",
                                        "-c",
                                        "echo locked; exec sleep 600",
                                        nullptr};
                ::execvp("setpriv", const_cast<char**>(asUser));
            } else {
                ::execvp("flock", const_cast<char**>(flock));
            }
            ::_exit(127);
        }
        ::close(out[1]);
        char said[8] = {};
        locked_ = pid_ > 0 && ::read(out[0], said, 6) == 6 && std::string(said) == "locked";
        ::close(out[0]);
    }
    ~LockHolder()
    {
        if (pid_ > 0) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool Locked() const { return locked_; }

private:
    pid_t pid_ = -1;
    bool locked_ = false;
};

// Reading takes no lock and saving replaces the file whole, so neither another reader nor a
// lock that anyone who can read the scene may take keeps its owner from opening or saving it.
TEST_F(SceneFile, locksOfOtherProcessesNeitherStopReadingNorSaving)
{
    struct Case {
        const char* name;
        const char* mode;
        const char* user;
    };
    const Case cases[] = {
        {"another reader's shared lock", "-s", ""},
        {"an exclusive lock", "-x", ""},
        {"another user's exclusive lock on a 0644 scene", "-x", "nobody"},
    };
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.user && !NobodyWhenRoot())
            continue; // only root may start the holder as another user (CI runs as root)
        const std::string path = Path("scene.ngq");
        WriteBytes(path, "AB\r\n");
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        LockHolder holder(path, c.mode, c.user);
        ASSERT_TRUE(holder.Locked());

        FrameList list;
        EXPECT_NO_THROW(list.LoadFromFile(path));
        EXPECT_EQ(LinesOf(list), Lines{"AB"});
        EXPECT_NO_THROW(ListOf({"CD"}).SaveToFile(path));
        EXPECT_EQ(ReadBytes(path), "CD\r\n");
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0644u);
        EXPECT_EQ(info.st_uid, ::geteuid());
    }
}

// Players of one scene started together, as a screen saver does on every screen at once.
TEST_F(SceneFile, processesReadingOneSceneAtOnceAllGetIt)
{
    const std::string path = Path("scene.ngq");
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text.append(820, static_cast<char>('A' + i % 9)).append("\r\n");
    WriteBytes(path, text);
    std::vector<pid_t> readers;
    for (int reader = 0; reader < 4; ++reader) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int round = 0; round < 20; ++round) {
                FrameList list;
                try {
                    list.LoadFromFile(path);
                } catch (const Error&) {
                    ::_exit(1);
                }
                if (list.Count() != 10000)
                    ::_exit(2);
            }
            ::_exit(0);
        }
        readers.push_back(pid);
    }
    for (const pid_t pid : readers) {
        int status = -1;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "reader " << pid << " status " << status;
    }
}

// A scene costs its text up to the first NUL plus 8 bytes a line: loaded in a child whose
// address space allows that and 128 MB besides, these must load, however large the file.
TEST_F(SceneFile, loadingCostsTheTextBeforeTheFirstNulAndEightBytesALine)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit here";
#endif
    struct Case {
        const char* name;
        std::string start; // written first; the file is then made `size` bytes long with NULs
        off_t size;
        std::size_t lines;
        std::size_t textBytes;
    };
    constexpr off_t k8GB = off_t{8} << 30;
    const Case cases[] = {
        {"8 GB starting with a NUL", "", k8GB, 0, 0},
        {"a frame, then NULs to 8 GB", "AB\r\n", k8GB, 1, 4},
        {"64 MB of bare line breaks", std::string(64 << 20, '\n'), 64 << 20, 64 << 20, 64 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("scene.ngq");
        WriteBytes(path, c.start);
        ASSERT_EQ(::truncate(path.c_str(), c.size), 0);
        const rlim_t bound = c.textBytes + 8 * c.lines + (rlim_t{128} << 20);
        const int status = RunInChild({.memory = bound}, [&] {
            FrameList list;
            try {
                list.LoadFromFile(path);
            } catch (...) {
                return 1;
            }
            return static_cast<std::size_t>(list.Count()) == c.lines ? 0 : 2;
        });
        EXPECT_EQ(status, 0);
        fs::remove(path);
    }
}

// In a child of its own: a small tmpfs at `folder` that only this child sees, so that a real
// file system can be filled without touching the machine's.
bool MountSmallFileSystem(const fs::path& folder)
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
}

// Takes the rest of a file system's room.
void FillUp(const fs::path& folder)
{
    const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
    const std::string piece(4096, 'x');
    while (::write(fd, piece.data(), piece.size()) > 0) {}
    ::close(fd);
}

// A full disk: the write falls short. The scene already on disk survives byte for byte, and
// the message says which file and why.
TEST_F(SceneFile, shortWriteLeavesTheOldSceneIntactAndSaysWhy)
{
    const std::string old = std::string(820, 'B') + "\r\n" + std::string(820, 'C') + "\r\n";
    FrameList big;
    for (int i = 0; i < 10; ++i)
        big.Add(std::string(820, 'D'));
    struct Case {
        const char* name;
        bool fullFileSystem; // else a file-size limit (ulimit -f)
        int error;
    };
    for (const Case c : {Case{"file-size limit", false, EFBIG}, Case{"full file system", true, ENOSPC}}) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir_ / (c.fullFileSystem ? "disk" : "limited");
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        const std::string path = (folder / "scene.ngq").string();
        // What the child saw, kept outside the file system that only it sees.
        const std::string said = Path("said"), after = Path("after"), left = Path("left");
        const int status = RunInChild({.fileSize = c.fullFileSystem ? RLIM_INFINITY : 4096}, [&] {
            IgnoreFileSizeLimitSignal();
            if (c.fullFileSystem && !MountSmallFileSystem(folder))
                return 77;
            WriteBytes(path, old);
            if (c.fullFileSystem)
                FillUp(folder);
            try {
                big.SaveToFile(path);
            } catch (const Error& error) {
                WriteBytes(said, error.what());
            }
            WriteBytes(after, ReadBytes(path));
            std::string names;
            for (const std::string& name : Entries(folder))
                names += name + " ";
            WriteBytes(left, names);
            return 0;
        });
        if (status == 77)
            GTEST_SKIP() << "needs root to mount a small file system in a mount namespace of its own";
        ASSERT_EQ(status, 0);
        EXPECT_EQ(ReadBytes(said), "Stream write error on " + path + ": " + std::strerror(c.error));
        EXPECT_EQ(ReadBytes(after), old);
        EXPECT_EQ(ReadBytes(left), c.fullFileSystem ? "filler scene.ngq " : "scene.ngq ");
    }
}

} // namespace
} // namespace nightglow
