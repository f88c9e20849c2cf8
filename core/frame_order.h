#pragma once

#include <vector>

namespace nightglow {

// New orders of a list of `count` frames. An order makes line i of the new list the line at
// order[i] of the old one. `frames` are 0-based positions in any order; repeats and positions
// outside the list are ignored.

// The positions sorted, without repeats and without any outside the list.
std::vector<int> CleanFrames(std::vector<int> frames, int count);

struct Reordering {
    std::vector<int> order; // empty: nothing moves
    int first = 0;          // where the first of the frames lands
};

// The frames after all the others, each group keeping its order (deleting them is then
// dropping the list's tail).
Reordering SelectedLast(std::vector<int> frames, int count);

// The frames one place earlier (by −1) or later (+1), the frame they pass taking the other
// side; nothing moves when one of them is already at that end.
Reordering MovedBy(std::vector<int> frames, int count, int by);

// The frames in reverse order, each taking the place of its mirror; fewer than two frames
// reverse the whole list.
Reordering Reversed(std::vector<int> frames, int count);

// The frames, keeping their order, before the frame at `before` (count: at the end); every
// other frame keeps its order too.
Reordering DroppedBefore(std::vector<int> frames, int count, int before);

} // namespace nightglow
