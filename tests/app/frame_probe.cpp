// agg_main of the probe build: the real benchmark_app and its frame loop,
// with frames counted on both sides of the platform layer.
//
// A draw is a call of on_draw; a show is an XPutImage, the call by which
// the platform puts the window buffer on screen (linked with
// --wrap=XPutImage). A blocking wait is an XNextEvent entered with no event
// queued (--wrap=XNextEvent): a loop that requests every frame as soon as
// the previous one is shown never waits for an event. On exit it prints
// one line:
//   frames <draws> shows <shows> unshown <draws not shown before the next
//   draw or the exit> blocking_waits <n> seconds <first draw to exit>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>

#include "app/benchmark_app.h"

namespace {

struct frame_counts
{
    long draws = 0;
    long shows = 0;
    long unshown = 0;
    long blocking_waits = 0;
    bool draw_pending = false;
    std::chrono::steady_clock::time_point first_draw;
};

frame_counts counts;

class probe_app : public benchmark_app
{
public:
    void on_draw() override
    {
        if (counts.draw_pending)
            ++counts.unshown;
        if (counts.draws == 0)
            counts.first_draw = std::chrono::steady_clock::now();
        ++counts.draws;
        counts.draw_pending = true;
        benchmark_app::on_draw();
    }
};

}

extern "C" int __real_XPutImage(Display*, Drawable, GC, XImage*, int, int,
                                int, int, unsigned, unsigned);
extern "C" int __real_XNextEvent(Display*, XEvent*);

extern "C" int __wrap_XPutImage(Display* d, Drawable w, GC gc, XImage* image,
                                int sx, int sy, int dx, int dy,
                                unsigned width, unsigned height)
{
    ++counts.shows;
    counts.draw_pending = false;
    return __real_XPutImage(d, w, gc, image, sx, sy, dx, dy, width, height);
}

extern "C" int __wrap_XNextEvent(Display* d, XEvent* event)
{
    if (XPending(d) == 0)
        ++counts.blocking_waits;
    return __real_XNextEvent(d, event);
}

int agg_main(int argc, char* argv[]);

int agg_main(int, char*[])
{
    int code;
    {
        probe_app app;
        code = app.run_window();
    }
    if (counts.draw_pending)
        ++counts.unshown;
    const double seconds =
        counts.draws == 0
            ? 0.0
            : std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                            counts.first_draw)
                  .count();
    std::printf("frames %ld shows %ld unshown %ld blocking_waits %ld "
                "seconds %.3f\n",
                counts.draws, counts.shows, counts.unshown,
                counts.blocking_waits, seconds);
    return code;
}
