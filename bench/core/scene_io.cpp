// scene_io load FILE | scene_io save FILE FRAMES: one scene file operation, for memory figures.
#include "core/frame_list.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Runs a single load or save through FrameList and exits, so the process's peak memory reflects
// that one operation.
int main(int argc, char** argv)
{
    using nightglow::FrameList;
    if (argc < 3) {
        std::fprintf(stderr, "usage: scene_io load FILE | scene_io save FILE FRAMES\n");
        return 2;
    }
    const std::string mode = argv[1];
    FrameList list;
    if (mode == "load") {
        list.LoadFromFile(argv[2]);
        std::printf("%d frames\n", list.Count());
    } else if (mode == "save" && argc > 3) {
        // Text that isn't a number gives 0, and an empty list is saved.
        const int frames = std::atoi(argv[3]);
        for (int i = 0; i < frames; ++i)
            list.Add(std::string(820, static_cast<char>('A' + i % 9)));
        list.SaveToFile(argv[2]);
    } else {
        return 2;
    }
    return 0;
}
