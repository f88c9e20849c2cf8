#include "saver/settings.h"

#include "core/error.h"
#include "store/registry.h"

namespace nightglow::saver {

PlayerSettings ReadPlayerSettings()
{
    PlayerSettings settings;
    store::TRegistry registry;
    if (!registry.OpenKey(kSettingsKey, false))
        return settings;
    try {
        settings.scenePath = registry.ReadString(kScreenSaverFile);
        settings.speed = registry.ReadInteger(kScreenSaverSpeed);
    } catch (const Error&) {
        // Also drops a path that was read before the speed failed.
        settings = PlayerSettings{std::string(), kDefaultSpeed};
    }
    return settings;
}

DialogSettings ReadDialogSettings()
{
    DialogSettings settings;
    store::TRegistry registry;
    if (!registry.OpenKey(kSettingsKey, true))
        return settings;
    try {
        settings.scenePath = registry.ReadString(kScreenSaverFile);
        settings.speed = registry.ReadInteger(kScreenSaverSpeed);
    } catch (const Error&) {
        // The first failure ends the reading; what was read stays.
    }
    return settings;
}

void WriteDialogSettings(const std::string& scenePath, std::int32_t speed)
{
    store::TRegistry registry;
    registry.OpenKey(kSettingsKey, true); // a key that cannot be opened makes the writes fail
    registry.WriteString(kScreenSaverFile, scenePath);
    registry.WriteInteger(kScreenSaverSpeed, speed);
}

} // namespace nightglow::saver
