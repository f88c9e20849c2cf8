/*
 * Checks the helpers for per-user folders on a real file system: which path a base folder resolves
 * to, which folders count as private, and how a file inside one is replaced. The folder tests
 * build their trees under a scratch path, open a folder with OpenPrivateFolder and pass the
 * descriptor it fills, plus a bare file name, to ReplaceInFolder. Environment, umask and file-size
 * limit belong to the whole process, so they are changed through scoped objects or in a child.
 */
#include "core/atomic_file.h"
#include "core/user_folders.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/store_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nightglow {
namespace {

namespace fs = std::filesystem;

TEST(XdgBaseFolder, takesAnAbsoluteVariableElseTheHomeFolder)
{
    struct Case {
        const char* name;
        XdgBase base;
        const char* variable; // XDG_CONFIG_HOME or XDG_STATE_HOME
        const char* home;
        std::string expected;
    };
    // The password entry gives the expected home where HOME is unset or empty. Its folder is
    // copied into a string because a later getpwuid() may overwrite the entry.
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    const std::string own = user->pw_dir;
    const Case cases[] = {
        {"ConfigSet", XdgBase::Config, "/cfg", "/home/ann", "/cfg"},
        {"ConfigUnset", XdgBase::Config, nullptr, "/home/ann", "/home/ann/.config"},
        {"ConfigRelative", XdgBase::Config, "cfg", "/home/ann", "/home/ann/.config"},
        {"StateSet", XdgBase::State, "/st", "/home/ann", "/st"},
        {"StateEmpty", XdgBase::State, "", "/home/ann", "/home/ann/.local/state"},
        {"StateRelative", XdgBase::State, "st", "/home/ann", "/home/ann/.local/state"},
        {"StateWithoutHome", XdgBase::State, nullptr, nullptr, own + "/.local/state"},
        {"ConfigEmptyHome", XdgBase::Config, nullptr, "", own + "/.config"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedEnv home("HOME", c.home);
        // The variable of the other base gets an absolute path, so a lookup that read the wrong
        // one would return "/other" and fail the row.
        const ScopedEnv config("XDG_CONFIG_HOME", c.base == XdgBase::Config ? c.variable : "/other");
        const ScopedEnv state("XDG_STATE_HOME", c.base == XdgBase::State ? c.variable : "/other");
        EXPECT_EQ(XdgBaseFolder(c.base), c.expected);
    }
}

using PrivateFolder = ScratchFolder;

TEST_F(PrivateFolder, missingFoldersAreMadeForThisUserAloneWhateverTheUmask)
{
    const std::string folder = Path("a/b/nightglow");
    // With no umask the folders show the very mode they were made with; a usual 022 would turn a
    // careless 0777 into 0755.
    const ScopedUmask mask(0);
    FileDescriptor open;
    ASSERT_EQ(OpenPrivateFolder(folder, open), 0);
    EXPECT_TRUE(open);
    // The parents made on the way are held to the same mode as the last folder.
    for (const std::string& made : {Path("a"), Path("a/b"), folder})
        EXPECT_EQ(Permissions(made), 0700u) << made;
    EXPECT_EQ(MakePrivateFolder(folder), 0) << "made once, used again";
}

// A folder prepared by someone else (or open to others) could hold their links and files.
TEST_F(PrivateFolder, anExistingFolderIsUsedOnlyWhenItIsTheUsersAndClosedToOthers)
{
    struct Case {
        const char* name;
        mode_t mode;
        bool ownedByNobody;
        int expected;
    };
    const Case cases[] = {
        {"Private", 0700, false, 0},
        {"ReadableByOthers", 0755, false, 0},
        {"WritableByAll", 0777, false, EPERM},
        {"WritableByTheGroup", 0770, false, EPERM},
        {"StickyAndShared", 01777, false, EPERM},
        {"AnotherUsers", 0700, true, EPERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = Path(c.name);
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        // mkdir() cuts its mode by the umask and chmod() does not, so 0777 and 01777 are set
        // exactly.
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        if (c.ownedByNobody) {
            const passwd* nobody = NobodyWhenRoot();
            if (!nobody)
                continue; // only root can give a folder away
            ASSERT_EQ(::chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        FileDescriptor open;
        EXPECT_EQ(OpenPrivateFolder(folder, open), c.expected);
        // A refused folder must leave the descriptor empty, so that a caller cannot go on working
        // in it.
        EXPECT_EQ(static_cast<bool>(open), c.expected == 0);
    }
    WriteBytes(Path("file"), "");
    EXPECT_EQ(MakePrivateFolder(Path("file")), ENOTDIR);
    EXPECT_EQ(MakePrivateFolder(Path("file/below")), ENOTDIR);
}

TEST_F(PrivateFolder, replacingANameNeverFollowsALinkThere)
{
    const std::string victim = Path("victim");
    WriteBytes(victim, "precious");
    ASSERT_EQ(::mkdir(Path("own").c_str(), 0700), 0);
    // Opening this name for writing would go through the link and overwrite "precious"; the
    // replacement has to take the place of the link itself.
    fs::create_symlink(victim, Path("own/work.ngq"));
    FileDescriptor folder;
    ASSERT_EQ(OpenPrivateFolder(Path("own"), folder), 0);

    const ScopedUmask mask(0);
    ASSERT_TRUE(ReplaceInFolder(folder.get(), "work.ngq", "frames\r\n", 0600));
    EXPECT_EQ(ReadBytes(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(Path("own/work.ngq")));
    EXPECT_EQ(ReadBytes(Path("own/work.ngq")), "frames\r\n");
    EXPECT_EQ(fs::status(Path("own/work.ngq")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(PrivateFolder, aFailedReplacementKeepsTheOldFileAndLeavesNothingElse)
{
    ASSERT_EQ(::mkdir(Path("own").c_str(), 0700), 0);
    WriteBytes(Path("own/work.ngq"), "old\r\n");
    // The limit holds in the child alone, and 820 bytes exceed its 100. Writing past it raises a
    // signal that ends a process by default, so the signal is ignored first and the write reports
    // EFBIG instead. Exit status 1 means the folder did not open, 2 an unexpected result.
    const int status = RunInChild({.fileSize = 100}, [&] {
        IgnoreFileSizeLimitSignal();
        FileDescriptor folder;
        if (OpenPrivateFolder(Path("own"), folder) != 0)
            return 1;
        const AtomicWriteResult result = ReplaceInFolder(folder.get(), "work.ngq", std::string(820, 'D'), 0600);
        return result.status == AtomicWriteStatus::WriteError && result.error == EFBIG ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadBytes(Path("own/work.ngq")), "old\r\n");
    // A temporary file left behind would show up here as a second entry.
    EXPECT_EQ(Entries(Path("own")), std::vector<std::string>{"work.ngq"});
}

} // namespace
} // namespace nightglow
