#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The process's umask, set for the rest of a scope: new files and folders take their modes by it.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(saved_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t saved_;
};

// A fresh folder for each test, removed afterwards, and the file helpers tests of saving need.
class ScratchFolder : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/nightglow-core-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    static void WriteBytes(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string ReadBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The permission bits of a file or folder; one that cannot be looked at fails the test.
    static mode_t Permissions(const std::string& path)
    {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            ADD_FAILURE() << "cannot stat " << path;
            return static_cast<mode_t>(-1);
        }
        return info.st_mode & 07777;
    }
    // The names in a folder, sorted: what a save leaves behind.
    static std::vector<std::string> Entries(const std::filesystem::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static bool BecomeNobody()
    {
        const passwd* nobody = ::getpwnam("nobody");
        return nobody && ::setgroups(0, nullptr) == 0
            && ::setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) == 0
            && ::setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) == 0;
    }
    // Files of another user, and a child that is not root, need root to set up.
    static const passwd* NobodyWhenRoot() { return ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr; }

    // Limits of a child process.
    struct ChildLimits {
        rlim_t fileSize = RLIM_INFINITY; // files may not grow past this, as on a full disk
        bool asNobody = false;           // root's rights would hide every permission fault
        rlim_t memory = RLIM_INFINITY;   // address space, as a machine that has no more
    };

    // Runs `body` in a child under `limits`, so the test process keeps its own limits and
    // rights; gives the child's exit status, or -1 when it did not exit normally.
    static int RunInChild(const ChildLimits& limits, const std::function<int()>& body)
    {
        const pid_t child = ::fork();
        if (child < 0)
            return -1;
        if (child == 0) {
            const rlimit size{limits.fileSize, limits.fileSize};
            const rlimit memory{limits.memory, limits.memory};
            if (::setrlimit(RLIMIT_FSIZE, &size) != 0 || ::setrlimit(RLIMIT_AS, &memory) != 0
                || (limits.asNobody && !BecomeNobody()))
                ::_exit(99);
            ::_exit(body());
        }
        int status = 0;
        if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    std::filesystem::path dir_;
};
