#pragma once

#include <string_view>

namespace nightglow {

// The most frames a command may leave in a show: 164 MB of lines, a show of over an hour at
// 50 frames a second. A generator, an import or a copy that would go past it is a mistake
// that would take gigabytes, so it is refused before anything is made.
inline constexpr int kMostFrames = 200'000;

// Raises Error "The WHAT would make FRAMES frames, more than the 200000 allowed" when
// `frames`, the count the command would leave, is more than kMostFrames. `what` names the
// command ("duplicate", "paste", "banner", …).
void CheckFrameLimit(std::string_view what, long long frames);

} // namespace nightglow
