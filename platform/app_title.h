#pragma once

#include <QString>

namespace nightglow::platform {

// The program file's name without its folder and without everything from its first
// period on, every letter after the first in lower case.
QString TitleFromProgramPath(const QString& path);

// The title of the running program; captions the error box.
QString ApplicationTitle();

} // namespace nightglow::platform
