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

} // namespace nightglow::saver
