// Scene files of any bytes through the loader, then their first frames through the decoding
// of both programs: the editor's grid image and the saver's player.
#include "core/canvas.h"
#include "core/colors.h"
#include "core/error.h"
#include "core/frame_codec.h"
#include "core/frame_list.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace nightglow;

// The editor draws at the grid image's corner with its own pen; the player at (100, 100)
// with a black pen on black.
constexpr DecodeSettings kEditorDecoding{0, 0, false};
constexpr DecodeSettings kSaverDecoding{100, 100, true};

// Lines as the scene file's rules define them, one byte at a time: the loader's fast split
// must agree.
std::vector<std::string_view> ReferenceLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] != '\0') {
        std::size_t stop = pos;
        while (stop < text.size() && text[stop] != '\r' && text[stop] != '\n' && text[stop] != '\0')
            ++stop;
        lines.push_back(text.substr(pos, stop - pos));
        pos = stop;
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    return lines;
}

// The fuzzed bytes as a real file for LoadFromFile, without touching the disk.
const std::string& ScenePath(int& fd)
{
    static int memory = ::memfd_create("scene.ngq", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(memory);
    fd = memory;
    return path;
}

// The editor's grid image as its New command leaves it.
const Canvas& BlankGrid()
{
    static const Canvas blank = [] {
        Canvas canvas(kGridMinWidth, kGridMinHeight);
        DrawBlankGrid(canvas, kGridMinWidth, kGridMinHeight);
        return canvas;
    }();
    return blank;
}

// The player's lights, black before the first frame.
const Canvas& BlackPlayer()
{
    static const Canvas black = [] {
        const Box lights = LightsRect(kSaverDecoding);
        Canvas canvas(lights.x2, lights.y2);
        canvas.Pen.Color = clBlack;
        canvas.Brush.Color = clBlack;
        canvas.Rectangle(0, 0, lights.x2, lights.y2);
        return canvas;
    }();
    return black;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    int fd = -1;
    const std::string& path = ScenePath(fd);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();

    FrameList list;
    list.LoadFromFile(path);
    const std::vector<std::string_view> expected = ReferenceLines(text);
    if (list.Count() != static_cast<int>(expected.size()))
        std::abort();
    for (int i = 0; i < list.Count(); ++i)
        if (list.Get(i) != expected[static_cast<std::size_t>(i)])
            std::abort();

    // Edits keep every other line exact.
    if (list.Count() > 1) {
        list.Put(0, list.Get(list.Count() - 1));
        list.Delete(list.Count() - 1);
        if (list.Get(0) != expected.back())
            std::abort();
        for (int i = 1; i < list.Count(); ++i)
            if (list.Get(i) != expected[static_cast<std::size_t>(i)])
                std::abort();
    }

    // A frame draws 820 lights whatever its bytes, so one line is decoded: more would only
    // slow the search down. Each run starts from the same pictures, so a finding replays.
    if (list.Count() > 0) {
        static Canvas grid = BlankGrid();
        grid = BlankGrid(); // into the same pixels: a fresh buffer each run costs page faults
        TColor carried = clBlack;
        restore_picture(grid, list.Get(0), kEditorDecoding, carried);
        static Canvas player = BlackPlayer();
        player = BlackPlayer();
        TColor fresh = clBlack;
        restore_picture(player, list.Get(0), kSaverDecoding, fresh);
        if (Format_Line(grid, carried).size() > 820)
            std::abort();
    }
    return 0;
}
