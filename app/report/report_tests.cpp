/*
 * Builds the list of tests to run in a fixed order: polygon tests, drawings, shape batches, text
 * batches. load_report_tests wraps load_tests and turns a failed allocation into an exit status.
 * load_tests first has drawing_paths expand the SVG sources into paths, then checks each
 * candidate's name against the pattern before loading or making its scene. Scenes are moved into
 * the test list. The first failure ends the work with a message and leaves in tests whatever was
 * added before it.
 */
#include "app/report/report_tests.h"

#include <new>
#include <regex>
#include <string>
#include <vector>

#include "app/report/report_failure.h"
#include "harness/geometry.h"
#include "polygons/polygon_test_set.h"
#include "scenes/clipart_set.h"
#include "scenes/shape_set.h"
#include "scenes/text_set.h"

namespace {

int fail_usage(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", report_program, message.c_str());
    return exit_usage;
}

// The part of path after its last '/'.
std::string file_name(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Every drawing's path, in the order of options' sources.
bool drawing_paths(const report_options& options, std::vector<std::string>& paths,
                   std::string& error)
{
    for (const svg_source& source : options.svg_sources) {
        // A fresh list per source, appended below, keeps the sources in the order given. Nothing
        // here drops duplicates, so a file named by two sources is listed twice.
        std::vector<std::string> found;
        switch (source.kind) {
        case svg_source_kind::file:
            found.push_back(source.path);
            break;
        case svg_source_kind::folder:
            if (!list_svg_files(source.path, false, found, error)) return false;
            break;
        case svg_source_kind::clipart_set:
            if (!clipart_set_paths(found, error)) return false;
            break;
        }
        paths.insert(paths.end(), found.begin(), found.end());
    }
    return true;
}

int load_tests(const report_options& options, test_list& tests, FILE* progress)
{
    std::vector<std::string> paths;
    std::string error;
    if (!drawing_paths(options, paths, error)) return fail_usage(error);

    // Stays empty without --tests, and chosen then answers true before touching it. regex_search
    // accepts a match anywhere in the name, so "text 1" would pick both "text 12 px" and "text 16
    // px".
    std::regex pattern;
    if (options.test_pattern) pattern = std::regex(options.test_pattern, std::regex::ECMAScript);
    auto chosen = [&](const std::string& name) {
        return !options.test_pattern || std::regex_search(name, pattern);
    };
    std::vector<std::string> names; // every test, for the message when none is chosen
    for (int32_t t = 0; t < polygon_test_count; ++t) {
        names.push_back(polygon_test_names[t]);
        if (chosen(names.back())) tests.add_polygon_test(t);
    }
    for (const std::string& path : paths) {
        // The name is listed even when the pattern rejects it, for the message at the end. Only
        // the part after the last slash is matched, and a rejected drawing is not loaded at all.
        names.push_back(file_name(path));
        if (!chosen(names.back())) continue;
        scene drawing;
        if (!load_svg_scene(path.c_str(), benchmark_image_width, benchmark_image_height, drawing,
                            error))
            return fail_usage(error);
        // Has to come before the move below, which gives the scene's contents away. The flush
        // shows the line while the next drawing is still loading.
        if (progress) {
            std::fprintf(progress, "%s; loaded in %.1f ms\n", describe_scene(drawing).c_str(),
                         drawing.load_ms);
            std::fflush(progress);
        }
        tests.add_scene(std::move(drawing));
    }
    // The shape and text sets only when --tests names them: the default
    // stays the six polygon tests.
    auto add_batch = [&](scene&& batch, const char* set, int size_px) {
        if (progress) {
            std::fprintf(progress, "%s; made in %.1f ms\n", describe_scene(batch).c_str(),
                         batch.load_ms);
            std::fflush(progress);
        }
        tests.add_shape_batch(std::move(batch), set, size_px);
    };
    for (int size = 0; size < shape_set_size_count; ++size) {
        names.push_back("shapes " + std::to_string(shape_set_sizes_px[size]) + " px");
        // chosen is true when there is no pattern, so the pattern itself is tested as well;
        // otherwise a default run would gain the shape batches.
        if (options.test_pattern && chosen(names.back()))
            add_batch(make_shape_scene(size, benchmark_image_width, benchmark_image_height), "shapes",
                      shape_set_sizes_px[size]);
    }
    for (int size = 0; size < text_set_size_count; ++size) {
        names.push_back("text " + std::to_string(text_set_sizes_px[size]) + " px");
        if (!options.test_pattern || !chosen(names.back())) continue;
        scene text;
        if (!make_text_scene(text_set_font_path, text_set_paragraph, text_set_sizes_px[size],
                             benchmark_image_width, benchmark_image_height, text, error))
            return fail_usage(error);
        add_batch(std::move(text), "text", text_set_sizes_px[size]);
    }
    // Without a pattern the polygon tests are all added, so an empty list means that test_pattern
    // is set and can be joined into the message.
    if (tests.count() == 0) {
        std::string list;
        for (const std::string& n : names) list += "\n  " + n;
        return fail_usage(std::string("--tests '") + options.test_pattern +
                          "' matches no test; the tests are:" + list);
    }
    return 0;
}

} // namespace

int load_report_tests(const report_options& options, test_list& tests, FILE* progress)
{
    try {
        return load_tests(options, tests, progress);
    } catch (const std::bad_alloc&) {
        return fail_memory();
    }
}
