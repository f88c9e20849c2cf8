/*
 * Checks the toolbar's icons: the built-in glyphs are drawn at 16 by 16 and must be visible and
 * all different, and an icon from the desktop theme must take precedence where there is one.
 */
#include "editor/toolbar_glyphs.h"

#include <QIcon>
#include <QImage>
#include <gtest/gtest.h>

#include <set>

namespace nightglow::editor {
namespace {

const char* const kToolbarIcons[] = {
    "document-new", "document-open", "document-save", "list-add", "view-refresh",         "edit-delete",
    "go-first",     "go-previous",   "go-next",       "go-last",  "media-playback-start", "media-playback-stop"};

TEST(ToolbarGlyphs, everyButtonHasAGlyphOfItsOwnWithoutATheme)
{
    std::set<QByteArray> seen;
    for (const char* name : kToolbarIcons) {
        SCOPED_TRACE(name);
        const QImage image = BuiltInGlyph(QLatin1String(name)).pixmap(16, 16).toImage();
        // Ends the test on a wrong size, as the loops below read pixels 0 to 15 both ways.
        ASSERT_EQ(image.size(), QSize(16, 16));
        int inked = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                inked += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        EXPECT_GT(inked, 20) << "a glyph one can see";
        // One common format makes the bytes comparable; insert() reports false when an equal
        // picture is already in the set.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        EXPECT_TRUE(seen.insert(QByteArray(reinterpret_cast<const char*>(argb.constBits()), argb.sizeInBytes())).second)
            << "no two buttons look alike";
    }
    EXPECT_TRUE(BuiltInGlyph(QStringLiteral("no-such-icon")).isNull());
}

TEST(ToolbarGlyphs, theDesktopThemeWinsWhereItHasTheIcon)
{
    // Headless Qt knows no desktop: point it at the theme a GNOME desktop would use.
    const QString previous = QIcon::themeName();
    // Theme name and search paths are global to the application, so both are kept and put back for
    // other tests.
    const QStringList previousPaths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    // adwaita-icon-theme is one of the packages the build installs.
    EXPECT_TRUE(QIcon::hasThemeIcon(QStringLiteral("document-new")));
    // EXPECT rather than ASSERT lets the test reach the restoring lines below even when a check
    // fails.
    EXPECT_EQ(ToolbarGlyph(QStringLiteral("document-new")).name(), "document-new");
    QIcon::setThemeName(previous);
    QIcon::setThemeSearchPaths(previousPaths);
}

} // namespace
} // namespace nightglow::editor
