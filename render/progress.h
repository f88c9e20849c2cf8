#pragma once

#include <chrono>
#include <string>

namespace nightglow::render {

// One line on standard error, "nightglow-render: 1200 of 5000 frames (24%)", updated in place
// a few times a second. Only on a terminal, only once the render has run for a second, and
// never with --quiet.
class Progress {
public:
    Progress(int total, bool enabled);
    ~Progress(); // ends a line left open by an error, so its message starts a line of its own
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    void Update(int done);
    void Finish(); // the last count and the end of the line, if the line was ever shown

private:
    void Show(int done);

    using Clock = std::chrono::steady_clock;
    int total_;
    bool enabled_;
    bool shown_ = false;
    bool finished_ = false;
    Clock::time_point start_ = Clock::now();
    Clock::time_point next_ = start_ + std::chrono::seconds(1);
};

// The line's text for `done` of `total` frames, after its carriage return.
std::string ProgressLine(int done, int total);

} // namespace nightglow::render
