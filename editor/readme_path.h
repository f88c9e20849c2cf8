#pragma once

#include <QString>

namespace nightglow::editor {

// The read-me the About window's ReadMe opens: readme.txt in `currentDir` when it is there,
// otherwise the copy beside the executable in `programDir` (a build tree's), otherwise the
// copy installed in the documentation folder of the prefix that holds `programDir`;
// "readme.txt" when none exists, so the viewer reports the missing file as before.
QString ReadMePath(const QString& currentDir, const QString& programDir);

// The same for this process: its current folder and its executable's folder.
QString ReadMePath();

} // namespace nightglow::editor
