#include "core/lamp_reduction.h"

#include "core/colors.h"
#include "core/grid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace nightglow {

namespace {

struct Lab {
    float l, a, b;
};

float ToLinear(float c)
{
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

const std::array<float, 256>& LinearTable()
{
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[static_cast<std::size_t>(i)] = ToLinear(static_cast<float>(i) / 255.0f);
        return t;
    }();
    return table;
}

// Björn Ottosson's OKLab from linear sRGB.
Lab ToOkLab(float r, float g, float b)
{
    const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

const std::array<Lab, kLamps.size()>& LampLabs()
{
    static const std::array<Lab, kLamps.size()> labs = [] {
        std::array<Lab, kLamps.size()> out{};
        const auto& linear = LinearTable();
        for (std::size_t i = 0; i < kLamps.size(); ++i) {
            const TColor c = kLamps[i].color; // 0x00BBGGRR
            out[i] = ToOkLab(linear[c & 0xFF], linear[(c >> 8) & 0xFF], linear[(c >> 16) & 0xFF]);
        }
        return out;
    }();
    return labs;
}

// The nearest lamp, and with `threshold` (0 … 1) the second nearest instead where the colour
// lies more than `threshold` of the way from the nearest towards it: ordered dithering between
// the two lamps that bracket the colour. A lamp's own colour lies no way towards any other, so
// it never changes.
char NearestToLinear(float r, float g, float b, float threshold = 1.0f)
{
    const Lab lab = ToOkLab(r, g, b);
    const auto& lamps = LampLabs();
    std::size_t best = 0;
    std::size_t second = 1;
    float bestDistance = INFINITY;
    float secondDistance = INFINITY;
    for (std::size_t i = 0; i < lamps.size(); ++i) {
        const float dl = lab.l - lamps[i].l;
        const float da = lab.a - lamps[i].a;
        const float db = lab.b - lamps[i].b;
        const float distance = dl * dl + da * da + db * db;
        if (distance < bestDistance) {
            second = best;
            secondDistance = bestDistance;
            best = i;
            bestDistance = distance;
        } else if (distance < secondDistance) {
            second = i;
            secondDistance = distance;
        }
    }
    if (threshold < 1.0f) {
        const Lab& n = lamps[best];
        const Lab& m = lamps[second];
        const float el = m.l - n.l, ea = m.a - n.a, eb = m.b - n.b;
        const float along =
            ((lab.l - n.l) * el + (lab.a - n.a) * ea + (lab.b - n.b) * eb) / (el * el + ea * ea + eb * eb);
        if (along > threshold)
            return kLamps[second].letter;
    }
    return kLamps[best].letter;
}

// The source pixels that one grid unit [cell, cell + 1) covers along one axis, with how much
// of each it covers. `scale` is grid units a pixel, `offset` the grid place of pixel 0's edge.
struct Span {
    int first = 0;
    std::vector<float> weights;
};

Span Cover(int cell, double scale, double offset, int pixels)
{
    const double from = (cell - offset) / scale;
    const double to = (cell + 1 - offset) / scale;
    Span span;
    span.first = std::max(0, static_cast<int>(std::floor(from)));
    const int last = std::min(pixels - 1, static_cast<int>(std::ceil(to)) - 1);
    for (int p = span.first; p <= last; ++p) {
        const double overlap = std::min<double>(to, p + 1) - std::max<double>(from, p);
        span.weights.push_back(static_cast<float>(std::max(0.0, overlap)));
    }
    return span;
}

} // namespace

char NearestLampLetter(int red, int green, int blue)
{
    const auto& linear = LinearTable();
    const auto index = [](int v) { return static_cast<std::size_t>(std::clamp(v, 0, 255)); };
    return NearestToLinear(linear[index(red)], linear[index(green)], linear[index(blue)]);
}

std::string PictureToLine(const PictureView& picture, PictureFit fit, bool dither)
{
    std::string line(kGridCells, 'A');
    if (picture.width <= 0 || picture.height <= 0)
        return line;
    const double w = picture.width;
    const double h = picture.height;
    double scaleX = kGridColumns / w;
    double scaleY = kGridRows / h;
    if (fit != PictureFit::stretch)
        scaleX = scaleY = fit == PictureFit::fit ? std::min(scaleX, scaleY) : std::max(scaleX, scaleY);
    const double offsetX = (kGridColumns - w * scaleX) / 2;
    const double offsetY = (kGridRows - h * scaleY) / 2;

    std::array<Span, kGridColumns> columns;
    for (int c = 0; c < kGridColumns; ++c)
        columns[static_cast<std::size_t>(c)] = Cover(c, scaleX, offsetX, picture.width);
    const auto area = static_cast<float>(1.0 / (scaleX * scaleY)); // pixels under one light
    const auto& linear = LinearTable();

    // 4 × 4 ordered-dither thresholds.
    constexpr std::array<int, 16> kBayer{0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

    for (int r = 0; r < kGridRows; ++r) {
        const Span rows = Cover(r, scaleY, offsetY, picture.height);
        for (int c = 0; c < kGridColumns; ++c) {
            const Span& cols = columns[static_cast<std::size_t>(c)];
            float sr = 0, sg = 0, sb = 0;
            for (std::size_t y = 0; y < rows.weights.size(); ++y) {
                const std::uint32_t* row =
                    picture.pixels + (rows.first + static_cast<std::ptrdiff_t>(y)) * picture.stride + cols.first;
                float rr = 0, rg = 0, rb = 0;
                for (std::size_t x = 0; x < cols.weights.size(); ++x) {
                    const std::uint32_t p = row[x];
                    const float wx = cols.weights[x];
                    rr += wx * linear[(p >> 16) & 0xFF];
                    rg += wx * linear[(p >> 8) & 0xFF];
                    rb += wx * linear[p & 0xFF];
                }
                const float wy = rows.weights[y];
                sr += wy * rr;
                sg += wy * rg;
                sb += wy * rb;
            }
            sr /= area;
            sg /= area;
            sb /= area;
            // Thresholds spread evenly over 0 … 1, so a colour a fraction t of the way from its
            // nearest lamp takes the second nearest in t of the lights. Only thresholds under ½
            // ever switch (no colour lies further than half way), which keeps the mixture even
            // on both sides of the midpoint between two lamps.
            const float threshold = dither
                ? (static_cast<float>(kBayer[static_cast<std::size_t>((r % 4) * 4 + c % 4)]) + 0.5f) / 16.0f
                : 1.0f;
            line[static_cast<std::size_t>(StepOf(c, r))] = NearestToLinear(sr, sg, sb, threshold);
        }
    }
    return line;
}

} // namespace nightglow
