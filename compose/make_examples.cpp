// Makes the example scenes that ship with the saver, from code: a scrolling banner, falling
// rain and a turning colour wheel. Usage: nightglow_make_examples FOLDER
#include "compose/banner.h"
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
#include <vector>

using namespace nightglow;

namespace {

// The lamp of a cell in a frame.
using Painter = std::function<TColor(int column, int row, int frame)>;

void Save(const std::filesystem::path& path, const std::vector<std::string>& lines)
{
    FrameList scene;
    for (const std::string& line : lines)
        scene.Add(line);
    scene.SaveToFile(path.string());
}

void WriteScene(const std::filesystem::path& path, int frames, const Painter& paint)
{
    std::vector<std::string> lines;
    for (int frame = 0; frame < frames; ++frame) {
        std::string& line = lines.emplace_back();
        for (const Cell& cell : kCellOrder)
            line += *LetterOfColor(paint(cell.column, cell.row, frame));
    }
    Save(path, lines);
}

// The name scrolls from the right edge out at the left in the packaged large face, made as
// `nightglow-compose text` makes banners, between two chasing borders of red and maroon.
void Banner(const std::filesystem::path& path)
{
    const compose::BitmapFont font = compose::LoadFont("large");
    std::vector<std::string> frames = compose::MakeBanner(font, {.text = "NIGHTGLOW", .colour = 'C'});
    for (std::size_t frame = 0; frame < frames.size(); ++frame)
        for (int column = 0; column < kGridColumns; ++column)
            for (int row : {0, kGridRows - 1}) {
                const TColor border = (column + static_cast<int>(frame)) % 4 < 2 ? clRed : clMaroon;
                frames[frame][static_cast<std::size_t>(StepOf(column, row))] = *LetterOfColor(border);
            }
    Save(path, frames);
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
