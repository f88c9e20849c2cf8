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

void Progress::Show(int done)
{
    const long long percent = total_ > 0 ? 100LL * done / total_ : 100;
    std::fprintf(stderr, "\r%s: %d of %d frames (%lld%%)", kProgramName, done, total_, percent);
    std::fflush(stderr);
    shown_ = true;
}

} // namespace nightglow::render
