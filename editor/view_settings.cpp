#include "editor/view_settings.h"

#include "core/error.h"
#include "store/registry.h"

namespace nightglow::editor::view_settings {

std::int32_t Read(const char* name, std::int32_t min, std::int32_t max, std::int32_t fallback)
{
    try {
        store::TRegistry registry;
        if (!registry.OpenKey(kKey, false) || !registry.ValueExists(name))
            return fallback;
        const std::int32_t value = registry.ReadInteger(name);
        return value >= min && value <= max ? value : fallback;
    } catch (const Error&) {
        return fallback; // a hand-edited value of another type
    }
}

void Write(const char* name, std::int32_t value)
{
    try {
        store::TRegistry registry;
        if (registry.OpenKey(kKey, true))
            registry.WriteInteger(name, value);
    } catch (const Error&) {
        // The setting holds for this run; the next one starts from the old value.
    }
}

} // namespace nightglow::editor::view_settings
