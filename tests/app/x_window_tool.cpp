// Acts on a window as a window manager would, for the window tests.
//   x_window_tool close <window id>           send WM_DELETE_WINDOW
//   x_window_tool resize <window id> <w> <h>  resize the window
// The display comes from DISPLAY. Exit code 0 once the request has reached
// the server, 2 on bad usage, 3 without a display.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int send_close(Display* d, Window w)
{
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XSync(d, False);
    return 0;
}

int resize(Display* d, Window w, unsigned width, unsigned height)
{
    XResizeWindow(d, w, width, height);
    XSync(d, False);
    return 0;
}

}

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s close|resize <window id> [w h]\n", argv[0]);
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "%s: no display\n", argv[0]);
        return 3;
    }
    const Window w = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
    int code = 2;
    if (std::strcmp(argv[1], "close") == 0 && argc == 3)
        code = send_close(d, w);
    else if (std::strcmp(argv[1], "resize") == 0 && argc == 5)
        code = resize(d, w, std::strtoul(argv[3], nullptr, 0),
                      std::strtoul(argv[4], nullptr, 0));
    XCloseDisplay(d);
    return code;
}
