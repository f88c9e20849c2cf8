// Who may use the store, and what happens when several processes or a broken file are involved.

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>

#include "core/error.h"
#include "store/registry.h"
#include "tests/support/store_fixture.h"

using nightglow::store::TRegistry;

namespace {

const std::string kProductKey = "SOFTWARE\\Quorvane\\Nightglow";
const std::string kProductStore =
    std::string(kHeader) + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvane\\Nightglow]\n\"Speed\"=dword:00000005\n";

// Runs `check` in a child process, as an unprivileged user when we are root (root may
// write anything that is not on a read-only mount), and returns what it reports.
std::string InChild(bool unprivileged, const std::function<std::string()>& check)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string report;
        if (unprivileged && ::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            report = "cannot drop privileges";
        if (report.empty())
            report = check();
        if (::write(fds[1], report.data(), report.size()) < 0)
            ::_exit(2);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buf[256];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        report.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        report += " (child failed)";
    return report;
}

std::string WriteOutcome(TRegistry& reg)
{
    try {
        reg.WriteInteger("Speed", 6);
        return "written";
    } catch (const nightglow::Error& e) {
        return std::string("error: ") + e.what();
    }
}

// "" when nothing opens and nothing can be written; otherwise what went wrong.
std::string NothingOpens()
{
    TRegistry reg;
    if (reg.OpenKey("", false))
        return "the root opened";
    if (reg.OpenKey(kProductKey, false))
        return "an existing key opened";
    if (reg.OpenKey(kProductKey, true))
        return "an existing key opened with create";
    if (reg.OpenKey("SOFTWARE\\New", true))
        return "a new key was created";
    if (reg.ValueExists("Speed"))
        return "a value was found";
    try {
        reg.WriteInteger("Speed", 1);
        return "a write went through";
    } catch (const nightglow::Error& e) {
        if (e.what() != std::string("Failed to set data for 'Speed'"))
            return std::string("wrong error: ") + e.what();
    }
    return "";
}

struct DenialCase {
    const char* name;
    Denial denial;
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const DenialCase& c, std::ostream* os)
{
    *os << c.name;
}

class FullAccessTest : public StoreFixture, public ::testing::WithParamInterface<DenialCase> {};

TEST_P(FullAccessTest, withoutWriteAccessNoKeyOpensEvenForReading)
{
    namespace fs = std::filesystem;
    UseDeniedStore(GetParam().denial, kProductStore);
    // The read-only cases refuse only an unprivileged process.
    const bool unprivileged = GetParam().denial != Denial::FolderIsAFile;
    const bool existed = fs::exists(store_);
    const std::string before = StoreText();

    EXPECT_EQ(InChild(unprivileged, NothingOpens), "");
    EXPECT_EQ(fs::exists(store_), existed);
    EXPECT_EQ(StoreText(), before);
}

INSTANTIATE_TEST_SUITE_P(Registry, FullAccessTest,
                         ::testing::Values(DenialCase{"FolderMissing", Denial::FolderMissing},
                                           DenialCase{"FolderIsAFile", Denial::FolderIsAFile},
                                           DenialCase{"StoreReadOnly", Denial::StoreReadOnly},
                                           DenialCase{"FolderReadOnly", Denial::FolderReadOnly}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BrokenCase {
    const char* name;
    std::string text;
    int line;
};

void PrintTo(const BrokenCase& c, std::ostream* os)
{
    *os << c.name;
}

class BrokenStoreTest : public StoreFixture, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenStoreTest, opensNoKeyIsNeverWrittenAndIsReportedOnce)
{
    const BrokenCase& c = GetParam();
    WriteStore(c.text);

    ::testing::internal::CaptureStderr();
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey(kProductKey, false));
    EXPECT_FALSE(reg.OpenKey(kProductKey, true));
    EXPECT_FALSE(reg.OpenKey("SOFTWARE\\New", true));
    EXPECT_FALSE(reg.OpenKey("", false));
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(StoreText(), c.text);
    const std::string where = "nightglow: " + store_.string() + ":" + std::to_string(c.line) + ": ";
    EXPECT_EQ(err.rfind(where, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

INSTANTIATE_TEST_SUITE_P(Registry, BrokenStoreTest,
                         ::testing::Values(BrokenCase{"WrongHeader", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n", 1},
                                           BrokenCase{"UnescapedBackslash",
                                                      kProductStore + "\"File\"=\"C:\\shows\\a.ngq\"\n", 5},
                                           BrokenCase{"BadDword", kProductStore + "\n\"Other\"=dword:5g\n", 6}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OddFileCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
};

void PrintTo(const OddFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class OddStoreFileTest : public StoreFixture, public ::testing::WithParamInterface<OddFileCase> {};

// A FIFO would hang the reader and /dev/zero fill its memory; neither is a settings file.
TEST_P(OddStoreFileTest, isRefusedLikeABrokenStore)
{
    namespace fs = std::filesystem;
    GetParam().make(store_);
    const fs::file_status before = fs::symlink_status(store_);
    const auto sizeBefore = fs::is_regular_file(before) ? fs::file_size(store_) : 0;

    ::testing::internal::CaptureStderr();
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey(kProductKey, false));
    EXPECT_FALSE(reg.OpenKey("SOFTWARE\\New", true));
    EXPECT_FALSE(reg.OpenKey("", false));
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(fs::symlink_status(store_).type(), before.type()) << "never replaced";
    if (fs::is_regular_file(before)) {
        EXPECT_EQ(fs::file_size(store_), sizeBefore);
    }
    EXPECT_EQ(err.rfind("nightglow: " + store_.string() + ": ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Registry, OddStoreFileTest,
    ::testing::Values(OddFileCase{"Fifo", [](const auto& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
                      OddFileCase{"LinkToDevZero",
                                  [](const auto& path) { std::filesystem::create_symlink("/dev/zero", path); }},
                      OddFileCase{"LargerThan64MB",
                                  [](const auto& path) {
                                      // Sparse: a valid store followed by zero bytes up to the limit and one more.
                                      std::ofstream(path, std::ios::binary) << kProductStore;
                                      std::filesystem::resize_file(path, (64 << 20) + 1);
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// A process that holds the lock (even a shared one) until told to let go.
class LockHolder {
public:
    explicit LockHolder(const std::filesystem::path& lockPath)
    {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release_) != 0)
            throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release_[1]); // or the child would never see the end of its own pipe
            const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
            char c = ::flock(fd, LOCK_SH) == 0 ? 'y' : 'n';
            if (::write(ready[1], &c, 1) != 1 || ::read(release_[0], &c, 1) < 0)
                ::_exit(1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release_[0]);
        char c = 0;
        locked_ = ::read(ready[0], &c, 1) == 1 && c == 'y';
        ::close(ready[0]);
    }
    ~LockHolder()
    {
        ::close(release_[1]);
        ::waitpid(pid_, nullptr, 0);
    }
    bool locked() const { return locked_; }

private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    bool locked_ = false;
};

using LockTest = StoreFixture;

// A writer gives up after a bounded wait instead of hanging, and the store stays as it was.
TEST_F(LockTest, aLockThatCannotBeHadFailsTheWrite)
{
    namespace fs = std::filesystem;
    const fs::path lockPath = store_.string() + ".lock";
    const std::pair<const char*, std::function<std::unique_ptr<LockHolder>()>> ways[] = {
        {"held by another process", [&] { return std::make_unique<LockHolder>(lockPath); }},
        {"a FIFO at its path",
         [&] {
             ::mkfifo(lockPath.c_str(), 0600);
             return nullptr;
         }},
        {"a link at its path",
         [&] {
             std::ofstream(dir_ / "elsewhere") << "";
             fs::create_symlink(dir_ / "elsewhere", lockPath);
             return nullptr;
         }},
    };
    for (const auto& [name, block] : ways) {
        SCOPED_TRACE(name);
        WriteStore(kProductStore);
        fs::remove(lockPath);
        {
            const auto holder = block();
            if (holder) {
                ASSERT_TRUE(holder->locked());
            }
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey(kProductKey, false)) << "reading takes no lock";
            EXPECT_EQ(reg.ReadInteger("Speed"), 5);
            EXPECT_EQ(WriteOutcome(reg), "error: Failed to set data for 'Speed'");
            EXPECT_FALSE(reg.OpenKey("SOFTWARE\\New", true));
            EXPECT_EQ(StoreText(), kProductStore);
        }
        fs::remove(lockPath);
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kProductKey, false));
        EXPECT_EQ(WriteOutcome(reg), "written") << "once the lock is free again";
    }
}

using FirstWriteTest = StoreFixture;

// The user's settings folder need not exist: the first write makes it, and nothing it
// makes lets another user in, whatever the umask.
TEST_F(FirstWriteTest, makesTheMissingFoldersAndKeepsEverythingPrivate)
{
    namespace fs = std::filesystem;
    for (const mode_t umask : {mode_t(0), mode_t(022), mode_t(077)}) {
        SCOPED_TRACE(umask);
        fs::remove_all(dir_ / "home");
        UseStore(dir_ / "home" / ".config" / "nightglow" / "registry.reg");
        TRegistry reg;
        EXPECT_FALSE(reg.OpenKey(kProductKey, false));
        EXPECT_FALSE(fs::exists(dir_ / "home")) << "nothing is made before a write";

        const mode_t saved = ::umask(umask);
        const bool opened = reg.OpenKey(kProductKey, true);
        ::umask(saved);
        ASSERT_TRUE(opened);
        for (const auto& [path, mode] : {std::pair{dir_ / "home", 0700},
                                         {dir_ / "home" / ".config", 0700},
                                         {store_.parent_path(), 0700},
                                         {store_, 0600},
                                         {fs::path(store_.string() + ".lock"), 0600}}) {
            struct stat st {};
            ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
            EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(mode)) << path;
        }
        EXPECT_EQ(StoreText(), kHeader + std::string("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvane\\Nightglow]\n\n"));
    }
}

// A settings folder that another user made, or that others may write, could hold their
// links and lock files: the store is not written there.
TEST_F(FirstWriteTest, aFolderAnotherUserCouldChangeIsRefused)
{
    namespace fs = std::filesystem;
    const passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    for (const auto& [name, mode, giveAway] : {std::tuple{"open", 0777, false}, {"group", 0770, false},
                                               {"others", 0700, true}}) {
        SCOPED_TRACE(name);
        if (giveAway && !nobody)
            continue; // only root can give a folder away
        const fs::path folder = dir_ / name;
        fs::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), static_cast<mode_t>(mode)), 0);
        if (giveAway) {
            ASSERT_EQ(::chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        UseStore(folder / "registry.reg");
        TRegistry reg;
        EXPECT_FALSE(reg.OpenKey(kProductKey, true));
        EXPECT_FALSE(fs::exists(store_));
    }
}

using ConcurrencyTest = StoreFixture;

// Starts `processes` children that all run `body(p)` at the same moment, and expects each to
// exit with 0.
void ExpectAllSucceedAtOnce(int processes, const std::function<int(int)>& body)
{
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(start[1]);
            char c;
            if (::read(start[0], &c, 1) != 0)
                ::_exit(4); // wait until all are ready
            ::_exit(body(p));
        }
        children.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

// Each process creates its own key and adds its name to a shared one, one locked
// read-modify-write per value. Without the lock, writers overwrite each other's keys.
TEST_F(ConcurrencyTest, processesWritingAtOnceLoseNothing)
{
    constexpr int kProcesses = 8;
    constexpr int kValues = 6;
    ExpectAllSucceedAtOnce(kProcesses, [](int p) {
        try {
            TRegistry reg;
            if (!reg.OpenKey("SOFTWARE\\Load\\P" + std::to_string(p), true))
                return 2;
            for (int v = 0; v < kValues; ++v)
                reg.WriteInteger("V" + std::to_string(v), p * 100 + v);
            if (!reg.OpenKey("\\SOFTWARE\\Load", true))
                return 3;
            reg.WriteString("From" + std::to_string(p), "P" + std::to_string(p));
        } catch (...) {
            return 1;
        }
        return 0;
    });

    TRegistry reg;
    for (int p = 0; p < kProcesses; ++p) {
        ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Load\\P" + std::to_string(p), false)) << p;
        for (int v = 0; v < kValues; ++v)
            EXPECT_EQ(reg.ReadInteger("V" + std::to_string(v)), p * 100 + v);
        ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Load", false));
        EXPECT_EQ(reg.ReadString("From" + std::to_string(p)), "P" + std::to_string(p));
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"registry.reg", "registry.reg.lock"})) << "no temporary file stays";
}

using StoreSizeTest = StoreFixture;

// Only a store past 64 MB is refused; hand-kept stores are small, but a long value list is not
// a broken store.
TEST_F(StoreSizeTest, storesUpTo64MBAreRead)
{
    for (const std::size_t valueBytes : {std::size_t{100} << 10, std::size_t{16} << 20}) {
        SCOPED_TRACE(valueBytes);
        WriteStore(kProductStore + "\"Big\"=\"" + std::string(valueBytes, 'x') + "\"\n");
        ASSERT_LE(std::filesystem::file_size(store_), std::uintmax_t{64} << 20);
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kProductKey, false));
        EXPECT_EQ(reg.ReadString("Big").size(), valueBytes);
        EXPECT_EQ(reg.ReadInteger("Speed"), 5);
        std::filesystem::remove(store_); // before its pages go to disk and slow other tests' flushes
    }
}

// Writers that find no settings folder yet all make it at once: the ones that lose the race
// to make a folder must go on, not fail.
TEST_F(ConcurrencyTest, firstWritersRacingToMakeTheFoldersAllSucceed)
{
    constexpr int kRounds = 15;
    constexpr int kProcesses = 6;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const auto home = dir_ / ("home" + std::to_string(round));
        UseStore(home / ".config" / "nightglow" / "registry.reg");
        ExpectAllSucceedAtOnce(kProcesses, [](int p) {
            TRegistry reg;
            return reg.OpenKey("SOFTWARE\\P" + std::to_string(p), true) ? 0 : 1;
        });
        TRegistry reg;
        for (int p = 0; p < kProcesses; ++p)
            EXPECT_TRUE(reg.OpenKey("\\SOFTWARE\\P" + std::to_string(p), false)) << p;
    }
}

} // namespace
