#pragma once

#include <QIcon>
#include <QString>

namespace nightglow::editor {

// A toolbar glyph: the desktop icon theme's icon of that name where the theme has one,
// otherwise a 16 × 16 glyph of our own.
QIcon ToolbarGlyph(const QString& themeName);

// Our own glyph for one of the twelve toolbar icon names; a null icon for any other name.
QIcon BuiltInGlyph(const QString& themeName);

} // namespace nightglow::editor
