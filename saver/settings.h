#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace nightglow::saver {

// Where the two saver settings live in the store.
inline constexpr char kSettingsKey[] = "SOFTWARE\\Quorvane\\Nightglow";
inline constexpr char kScreenSaverFile[] = "ScreenSaverFile";   // REG_SZ
inline constexpr char kScreenSaverSpeed[] = "ScreenSaverSpeed"; // REG_DWORD, signed

inline constexpr std::int32_t kDefaultSpeed = 20000;
// The dialog offers speeds from 0 to kMaxSpeed, a page and a tick mark every kSpeedPage.
// The player takes whatever is stored.
inline constexpr std::int32_t kMaxSpeed = 80000;
inline constexpr std::int32_t kSpeedPage = 10000;
// The player's pass counter starts here rather than at 0, so the first frame comes
// 250 passes sooner than the ones after it.
inline constexpr std::int32_t kFirstTick = 250;

struct PlayerSettings {
    std::string scenePath;
    std::int32_t speed = 0;
};

// The player's read, once at creation: no key gives an empty path and speed 0; a value that
// cannot be read drops both to the defaults (empty path, 20000). Nothing is reported.
PlayerSettings ReadPlayerSettings();

// What the dialog's read got before its first failure; nothing of what it did not get to.
struct DialogSettings {
    std::optional<std::string> scenePath; // the stored bytes, unchanged
    std::optional<std::int32_t> speed;    // as stored, not yet limited to the dialog's range
};

// The dialog's read, at its creation: opens the key, creating it when missing. Nothing is
// reported.
DialogSettings ReadDialogSettings();

// The dialog's write (OK): the path, then the speed. A value that cannot be written raises
// "Failed to set data for '%s'"; when the speed fails, the path is already stored.
void WriteDialogSettings(const std::string& scenePath, std::int32_t speed);

} // namespace nightglow::saver
