#pragma once

#include "core/lamp_reduction.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nightglow::compose {

struct ImportOptions {
    PictureFit fit = PictureFit::fit;
    bool dither = false;
    int fps = 10; // frames a second that an animation's delays are turned into
};

inline constexpr int kMinFps = 1;
inline constexpr int kMaxFps = 100;
// The largest picture the reader decodes, in megabytes of decoded pixels (Qt's allocation
// limit): 8192 × 8192 at four bytes a pixel.
inline constexpr int kAllocationLimitMb = 256;
// The most pixels one import decodes, all its pictures together: an animated GIF decodes each
// picture on its whole logical screen, so a few kilobytes of tiny pictures on a huge screen
// would otherwise take hours. As many as 16 of the largest pictures.
inline constexpr double kMaxDecodedPixels = 16.0 * 8192 * 8192;

// Told after each picture of a file is read: pictures read, and how many the file holds
// (0 when the reader cannot tell). Returning false stops the import.
using ImportProgress = std::function<bool(int done, int total)>;

// The frames of a picture file (anything Qt's image readers read): one for a still picture;
// for an animation each picture shown for its delay, that is repeated for the frames its
// delay lasts at `fps` (at least once; a delay of 0 or 10 ms counts as 100 ms, as browsers
// show it: Qt's GIF reader gives 100 for 10, the 0 is made 100 here).
// Raises Error with the reader's message, or one of its own, for a file that cannot be read
// whole, that is not a regular file, or whose pictures are too large or too many; gives nothing
// when `progress` stopped it.
std::optional<std::vector<std::string>> ImportPicture(const std::string& path, const ImportOptions& options,
                                                      const ImportProgress& progress = {});

// The frame of a picture file's first picture, for a preview; nothing when it cannot be read.
std::optional<std::string> ImportFirstPicture(const std::string& path, const ImportOptions& options);

} // namespace nightglow::compose
