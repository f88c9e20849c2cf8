#include "core/error.h"
#include "core/frame_list.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nightglow {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class FrameListFiles : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/nightglow-core-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    static void WriteBytes(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string ReadBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static Lines LinesOf(const FrameList& list)
    {
        Lines lines;
        for (int i = 0; i < list.Count(); ++i)
            lines.push_back(list.Get(i));
        return lines;
    }
    static FrameList ListOf(const Lines& lines)
    {
        FrameList list;
        for (const auto& line : lines)
            list.Add(line);
        return list;
    }
    std::size_t EntriesInDir() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }

    enum class Outcome { Saved, StreamWriteError, OtherError, ChildFailed };

    // Saves in a child process whose files may not grow past `limit` bytes, so that the
    // write falls short as on a full disk; the test process keeps its own limits.
    static Outcome SaveWithFileSizeLimit(const FrameList& list, const std::string& path, rlim_t limit)
    {
        const pid_t child = ::fork();
        if (child < 0)
            return Outcome::ChildFailed;
        if (child == 0) {
            // The limit gives EFBIG, not a signal.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limits{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &limits);
            try {
                list.SaveToFile(path);
            } catch (const Error& error) {
                ::_exit(std::string(error.what()) == "Stream write error" ? 1 : 2);
            }
            ::_exit(0);
        }
        int status = 0;
        if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return Outcome::ChildFailed;
        switch (WEXITSTATUS(status)) {
        case 0:
            return Outcome::Saved;
        case 1:
            return Outcome::StreamWriteError;
        case 2:
            return Outcome::OtherError;
        default:
            return Outcome::ChildFailed;
        }
    }

    fs::path dir_;
};

void ExpectError(const std::function<void()>& action, const std::string& message)
{
    try {
        action();
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), message);
    }
}

TEST(FrameList, addGivesThePositionAndCopiesTheString)
{
    FrameList list;
    std::string line = "AB";
    EXPECT_EQ(list.Add(line), 0);
    EXPECT_EQ(list.Add(""), 1);
    EXPECT_EQ(list.Add("AB"), 2);
    line[0] = 'X';
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Get(0), "AB");
    list.Put(1, "CD");
    list.Delete(0);
    EXPECT_EQ(list.Get(0), "CD");
    EXPECT_EQ(list.Get(1), "AB");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(FrameList, badPositionsRaiseTheIndexErrorAndChangeNothing)
{
    FrameList list;
    list.Add("A");
    list.Add("B");
    for (int position : {-1, 2, 100}) {
        SCOPED_TRACE(position);
        ExpectError([&] { list.Get(position); }, "List index out of bounds");
        ExpectError([&] { list.Put(position, "X"); }, "List index out of bounds");
        ExpectError([&] { list.Delete(position); }, "List index out of bounds");
        EXPECT_EQ(list.Count(), 2);
        EXPECT_EQ(list.Get(0), "A");
        EXPECT_EQ(list.Get(1), "B");
    }
    FrameList empty;
    ExpectError([&] { empty.Get(0); }, "List index out of bounds");
}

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
        EXPECT_EQ(SplitSceneText(c.bytes.data(), c.bytes.size()), c.lines);
    }
}

TEST_F(FrameListFiles, savesEveryLineWithCrLf)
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

TEST_F(FrameListFiles, saveReplacesALongerFileAndWritesCrLfForLf)
{
    const std::string path = Path("scene.ngq");
    WriteBytes(path, "AB\nCD\n" + std::string(5000, 'x'));
    FrameList list;
    list.LoadFromFile(path);
    list.Delete(2);
    list.SaveToFile(path);
    EXPECT_EQ(ReadBytes(path), "AB\r\nCD\r\n");
    EXPECT_EQ(EntriesInDir(), 1u); // no temporary file left behind
}

TEST_F(FrameListFiles, failedLoadKeepsTheListAndNamesThePath)
{
    FrameList list;
    list.Add("kept");
    for (const std::string& path : {Path("missing.ngq"), dir_.string()}) {
        SCOPED_TRACE(path);
        ExpectError([&] { list.LoadFromFile(path); }, "Cannot open file " + path);
        EXPECT_EQ(LinesOf(list), Lines{"kept"});
    }
}

TEST_F(FrameListFiles, saveWhereNoFileCanBeCreatedFails)
{
    const std::string path = Path("no/such/folder/scene.ngq");
    ExpectError([&] { ListOf({"A"}).SaveToFile(path); }, "Cannot create file " + path);
    ExpectError([&] { ListOf({"A"}).SaveToFile(dir_.string()); }, "Cannot create file " + dir_.string());
}

TEST_F(FrameListFiles, fileHeldByTheOtherProgramCannotBeOpenedOrCreated)
{
    const std::string path = Path("scene.ngq");
    WriteBytes(path, "AB\r\n");
    const int holder = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    FrameList list;
    ExpectError([&] { list.LoadFromFile(path); }, "Cannot open file " + path);
    ExpectError([&] { ListOf({"CD"}).SaveToFile(path); }, "Cannot create file " + path);
    EXPECT_EQ(ReadBytes(path), "AB\r\n");

    ::close(holder);
    list.LoadFromFile(path);
    EXPECT_EQ(LinesOf(list), Lines{"AB"});
}

TEST_F(FrameListFiles, saveKeepsPermissionsAndWritesThroughASymbolicLink)
{
    const std::string real = Path("real.ngq");
    const std::string link = Path("link.ngq");
    WriteBytes(real, "old\r\n");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    fs::create_symlink(real, link);

    ListOf({"new"}).SaveToFile(link);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(real), "new\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A full disk: the write falls short. The scene already on disk must survive byte for byte.
TEST_F(FrameListFiles, shortWriteLeavesTheOldSceneIntact)
{
    const std::string path = Path("scene.ngq");
    const std::string old = std::string(820, 'B') + "\r\n" + std::string(820, 'C') + "\r\n";
    WriteBytes(path, old);

    FrameList big;
    for (int i = 0; i < 10; ++i)
        big.Add(std::string(820, 'D'));
    EXPECT_EQ(SaveWithFileSizeLimit(big, path, 4096), Outcome::StreamWriteError);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(EntriesInDir(), 1u);
}

TEST_F(FrameListFiles, shortWriteOfANewFileLeavesNoFile)
{
    const std::string path = Path("new.ngq");
    FrameList list;
    list.Add(std::string(820, 'D'));
    const Outcome outcome = SaveWithFileSizeLimit(list, path, 100);
    EXPECT_TRUE(outcome == Outcome::StreamWriteError || outcome == Outcome::OtherError) << static_cast<int>(outcome);
    EXPECT_EQ(EntriesInDir(), 0u);
}

} // namespace
} // namespace nightglow
