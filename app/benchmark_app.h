// The benchmark's window: a fixed 640 x 480 offscreen image (image 0) that
// the suite renders into, shown in the window once per frame with the
// results overlay on top.
//
// Calling order: construct, run_window (caption, init, the platform's
// message loop), destroy. Frames follow each other back to back: each frame
// clears image 0 to white, steps the suite once into the target over image
// 0, copies the image to the window's top-left corner and draws the overlay
// on the window buffer only, never into the image.
//
// Ownership: the application owns suite and kit, made by the wiring in
// the constructor and released first in the destructor; when the test set
// could not be built, suite is null and a frame only clears and copies. Pixels are 32-bit
// BGRA with row 0 on top (flip_y false).
#ifndef APP_BENCHMARK_APP_H
#define APP_BENCHMARK_APP_H

#include "platform/agg_platform_support.h"

#include "harness/benchmark_suite.h"
#include "harness/filler_kit.h"
#include "polygons/test_definition.h"

constexpr const char* benchmark_caption = "AGG Performance Test";

class benchmark_app : public agg::platform_support
{
public:
    benchmark_suite* suite = nullptr;
    filler_kit* kit = nullptr; // the filler's target over image 0

    // The AGG filler on the six polygon tests, as without options.
    benchmark_app();
    // The filler of descriptor on the test_count tests of list (borrowed for
    // the constructor only: the suite copies what it needs).
    benchmark_app(const filler_descriptor& descriptor, const test_definition* list,
                  int32_t test_count);
    ~benchmark_app() override;

    // Opens the 640 x 480 resizable window and runs until it is closed.
    // Returns 0 once closed, 1 when no window could be created.
    int run_window();

    // Clears the new window buffer white: areas the image copy does not
    // reach stay white.
    void on_resize(int width, int height) override;
    // Requests the next frame whenever the event queue is empty.
    void on_idle() override;
    void on_draw() override;
    // Requests the next frame; only platform layers that call it after a
    // frame has been shown make use of it.
    void on_post_draw(void* raw_handler) override;

    // The results of the suite over the window buffer.
    void draw_overlay();
};

#endif
