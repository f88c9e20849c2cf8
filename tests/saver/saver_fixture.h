#pragma once

#include "tests/support/store_fixture.h"
#include "tests/support/scripted_dialogs.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace nightglow::saver::testing {

inline const std::string kSettingsSection = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvane\\Nightglow]\r\n";

// A store of its own for every test (the registry tests' fixture), and scripted dialogs.
class SaverFixture : public StoreFixture {
protected:
    // The settings key with these value lines ("Name"=data, one per line); nullopt: no key.
    void WriteSettings(const std::optional<std::string>& values) const
    {
        WriteStore(kHeader + (values ? kSettingsSection + *values : ""));
    }

    std::string WriteFile(const std::string& name, const std::string& contents) const
    {
        const std::filesystem::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << contents;
        return path.string();
    }

    test_support::ScriptedDialogs dialogs_;
    test_support::DialogsInstalled installed_{dialogs_};
};

// A store value line: "Name"="text".
inline std::string TextValue(const std::string& name, const std::string& text)
{
    return "\"" + name + "\"=\"" + text + "\"\r\n";
}

} // namespace nightglow::saver::testing
