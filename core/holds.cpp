/*
 * Finds the runs of equal consecutive lines in a frame list and reorders or resizes them as units.
 * Queries scan the list afresh at each call, so no run is remembered between edits. The
 * reorderings number the runs, let MovedBy or Reversed work on those numbers as if they were
 * frames, then spread the result back over lines. SetHolds is the one function here that changes
 * the list; the runs given to it must describe the list as it stands.
 */
#include "core/holds.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace nightglow {

namespace {

// The indices in `runs` of the runs that hold one of the (clean) `lines`.
std::vector<int> RunIndices(const std::vector<Run>& runs, const std::vector<int>& lines)
{
    // Lines and runs both ascend, so one pass serves: `r` never steps back, and a line that lies
    // in the same run as the previous one adds no second index.
    std::vector<int> indices;
    std::size_t r = 0;
    for (int line : lines) {
        while (r < runs.size() && runs[r].End() <= line)
            ++r;
        if (r == runs.size())
            break;
        if (indices.empty() || indices.back() != static_cast<int>(r))
            indices.push_back(static_cast<int>(r));
    }
    return indices;
}

// An order of runs as an order of their lines.
Reordering OverLines(const std::vector<Run>& runs, const Reordering& byRuns)
{
    // An empty order of runs stays empty rather than becoming a list of lines in their old places.
    if (byRuns.order.empty())
        return {};
    Reordering lines;
    for (std::size_t i = 0; i < byRuns.order.size(); ++i) {
        // `first` is a place in the new order, so it becomes the number of lines already laid down
        // before that run. With runs of 3, 1 and 2 lines, order {1, 0, 2} and first 1, the lines
        // come out as 3, 0, 1, 2, 4, 5 and first stays 1, as one line precedes the run.
        if (static_cast<int>(i) == byRuns.first)
            lines.first = static_cast<int>(lines.order.size());
        const Run& run = runs[static_cast<std::size_t>(byRuns.order[i])];
        for (int line = run.first; line < run.End(); ++line)
            lines.order.push_back(line);
    }
    return lines;
}

} // namespace

std::vector<int> RunStarts(const FrameList& frames, int from, int to)
{
    // `to` is clamped first because it is the upper bound for `from`; a reversed range thus ends
    // up empty and gives no starts.
    to = std::clamp(to, 0, frames.Count());
    from = std::clamp(from, 0, to);
    std::vector<int> starts;
    if (from < to)
        starts.push_back(from);
    for (int i = from + 1; i < to; ++i)
        if (frames.Get(i) != frames.Get(i - 1))
            starts.push_back(i);
    return starts;
}

std::vector<Run> Runs(const FrameList& frames)
{
    const std::vector<int> starts = RunStarts(frames, 0, frames.Count());
    std::vector<Run> runs;
    runs.reserve(starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        // A run ends where the next one starts, and the last at the end of the list.
        const int end = i + 1 < starts.size() ? starts[i + 1] : frames.Count();
        runs.push_back({starts[i], end - starts[i]});
    }
    return runs;
}

Run RunHolding(const FrameList& frames, int line)
{
    if (line < 0 || line >= frames.Count())
        return {line, 0};
    const std::string_view held = frames.Get(line);
    int first = line;
    while (first > 0 && frames.Get(first - 1) == held)
        --first;
    int end = line + 1;
    while (end < frames.Count() && frames.Get(end) == held)
        ++end;
    return {first, end - first};
}

std::vector<Run> RunsHolding(const FrameList& frames, const std::vector<int>& lines)
{
    std::vector<Run> runs;
    // This relies on ascending lines: one below the last run's end is already covered by it, so
    // the list is not scanned again.
    for (int line : CleanFrames(lines, frames.Count()))
        if (runs.empty() || line >= runs.back().End())
            runs.push_back(RunHolding(frames, line));
    return runs;
}

std::vector<int> WholeRuns(const FrameList& frames, const std::vector<int>& lines)
{
    std::vector<int> whole;
    for (const Run& run : RunsHolding(frames, lines))
        for (int line = run.first; line < run.End(); ++line)
            whole.push_back(line);
    return whole;
}

Reordering RunsMovedBy(const FrameList& frames, const std::vector<int>& lines, int by)
{
    const std::vector<Run> runs = Runs(frames);
    // `by` counts runs here, not lines, since MovedBy sees run numbers and the number of runs.
    const std::vector<int> chosen = RunIndices(runs, CleanFrames(lines, frames.Count()));
    return OverLines(runs, MovedBy(chosen, static_cast<int>(runs.size()), by));
}

Reordering RunsReversed(const FrameList& frames, const std::vector<int>& lines)
{
    const std::vector<Run> runs = Runs(frames);
    const std::vector<int> chosen = RunIndices(runs, CleanFrames(lines, frames.Count()));
    return OverLines(runs, Reversed(chosen, static_cast<int>(runs.size())));
}

long long CountWithHolds(const FrameList& frames, const std::vector<Run>& runs, int length)
{
    long long count = frames.Count();
    // Widened before subtracting, so a large `length` over many runs cannot overflow an int. Ten
    // lines with runs of 3 and 1 set to 5 give 10 + 2 + 4 = 16.
    for (const Run& run : runs)
        count += static_cast<long long>(length) - run.count;
    return count;
}

int SetHolds(FrameList& frames, const std::vector<Run>& runs, int length, int current)
{
    // A length of zero would delete the picture altogether, so one line is kept.
    length = std::max(length, 1);
    // Where the current line goes, found before anything changes.
    int moved = -1;
    // `shift` sums what the runs before `current` gain or lose. With runs {0, 3} and {5, 2},
    // length 1 and current 6, the first run gives −2, and the line lands at 5 − 2 + min(1, 0) = 3.
    int shift = 0;
    for (const Run& run : runs) {
        if (current < run.first)
            break;
        if (current < run.End()) {
            moved = run.first + shift + std::min(current - run.first, length - 1);
            break;
        }
        shift += length - run.count;
    }
    if (moved < 0)
        moved = current + shift;
    // Last run first: the earlier runs keep their places meanwhile.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        FrameList lines;
        if (length > run->count) {
            const std::string held(frames.Get(run->first));
            for (int i = run->count; i < length; ++i)
                lines.Add(held);
            frames.SwapRange(run->End(), 0, lines);
        } else if (length < run->count) {
            // `lines` is still empty here, so the swap just removes the tail beyond the first
            // `length` lines.
            frames.SwapRange(run->first + length, run->count - length, lines);
        }
    }
    return moved;
}

} // namespace nightglow
