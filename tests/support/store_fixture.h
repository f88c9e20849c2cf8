#pragma once

#include "tests/support/store_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Ways to put the store where this process may not write it. The read-only ones refuse
// only an unprivileged process: root must drop its rights to be refused. A folder that
// is missing is made on the first write, so it refuses only below one that is read-only.
enum class Denial { FolderMissing, FolderIsAFile, StoreReadOnly, FolderReadOnly, StoreAndFolderReadOnly };

// Each test gets its own folder and points NIGHTGLOW_REGISTRY at a store inside it.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "nightglow-reg-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        registry_.emplace("NIGHTGLOW_REGISTRY", nullptr);
        UseStore(dir_ / "registry.reg");
    }

    void TearDown() override
    {
        // Later tests of the same program must not find their settings in a store made here.
        registry_.reset();
        std::error_code ignored; // a read-only folder left by UseDeniedStore must go too
        std::filesystem::permissions(dir_ / "ro", std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(dir_);
    }

    void UseStore(const std::filesystem::path& path)
    {
        store_ = path;
        ::setenv("NIGHTGLOW_REGISTRY", store_.c_str(), 1);
    }

    // Points NIGHTGLOW_REGISTRY at a store denied that way; `text` fills a store that exists.
    void UseDeniedStore(Denial denial, const std::string& text)
    {
        namespace fs = std::filesystem;
        fs::permissions(dir_, fs::perms(0755)); // an unprivileged process must reach into it
        switch (denial) {
        case Denial::FolderMissing:
            fs::create_directory(dir_ / "ro");
            fs::permissions(dir_ / "ro", fs::perms(0555));
            UseStore(dir_ / "ro" / "missing" / "registry.reg");
            break;
        case Denial::FolderIsAFile:
            std::ofstream(dir_ / "file") << "x";
            UseStore(dir_ / "file" / "registry.reg");
            break;
        case Denial::StoreReadOnly:
            fs::permissions(dir_, fs::perms(0777));
            UseStore(dir_ / "registry.reg");
            WriteStore(text);
            fs::permissions(store_, fs::perms(0444));
            break;
        case Denial::FolderReadOnly:
        case Denial::StoreAndFolderReadOnly:
            fs::create_directory(dir_ / "ro");
            UseStore(dir_ / "ro" / "registry.reg");
            WriteStore(text);
            fs::permissions(store_, fs::perms(denial == Denial::FolderReadOnly ? 0666 : 0444));
            fs::permissions(dir_ / "ro", fs::perms(0555));
            break;
        }
    }

    void WriteStore(const std::string& text) const { std::ofstream(store_, std::ios::binary) << text; }

    std::string StoreText() const
    {
        std::ifstream in(store_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path dir_;
    std::filesystem::path store_;
    std::optional<ScopedEnv> registry_; // the variable as it was before the test
};

using nightglow::test_support::kHeader;
