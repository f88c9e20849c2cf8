/*
 * Keeps one status line on standard error: Update redraws it when enough time has passed, Finish
 * draws the total without waiting, and the destructor ends a line Finish did not.
 */
#include "render/progress.h"

#include "render/options.h"

#include <cstdio>

#include <unistd.h>

namespace nightglow::render {

Progress::Progress(int total, bool enabled) : total_(total), enabled_(enabled && ::isatty(STDERR_FILENO) == 1) {}

Progress::~Progress()
{
    if (shown_ && !finished_)
        std::fputc('\n', stderr);
}

void Progress::Update(int done)
{
    if (!enabled_)
        return;
    const auto now = Clock::now();
    if (now < next_)
        return;
    // At most five draws a second, however often Update is called.
    next_ = now + std::chrono::milliseconds(200);
    Show(done);
}

void Progress::Finish()
{
    if (!shown_ || finished_)
        return;
    Show(total_);
    finished_ = true;
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

std::string ProgressLine(int done, int total)
{
    // Widened before multiplying, as 100 times a large count would overflow an int; a total of 0
    // shows 100%.
    const long long percent = total > 0 ? 100LL * done / total : 100;
    return std::string(kProgramName) + ": " + std::to_string(done) + " of " + std::to_string(total) + " frames ("
        + std::to_string(percent) + "%)";
}

void Progress::Show(int done)
{
    std::fprintf(stderr, "\r%s", ProgressLine(done, total_).c_str());
    std::fflush(stderr);
    shown_ = true;
}

} // namespace nightglow::render
