// Program entry: the X11 platform layer's main() calls agg_main. Without
// arguments the window runs the AGG filler on the six polygon tests; with
// --svg and --filler it shows one drawing filled by one filler. Every
// argument is checked, and the drawing loaded, before a window opens.
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "app/benchmark_app.h"
#include "app/command_line.h"
#include "app/filler_table.h"
#include "app/test_list.h"
#include "polygons/polygon_test_set.h"

// Stays outside the unnamed namespace so that it has external linkage and the platform's main()
// can link to it.
int agg_main(int argc, char* argv[]);

namespace {

const char program[] = "agg_perf_test";
// Kept apart from status 1, which stands for a window or memory failure.
const int exit_usage = 2;

void print_usage(FILE* out)
{
    char keys[256];
    filler_table_keys(keys, sizeof keys);
    std::fprintf(out,
                 "Usage: agg_perf_test [--svg FILE] [--filler KEY]\n"
                 "       agg_perf_test --help\n"
                 "\n"
                 "Opens a 640 x 480 window and fills the tests frame by frame, one run\n"
                 "per frame, with the results drawn over the image. Without options: the\n"
                 "AGG filler on the six polygon tests.\n"
                 "\n"
                 "Options:\n"
                 "  --svg FILE   fill only the drawing in FILE (.svg or .svgz), fitted into\n"
                 "               the image, with the polygon tests' animation and runs\n"
                 "  --filler KEY the filler, from %s (default: agg)\n"
                 "  --help       print this text and exit\n"
                 "\n"
                 "Exit status: 0 once the window is closed, 1 when no window could be\n"
                 "made, 2 unknown option or bad value (before any window opens).\n",
                 keys);
}

// Returns the exit status so that a caller can report and leave in one statement.
int usage_error(const std::string& message)
{
    std::fprintf(stderr, "%s: %s (see --help)\n", program, message.c_str());
    return exit_usage;
}

// Reads options from left to right: the first error or --help ends the run, and a repeated option
// replaces its earlier value.
int run(int argc, const char* const* argv)
{
    const char* svg = nullptr;
    const filler_descriptor* chosen = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = nullptr;
        if (std::strcmp(arg, "--help") == 0) {
            print_usage(stdout);
            return 0;
        } else if (match_valued(arg, "--svg", argc, argv, i, value)) {
            // The value is null when the argument is missing or starts with '-', and empty after a
            // bare "--svg=".
            if (!value || !*value) return usage_error("--svg needs a file name");
            svg = value;
        } else if (match_valued(arg, "--filler", argc, argv, i, value)) {
            if (!value || !*value) return usage_error("--filler needs a filler's key");
            // Looked up during parsing, so an unknown key is refused before any drawing is loaded.
            chosen = find_filler(value);
            if (!chosen) {
                char keys[256];
                filler_table_keys(keys, sizeof keys);
                return usage_error(std::string("unknown filler '") + value +
                                   "' (choose from " + keys + ")");
            }
        } else if (arg[0] == '-') {
            return usage_error(std::string("unknown option '") + arg + "'");
        } else {
            return usage_error(std::string("unexpected argument '") + arg + "'");
        }
    }
    // With no options the default constructor does its own wiring. Either option leads to the
    // explicit test list below.
    if (!svg && !chosen) {
        benchmark_app app;
        return app.run_window();
    }
    test_list tests;
    if (svg) {
        scene drawing;
        std::string error;
        // Fitted to the same size as the benchmark's image. A drawing that cannot be loaded counts
        // as a bad value, hence the usage status.
        if (!load_svg_scene(svg, int(benchmark_image_width), int(benchmark_image_height),
                            drawing, error)) {
            std::fprintf(stderr, "%s: %s\n", program, error.c_str());
            return exit_usage;
        }
        tests.add_scene(std::move(drawing));
    } else {
        // Only --filler was given: the polygon tests stay and just the filler changes.
        for (int32_t t = 0; t < polygon_test_count; ++t) tests.add_polygon_test(t);
    }
    // With --svg alone the reference filler is used. The lookup is dereferenced directly, so that
    // key must have a row in every build. tests is declared before app and therefore outlives it.
    benchmark_app app(chosen ? *chosen : *find_filler(reference_filler_key),
                      tests.definitions(), tests.count());
    return app.run_window();
}

} // namespace

// Turns a std::bad_alloc that escapes run into exit status 1, so that it does not pass into the
// platform's main().
int agg_main(int argc, char* argv[])
{
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Loading the drawing or listing its tests: no window yet.
        std::fprintf(stderr, "%s: out of memory\n", program);
        return 1;
    }
}
