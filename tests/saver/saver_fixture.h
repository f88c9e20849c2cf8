#pragma once

#include "platform/dialogs.h"
#include "../registry/store_fixture.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace nightglow::saver::testing {

inline const std::string kSettingsSection = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvane\\Nightglow]\r\n";

// Answers file dialogs from a script and records every box shown.
class ScriptedDialogs : public platform::Dialogs {
public:
    QStringList answers; // an empty answer cancels
    QStringList offered;
    QStringList shown;

    std::optional<QString> OpenFile(QWidget*, const QString& fileName) override { return Answer(fileName); }
    std::optional<QString> SaveFile(QWidget*, const QString& fileName) override { return Answer(fileName); }
    void ErrorBox(QWidget*, const QString& caption, const QString& text) override { shown << caption + "|" + text; }
    void InformationBox(QWidget*, const QString& text) override { shown << "Information|" + text; }
    void OpenDocument(const QString& path) override { shown << "open " + path; }

private:
    std::optional<QString> Answer(const QString& fileName)
    {
        offered << fileName;
        const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
        if (answer.isEmpty())
            return std::nullopt;
        return answer;
    }
};

// A store of its own for every test (the registry tests' fixture), and scripted dialogs.
class SaverFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        platform::SetDialogs(&dialogs_);
    }

    void TearDown() override
    {
        platform::SetDialogs(nullptr);
        StoreFixture::TearDown();
    }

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

    ScriptedDialogs dialogs_;
};

// A store value line: "Name"="text".
inline std::string TextValue(const std::string& name, const std::string& text)
{
    return "\"" + name + "\"=\"" + text + "\"\r\n";
}

} // namespace nightglow::saver::testing
