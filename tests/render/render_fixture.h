#pragma once

#include "core/colors.h"
#include "render/frame_painter.h"
#include "tests/support/random_frames.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace nightglow::render::test {

// A folder of its own for each test, removed afterwards.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    // Writes frame lines as a scene file (each followed by CR LF); returns its path.
    std::string WriteScene(const std::string& name, const std::vector<std::string>& lines) const;
    std::vector<std::string> Files() const; // the folder's entries, hidden ones included

    std::string dir_;
};

// A file's bytes; empty when it cannot be read.
std::string Content(const std::string& path);

struct RunResult {
    int status = -1; // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Runs a program (found on PATH when the name has no slash) and waits for it; standard input
// is the file `input`.
RunResult RunProgram(const std::vector<std::string>& argv, const std::string& input = "/dev/null");
// Runs the real nightglow-render with these arguments.
RunResult RunRender(const std::vector<std::string>& args, const std::string& input = "/dev/null");
// Starts it without waiting; standard output and error go to /dev/null. Still running when
// the result goes, it is killed and reaped.
test_support::ChildProgram StartRender(const std::vector<std::string>& args);

using nightglow::test_support::RandomLine;

// A decoded picture: RGB colours as TColor, row by row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<TColor> pixels;
    TColor At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct GifFrame {
    int left, top, width, height;
    int delay;
    int transparent; // -1 for none
    int disposal;
};

struct Gif {
    int width = 0;
    int height = 0;
    int colorTableSize = 0;
    int colorResolution = 0; // bits per pixel of the global table
    std::vector<TColor> palette; // the global table's colours, in index order
    bool hasLocalTables = false;
    int loop = -1; // the NETSCAPE2.0 count; -1 when the extension is missing
    std::vector<GifFrame> frames;
    std::vector<Picture> shown; // what a viewer shows after each frame
};

// Reads a GIF with giflib's DGifSlurp and composes every frame over the ones before.
Gif ReadGif(const std::string& path);
// The same, handing each frame and what it shows to `see` instead of keeping them in `shown`:
// for shows whose every picture would not fit in memory together.
Gif ReadGifFrames(const std::string& path, const std::function<void(const GifFrame&, const Picture&)>& see);
// Reads a PNG with libpng as 8-bit RGB.
Picture ReadPng(const std::string& path);

// Where the sample point of cell (column, row) is in a picture of the look, at a scale.
struct Point {
    int x, y;
};
Point SaverCentre(int column, int row, int scale = 1);
Point EditorCentre(int column, int row, int scale = 1);

// The colours of a picture as FramePainter draws `line`, which a GIF must show exactly.
std::vector<TColor> PaintedColours(FramePainter& painter, const std::string& line);

// Every cell centre shows its letter's lamp colour; reports the first cell that does not.
::testing::AssertionResult CellsShow(const Picture& picture, const std::string& line, bool editorLook, int scale = 1);

} // namespace nightglow::render::test
