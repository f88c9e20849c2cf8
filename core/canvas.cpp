#include "core/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

namespace nightglow {

Canvas::Canvas(int width, int height)
    : width_(std::max(width, 0))
    , height_(std::max(height, 0))
    , pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), Stored(clWhite))
    , changed_{0, 0, width_, height_} // never shown yet
{
}

TColor Canvas::Pixels(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return clNone;
    return Stored(pixels_[static_cast<std::size_t>(y) * width_ + x]);
}

void Canvas::SetPixel(int x, int y, TColor color)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = Stored(color);
    MarkChanged(x, y, x + 1, y + 1);
}

Canvas::Area Canvas::TakeChangedArea()
{
    return std::exchange(changed_, Area{});
}

void Canvas::MarkChanged(int left, int top, int right, int bottom)
{
    if (changed_.empty()) {
        changed_ = {left, top, right, bottom};
        return;
    }
    changed_ = {std::min(changed_.left, left), std::min(changed_.top, top), std::max(changed_.right, right),
                std::max(changed_.bottom, bottom)};
}

void Canvas::FillSpan(int y, int x1, int x2, TColor color)
{
    if (y < 0 || y >= height_)
        return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, width_ - 1);
    if (x1 > x2)
        return;
    std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(y) * width_;
    std::fill(row + x1, row + x2 + 1, Stored(color));
    MarkChanged(x1, y, x2 + 1, y + 1);
}

namespace {

// Half-width of the ellipse's row `dy` away from its centre, measured to pixel centres:
// the shape is the set of pixel centres within radii (w/2, h/2) of the box's centre.
int HalfSpan(double radiusX, double radiusY, double dy)
{
    const double t = 1.0 - (dy * dy) / (radiusY * radiusY);
    if (t <= 0.0)
        return -1;
    return static_cast<int>(std::floor(radiusX * std::sqrt(t) + 1e-9));
}

// Four pixels in one register (a GCC and Clang vector type; SSE2 on any x86-64).
using FourPixels = std::uint32_t __attribute__((vector_size(16)));

FourPixels Load(const std::uint32_t* at)
{
    FourPixels v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// Each row of the ellipse inscribed in a w × h box: its span, and the part inside the ring.
struct EllipseRow {
    int lo, hi, innerLo, innerHi;
};

std::vector<EllipseRow> EllipseRows(int w, int h)
{
    std::vector<EllipseRow> rows(static_cast<std::size_t>(h));
    const double radiusX = w / 2.0;
    const double radiusY = h / 2.0;
    const double centreY = (h - 1) / 2.0;
    for (int row = 0; row < h; ++row) {
        const int half = HalfSpan(radiusX, radiusY, row - centreY);
        EllipseRow& r = rows[static_cast<std::size_t>(row)];
        if (half < 0) {
            r = {1, 0, 1, 0};
            continue;
        }
        // Even widths centre between two pixels: the span grows from the middle pair outward.
        r.lo = std::max((w - 1) / 2 - half, 0);
        r.hi = std::min(w / 2 + half, w - 1);
    }
    // A pixel is on the ring when one of its four neighbours lies outside the shape; that keeps
    // the ring closed against a 4-connected fill. What remains inside is [innerLo, innerHi].
    for (int row = 0; row < h; ++row) {
        EllipseRow& r = rows[static_cast<std::size_t>(row)];
        if (row == 0 || row == h - 1) {
            r.innerLo = 1;
            r.innerHi = 0;
            continue;
        }
        const EllipseRow& above = rows[static_cast<std::size_t>(row - 1)];
        const EllipseRow& below = rows[static_cast<std::size_t>(row + 1)];
        r.innerLo = std::max({r.lo + 1, above.lo, below.lo});
        r.innerHi = std::min({r.hi - 1, above.hi, below.hi});
    }
    return rows;
}

} // namespace

const Canvas::EllipseShape& Canvas::ShapeFor(int w, int h)
{
    if (shape_.width == w && shape_.height == h)
        return shape_;
    // Four pixels a step; a span of four or more ends with a step flush with its end, which may
    // overlap the one before (the same values again). Shorter spans go pixel by pixel, last.
    shape_ = EllipseShape{w, h, {}, 0};
    std::vector<EllipseStep> singles;
    const std::vector<EllipseRow> rows = EllipseRows(w, h);
    for (int row = 0; row < h; ++row) {
        const EllipseRow& r = rows[static_cast<std::size_t>(row)];
        auto add = [&](int column, int count) {
            EllipseStep step{{}, static_cast<std::ptrdiff_t>(row) * width_ + column, column, row, count};
            for (int i = 0; i < count; ++i)
                step.ring[i] = column + i >= r.innerLo && column + i <= r.innerHi ? 0 : ~0u;
            (count == 4 ? shape_.steps : singles).push_back(step);
        };
        if (r.hi - r.lo + 1 >= 4) {
            for (int column = r.lo; column < r.hi - 3; column += 4)
                add(column, 4);
            add(r.hi - 3, 4);
        } else {
            for (int column = r.lo; column <= r.hi; ++column)
                add(column, 1);
        }
    }
    shape_.fours = shape_.steps.size();
    shape_.steps.insert(shape_.steps.end(), singles.begin(), singles.end());
    return shape_;
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    const bool outlined = Pen.Style == TPenStyle::psSolid;
    if (!outlined) {
        // Without a pen the shape shrinks by one pixel, as a filled rectangle does.
        --x2;
        --y2;
    }
    if (x2 - x1 <= 0 || y2 - y1 <= 0)
        return;
    const EllipseShape& shape = ShapeFor(x2 - x1, y2 - y1);
    // Clip once: the columns and rows of the box that lie on the surface.
    const int left = std::max(0, -x1);
    const int right = std::min(shape.width, width_ - x1);
    const int top = std::max(0, -y1);
    const int bottom = std::min(shape.height, height_ - y1);
    if (left >= right || top >= bottom)
        return;
    // Each pixel is fill, or ring where its mask says so: fill ^ ((fill ^ ring) & mask).
    const std::uint32_t fill = Stored(Brush.Color);
    const std::uint32_t toRing = fill ^ Stored(outlined ? Pen.Color : Brush.Color);
    const FourPixels fills = FourPixels{} + fill;
    const FourPixels toRings = FourPixels{} + toRing;
    std::uint32_t* const pixels = pixels_.data();
    const std::ptrdiff_t corner = static_cast<std::ptrdiff_t>(y1) * width_ + x1; // may lie off the surface
    // No read of the surface and no branch on a pixel: a whole light is about thirty vector
    // stores. The loop is compiled twice, for a whole box and for one cut by the edges.
    auto draw = [&](auto whole) {
        // Locals, so the compiler need not reload them after every store to the surface.
        const EllipseStep* const steps = shape.steps.data();
        const std::size_t count = shape.steps.size();
        std::size_t next = 0;
        if constexpr (whole) {
            for (const std::size_t fours = shape.fours; next < fours; ++next) {
                const FourPixels v = fills ^ (toRings & Load(steps[next].ring));
                std::memcpy(pixels + (corner + steps[next].at), &v, sizeof v);
            }
        }
        for (; next < count; ++next) {
            const EllipseStep& step = steps[next];
            for (int i = 0; i < step.count; ++i) {
                const int column = step.column + i;
                if (column >= left && column < right && step.row >= top && step.row < bottom)
                    pixels[corner + step.at + i] = fill ^ (toRing & step.ring[i]);
            }
        }
    };
    if (left == 0 && top == 0 && right == shape.width && bottom == shape.height)
        draw(std::true_type{});
    else
        draw(std::false_type{});
    MarkChanged(x1 + left, y1 + top, x1 + right, y1 + bottom);
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    if (Pen.Style == TPenStyle::psClear) {
        for (int y = y1; y <= y2 - 2; ++y)
            FillSpan(y, x1, x2 - 2, Brush.Color);
        return;
    }
    if (x2 - x1 <= 0 || y2 - y1 <= 0)
        return;
    for (int y = y1; y < y2; ++y) {
        if (y == y1 || y == y2 - 1) {
            FillSpan(y, x1, x2 - 1, Pen.Color);
        } else {
            FillSpan(y, x1 + 1, x2 - 2, Brush.Color);
            SetPixel(x1, y, Pen.Color);
            SetPixel(x2 - 1, y, Pen.Color);
        }
    }
}

void Canvas::FloodFill(int x, int y, TColor border, TFillStyle)
{
    if (Pixels(x, y) == clNone || Pixels(x, y) == border)
        return;
    // Scanline fill with a visited mark, so a brush equal to the area's colour still ends.
    std::vector<unsigned char> seen(pixels_.size(), 0);
    auto index = [this](int px, int py) { return static_cast<std::size_t>(py) * width_ + px; };
    const std::uint32_t stopAt = Stored(border);
    auto fillable = [&](int px, int py) { return !seen[index(px, py)] && pixels_[index(px, py)] != stopAt; };
    std::vector<std::pair<int, int>> stack{{x, y}};
    while (!stack.empty()) {
        auto [sx, sy] = stack.back();
        stack.pop_back();
        if (!fillable(sx, sy))
            continue;
        int lo = sx;
        while (lo > 0 && fillable(lo - 1, sy))
            --lo;
        int hi = sx;
        while (hi < width_ - 1 && fillable(hi + 1, sy))
            ++hi;
        for (int px = lo; px <= hi; ++px) {
            seen[index(px, sy)] = 1;
            pixels_[index(px, sy)] = Stored(Brush.Color);
        }
        MarkChanged(lo, sy, hi + 1, sy + 1);
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= height_)
                continue;
            bool inRun = false;
            for (int px = lo; px <= hi; ++px) {
                const bool open = fillable(px, ny);
                if (open && !inRun)
                    stack.emplace_back(px, ny);
                inRun = open;
            }
        }
    }
}

} // namespace nightglow
