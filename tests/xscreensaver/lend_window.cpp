// Lends a window the way a screen-saver program's settings preview does: a plain white
// top-level window of the given size. Prints its id once it is mapped, then keeps it until
// killed, which destroys it under whoever draws in it.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const unsigned width = argc > 2 ? static_cast<unsigned>(std::atoi(argv[1])) : 320;
    const unsigned height = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 200;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("lend_window: cannot open the display\n", stderr);
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0,
                                              BlackPixel(display, screen), WhitePixel(display, screen));
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent event; XNextEvent(display, &event) == 0;) {
        if (event.type == MapNotify) {
            std::printf("0x%lx\n", window);
            std::fflush(stdout);
        }
    }
    return 0;
}
