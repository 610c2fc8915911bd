// Program entry: the X11 platform layer's main() calls agg_main. The
// arguments are ignored; the program has no options.
#include "app/benchmark_app.h"

int agg_main(int argc, char* argv[]);

int agg_main(int, char*[])
{
    benchmark_app app;
    return app.run_window();
}
