#pragma once

#include "core/frame_list.h"
#include "core/frame_order.h"

#include <vector>

namespace nightglow {

// A picture held for several frames is that many identical consecutive lines: a run. Runs
// are maximal, so two neighbouring runs always differ. Lines are 0-based; lines outside the
// list and repeats are ignored.

struct Run {
    int first = 0; // its first line
    int count = 0; // how many frames it holds the picture
    int End() const { return first + count; }
    friend bool operator==(const Run&, const Run&) = default;
};

// The first line of every run among lines [from, to), line `from` always starting one.
std::vector<int> RunStarts(const FrameList& frames, int from, int to);
std::vector<Run> Runs(const FrameList& frames);

// The run that holds `line`; an empty run at `line` when there is no such line.
Run RunHolding(const FrameList& frames, int line);

// The runs that hold any of `lines`, in order, each once.
std::vector<Run> RunsHolding(const FrameList& frames, const std::vector<int>& lines);

// Every line of every run that holds one of `lines`, ascending.
std::vector<int> WholeRuns(const FrameList& frames, const std::vector<int>& lines);

// MovedBy and Reversed with each run that holds one of `lines` moved as one frame: the
// runs pass whole runs and a run is never split.
Reordering RunsMovedBy(const FrameList& frames, const std::vector<int>& lines, int by);
Reordering RunsReversed(const FrameList& frames, const std::vector<int>& lines);

// The number of lines once each of `runs` holds `length` lines.
long long CountWithHolds(const FrameList& frames, const std::vector<Run>& runs, int length);

// Makes each of `runs` (of this list, in order) exactly `length` lines long (length ≥ 1),
// adding copies of its line after it or dropping its last lines. Returns where line
// `current` is afterwards: its run's last line when its own line was dropped.
int SetHolds(FrameList& frames, const std::vector<Run>& runs, int length, int current);

} // namespace nightglow
