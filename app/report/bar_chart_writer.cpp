/*
 * Turns a run's results into a PNG bar chart of median times or mean errors, and derives the file
 * names of companion charts. The atomic-file variant delegates to the stream variant, which lays
 * results out as a value array, paints them in memory and encodes the image. The path functions
 * only format text.
 */
#include "app/report/bar_chart_writer.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include <agg_rendering_buffer.h>

#include "app/report/bar_chart.h"
#include "app/report/png_image_writer.h"
#include "harness/filler_kit.h"

bool write_bar_chart(atomic_output_file& file, const result_layout& layout,
                     const benchmark_result* results, chart_figure figure)
{
    // The commit runs only after a complete PNG was written; otherwise the file stays uncommitted
    // and its temporary is removed by abandon, at the latest on destruction.
    return write_bar_chart_png(file.stream(), layout, results, figure) && file.commit();
}

bool write_bar_chart_png(FILE* out, const result_layout& layout,
                         const benchmark_result* results, chart_figure figure)
{
    const bool accuracy = figure == chart_figure::mean_error;
    const int32_t keys = layout.test_count * layout.filler_count;
    // Both arrays keep the order of results, filler * test_count + test, which the chart indexes
    // by.
    double* medians = new (std::nothrow) double[size_t(keys)];
    const char** notes = new (std::nothrow) const char*[size_t(keys)];
    const int width = bar_chart_width_for(layout.test_count, layout.filler_count);
    unsigned char* pixels =
        new (std::nothrow) unsigned char[size_t(width) * bar_chart_height *
                                         bgra_image::bytes_per_pixel];
    bool ok = medians && notes && pixels;
    if (ok) {
        for (int32_t k = 0; k < keys; ++k) notes[k] = results[k].note;
        for (int32_t k = 0; k < keys; ++k)
            medians[k] = results[k].note ? NAN
                         : accuracy      ? results[k].accuracy.mean_abs_error
                                         : results[k].stats.median;
        agg::rendering_buffer image(pixels, width, bar_chart_height,
                                    width * bgra_image::bytes_per_pixel);
        bar_chart_data data = {layout.test_names, layout.test_count, layout.filler_names,
                               layout.filler_count, medians};
        data.notes = notes;
        if (accuracy) {
            data.unit = "levels";
            data.title = "Mean absolute error against exact coverage per test "
                         "(levels of 1/255, logarithmic scale)";
        }
        if (!draw_bar_chart(image, data)) {
            errno = ENOMEM;
            ok = false;
        } else {
            ok = write_png(out, image); // errno set when it fails
        }
    } else {
        errno = ENOMEM;
    }
    delete[] medians;
    delete[] notes;
    delete[] pixels;
    return ok;
}

bool chart_path_beside(char* out, std::size_t size, const char* chart, const char* suffix)
{
    const std::size_t n = std::strlen(chart);
    const bool png = n >= 4 && std::strcmp(chart + n - 4, ".png") == 0;
    const int written =
        std::snprintf(out, size, "%.*s%s.png", int(png ? n - 4 : n), chart, suffix);
    // snprintf returns the full length without the terminator, so a result equal to size already
    // means truncation.
    return written >= 0 && std::size_t(written) < size;
}

bool accuracy_chart_path(char* out, std::size_t size, const char* chart)
{
    // "run.png" gives "run-accuracy.png"; "run.svg" keeps its ending and gives
    // "run.svg-accuracy.png".
    return chart_path_beside(out, size, chart, "-accuracy");
}
