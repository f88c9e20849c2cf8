// Makes the example scenes that ship with the saver, from code: a scrolling banner, falling
// rain and a turning colour wheel. Usage: nightglow_make_examples FOLDER
#include "core/colors.h"
#include "core/error.h"
#include "core/frame_list.h"
#include "core/grid.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>

using namespace nightglow;

namespace {

// The lamp of a cell in a frame.
using Painter = std::function<TColor(int column, int row, int frame)>;

void WriteScene(const std::filesystem::path& path, int frames, const Painter& paint)
{
    FrameList scene;
    for (int frame = 0; frame < frames; ++frame) {
        std::string line;
        for (const Cell& cell : kCellOrder)
            line += *LetterOfColor(paint(cell.column, cell.row, frame));
        scene.Add(line);
    }
    scene.SaveToFile(path.string());
}

// 5 × 7 letters, one string of five columns' bits a row, top row first.
struct Glyph {
    char letter;
    std::array<const char*, 7> rows;
};
constexpr Glyph kFont[] = {
    {'N', {"X...X", "XX..X", "X.X.X", "X..XX", "X...X", "X...X", "X...X"}},
    {'I', {"XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "XXXXX"}},
    {'G', {".XXX.", "X...X", "X....", "X.XXX", "X...X", "X...X", ".XXX."}},
    {'H', {"X...X", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"}},
    {'T', {"XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "..X.."}},
    {'L', {"X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"}},
    {'O', {".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."}},
    {'W', {"X...X", "X...X", "X...X", "X.X.X", "X.X.X", "XX.XX", "X...X"}},
};

bool TextLit(const std::string& text, int x, int y)
{
    constexpr int kAdvance = 6; // five columns and a gap
    if (x < 0 || y < 0 || y >= 7 || x >= static_cast<int>(text.size()) * kAdvance || x % kAdvance == 5)
        return false;
    for (const Glyph& glyph : kFont)
        if (glyph.letter == text[static_cast<std::size_t>(x / kAdvance)])
            return glyph.rows[static_cast<std::size_t>(y)][x % kAdvance] == 'X';
    return false;
}

// The name scrolls from the right edge out at the left, between two chasing borders.
void Banner(const std::filesystem::path& path)
{
    const std::string text = "NIGHTGLOW";
    const int width = static_cast<int>(text.size()) * 6;
    const int frames = width + kGridColumns;
    WriteScene(path, frames, [&](int column, int row, int frame) {
        if (row == 0 || row == kGridRows - 1)
            return (column + frame) % 4 < 2 ? clRed : clMaroon;
        if (TextLit(text, column - kGridColumns + frame, row - 6))
            return row < 10 ? clYellow : clWhite;
        return clBlack;
    });
}

// Drops fall at one or two rows a frame with a fading trail; the scene loops without a seam.
void Rain(const std::filesystem::path& path)
{
    constexpr int kPeriod = 40; // rows of a drop's cycle, half of them above the grid
    std::array<int, kGridColumns> phase{};
    std::array<int, kGridColumns> pace{};
    unsigned seed = 7;
    for (int c = 0; c < kGridColumns; ++c) {
        seed = seed * 1103515245u + 12345u;
        phase[static_cast<std::size_t>(c)] = static_cast<int>((seed >> 16) % kPeriod);
        pace[static_cast<std::size_t>(c)] = 1 + static_cast<int>((seed >> 8) & 1u);
    }
    WriteScene(path, kPeriod, [&](int column, int row, int frame) {
        const auto c = static_cast<std::size_t>(column);
        const int head = (phase[c] + frame * pace[c]) % kPeriod;
        const int behind = head - row; // how far the drop's head has passed this cell
        if (behind == 0)
            return clWhite;
        if (behind > 0 && behind <= 2 * pace[c])
            return clBlue;
        if (behind > 0 && behind <= 3 * pace[c])
            return clPurple;
        return clBlack;
    });
}

// Eight coloured sectors around the grid's centre, turning one step a frame.
void ColourWheel(const std::filesystem::path& path)
{
    constexpr std::array<TColor, 8> kRing{clRed, clYellow, clGreen, clBlue, clPurple, clFuchsia, clMaroon, clWhite};
    constexpr int kFrames = 48;
    WriteScene(path, kFrames, [&](int column, int row, int frame) {
        const double dx = column - (kGridColumns - 1) / 2.0;
        const double dy = row - (kGridRows - 1) / 2.0;
        if (dx * dx + dy * dy < 2.0)
            return clWhite;
        const double turn = std::atan2(dy, dx) / (2 * std::numbers::pi) + 1.0 + static_cast<double>(frame) / kFrames;
        return kRing[static_cast<std::size_t>(turn * kRing.size()) % kRing.size()];
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: nightglow_make_examples FOLDER\n", stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    try {
        std::filesystem::create_directories(folder);
        Banner(folder / "banner.ngq");
        ColourWheel(folder / "colour-wheel.ngq");
        Rain(folder / "rain.ngq");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "nightglow_make_examples: %s\n", error.what());
        return 1;
    }
    return 0;
}
