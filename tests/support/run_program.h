#pragma once

// Runs a real program as a child process and collects what it printed, for command-line tests.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace nightglow::test_support {

// Every signal at its default action and none blocked in a child that runs a program. A test
// run under nohup, or as a background job of a shell without job control, ignores SIGHUP or
// SIGINT, and a program inherits ignored signals and the mask: a test that stops it with one
// would wait for ever.
class DefaultSignals {
public:
    DefaultSignals()
    {
        sigset_t all;
        sigset_t none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_init(&attributes_);
        posix_spawnattr_setsigdefault(&attributes_, &all);
        posix_spawnattr_setsigmask(&attributes_, &none);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~DefaultSignals() { posix_spawnattr_destroy(&attributes_); }
    DefaultSignals(const DefaultSignals&) = delete;
    DefaultSignals& operator=(const DefaultSignals&) = delete;
    const posix_spawnattr_t* get() const { return &attributes_; }

    // The same for a forked child, before it runs another program.
    static void InForkedChild()
    {
        for (int signal = 1; signal < NSIG; ++signal)
            std::signal(signal, SIG_DFL); // fails harmlessly for SIGKILL, SIGSTOP and unused numbers
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
    }

private:
    posix_spawnattr_t attributes_;
};

// Where a child's standard streams go: files, /dev/null when empty.
struct Streams {
    std::string in = {};
    std::string out = {};
    std::string err = {};
};

// A program running beside the test (found on PATH when its name has no slash), with default
// signal handling; `unset` names environment variables it does not get. Whatever the test
// does, an assertion that returns early included, a child still running when this goes is
// killed and reaped: no run leaves one behind.
class ChildProgram {
public:
    ChildProgram(std::vector<std::string> argv, const Streams& streams = {}, const std::vector<std::string>& unset = {})
    {
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            bool keep = true;
            for (const std::string& name : unset)
                keep = keep && entry.compare(0, name.size() + 1, name + "=") != 0;
            if (keep)
                environment.push_back(entry);
        }
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        const auto orNull = [](const std::string& path) { return path.empty() ? "/dev/null" : path.c_str(); };
        constexpr int kWrite = O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, orNull(streams.in), O_RDONLY | O_NOCTTY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, orNull(streams.out), kWrite, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, orNull(streams.err), kWrite, 0600);
        std::vector<char*> pointers;
        for (std::string& arg : argv)
            pointers.push_back(arg.data());
        pointers.push_back(nullptr);
        const DefaultSignals defaults; // not "signals": Qt takes that word
        if (::posix_spawnp(&pid_, pointers[0], &actions, defaults.get(), pointers.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ChildProgram(ChildProgram&& other) noexcept : pid_(std::exchange(other.pid_, -1)), status_(other.status_) {}
    ChildProgram& operator=(ChildProgram&&) = delete;
    ~ChildProgram()
    {
        if (pid_ > 0)
            Stop(SIGKILL);
    }

    pid_t pid() const { return pid_; }
    // Whether it has not ended yet; an ended child is left to Wait.
    bool Running() const
    {
        siginfo_t info{};
        return pid_ > 0 && ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0
            && info.si_pid == 0;
    }
    // Waits for it to end: its exit status, or 128 + the signal that ended it (as a shell says).
    int Wait()
    {
        if (pid_ > 0) {
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            pid_ = -1;
        }
        return status_;
    }
    // Sends it `signal`, then waits as Wait does.
    int Stop(int signal)
    {
        if (pid_ > 0)
            ::kill(pid_, signal);
        return Wait();
    }

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

struct ProgramResult {
    int status = -1; // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// `unset` names environment variables the child does not get; `input` is a file for its
// standard input (/dev/null when empty).
inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::vector<std::string>& unset = {}, const std::string& input = {})
{
    char folder[] = "/tmp/nightglow-run-XXXXXX";
    ProgramResult result;
    if (!::mkdtemp(folder))
        return result;
    const Streams streams{input, std::string(folder) + "/out", std::string(folder) + "/err"};
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProgram child(argv, streams, unset);
    result.status = child.Wait();
    const auto slurp = [](const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::remove(name.c_str());
        return text.str();
    };
    result.out = slurp(streams.out);
    result.err = slurp(streams.err);
    ::rmdir(folder);
    return result;
}

} // namespace nightglow::test_support
