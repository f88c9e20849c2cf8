/*
 * Checks which error number OpenRegularFile and ReadWholeFile report for a regular file, a FIFO, a
 * directory, a device and a missing path, then reads the opened file through its descriptor.
 */
#include "core/files.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace nightglow {
namespace {

using Files = ScratchFolder;

TEST_F(Files, onlyRegularFilesOpenAndNothingWaitsForAWriter)
{
    WriteBytes(Path("scene.ngq"), "ABC\r\n");
    // A FIFO with no writer would hold a blocking open(2) for good.
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0666), 0);
    const struct {
        std::string path;
        int error;
    } cases[] = {
        {Path("scene.ngq"), 0},
        {Path("fifo"), EINVAL},
        {dir_.string(), EINVAL},
        {"/dev/null", EINVAL},
        {Path("missing"), ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const OpenedFile opened = OpenRegularFile(c.path);
        EXPECT_EQ(opened.error, c.error);
        EXPECT_EQ(static_cast<bool>(opened.descriptor), c.error == 0);
        EXPECT_EQ(ReadWholeFile(c.path).error, c.error);
    }
    const OpenedFile scene = OpenRegularFile(Path("scene.ngq"));
    EXPECT_EQ(scene.size, 5u);
    // Asking for 8 bytes and getting 5 shows that the descriptor starts at offset 0 and the file
    // ends there; the zeroed rest ends the C string built below.
    char bytes[8] = {};
    EXPECT_EQ(::read(scene.descriptor.get(), bytes, sizeof bytes), 5);
    EXPECT_EQ(std::string(bytes), "ABC\r\n");
}

} // namespace
} // namespace nightglow
