/*
 * Computes new orders without touching the lines. The four reorderings clean their positions
 * first, then return a full permutation of 0 to count − 1, the form FrameList::Permute accepts, or
 * an empty order when there is nothing to do. SelectedLast and DroppedBefore gather the frames
 * into one block through Grouped, while MovedBy and Reversed rearrange an identity order.
 */
#include "core/frame_order.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

namespace nightglow {

namespace {

std::vector<int> Identity(int count)
{
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    return order;
}

// The frames, then the others: the first `landing` others, the frames, the rest of the others.
Reordering Grouped(const std::vector<int>& frames, int count, int landing)
{
    // The entries of frames index chosen unchecked, so they must have been through CleanFrames.
    std::vector<bool> chosen(static_cast<std::size_t>(count));
    for (int i : frames)
        chosen[static_cast<std::size_t>(i)] = true;
    std::vector<int> others;
    for (int i = 0; i < count; ++i)
        if (!chosen[static_cast<std::size_t>(i)])
            others.push_back(i);
    landing = std::clamp(landing, 0, static_cast<int>(others.size()));
    std::vector<int> order(others.begin(), others.begin() + landing);
    order.insert(order.end(), frames.begin(), frames.end());
    order.insert(order.end(), others.begin() + landing, others.end());
    return {std::move(order), landing};
}

} // namespace

std::vector<int> CleanFrames(std::vector<int> frames, int count)
{
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    std::erase_if(frames, [count](int i) { return i < 0 || i >= count; });
    return frames;
}

Reordering SelectedLast(std::vector<int> frames, int count)
{
    frames = CleanFrames(std::move(frames), count);
    if (frames.empty())
        return {};
    return Grouped(frames, count, count);
}

Reordering MovedBy(std::vector<int> frames, int count, int by)
{
    frames = CleanFrames(std::move(frames), count);
    if (frames.empty() || (by < 0 && frames.front() == 0) || (by > 0 && frames.back() == count - 1))
        return {};
    std::vector<int> order = Identity(count);
    // Starting at the leading edge moves neighbouring frames as a block: frames 1 and 2 of 4 moved
    // by −1 give 1 0 2 3, then 1 2 0 3. The opposite direction would carry one of them two places.
    if (by < 0) {
        for (int i : frames)
            std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(i - 1)]);
    } else {
        for (auto i = frames.rbegin(); i != frames.rend(); ++i)
            std::swap(order[static_cast<std::size_t>(*i)], order[static_cast<std::size_t>(*i + 1)]);
    }
    return {std::move(order), frames.front() + (by < 0 ? -1 : 1)};
}

Reordering Reversed(std::vector<int> frames, int count)
{
    frames = CleanFrames(std::move(frames), count);
    if (frames.size() < 2)
        frames = Identity(count);
    if (frames.size() < 2)
        return {};
    std::vector<int> order = Identity(count);
    // Frames 0, 2 and 3 of 5 give 3 1 2 0 4, so the first frame lands where the last one was.
    for (std::size_t i = 0; i < frames.size(); ++i)
        order[static_cast<std::size_t>(frames[i])] = frames[frames.size() - 1 - i];
    return {std::move(order), frames.back()};
}

Reordering DroppedBefore(std::vector<int> frames, int count, int before)
{
    frames = CleanFrames(std::move(frames), count);
    if (frames.empty())
        return {};
    // The target counts positions in the old list, so chosen frames ahead of it are subtracted:
    // frames 1 and 4 of 6 dropped before 3 land at 3 − 1 = 2, giving 0 2 1 4 3 5.
    const auto landing = std::count_if(frames.begin(), frames.end(), [before](int i) { return i < before; });
    return Grouped(frames, count, before - static_cast<int>(landing));
}

} // namespace nightglow
