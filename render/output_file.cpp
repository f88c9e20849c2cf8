#include "render/output_file.h"

#include "core/error.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nightglow::render {

namespace {

// The temporary file being written, for the signal handler: plain bytes, set and cleared
// outside the handler with the signals blocked.
char gPendingTemp[PATH_MAX + 64];

void SetPendingTemp(const std::string& path)
{
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    const std::size_t n = std::min(path.size(), sizeof gPendingTemp - 1);
    std::memcpy(gPendingTemp, path.data(), n);
    gPendingTemp[n] = '\0';
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

extern "C" void RemovePendingAndDie(int signal)
{
    if (gPendingTemp[0] != '\0')
        ::unlink(gPendingTemp);
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string ResolveTarget(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            std::string result(resolved);
            std::free(resolved);
            return result;
        }
    }
    return path;
}

} // namespace

OutputFile::OutputFile(const std::string& path) : path_(path), target_(ResolveTarget(path))
{
    auto cannotCreate = [this] { return Error("Cannot create file " + path_); };
    struct stat info {};
    if (::stat(target_.c_str(), &info) == 0) {
        // Only a regular file is replaced, and only one we may write: the rename would
        // otherwise replace what the user could not overwrite.
        if (!S_ISREG(info.st_mode) || ::access(target_.c_str(), W_OK) != 0)
            throw cannotCreate();
        keepMode_ = info.st_mode & 07777;
        keepModeSet_ = true;
    }
    const std::string folder = FolderOf(target_);
    const auto slash = target_.rfind('/');
    const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::random_device entropy;
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        tempPath_ = folder + "/." + base + "." + std::to_string(entropy()) + ".tmp";
        fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        tempPath_.clear();
        throw cannotCreate();
    }
    SetPendingTemp(tempPath_);
}

OutputFile::~OutputFile()
{
    Discard();
}

void OutputFile::Discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
        SetPendingTemp("");
    }
}

void OutputFile::Write(std::string_view bytes)
{
    const char* data = bytes.data();
    std::size_t size = bytes.size();
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            Discard();
            throw Error("Stream write error");
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void OutputFile::Commit()
{
    if (keepModeSet_)
        ::fchmod(fd_, keepMode_);
    if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
        fd_ = -1;
        Discard();
        throw Error("Stream write error");
    }
    fd_ = -1;
    if (::rename(tempPath_.c_str(), target_.c_str()) != 0) {
        Discard();
        throw Error("Cannot create file " + path_);
    }
    tempPath_.clear();
    SetPendingTemp("");
    const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder); // the rename itself reaches the disk
        ::close(folder);
    }
}

void RemoveOutputOnSignals()
{
    struct sigaction action {};
    action.sa_handler = RemovePendingAndDie;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

} // namespace nightglow::render
