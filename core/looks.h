#pragma once

#include "core/canvas.h"
#include "core/frame_codec.h"
#include "core/grid.h"

#include <string_view>

namespace nightglow {

// How a program shows frames: its decoding and the picture the lights are drawn on.
struct ProgramLook {
    enum class Background { black, blankGrid };

    DecodeSettings decoding;
    int width = 0; // the picture's canvas
    int height = 0;
    Background background = Background::black;
};

// The editor's window at its reference size: a client area of 523 × 330 with the toolbar's 33
// pixels on top and the status bar's 23 below; the grid image gets what is left between them.
inline constexpr int kEditorClientWidth = 523;
inline constexpr int kEditorClientHeight = 330;
inline constexpr int kEditorToolbarHeight = 33;
inline constexpr int kEditorStatusBarHeight = 23;

// The editor's grid image: the grid at the image's own origin, drawn with the outline colour of
// the moment, on the blank grid.
inline constexpr ProgramLook kEditorLook{{0, 0, false},
                                         kEditorClientWidth,
                                         kEditorClientHeight - kEditorToolbarHeight - kEditorStatusBarHeight,
                                         ProgramLook::Background::blankGrid};

// The saver's full-screen player: the grid at (100, 100) of a black screen, outlined in black.
// Its picture reaches from the screen's corner to the lights' far corner; the rest stays black.
inline constexpr ProgramLook kSaverLook = [] {
    constexpr DecodeSettings decoding{100, 100, true};
    return ProgramLook{decoding, LightsRect(decoding).x2, LightsRect(decoding).y2, ProgramLook::Background::black};
}();

// A window lent by a screen-saver program: the grid from the picture's own origin, outlined in
// black like the player's, scaled to the window by whoever shows it.
inline constexpr ProgramLook kLentLook{{0, 0, true}, kGridMinWidth, kGridMinHeight, ProgramLook::Background::black};

// A canvas painted black with a black pen and brush, as the saver's windows start.
Canvas BlackCanvas(int width, int height);

// The look's picture before any frame is drawn on it. The editor's is its grid image as every New
// but the first leaves it: the blank grid with the outline colour, silver, along its edge.
Canvas LookCanvas(const ProgramLook& look);

// Draws a frame as the look shows one on its own, the colour starting black for every frame
// (the editor's grid image carries its colour from frame to frame; it calls restore_picture).
void DrawFrame(Canvas& canvas, const ProgramLook& look, std::string_view line);

// A frame on a fresh picture of the look.
Canvas FramePicture(const ProgramLook& look, std::string_view line);

// The frame shown after frame `index` (0-based) of `count`: the first again after the last.
constexpr int NextFrame(int index, int count)
{
    return index + 1 == count ? 0 : index + 1;
}

} // namespace nightglow
