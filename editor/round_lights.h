#pragma once

class QPainter;

namespace nightglow {
class Canvas;
}

namespace nightglow::editor {

// The picture's lights as round, smooth discs for an enlarged view: each light's box in the
// colour around it, then a disc of the colour at its sample point, ringed with the colour of
// its ring. `painter` works in canvas coordinates (scaled by the zoom); only lights that
// touch its clip are drawn. The canvas is read, never changed.
void PaintRoundLights(QPainter& painter, const Canvas& picture);

} // namespace nightglow::editor
