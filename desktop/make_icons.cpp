// Writes the hicolor icons of the program and of the scene type, all drawn from the
// program icon's design: make_icons OUTDIR.
#include "icon_art.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: make_icons OUTDIR\n", stderr);
        return 2;
    }
    const QString out = QFile::decodeName(argv[1]) + QStringLiteral("/hicolor/");
    // The scene type shows the program's own picture, as a document of that program.
    const char* const names[][2] = {{"apps", "nightglow"}, {"mimetypes", "application-x-nightglow-scene"}};
    for (const auto& [context, name] : names) {
        for (int size : nightglow::desktop::kIconSizes) {
            const QString path = out + QStringLiteral("%1x%1/%2/%3.png").arg(size).arg(context, name);
            if (!QDir().mkpath(QFileInfo(path).path()) || !nightglow::desktop::ProgramIconAt(size).save(path, "PNG")) {
                std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
        const QString svg = out + QStringLiteral("scalable/%1/%2.svg").arg(context, name);
        if (!Write(svg, nightglow::desktop::ProgramIconSvg())) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(svg));
            return 1;
        }
    }
    return 0;
}
