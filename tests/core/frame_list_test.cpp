#include "core/atomic_file.h"
#include "core/error.h"
#include "core/frame_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nightglow {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Limits of the child a save runs in.
struct ChildLimits {
    rlim_t fileSize = RLIM_INFINITY; // files may not grow past this, as on a full disk
    bool asNobody = false;           // root's rights would hide every permission fault
};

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
            lines.emplace_back(list.Get(i));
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

    enum class Outcome { Saved, StreamWriteError, CannotCreate, ChildFailed };

    // Saves in a child process with the program's own SIGXFSZ handling, so the test process
    // keeps its limits and its rights. A child killed by the signal counts as ChildFailed.
    static Outcome SaveInChild(const FrameList& list, const std::string& path, const ChildLimits& limits = {})
    {
        const pid_t child = ::fork();
        if (child < 0)
            return Outcome::ChildFailed;
        if (child == 0) {
            IgnoreFileSizeLimitSignal();
            const rlimit size{limits.fileSize, limits.fileSize};
            if (::setrlimit(RLIMIT_FSIZE, &size) != 0)
                ::_exit(9);
            if (limits.asNobody && !BecomeNobody())
                ::_exit(9);
            try {
                list.SaveToFile(path);
            } catch (const Error& error) {
                const std::string message = error.what();
                ::_exit(message == "Stream write error" ? 1 : message == "Cannot create file " + path ? 2 : 3);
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
            return Outcome::CannotCreate;
        default:
            return Outcome::ChildFailed;
        }
    }

    static bool BecomeNobody()
    {
        const passwd* nobody = ::getpwnam("nobody");
        return nobody && ::setgroups(0, nullptr) == 0
            && ::setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) == 0
            && ::setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) == 0;
    }

    // Files of another user, and a child that is not root, need root to set up.
    static const passwd* NobodyWhenRoot() { return ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr; }

    std::vector<std::string> Entries(const fs::path& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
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
    // A FIFO is no scene: refused at once, neither opened nor replaced.
    const std::string fifo = Path("fifo.ngq");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    ExpectError([&] { ListOf({"A"}).SaveToFile(fifo); }, "Cannot create file " + fifo);
    EXPECT_TRUE(fs::is_fifo(fifo));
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
    EXPECT_EQ(SaveInChild(big, path, {.fileSize = 4096}), Outcome::StreamWriteError);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(EntriesInDir(), 1u);
}

TEST_F(FrameListFiles, shortWriteOfANewFileLeavesNoFile)
{
    const std::string path = Path("new.ngq");
    FrameList list;
    list.Add(std::string(820, 'D'));
    EXPECT_EQ(SaveInChild(list, path, {.fileSize = 100}), Outcome::StreamWriteError);
    EXPECT_EQ(EntriesInDir(), 0u);
}

// The list against a plain vector of strings: lines handed out without copying, lines put
// back from the list itself, and the buffer's compaction must never change a byte.
TEST(FrameList, editsMatchAListOfSeparateStrings)
{
    std::mt19937 random(7);
    FrameList list;
    Lines model;
    auto someLine = [&] {
        return std::string(random() % 3 == 0 ? 0 : random() % 2000, static_cast<char>('A' + random() % 9));
    };
    for (int step = 0; step < 4000; ++step) {
        const int count = static_cast<int>(model.size());
        const int at = count > 0 ? static_cast<int>(random() % static_cast<unsigned>(count)) : 0;
        switch (count == 0 ? 0 : random() % 5) {
        case 0:
        case 1: {
            const std::string line = someLine();
            EXPECT_EQ(list.Add(line), count);
            model.push_back(line);
            break;
        }
        case 2: {
            const std::string line = someLine();
            list.Put(at, line);
            model[static_cast<std::size_t>(at)] = line;
            break;
        }
        case 3: // a line of the list itself, read while the list grows its buffer
            list.Put(at, list.Get(count - 1 - at));
            model[static_cast<std::size_t>(at)] = model[static_cast<std::size_t>(count - 1 - at)];
            list.Add(list.Get(at));
            model.push_back(model[static_cast<std::size_t>(at)]);
            break;
        default:
            list.Delete(at);
            model.erase(model.begin() + at);
        }
        ASSERT_EQ(list.Count(), static_cast<int>(model.size())) << step;
    }
    for (int i = 0; i < list.Count(); ++i)
        ASSERT_EQ(list.Get(i), model[static_cast<std::size_t>(i)]) << i;
}

TEST_F(FrameListFiles, loadedLinesEditAndSaveExactly)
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

std::string SceneText(const FrameList& list)
{
    std::string text;
    for (int i = 0; i < list.Count(); ++i)
        text.append(list.Get(i)).append("\r\n");
    return text;
}

// A save killed at any moment, as by a power cut or an impatient user, leaves the old scene
// or the new one and no temporary file.
TEST_F(FrameListFiles, killedSaveLeavesTheOldOrTheNewSceneAndNothingElse)
{
    const std::string path = Path("scene.ngq");
    FrameList oldScene;
    FrameList newScene;
    for (int i = 0; i < 20000; ++i) {
        oldScene.Add(std::string(820, static_cast<char>('A' + i % 9)));
        newScene.Add(std::string(820, static_cast<char>('I' - i % 7)));
    }
    const std::string oldText = SceneText(oldScene);
    const std::string newText = SceneText(newScene);

    // The kills are spread over the time one save takes here.
    const auto start = std::chrono::steady_clock::now();
    newScene.SaveToFile(path);
    const auto saveTime =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay(0, saveTime.count() * 5 / 4);

    int keptOld = 0;
    int gotNew = 0;
    for (int round = 0; round < 20; ++round) {
        oldScene.SaveToFile(path);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            (void)!::write(ready[1], "!", 1);
            try {
                newScene.SaveToFile(path);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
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
        EXPECT_EQ(Entries(dir_), Lines{"scene.ngq"});
        const std::string text = ReadBytes(path);
        EXPECT_TRUE(text == oldText || text == newText) << text.size() << " bytes";
        (text == newText ? gotNew : keptOld) += 1;
    }
    RecordProperty("kept_old", keptOld);
    RecordProperty("got_new", gotNew);
}

TEST_F(FrameListFiles, linkInASharedStickyFolderIsFollowedOnlyWhereTheKernelWouldFollowIt)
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
        {"the saver's own link there", 01777, false, false, true},
        {"the folder owner's link", 01777, true, true, true},
        {"another user's link in a folder that is not sticky", 0777, false, true, true},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir_ / ("shared" + std::to_string(++row));
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        if (c.folderOfNobody) {
            ASSERT_EQ(::chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        const std::string victim = Path("victim" + std::to_string(row));
        WriteBytes(victim, "precious\r\n");
        const std::string link = (folder / "scene.ngq").string();
        fs::create_symlink(victim, link);
        if (c.linkOfNobody) {
            ASSERT_EQ(::lchown(link.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }

        if (c.followed) {
            ListOf({"new"}).SaveToFile(link);
            EXPECT_EQ(ReadBytes(victim), "new\r\n");
        } else {
            ExpectError([&] { ListOf({"new"}).SaveToFile(link); }, "Cannot create file " + link);
            EXPECT_EQ(ReadBytes(victim), "precious\r\n");
        }
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(Entries(folder), Lines{"scene.ngq"});
    }
}

TEST_F(FrameListFiles, saveKeepsOwnerGroupModeAndHardLinks)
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

        ListOf({"new"}).SaveToFile(path);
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

// Written in place, a save that falls short must put the old bytes back.
TEST_F(FrameListFiles, shortWriteInPlaceRestoresTheOldScene)
{
    const std::string path = Path("scene.ngq");
    const std::string other = Path("other-name.ngq");
    const std::string old = std::string(820, 'B') + "\r\n";
    WriteBytes(path, old);
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    FrameList big;
    for (int i = 0; i < 10; ++i)
        big.Add(std::string(820, 'D'));
    EXPECT_EQ(SaveInChild(big, path, {.fileSize = 4096}), Outcome::StreamWriteError);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(ReadBytes(other), old);
}

// A shared folder: the file is writable, but the folder takes no new file or refuses to let
// this user replace one. The save writes in place and leaves nothing else behind.
TEST_F(FrameListFiles, writableFileInAFolderThatAllowsNoReplacementIsSavedInPlace)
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

        EXPECT_EQ(SaveInChild(ListOf({"new"}), path, {.asNobody = true}), Outcome::Saved);
        EXPECT_EQ(ReadBytes(path), "new\r\n");
        EXPECT_EQ(Entries(folder), Lines{"scene.ngq"});
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 0u);

        EXPECT_EQ(SaveInChild(ListOf({std::string(5000, 'E')}), path, {.fileSize = 4096, .asNobody = true}),
                  Outcome::StreamWriteError);
        EXPECT_EQ(ReadBytes(path), "new\r\n");
        EXPECT_EQ(Entries(folder), Lines{"scene.ngq"});
    }
}

// The store makes its file 0600 whatever the umask; a scene follows the umask like open(2).
TEST_F(FrameListFiles, newFileModeFollowsTheOptions)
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
        const mode_t saved = ::umask(c.umask);
        const AtomicWriteResult result = WriteFileAtomically(path, "bytes", c.options);
        ::umask(saved);
        ASSERT_TRUE(result);
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        EXPECT_EQ(ReadBytes(path), "bytes");
        fs::remove(path);
    }
    const AtomicWriteResult missing = WriteFileAtomically(Path("no/folder"), "x");
    EXPECT_EQ(missing.status, AtomicWriteStatus::CannotCreate);
    EXPECT_EQ(missing.error, ENOENT);
}

} // namespace
} // namespace nightglow
