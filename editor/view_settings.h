#pragma once

#include <cstdint>

namespace nightglow::editor {

// The editor's own settings beside its window placement: one key in the same family,
// Software\Quorvane\Nightglow\Editor, one REG_DWORD a setting. A value that is missing or
// cannot be read gives the default; a store that cannot be written keeps the setting for this
// run only. Nothing is reported: these are conveniences, never the document.
namespace view_settings {

inline constexpr char kKey[] = "Software\\Quorvane\\Nightglow\\Editor";
inline constexpr char kPlayPace[] = "PlayPace";     // frames per second, 0 for "Fastest"
inline constexpr char kFrameStrip[] = "FrameStrip"; // 1 shown, 0 hidden
inline constexpr char kZoom[] = "Zoom";             // whole factor 1 … 4
inline constexpr char kOnionSkin[] = "OnionSkin";   // 1 on, 0 off
inline constexpr char kDrawToolBar[] = "DrawToolBar"; // 1 shown, 0 hidden
inline constexpr char kGroupHeldFrames[] = "GroupHeldFrames"; // 1 on (the default), 0 off

// The stored value when it exists, is a REG_DWORD and lies in [min, max]; otherwise `fallback`.
std::int32_t Read(const char* name, std::int32_t min, std::int32_t max, std::int32_t fallback);
void Write(const char* name, std::int32_t value);

} // namespace view_settings
} // namespace nightglow::editor
