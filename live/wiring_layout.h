#pragma once

#include <optional>
#include <vector>

namespace nightglow::live {

enum class Corner { topLeft, topRight, bottomLeft, bottomRight };

// How the lights of a matrix are wired, and which part of the light grid it shows.
//
// The grid is turned first (clockwise, by 0, 90, 180 or 270 degrees); the matrix then shows
// the part of the turned grid whose top-left cell is `offset` (column, row), centred when
// there is none. Lights off the grid stay black. The wiring starts at `first`, runs along
// rows (or columns), and with `serpentine` every second row (column) runs back.
struct WiringLayout {
    static constexpr int kMaxSide = 4096;
    static constexpr int kMaxLights = 65536;

    int width = 41;
    int height = 20;
    Corner first = Corner::topLeft;
    bool columns = false;
    bool serpentine = false;
    int rotation = 0;
    struct Offset {
        int column;
        int row;
    };
    std::optional<Offset> offset;

    int Lights() const { return width * height; }
};

// For each light in wiring order, the grid cell it shows in cell order, or -1 for a light off
// the grid.
std::vector<int> LightCells(const WiringLayout& layout);

} // namespace nightglow::live
