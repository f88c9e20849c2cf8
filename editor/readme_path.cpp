#include "editor/readme_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace nightglow::editor {

QString ReadMePath(const QString& currentDir, const QString& programDir)
{
    const QString local = QStringLiteral("readme.txt");
    if (QFileInfo(QDir(currentDir).filePath(local)).isFile())
        return local;
    // Beside the program, where the build puts it, so that a build tree's editor finds it.
    const QString beside = QDir(programDir).filePath(local);
    if (QFileInfo(beside).isFile())
        return beside;
    // Where the install rules put it, relative to the programs' folder.
    const QString installed = QDir::cleanPath(QDir(programDir).filePath(QStringLiteral(NIGHTGLOW_README_FROM_BINDIR)));
    return QFileInfo(installed).isFile() ? installed : local;
}

QString ReadMePath()
{
    return ReadMePath(QDir::currentPath(), QCoreApplication::applicationDirPath());
}

} // namespace nightglow::editor
