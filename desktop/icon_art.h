#pragma once

#include <QByteArray>
#include <QImage>

namespace nightglow::desktop {

// The sizes the hicolor theme gets a PNG of.
inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The program icon's design at `size` × `size`: each pixel takes the colours of the part of
// the 32 × 32 design it covers, by area, so multiples of 32 are exact blow-ups and smaller
// sizes keep the dots where they are, softened at their edges.
QImage ProgramIconAt(int size);

// The design as scalable vector graphics: one rectangle for each run of equal pixels in a row.
QByteArray ProgramIconSvg();

} // namespace nightglow::desktop
