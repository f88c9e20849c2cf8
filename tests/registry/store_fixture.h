/*
 * A test fixture that gives each test a throwaway store file, which the code under test finds
 * through an environment variable. UseStore has to run before that code looks the variable up, and
 * WriteStore and StoreText work on whichever path it set last.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Each test gets its own folder and points NIGHTGLOW_REGISTRY at a store inside it.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "nightglow-reg-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so pattern holds the real folder name only
        // afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        UseStore(dir_ / "registry.reg");
    }

    void TearDown() override { std::filesystem::remove_all(dir_); }

    void UseStore(const std::filesystem::path& path)
    {
        store_ = path;
        ::setenv("NIGHTGLOW_REGISTRY", store_.c_str(), 1);
    }

    void WriteStore(const std::string& text) const { std::ofstream(store_, std::ios::binary) << text; }

    std::string StoreText() const
    {
        std::ifstream in(store_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path dir_;
    std::filesystem::path store_;
};

inline constexpr const char* kHeader = "Windows Registry Editor Version 5.00\n\n";
