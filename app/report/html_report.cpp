/*
 * Streams the page front to back into one FILE, so a failure midway leaves the part already
 * written. write_html_report sends the head and the navigation, then calls one section writer
 * after another. Table and image output goes through the shared helpers write_table and
 * write_image, while the gallery builds its figures from write_frame, write_places and write_crop.
 * A null p.accuracy removes the accuracy table, the plot and the enlarged places, and the
 * navigation tests the same pointer so that no link lacks its target. Crop encoding reports
 * failure by return value, and exhausted memory in string building arrives as bad_alloc and is
 * caught at the top.
 */
#include "app/report/html_report.h"

#include <cerrno>
#include <new>

#include "app/report/data_uri.h"
#include "app/report/html_escape.h"
#include "app/report/speed_accuracy_plot.h"

namespace {

// Nearest-neighbour enlargements are already in the PNGs; pixelated keeps a
// browser's zoom from smoothing them again.
const char page_style[] = R"(
body { font: 14px/1.4 sans-serif; margin: 24px; color: #222; background: #fff; }
h1 { font-size: 22px; } h2 { font-size: 18px; margin-top: 32px; } h3 { font-size: 16px; margin-top: 28px; }
h4 { font-size: 14px; margin: 16px 0 6px; }
table { border-collapse: collapse; margin: 8px 0; }
th, td { border: 1px solid #ccc; padding: 2px 8px; text-align: left; vertical-align: top; }
td.num { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
tr.noisy td { background: #fff4d6; }
caption { caption-side: top; text-align: left; padding: 4px 0; color: #444; }
table.conditions th { background: #f4f4f4; white-space: nowrap; }
code { font-size: 13px; word-break: break-all; }
.skipped { border-left: 4px solid #c60; padding: 4px 10px; background: #fff6ee; }
.frames, .places { display: flex; flex-wrap: wrap; gap: 12px; }
figure { margin: 0; }
figcaption { font-size: 12px; color: #444; max-width: 396px; }
.frame { position: relative; width: 320px; height: 240px; border: 1px solid #999; }
.frame img { width: 320px; height: 240px; display: block; }
.mark { position: absolute; border: 2px solid #e00; box-sizing: border-box; }
.trio { display: flex; gap: 4px; }
.trio img { image-rendering: pixelated; border: 1px solid #999; display: block; }
.chart { max-width: 100%; border: 1px solid #ccc; }
)";

// Null becomes an empty string. The result is already escaped and must not go through html_escape
// again: a<b becomes a&lt;b, and a second pass would show the reader the entity instead of the
// sign.
std::string text(const char* s)
{
    return html_escape(s ? s : "");
}

// Both strings go out as they are, because a value may carry markup such as a code element.
// Escaping is therefore the caller's part.
void write_row(FILE* out, const char* name, const std::string& value_html)
{
    std::fprintf(out, "<tr><th>%s</th><td>%s</td></tr>\n", name, value_html.c_str());
}

// p.clock is put into its cell unescaped and has to be plain text; the strings describing the
// machine and the build are escaped here.
void write_conditions(FILE* out, const html_report_parts& p)
{
    const run_conditions& c = *p.conditions;
    std::fputs("<section id=\"conditions\"><h2>Run conditions</h2>\n"
               "<table class=\"conditions\">\n",
               out);
    write_row(out, "Date", text(c.host.date));
    write_row(out, "Command line", "<code>" + html_escape(c.command_line) + "</code>");
    write_row(out, "CPU", c.cpu_model[0] ? text(c.cpu_model) : "unknown");
    write_row(out, "Cores", std::to_string(c.host.num_cpus) + " online");
    write_row(out, "Clock",
              std::to_string(c.host.mhz_per_cpu) + " MHz" +
                  (c.host.cpu_scaling_enabled ? ", frequency scaling on" : ""));
    const std::string caches = cache_summary(c.host);
    write_row(out, "Caches", caches.empty() ? "unknown" : html_escape(caches));
    write_row(out, "Kernel", text(c.kernel));
    write_row(out, "Compiler", text(c.compiler));
    write_row(out, "Flags", "<code>" + text(c.compiler_flags) + "</code>");
    // The separator precedes each entry but the first, so two libraries read as "a 1.0, b 2.0" and
    // none leaves an empty cell.
    std::string libraries;
    for (int32_t i = 0; i < c.library_count; ++i)
        libraries += (i ? ", " : "") + text(c.libraries[i].library) + " " +
                     text(c.libraries[i].version);
    write_row(out, "Libraries", libraries);
    // The flag decides, not the numbers: an idle machine can report 0.00 three times, which must
    // not be taken for a failed reading.
    char load[64] = "unknown";
    if (c.host.load_avg_known)
        std::snprintf(load, sizeof load, "%.2f %.2f %.2f", c.host.load_avg[0],
                      c.host.load_avg[1], c.host.load_avg[2]);
    write_row(out, "Load average", load);
    write_row(out, "Times",
              std::string(p.clock) + " clock, " + std::to_string(p.rounds) +
                  (p.rounds == 1 ? " round" : " rounds"));
    std::fputs("</table></section>\n", out);
}

// id and title are written raw. The id is the target of a navigation link, so the two have to
// change together. The table must bring one noisy entry per row and one numeric entry per column,
// as both are indexed without a bounds check.
void write_table(FILE* out, const char* id, const char* title, const result_table& t)
{
    std::fprintf(out,
                 "<section id=\"%s\"><h2>%s</h2>\n<table>\n<caption>%s</caption>\n<tr>",
                 id, title, html_escape(t.caption).c_str());
    for (const std::string& h : t.header)
        std::fprintf(out, "<th>%s</th>", html_escape(h).c_str());
    std::fputs("</tr>\n", out);
    for (size_t r = 0; r < t.rows.size(); ++r) {
        std::fputs(t.noisy[r] ? "<tr class=\"noisy\">" : "<tr>", out);
        // Either format takes exactly one string, so the choice changes only the cell's class and
        // with it the alignment.
        for (size_t c = 0; c < t.rows[r].size(); ++c)
            std::fprintf(out, t.numeric[c] ? "<td class=\"num\">%s</td>" : "<td>%s</td>",
                         html_escape(t.rows[r][c]).c_str());
        std::fputs("</tr>\n", out);
    }
    std::fputs("</table></section>\n", out);
}

// alt and attributes are not escaped here: a caller with free text escapes it first, as
// write_frame does with its caption.
void write_image(FILE* out, const std::string& png, const char* alt,
                 const char* attributes)
{
    std::fprintf(out, "<img src=\"%s\" alt=\"%s\" %s>", png_data_uri(png).c_str(), alt,
                 attributes);
}

// Takes the place of the accuracy section and has no id, since the navigation leaves out the
// accuracy link in the same case.
const char skipped_note[] =
    "<p class=\"skipped\">Accuracy not measured: the run skipped the accuracy pass "
    "(--no-accuracy), so the page has no accuracy table, accuracy chart, "
    "speed-against-accuracy plot, exact frames or enlarged places.</p>\n";

// The speed chart must be present, as its pointer is not tested. The accuracy chart hangs on its
// own pointer, while the plot below hangs on the accuracy table.
void write_charts(FILE* out, const html_report_parts& p)
{
    std::fputs("<section id=\"charts\"><h2>Charts</h2>\n<p>", out);
    write_image(out, *p.speed_chart, "median time per test and filler",
                "class=\"chart\"");
    std::fputs("</p>\n", out);
    if (p.accuracy_chart) {
        std::fputs("<p>", out);
        write_image(out, *p.accuracy_chart, "mean error per test and filler",
                    "class=\"chart\"");
        std::fputs("</p>\n", out);
    }
    std::fputs("</section>\n", out);
    if (!p.accuracy) return;
    std::fputs("<section id=\"plot\"><h2>Speed against accuracy</h2>\n", out);
    std::fputs(speed_accuracy_svg(p.layout, p.results, p.reference).c_str(), out);
    std::fputs("</section>\n", out);
}

// One filler's frame at half size, with its places marked.
void write_frame(FILE* out, const std::string& png, const std::string& caption,
                 const gallery_entry* entry)
{
    // The marks are placed relative to this div. Each starts 2 pixels before the halved place and
    // is 4 wider and higher, so the 2 pixel border of .mark runs just outside the place: x 100
    // gives left 48, with the inside starting at 50. A null entry, as for the exact frame, draws
    // no marks.
    std::fputs("<figure><div class=\"frame\">", out);
    write_image(out, png, html_escape(caption).c_str(), "width=\"320\" height=\"240\"");
    // The frame shows at half size: so do the marks.
    for (int i = 0; entry && i < entry->crop_count; ++i)
        std::fprintf(out,
                     "<span class=\"mark\" style=\"left:%dpx;top:%dpx;width:%dpx;"
                     "height:%dpx\"></span>",
                     entry->crops[i].place.x / 2 - 2, entry->crops[i].place.y / 2 - 2,
                     gallery_crop_size / 2 + 4, gallery_crop_size / 2 + 4);
    std::fprintf(out, "</div><figcaption>%s</figcaption></figure>\n",
                 html_escape(caption).c_str());
}

// Encodes before writing anything, so a failed crop leaves no broken image element. The failure is
// passed up with errno untouched.
bool write_crop(FILE* out, const unsigned char* bgra, const char* alt)
{
    std::string png;
    if (!encode_enlarged_crop(bgra, gallery_crop_size, gallery_zoom, png)) return false;
    // The displayed size equals the enlarged size, so one pixel of the PNG takes one CSS pixel and
    // the browser has nothing to rescale at normal zoom.
    char attributes[64];
    std::snprintf(attributes, sizeof attributes, "width=\"%d\" height=\"%d\"",
                  gallery_crop_size * gallery_zoom, gallery_crop_size * gallery_zoom);
    write_image(out, png, alt, attributes);
    return true;
}

// False comes only from a crop that could not be encoded; the elements opened so far then stay
// open, and the caller gives up the page.
bool write_places(FILE* out, const gallery_entry& entry, const char* filler)
{
    std::fprintf(out, "<h4>%s: where it errs most</h4>\n", text(filler).c_str());
    if (entry.crop_count == 0) {
        std::fputs("<p>No pixel departs from the exact frame.</p>\n", out);
        return true;
    }
    std::fputs("<div class=\"places\">\n", out);
    for (int i = 0; i < entry.crop_count; ++i) {
        const gallery_crop& crop = entry.crops[i];
        std::fputs("<figure><div class=\"trio\">", out);
        // The order has to match the caption below, which names the three images by position. The
        // first failure skips the remaining crops.
        if (!write_crop(out, crop.drawn, "drawn place") ||
            !write_crop(out, crop.exact, "exact place") ||
            !write_crop(out, crop.error, "error place"))
            return false;
        // Ranges are inclusive, hence the minus one: with a crop size of 16, a place at x 40 would
        // read 40..55. Places are numbered from 1.
        std::fprintf(out,
                     "</div><figcaption>%d. x %d..%d, y %d..%d: drawn, exact, error; "
                     "summed error %.0f levels, worst pixel %.0f</figcaption></figure>\n",
                     i + 1, crop.place.x, crop.place.x + gallery_crop_size - 1,
                     crop.place.y, crop.place.y + gallery_crop_size - 1,
                     crop.place.error_sum, crop.place.error_max);
    }
    std::fputs("</div>\n", out);
    return true;
}

// Goes test by test although results and gallery entries are stored filler by filler. The key is f
// * tests + t, so with 3 tests, filler 2 and test 1 have key 7.
bool write_gallery(FILE* out, const html_report_parts& p)
{
    const int32_t tests = p.layout.test_count, fillers = p.layout.filler_count;
    // The paragraph stays open here; whichever branch follows has to end it.
    std::fprintf(
        out,
        "<section id=\"gallery\"><h2>Frames</h2>\n<p>Each filler's frame after run "
        "%d of the first round, shown at half size",
        int(p.last_run));
    if (p.accuracy)
        std::fprintf(
            out,
            ", beside the exact frame. Red squares mark the %d places of %d x %d "
            "pixels with the largest summed error, enlarged %d times below "
            "(drawn, exact, error). The error image is white where the frame "
            "is exact, red where the filler drew too dark, blue where too light, "
            "fully saturated from 64 levels off.</p>\n",
            gallery_places, gallery_crop_size, gallery_crop_size, gallery_zoom);
    else
        std::fputs(".</p>\n", out);
    for (int32_t t = 0; t < tests; ++t) {
        // The anchor uses the test's index, not its name, so it matches the navigation link
        // whatever characters the name holds.
        const std::string test = text(p.layout.test_names[t]);
        std::fprintf(out, "<h3 id=\"test-%d\">%s</h3>\n<div class=\"frames\">\n", int(t),
                     test.c_str());
        const std::string& exact = p.gallery->exact_png(t);
        if (!exact.empty()) write_frame(out, exact, "exact", nullptr);
        for (int32_t f = 0; f < fillers; ++f) {
            // A frame is shown only with an entry and without a note. A note wins even when an
            // entry exists, and its text then replaces the picture.
            const benchmark_result& r = p.results[f * tests + t];
            const gallery_entry* entry = p.gallery->entry(f * tests + t);
            // write_frame takes a std::string, which cannot be built from null, and escapes it
            // itself. The null test is therefore made here, and text() would escape twice.
            const char* filler = p.layout.filler_names[f] ? p.layout.filler_names[f] : "";
            if (entry && !r.note)
                write_frame(out, entry->png, filler, entry);
            else
                std::fprintf(out, "<figure><figcaption>%s: %s</figcaption></figure>\n",
                             text(filler).c_str(),
                             r.note ? text(r.note).c_str() : "no frame");
        }
        std::fputs("</div>\n", out);
        if (!p.accuracy) continue;
        // A second pass over the fillers, so that the enlarged places follow the complete row of
        // frames. It skips the same keys that had no frame above.
        for (int32_t f = 0; f < fillers; ++f) {
            const gallery_entry* entry = p.gallery->entry(f * tests + t);
            if (entry && !p.results[f * tests + t].note &&
                !write_places(out, *entry, p.layout.filler_names[f]))
                return false;
        }
    }
    std::fputs("</section>\n", out);
    return true;
}

} // namespace

// Apart from accuracy and accuracy_chart, the pointers in p are used untested and must be set.
// True means that every section was produced; a failed write shows only in the stream's error
// flag, because the results of fprintf and fputs are not looked at.
bool write_html_report(FILE* out, const html_report_parts& p)
{
    // Strings are built throughout the page and may throw. Catching here turns that into the same
    // false and errno that a failed encoding gives.
    try {
        // The style sheet is passed as an argument, not joined to the format, because it contains
        // percent signs.
        std::fprintf(out,
                     "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
                     "<title>Polygon fill benchmark, %s</title>\n<style>%s</style>\n"
                     "</head><body>\n<h1>Polygon fill benchmark, %s</h1>\n",
                     text(p.conditions->host.date).c_str(), page_style,
                     text(p.conditions->host.date).c_str());
        // Each of these links brings its separator after it, so an optional one can be dropped
        // without leaving two dots in a row.
        std::fputs("<nav><a href=\"#conditions\">Conditions</a> · <a "
                   "href=\"#comparison\">Times</a> · ",
                   out);
        if (p.accuracy) std::fputs("<a href=\"#accuracy\">Accuracy</a> · ", out);
        std::fputs("<a href=\"#charts\">Charts</a> · ", out);
        if (p.accuracy)
            std::fputs("<a href=\"#plot\">Speed against accuracy</a> · ", out);
        std::fputs("<a href=\"#gallery\">Frames</a>", out);
        // Here the separator comes first, since the Frames link ends without one; with no tests
        // nothing dangles.
        for (int32_t t = 0; t < p.layout.test_count; ++t)
            std::fprintf(out, " · <a href=\"#test-%d\">%s</a>", int(t),
                         text(p.layout.test_names[t]).c_str());
        std::fputs("</nav>\n", out);
        write_conditions(out, p);
        write_table(out, "comparison", "Times", *p.comparison);
        if (p.accuracy)
            write_table(out, "accuracy", "Accuracy", *p.accuracy);
        else
            std::fputs(skipped_note, out);
        write_charts(out, p);
        // On failure the closing tags are left out, as the page is not to be used.
        if (!write_gallery(out, p)) return false;
        std::fputs("</body></html>\n", out);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    }
    return true;
}
