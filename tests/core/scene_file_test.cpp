#include "core/atomic_file.h"
#include "core/error.h"
#include "core/frame_list.h"
#include "core/scene_file.h"
#include "tests/support/expect_error.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

TEST_F(SceneFile, fileHeldByTheOtherProgramCannotBeOpenedOrCreated)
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

// A full disk: the write falls short. The scene already on disk must survive byte for byte.
TEST_F(SceneFile, shortWriteLeavesTheOldSceneIntact)
{
    const std::string path = Path("scene.ngq");
    const std::string old = std::string(820, 'B') + "\r\n" + std::string(820, 'C') + "\r\n";
    WriteBytes(path, old);

    FrameList big;
    for (int i = 0; i < 10; ++i)
        big.Add(std::string(820, 'D'));
    const int status = RunInChild({.fileSize = 4096}, [&] {
        IgnoreFileSizeLimitSignal();
        try {
            big.SaveToFile(path);
        } catch (const Error& error) {
            return std::string(error.what()) == "Stream write error" ? 1 : 2;
        }
        return 0;
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(Entries(dir_), Lines{"scene.ngq"});
}

} // namespace
} // namespace nightglow
