#pragma once

#include <string>
#include <string_view>

namespace nightglow::render {

// A file that appears under its name only when complete, as scenes are saved: the bytes go to
// a new temporary file beside the target, which Commit flushes and renames into place. Dropped
// without Commit (an error, an exception) it removes the temporary file; a kill leaves at most
// that hidden file, never a part-written one under the name asked for.
//
// The one place where the renderer writes files: when the core has its atomic writer, this
// class is the only thing to switch.
class OutputFile {
public:
    explicit OutputFile(const std::string& path); // "Cannot create file %s"
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(std::string_view bytes); // "Stream write error"
    void Commit();                      // "Stream write error", "Cannot create file %s"

    const std::string& TemporaryPath() const { return tempPath_; }

private:
    void Discard();

    std::string path_;   // as asked for: the name in messages
    std::string target_; // where the file goes: a symbolic link's destination
    std::string tempPath_;
    int fd_ = -1;
    unsigned keepMode_ = 0;
    bool keepModeSet_ = false;
};

// On SIGINT, SIGTERM and SIGHUP the temporary file of the output being written is removed
// before the program ends with that signal.
void RemoveOutputOnSignals();

} // namespace nightglow::render
