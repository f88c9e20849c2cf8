#include "core/atomic_file.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nightglow {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// The writer's ordered steps as they happen, after the system calls themselves; can play a
// file system without unnamed files.
class RecordingCalls : public AtomicFileCalls {
public:
    explicit RecordingCalls(bool unnamedFiles = true) : unnamedFiles_(unnamedFiles) {}

    int OpenUnnamed(int folder, mode_t mode) override
    {
        if (!unnamedFiles_) {
            errno = EOPNOTSUPP;
            return -1;
        }
        return AtomicFileCalls::OpenUnnamed(folder, mode);
    }
    int Sync(int fd) override
    {
        struct stat info {};
        ::fstat(fd, &info);
        steps.push_back(S_ISDIR(info.st_mode) ? "sync folder" : "sync file");
        if (failFileSync && !S_ISDIR(info.st_mode)) {
            errno = EIO;
            return -1;
        }
        return AtomicFileCalls::Sync(fd);
    }
    int Link(int fd, int folder, const char* as) override
    {
        steps.push_back("link");
        return AtomicFileCalls::Link(fd, folder, as);
    }
    int Rename(int folder, const char* from, const char* to) override
    {
        steps.push_back("rename");
        return AtomicFileCalls::Rename(folder, from, to);
    }

    std::vector<std::string> steps;
    bool failFileSync = false; // as a disk that fails to store the content

private:
    bool unnamedFiles_;
};

class AtomicFile : public ScratchFolder {
protected:
    // Writes in a child under `limits`, ignoring SIGXFSZ as the programs do; nullopt when
    // the child did not get as far as an answer.
    static std::optional<AtomicWriteStatus> WriteInChild(const std::string& path, const std::string& bytes,
                                                         const ChildLimits& limits = {})
    {
        const int status = RunInChild(limits, [&] {
            IgnoreFileSizeLimitSignal();
            return static_cast<int>(WriteFileAtomically(path, bytes).status);
        });
        if (status < 0 || status > static_cast<int>(AtomicWriteStatus::WriteError))
            return std::nullopt;
        return static_cast<AtomicWriteStatus>(status);
    }
};

TEST_F(AtomicFile, saveKeepsPermissionsAndWritesThroughASymbolicLink)
{
    const std::string real = Path("real.ngq");
    const std::string link = Path("link.ngq");
    WriteBytes(real, "old\r\n");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    fs::create_symlink(real, link);

    ASSERT_TRUE(WriteFileAtomically(link, "new\r\n"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(real), "new\r\n");
    EXPECT_EQ(Permissions(real), 0640u);
}

TEST_F(AtomicFile, shortWriteOfANewFileLeavesNoFile)
{
    const std::string path = Path("new.ngq");
    EXPECT_EQ(WriteInChild(path, std::string(820, 'D'), {.fileSize = 100}), AtomicWriteStatus::WriteError);
    EXPECT_EQ(Entries(dir_), Names{});
}

// A save killed at any moment, as by a power cut or an impatient user, leaves the old scene
// or the new one and no temporary file.
TEST_F(AtomicFile, killedSaveLeavesTheOldOrTheNewSceneAndNothingElse)
{
    const std::string path = Path("scene.ngq");
    std::string oldText;
    std::string newText;
    for (int i = 0; i < 20000; ++i) {
        oldText.append(820, static_cast<char>('A' + i % 9)).append("\r\n");
        newText.append(820, static_cast<char>('I' - i % 7)).append("\r\n");
    }

    // The kills are spread over the time one save takes here.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(WriteFileAtomically(path, newText));
    const auto saveTime =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay(0, saveTime.count() * 5 / 4);

    int keptOld = 0;
    int gotNew = 0;
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(WriteFileAtomically(path, oldText));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            (void)!::write(ready[1], "!", 1);
            ::_exit(WriteFileAtomically(path, newText) ? 0 : 1);
        }
        ::close(ready[1]);
        char byte = 0;
        (void)!::read(ready[0], &byte, 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(Entries(dir_), Names{"scene.ngq"});
        const std::string text = ReadBytes(path);
        EXPECT_TRUE(text == oldText || text == newText) << text.size() << " bytes";
        (text == newText ? gotNew : keptOld) += 1;
    }
    RecordProperty("kept_old", keptOld);
    RecordProperty("got_new", gotNew);
}

// Whoever may change a folder's entries may swap a scene there for a link to any file of the
// user who saves it; such a link is refused, while links that only the user or root could
// have made are followed.
TEST_F(AtomicFile, linkIsFollowedOnlyWhereNoOtherUserCouldHavePointedIt)
{
    const passwd* nobody = NobodyWhenRoot();
    if (!nobody)
        GTEST_SKIP() << "needs root to give a link and a folder to another user";
    struct Case {
        const char* name;
        mode_t folderMode;
        bool folderOfNobody;
        bool linkOfNobody;
        bool followed;
    };
    const Case cases[] = {
        {"planted by another user in a shared sticky folder", 01777, false, true, false},
        {"another user's link in a world-writable folder", 0777, false, true, false},
        {"another user's link in a team folder", 02770, false, true, false},
        {"the link of the sticky folder's owner, one more user", 01777, true, true, false},
        {"another user's link in that user's own folder", 0755, true, true, false},
        {"the saver's own link in a shared sticky folder", 01777, false, false, true},
        {"the saver's own link in another user's team folder", 02770, true, false, true},
        {"another user's link in a folder only root may change", 0755, false, true, true},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir_ / ("shared" + std::to_string(++row));
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        if (c.folderOfNobody) {
            ASSERT_EQ(::chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        const std::string victim = Path("victim" + std::to_string(row));
        WriteBytes(victim, "precious\r\n");
        const std::string link = (folder / "scene.ngq").string();
        fs::create_symlink(victim, link);
        if (c.linkOfNobody) {
            ASSERT_EQ(::lchown(link.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }

        const AtomicWriteResult result = WriteFileAtomically(link, "new\r\n");
        if (c.followed) {
            EXPECT_TRUE(result);
            EXPECT_EQ(ReadBytes(victim), "new\r\n");
        } else {
            EXPECT_EQ(result.status, AtomicWriteStatus::CannotCreate);
            EXPECT_TRUE(result.untrustedLink);
            EXPECT_EQ(ReadBytes(victim), "precious\r\n");
        }
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(Entries(folder), Names{"scene.ngq"});
        // Save As to a new name in the same folder still works.
        EXPECT_TRUE(WriteFileAtomically((folder / "new.ngq").string(), "new\r\n"));
    }
}

TEST_F(AtomicFile, saveKeepsOwnerGroupModeAndHardLinks)
{
    // As root the file goes to nobody and the group daemon; others keep their own ids.
    const passwd* nobody = NobodyWhenRoot();
    const group* daemon = nobody ? ::getgrnam("daemon") : nullptr;
    for (const bool hardLinked : {false, true}) {
        SCOPED_TRACE(hardLinked ? "hard-linked" : "single name");
        const std::string path = Path("scene.ngq");
        const std::string other = Path("other-name.ngq");
        WriteBytes(path, "old line\r\n");
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        if (nobody && daemon) {
            ASSERT_EQ(::chown(path.c_str(), nobody->pw_uid, daemon->gr_gid), 0);
        }
        if (hardLinked) {
            ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
        }
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);

        ASSERT_TRUE(WriteFileAtomically(path, "new\r\n"));
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(ReadBytes(path), "new\r\n");
        EXPECT_EQ(after.st_mode & 07777, 0640u);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        if (hardLinked) {
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_nlink, 2u);
            EXPECT_EQ(ReadBytes(other), "new\r\n");
        }
        EXPECT_EQ(Entries(dir_).size(), hardLinked ? 2u : 1u);
        fs::remove(path);
        fs::remove(other);
    }
}

// Written in place, a save that falls short or fails to flush must put the old bytes back.
TEST_F(AtomicFile, shortWriteInPlaceRestoresTheOldScene)
{
    const std::string path = Path("scene.ngq");
    const std::string other = Path("other-name.ngq");
    const std::string old = std::string(820, 'B') + "\r\n";
    WriteBytes(path, old);
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    EXPECT_EQ(WriteInChild(path, std::string(8220, 'D'), {.fileSize = 4096}), AtomicWriteStatus::WriteError);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(ReadBytes(other), old);

    // The content is all in place when the flush fails.
    RecordingCalls failingDisk;
    failingDisk.failFileSync = true;
    EXPECT_EQ(WriteFileAtomically(path, std::string(8220, 'D'), {.calls = &failingDisk}).status,
              AtomicWriteStatus::WriteError);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(ReadBytes(other), old);
}

// A shared folder: the file is writable, but the folder takes no new file or refuses to let
// this user replace one. The save writes in place and leaves nothing else behind.
TEST_F(AtomicFile, writableFileInAFolderThatAllowsNoReplacementIsSavedInPlace)
{
    if (!NobodyWhenRoot())
        GTEST_SKIP() << "needs root to give a folder to another user and a child that drops to nobody";
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    struct Case {
        const char* name;
        mode_t folderMode;
    };
    const Case cases[] = {
        {"read-only folder", 0755},
        {"sticky folder where the final rename is refused", 01777},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir_ / ("folder" + std::to_string(++row));
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        const std::string path = (folder / "scene.ngq").string();
        WriteBytes(path, "a longer old line\r\n");
        ASSERT_EQ(::chmod(path.c_str(), 0666), 0);

        EXPECT_EQ(WriteInChild(path, "new\r\n", {.asNobody = true}), AtomicWriteStatus::Written);
        EXPECT_EQ(ReadBytes(path), "new\r\n");
        EXPECT_EQ(Entries(folder), Names{"scene.ngq"});
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 0u);

        EXPECT_EQ(WriteInChild(path, std::string(5000, 'E'), {.fileSize = 4096, .asNobody = true}),
                  AtomicWriteStatus::WriteError);
        EXPECT_EQ(ReadBytes(path), "new\r\n");
        EXPECT_EQ(Entries(folder), Names{"scene.ngq"});
    }
}

// The store makes its file 0600 whatever the umask; a scene follows the umask like open(2).
TEST_F(AtomicFile, newFileModeFollowsTheOptions)
{
    struct Case {
        const char* name;
        AtomicWriteOptions options;
        mode_t umask;
        mode_t mode;
    };
    const Case cases[] = {
        {"scene under umask 027", {}, 027, 0640},
        {"exact 0600 under umask 0", {.newFileMode = 0600, .applyUmask = false}, 0, 0600},
        {"exact 0644 under umask 077", {.newFileMode = 0644, .applyUmask = false}, 077, 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("new-file");
        const ScopedUmask mask(c.umask);
        ASSERT_TRUE(WriteFileAtomically(path, "bytes", c.options));
        EXPECT_EQ(Permissions(path), c.mode);
        EXPECT_EQ(ReadBytes(path), "bytes");
        fs::remove(path);
    }
    const AtomicWriteResult missing = WriteFileAtomically(Path("no/folder"), "x");
    EXPECT_EQ(missing.status, AtomicWriteStatus::CannotCreate);
    EXPECT_EQ(missing.error, ENOENT);
}

// The content reaches the disk before any name points at it, and the name before the
// writer reports success; in place, the file is flushed once its bytes are all there.
TEST_F(AtomicFile, contentIsFlushedBeforeItIsNamedAndTheFolderAfter)
{
    using Steps = std::vector<std::string>;
    struct Case {
        const char* name;
        bool unnamedFiles;
        bool existing;
        bool hardLinked;
        Steps steps;
    };
    const Case cases[] = {
        {"new file, unnamed content", true, false, false, {"sync file", "link", "sync folder"}},
        {"replacement, unnamed content", true, true, false, {"sync file", "link", "rename", "sync folder"}},
        {"new file, named content", false, false, false, {"sync file", "rename", "sync folder"}},
        {"replacement, named content", false, true, false, {"sync file", "rename", "sync folder"}},
        {"hard-linked file, in place", true, true, true, {"sync file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("scene.ngq");
        if (c.existing)
            WriteBytes(path, "old");
        if (c.hardLinked) {
            ASSERT_EQ(::link(path.c_str(), Path("other-name").c_str()), 0);
        }
        RecordingCalls calls(c.unnamedFiles);
        EXPECT_TRUE(WriteFileAtomically(path, "new", {.calls = &calls}));
        EXPECT_EQ(calls.steps, c.steps);
        EXPECT_EQ(ReadBytes(path), "new");
        fs::remove(path);
        fs::remove(Path("other-name"));
    }
}

// Both ways of making the content (unnamed, and named where the file system has no unnamed
// files) for a new file and over an old one.
TEST_F(AtomicFile, streamedPiecesAppearOnlyOnCommitAndAnAbandonedWriterLeavesNothing)
{
    for (const bool unnamedFiles : {true, false}) {
        SCOPED_TRACE(unnamedFiles ? "unnamed content" : "named content");
        RecordingCalls calls(unnamedFiles);
        const std::string path = Path("out.gif");
        {
            AtomicFileWriter abandoned(path, {.calls = &calls});
            ASSERT_TRUE(abandoned);
            EXPECT_TRUE(abandoned.Write("never"));
        }
        EXPECT_EQ(Entries(dir_), Names{});

        for (const char* old : {"", "old content"}) {
            if (*old)
                WriteBytes(path, old);
            AtomicFileWriter writer(path, {.calls = &calls});
            ASSERT_TRUE(writer);
            EXPECT_TRUE(writer.Write("GIF89a"));
            EXPECT_TRUE(writer.Write(std::string(100000, 'x')));
            EXPECT_TRUE(writer.Write(""));
            EXPECT_EQ(ReadBytes(path), old);
            EXPECT_TRUE(writer.Commit());
            EXPECT_EQ(ReadBytes(path), "GIF89a" + std::string(100000, 'x'));
            EXPECT_EQ(Entries(dir_), Names{"out.gif"});
            EXPECT_FALSE(writer.Write("late"));
        }
        {
            AtomicFileWriter abandoned(path, {.calls = &calls});
            EXPECT_TRUE(abandoned.Write("never"));
        }
        EXPECT_EQ(ReadBytes(path), "GIF89a" + std::string(100000, 'x'));
        EXPECT_EQ(Entries(dir_), Names{"out.gif"});
        fs::remove(path);
    }
}

// The hidden temporary name must fit a folder entry whatever the target's length.
TEST_F(AtomicFile, namesUpToTheFileSystemsLimitAreWrittenAndReplaced)
{
    for (const bool unnamedFiles : {true, false}) {
        for (const std::size_t length : {240u, 250u, 251u, 255u}) {
            SCOPED_TRACE((unnamedFiles ? "unnamed content, " : "named content, ") + std::to_string(length));
            RecordingCalls calls(unnamedFiles);
            const std::string name(length, 'n');
            const std::string path = Path(name);
            for (const char* content : {"first", "second"}) {
                struct stat before {};
                const bool existed = ::stat(path.c_str(), &before) == 0;
                EXPECT_TRUE(WriteFileAtomically(path, content, {.calls = &calls}));
                EXPECT_EQ(ReadBytes(path), content);
                EXPECT_EQ(Entries(dir_), Names{name});
                struct stat after {};
                ASSERT_EQ(::stat(path.c_str(), &after), 0);
                if (existed) {
                    EXPECT_NE(after.st_ino, before.st_ino); // replaced whole, not written in place
                }
            }
            fs::remove(path);
        }
    }
}

} // namespace
} // namespace nightglow
