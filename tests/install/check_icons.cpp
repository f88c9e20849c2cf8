// Checks the hicolor icons under PREFIX/share/icons against the program icon the windows
// show: every size there, its pixels those of the design, the SVG rendering to the same.
// Usage: check_icons PREFIX WORKDIR (rsvg-convert renders the SVG into WORKDIR)
#include "icon_art.h"

#include "platform/program_icon.h"

#include <QImage>
#include <QProcess>
#include <QString>

#include <cstdio>

namespace {

int failures = 0;

void Fail(const QString& message)
{
    std::fprintf(stderr, "check_icons: %s\n", qPrintable(message));
    ++failures;
}

// Compares pixel by pixel, transparent pixels whatever their colour channels.
void ExpectSame(const QString& what, const QImage& actual, const QImage& expected)
{
    if (actual.isNull())
        return Fail(what + QStringLiteral(": missing or unreadable"));
    if (actual.size() != expected.size())
        return Fail(what + QStringLiteral(": %1 x %2").arg(actual.width()).arg(actual.height()));
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < e.height(); ++y)
        for (int x = 0; x < e.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = e.pixel(x, y);
            if (p != q && !(qAlpha(p) == 0 && qAlpha(q) == 0))
                return Fail(what
                            + QStringLiteral(": pixel (%1, %2) is %3, not %4")
                                  .arg(x)
                                  .arg(y)
                                  .arg(p, 8, 16, QLatin1Char('0'))
                                  .arg(q, 8, 16, QLatin1Char('0')));
        }
}

QImage RenderSvg(const QString& svg, int size, const QString& out)
{
    QProcess rsvg;
    rsvg.start(QStringLiteral("rsvg-convert"),
               {QStringLiteral("-w"), QString::number(size), QStringLiteral("-h"), QString::number(size),
                QStringLiteral("-o"), out, svg});
    if (!rsvg.waitForFinished(60000) || rsvg.exitCode() != 0)
        Fail(svg + QStringLiteral(": rsvg-convert failed: ") + QString::fromLocal8Bit(rsvg.readAllStandardError()));
    return QImage(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: check_icons PREFIX WORKDIR\n", stderr);
        return 2;
    }
    const QString hicolor = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/share/icons/hicolor/");
    const QString work = QString::fromLocal8Bit(argv[2]);
    const QImage design = nightglow::platform::ProgramIconImage();
    for (const QString& name :
         {QStringLiteral("apps/nightglow"), QStringLiteral("mimetypes/application-x-nightglow-scene")}) {
        for (int size : nightglow::desktop::kIconSizes) {
            const QString path = hicolor + QStringLiteral("%1x%1/%2.png").arg(size).arg(name);
            const QImage icon(path);
            ExpectSame(path, icon, nightglow::desktop::ProgramIconAt(size));
            // Where the size is a whole multiple of the design, each design pixel is a block.
            if (size % design.width() == 0)
                ExpectSame(path + QStringLiteral(" (blown up)"), icon,
                           design.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        }
        const QString svg = hicolor + QStringLiteral("scalable/%1.svg").arg(name);
        for (int size : {32, 256})
            ExpectSame(svg + QStringLiteral(" at %1").arg(size),
                       RenderSvg(svg, size, work + QStringLiteral("/svg%1.png").arg(size)),
                       design.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    return failures == 0 ? 0 : 1;
}
