#pragma once

#include <QFont>

namespace nightglow::platform {

// The faces the windows' layouts were drawn with.
enum class LayoutFace {
    MsSansSerif, // every caption, unless a layout names another face
    Arial,
};

// The layout's face at a height in pixels or, where the desktop lacks it, a sans serif of the
// same narrow widths: the layouts' positions assume them.
QFont LayoutFont(int pixels, LayoutFace face = LayoutFace::MsSansSerif);

} // namespace nightglow::platform
