#pragma once

#include <QIcon>

namespace nightglow::saver {

// The three stock button pictures, drawn here so they look the same under every icon theme:
// a question mark (help), a check mark (OK) and a cross (cancel).
QIcon HelpGlyph();
QIcon OkGlyph();
QIcon CancelGlyph();

} // namespace nightglow::saver
