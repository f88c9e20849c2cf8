#pragma once

#include "platform/dialogs.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace nightglow::saver::testing {

inline const std::string kStoreHeader = "Windows Registry Editor Version 5.00\r\n\r\n";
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

// A folder of its own for every test, with the settings store inside it and scripted dialogs.
class SaverFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "nightglow-saver-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        UseStore(dir_ / "registry.reg");
        platform::SetDialogs(&dialogs_);
    }

    void TearDown() override
    {
        platform::SetDialogs(nullptr);
        std::filesystem::remove_all(dir_);
    }

    void UseStore(const std::filesystem::path& path)
    {
        store_ = path;
        ::setenv("NIGHTGLOW_REGISTRY", store_.c_str(), 1);
    }

    // The settings key with these value lines ("Name"=data, one per line); nullopt: no key.
    void WriteSettings(const std::optional<std::string>& values) const
    {
        std::ofstream(store_, std::ios::binary) << kStoreHeader + (values ? kSettingsSection + *values : "");
    }

    std::string StoreText() const
    {
        std::ifstream in(store_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::string WriteFile(const std::string& name, const std::string& contents) const
    {
        const std::filesystem::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << contents;
        return path.string();
    }

    std::filesystem::path dir_;
    std::filesystem::path store_;
    ScriptedDialogs dialogs_;
};

// A store value line: "Name"="text".
inline std::string TextValue(const std::string& name, const std::string& text)
{
    return "\"" + name + "\"=\"" + text + "\"\r\n";
}

} // namespace nightglow::saver::testing
