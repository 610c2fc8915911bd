// agg_main of the probe build: the real benchmark_app and its frame loop,
// with frames counted on both sides of the platform layer.
//
// With an argument k, the k-th nothrow allocation from the start of
// agg_main on is refused (see tests/support/alloc_fault.h), so that the
// window can be seen starting without the memory for its suite.
//
// A draw is a call of on_draw; a show is an XPutImage, the call by which
// the platform puts the window buffer on screen (linked with
// --wrap=XPutImage). A blocking wait is an XNextEvent entered with no event
// queued (--wrap=XNextEvent): a loop that requests every frame as soon as
// the previous one is shown never waits for an event.
//
// The moment a frame leaves the suite finished it prints, and flushes,
//   finished frame <draws so far> seconds <since agg_main was entered>
// Every time the platform hands over a window buffer of a new size it
// prints, and flushes,
//   resize <width> <height> frames <draws so far> runs <timed runs so far>
// On exit it prints
//   frames <draws> shows <shows> unshown <draws not shown before the next
//   draw or the exit> blocking_waits <n> seconds <first draw to exit>
// and then, for each started slot, the results the overlay shows:
//   slot <s> elapsed_us <us> run_count <runs> average_ms <%f>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "alloc_fault.h"
#include "app/benchmark_app.h"
#include "app/overlay_text.h"

namespace {

struct frame_counts
{
    long draws = 0;
    long shows = 0;
    long unshown = 0;
    long blocking_waits = 0;
    bool draw_pending = false;
    bool finished_seen = false;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point first_draw;
};

double seconds_since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

frame_counts counts;

class probe_app : public benchmark_app
{
public:
    void on_draw() override
    {
        if (counts.draw_pending) ++counts.unshown;
        if (counts.draws == 0) counts.first_draw = std::chrono::steady_clock::now();
        ++counts.draws;
        counts.draw_pending = true;
        benchmark_app::on_draw();
        if (suite && suite->finished() && !counts.finished_seen) {
            counts.finished_seen = true;
            std::printf("finished frame %ld seconds %.3f\n", counts.draws,
                        seconds_since(counts.start));
            std::fflush(stdout);
        }
    }

    void on_resize(int width, int height) override
    {
        benchmark_app::on_resize(width, height);
        long runs = 0;
        for (int32_t s = 0; suite && s < suite->started_count(); ++s)
            runs += suite->slot_run_count(s);
        std::printf("resize %d %d frames %ld runs %ld\n", width, height, counts.draws,
                    runs);
        std::fflush(stdout);
    }

    void print_results() const
    {
        if (!suite) return;
        for (int32_t s = 0; s < suite->started_count(); ++s)
            std::printf(
                "slot %d elapsed_us %d run_count %d average_ms %f\n", s,
                suite->slot_elapsed_us(s), suite->slot_run_count(s),
                overlay_average_ms(suite->slot_elapsed_us(s), suite->slot_run_count(s)));
    }
};

} // namespace

extern "C" int __real_XPutImage(Display*, Drawable, GC, XImage*, int, int, int, int,
                                unsigned, unsigned);
extern "C" int __real_XNextEvent(Display*, XEvent*);

extern "C" int __wrap_XPutImage(Display* d, Drawable w, GC gc, XImage* image, int sx,
                                int sy, int dx, int dy, unsigned width, unsigned height)
{
    ++counts.shows;
    counts.draw_pending = false;
    return __real_XPutImage(d, w, gc, image, sx, sy, dx, dy, width, height);
}

extern "C" int __wrap_XNextEvent(Display* d, XEvent* event)
{
    if (XPending(d) == 0) ++counts.blocking_waits;
    return __real_XNextEvent(d, event);
}

int agg_main(int argc, char* argv[]);

int agg_main(int argc, char* argv[])
{
    if (argc > 1) alloc_fault_arm(std::atoll(argv[1]));
    counts.start = std::chrono::steady_clock::now();
    probe_app app;
    const int code = app.run_window();
    if (counts.draw_pending) ++counts.unshown;
    const double seconds = counts.draws == 0 ? 0.0 : seconds_since(counts.first_draw);
    std::printf("frames %ld shows %ld unshown %ld blocking_waits %ld "
                "seconds %.3f\n",
                counts.draws, counts.shows, counts.unshown, counts.blocking_waits,
                seconds);
    // The suite outlives the window: the destructor runs after this.
    app.print_results();
    return code;
}
