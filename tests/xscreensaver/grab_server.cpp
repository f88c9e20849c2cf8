// Holds a server grab, as a client that locks the screen or takes a screenshot does: while it
// lasts the X server serves this client only and reads nothing from the others. Prints
// "grabbed" once the server has the grab, then keeps it until killed.
#include <X11/Xlib.h>

#include <cstdio>
#include <unistd.h>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("grab_server: cannot open the display\n", stderr);
        return 1;
    }
    XGrabServer(display);
    XSync(display, False);
    std::puts("grabbed");
    std::fflush(stdout);
    for (;;)
        pause();
}
