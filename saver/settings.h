#pragma once

#include <cstdint>
#include <string>

namespace nightglow::saver {

// Where the two saver settings live in the machine-wide store.
inline constexpr char kSettingsKey[] = "SOFTWARE\\Quorvane\\Nightglow";
inline constexpr char kScreenSaverFile[] = "ScreenSaverFile";   // REG_SZ
inline constexpr char kScreenSaverSpeed[] = "ScreenSaverSpeed"; // REG_DWORD, signed

inline constexpr std::int32_t kDefaultSpeed = 20000;

struct PlayerSettings {
    std::string scenePath;
    std::int32_t speed = 0;
};

// The player's read, once at creation: no key gives an empty path and speed 0; a value that
// cannot be read drops both to the defaults (empty path, 20000). Nothing is reported.
PlayerSettings ReadPlayerSettings();

} // namespace nightglow::saver
