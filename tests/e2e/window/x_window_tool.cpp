// Acts on a window as a window manager would, for the window tests.
//   x_window_tool close <window id>           send WM_DELETE_WINDOW
//   x_window_tool resize <window id> <w> <h>  resize the window
//   x_window_tool freeze <pid> <title>        stop process pid (SIGSTOP) as
//       soon as the window named title shows its first frame, and print
//       the window id; a frame counts as shown once red overlay text stands
//       in the window's top rows
// The display comes from DISPLAY. Exit code 0 once the request has reached
// the server, 2 on bad usage, 3 without a display, 4 when freeze saw no
// frame in time.
//
// freeze polls from C, about once a millisecond, because the program runs
// hundreds of frames a second: a script polling through separate tools
// would only see the window several frames in.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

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

// Reading a window that is being unmapped or resized fails with BadMatch;
// the next poll tries again.
int ignore_errors(Display*, XErrorEvent*)
{
    return 0;
}

Window find_top_level(Display* d, const char* title)
{
    Window root_return, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root_return, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(d, children[i], &name) && name) {
            if (std::strcmp(name, title) == 0) found = children[i];
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

// True when the top rows of the viewable window hold a clearly red pixel.
bool shows_red_text(Display* d, Window w)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return false;
    const int rows = a.height < 20 ? a.height : 20;
    XImage* image = XGetImage(d, w, 0, 0, a.width, rows, AllPlanes, ZPixmap);
    if (!image) return false;
    bool red = false;
    for (int y = 0; y < rows && !red; ++y)
        for (int x = 0; x < a.width && !red; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const unsigned long r = (p & image->red_mask) * 255 / image->red_mask;
            const unsigned long g = (p & image->green_mask) * 255 / image->green_mask;
            const unsigned long b = (p & image->blue_mask) * 255 / image->blue_mask;
            red = r > 200 && g < 100 && b < 100;
        }
    XDestroyImage(image);
    return red;
}

int freeze(Display* d, pid_t pid, const char* title)
{
    XSetErrorHandler(ignore_errors);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    Window w = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!w) w = find_top_level(d, title);
        if (w && shows_red_text(d, w)) {
            kill(pid, SIGSTOP);
            std::printf("0x%lx\n", static_cast<unsigned long>(w));
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::fprintf(stderr, "no frame of window \"%s\" within 15 s\n", title);
    return 4;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s close|resize <window id> [w h] | "
                     "freeze <pid> <title>\n",
                     argv[0]);
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "%s: no display\n", argv[0]);
        return 3;
    }
    const Window w = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
    int code = 2;
    if (std::strcmp(argv[1], "freeze") == 0 && argc == 4)
        code = freeze(d, static_cast<pid_t>(std::strtol(argv[2], nullptr, 0)), argv[3]);
    else if (std::strcmp(argv[1], "close") == 0 && argc == 3)
        code = send_close(d, w);
    else if (std::strcmp(argv[1], "resize") == 0 && argc == 5)
        code = resize(d, w, std::strtoul(argv[3], nullptr, 0),
                      std::strtoul(argv[4], nullptr, 0));
    XCloseDisplay(d);
    return code;
}
