#pragma once

#include <QIcon>
#include <QImage>

namespace nightglow::platform {

// 32 × 32, thirty yellow 2 × 2 dots in six columns and five rows at a pitch of 4,
// the top-left dot at (5, 6), transparent elsewhere.
QImage ProgramIconImage();
QIcon ProgramIcon();

} // namespace nightglow::platform
