#pragma once

#include "core/colors.h"
#include "core/grid.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/store_fixture.h"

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

// Frame k gives the cell of step p the lamp of letter (p + k) mod 9, so neighbouring frames
// differ in every cell.
inline std::string FrameLine(int k)
{
    std::string line;
    for (int p = 0; p < kGridCells; ++p)
        line += kLamps[static_cast<std::size_t>((p + k) % 9)].letter;
    return line;
}

inline std::string Scene(int frames)
{
    std::string text;
    for (int k = 0; k < frames; ++k)
        text += FrameLine(k) + "\r\n";
    return text;
}

// A store value line: "Name"="text".
inline std::string TextValue(const std::string& name, const std::string& text)
{
    return "\"" + name + "\"=\"" + text + "\"\r\n";
}

} // namespace nightglow::saver::testing
