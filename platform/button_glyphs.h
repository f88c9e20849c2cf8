#pragma once

#include <QImage>

class QPushButton;

namespace nightglow::platform {

// The stock button pictures both programs show. They are drawn pixel by pixel so they look
// the same whatever fonts, styles and icon themes the desktop has. A strip of two squares holds
// the picture on the left and its grey outline, shown while the button is disabled, on the right.
constexpr int kButtonGlyphSize = 18;

// 18 × 18: the question mark of a help button.
QImage HelpGlyph();
// 36 × 18: the green check mark of "OK" and its outline.
QImage OkGlyph();
// 36 × 18: the red cross of "Cancel" and its outline.
QImage CancelGlyph();

// Puts a glyph or a strip on the button, unscaled.
void SetButtonGlyph(QPushButton& button, const QImage& glyphs);

} // namespace nightglow::platform
