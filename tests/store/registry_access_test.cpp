// Who may use the store, and what happens when several processes or a broken file are involved.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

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
    const bool unprivileged = GetParam().denial == Denial::StoreReadOnly || GetParam().denial == Denial::FolderReadOnly;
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

using ConcurrencyTest = StoreFixture;

// Each process creates its own key and adds its name to a shared one, one locked
// read-modify-write per value. Without the lock, writers overwrite each other's keys.
TEST_F(ConcurrencyTest, processesWritingAtOnceLoseNothing)
{
    constexpr int kProcesses = 8;
    constexpr int kValues = 6;
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(start[1]);
            char c;
            if (::read(start[0], &c, 1) != 0)
                ::_exit(4); // wait until all are ready
            try {
                TRegistry reg;
                if (!reg.OpenKey("SOFTWARE\\Load\\P" + std::to_string(p), true))
                    ::_exit(2);
                for (int v = 0; v < kValues; ++v)
                    reg.WriteInteger("V" + std::to_string(v), p * 100 + v);
                if (!reg.OpenKey("\\SOFTWARE\\Load", true))
                    ::_exit(3);
                reg.WriteString("From" + std::to_string(p), "P" + std::to_string(p));
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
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

} // namespace
