#pragma once

// The settings store's text, for tests and benchmarks that prepare a store by hand, in the
// form the store writes it. tests/support/store.sh writes the same from the shell.
#include <cstdint>
#include <cstdio>
#include <string>

namespace nightglow::test_support {

inline constexpr const char* kHeader = "Windows Registry Editor Version 5.00\n\n";
inline constexpr const char* kProductKey = "SOFTWARE\\Quorvane\\Nightglow";

// "[HKEY_LOCAL_MACHINE\key]": the values that follow belong to that key.
inline std::string KeyLine(const std::string& key)
{
    return "[HKEY_LOCAL_MACHINE\\" + key + "]\n";
}

// "name"="text", with the backslashes and quotes in the text escaped.
inline std::string TextValue(const std::string& name, const std::string& text)
{
    std::string line = "\"" + name + "\"=\"";
    for (const char c : text) {
        if (c == '\\' || c == '"')
            line += '\\';
        line += c;
    }
    return line + "\"\n";
}

// "name"=dword:XXXXXXXX, a negative value in two's complement as the store keeps it.
inline std::string DwordValue(const std::string& name, std::int32_t value)
{
    char data[16];
    std::snprintf(data, sizeof data, "%08x", static_cast<std::uint32_t>(value));
    return "\"" + name + "\"=dword:" + data + "\n";
}

// A whole store that holds the screen saver's two settings.
inline std::string SaverSettingsStore(const std::string& scene, std::int32_t speed)
{
    return kHeader + KeyLine(kProductKey) + TextValue("ScreenSaverFile", scene) + DwordValue("ScreenSaverSpeed", speed);
}

} // namespace nightglow::test_support
