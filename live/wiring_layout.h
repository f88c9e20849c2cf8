#pragma once

#include <optional>
#include <vector>

namespace nightglow::live {

enum class Corner { topLeft, topRight, bottomLeft, bottomRight };

// A chain of things laid out in a rectangle: the lights of one panel, or the panels of a
// matrix. It starts at `first`, runs along rows (or columns), and with `serpentine` every
// second row (column) runs back.
struct Chain {
    Corner first = Corner::topLeft;
    bool columns = false;
    bool serpentine = false;
};

// How the lights of a matrix are wired, and which part of the light grid it shows.
//
// The matrix is `panels.across` × `panels.down` panels of `width` × `height` lights each, one
// panel unless told otherwise. Every panel is wired the same way (`first`, `columns`,
// `serpentine`); the panels are chained as `panels.chain` says, and the lights are numbered
// panel after panel.
//
// The grid is turned first (clockwise, by 0, 90, 180 or 270 degrees); the matrix then shows
// the part of the turned grid whose top-left cell is `offset` (column, row), centred when
// there is none. Lights off the grid stay black.
struct WiringLayout {
    static constexpr int kMaxSide = 4096; // lights across or down the whole matrix
    static constexpr int kMaxLights = 65536;

    int width = 41; // of one panel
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
    struct Panels {
        int across = 1;
        int down = 1;
        Chain chain;
    };
    Panels panels;

    int MatrixWidth() const { return width * panels.across; }
    int MatrixHeight() const { return height * panels.down; }
    int Lights() const { return MatrixWidth() * MatrixHeight(); }
};

// Where each light sits on the matrix, in wiring order: x across from the matrix's left,
// y down from its top.
struct MatrixPoint {
    int x;
    int y;
    friend bool operator==(const MatrixPoint&, const MatrixPoint&) = default;
};
std::vector<MatrixPoint> LightPoints(const WiringLayout& layout);

// For each light in wiring order, the grid cell it shows in cell order, or -1 for a light off
// the grid.
std::vector<int> LightCells(const WiringLayout& layout);

// The grid cell a matrix point shows, or -1 off the grid. (The grid is 41 × 20 before the
// layout's rotation.)
class GridWindow {
public:
    explicit GridWindow(const WiringLayout& layout);
    int CellAt(MatrixPoint point) const;

private:
    int rotation_;
    int gridWidth_;  // of the turned grid
    int gridHeight_;
    WiringLayout::Offset offset_;
};

} // namespace nightglow::live
