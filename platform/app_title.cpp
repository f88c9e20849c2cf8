/*
 * Makes a title from the program's file name: "/opt/NIGHTGLOW.bin" gives "Nightglow".
 */
#include "platform/app_title.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace nightglow::platform {

QString TitleFromProgramPath(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    const auto period = name.indexOf(QLatin1Char('.'));
    // The first period counts, so a name that starts with one ends up empty.
    if (period >= 0)
        name.truncate(period);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString ApplicationTitle()
{
    return TitleFromProgramPath(QCoreApplication::applicationFilePath());
}

} // namespace nightglow::platform
