/*
 * Streams one JSON document straight to a FILE, with no tree in memory: write_benchmark_json opens
 * the object, write_context fills the context and write_result adds the entries of one result.
 * Commas are placed by hand, so the helpers depend on what the one before left open. write_head
 * opens an entry and ends with a comma, write_times adds the last members and closes the brace,
 * and the caller puts the separator between entries. Write calls go unchecked here; a failure
 * stays in the stream's error flag.
 */
#include "app/report/benchmark_json.h"

#include <cinttypes>
#include <cstring>

namespace {

// The characters of text, escaped, without the surrounding quotes.
void write_escaped(FILE* out, const char* text)
{
    // Bytes are read as unsigned char because plain char may be signed: a UTF-8 byte such as 0xC3
    // would then be negative, fall below 0x20 and be written as a wrong escape. The loop ends at
    // the zero byte, so text must be non-null and terminated.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        switch (*p) {
        case '"':
            std::fputs("\\\"", out);
            break;
        case '\\':
            std::fputs("\\\\", out);
            break;
        case '\b':
            std::fputs("\\b", out);
            break;
        case '\f':
            std::fputs("\\f", out);
            break;
        case '\n':
            std::fputs("\\n", out);
            break;
        case '\r':
            std::fputs("\\r", out);
            break;
        case '\t':
            std::fputs("\\t", out);
            break;
        default:
            if (*p < 0x20)
                std::fprintf(out, "\\u%04x", unsigned(*p));
            else
                std::fputc(*p, out);
        }
    }
}

// Google Benchmark writes doubles with 17 significant digits, exponent form.
void write_double(FILE* out, double v)
{
    // One digit before the point and 16 after it make the 17 that let a double read back to the
    // same value; 1.5 gives 1.5000000000000000e+00. v must be finite, since JSON has no number for
    // infinity or NaN.
    std::fprintf(out, "%.16e", v);
}

// The drawings' counts, as the last member of the context.
void write_drawings(FILE* out, const test_list& tests)
{
    // The comma comes first because the member before this one, library_build_type, ends without
    // one.
    std::fputs(",\n    \"svg_files\": [", out);
    // Counts drawings written, not tests visited: tests without a scene are skipped, so t cannot
    // tell whether a comma is due.
    int32_t written = 0;
    for (int32_t t = 0; t < tests.count(); ++t) {
        const scene* s = tests.scene_of(t);
        if (!s) continue;
        const scene_counts& n = s->counts;
        std::fputs(written++ ? ",\n      {\"name\": " : "\n      {\"name\": ", out);
        write_json_string(out, tests.name(t));
        std::fputs(", \"file\": ", out);
        write_json_string(out, s->name.c_str());
        // Holding the values as int64_t lets one PRId64 format print them all, whatever the width
        // of the count they come from. The keys are printed unescaped, so they must stay plain
        // text.
        const struct
        {
            const char* key;
            int64_t value;
        } fields[] = {
            {"shapes", n.shapes},       {"vertices", n.vertices},
            {"strokes", n.strokes},     {"gradients_drawn_flat", n.gradients},
            {"patterns_drawn_flat", n.patterns},
            {"dashes_drawn_solid", n.dashes_solid},
            {"skipped_text", n.text},   {"skipped_image", n.image},
            {"skipped_filter", n.filter}, {"skipped_mask", n.mask},
            {"skipped_clip_path", n.clip_path},
            {"skipped_unsupported", n.unsupported},
            {"skipped_bad_reference", n.bad_reference},
            {"skipped_bad_geometry", n.bad_geometry},
            {"skipped_invalid_value", n.invalid_value}, {"skipped_empty", n.empty},
        };
        for (const auto& f : fields)
            std::fprintf(out, ", \"%s\": %" PRId64, f.key, f.value);
        std::fputs(", \"load_ms\": ", out);
        write_double(out, s->load_ms);
        std::fputs("}", out);
    }
    // With no drawing written the bracket closes on the same line and the member is an empty
    // array.
    std::fputs(written ? "\n    ]" : "]", out);
}

// The members up to load_avg end with their own comma, library_build_type does not. That lets
// write_drawings follow with a leading comma, or the object close at once when tests is null or a
// polygon set. A member added after library_build_type must bring its own leading comma.
void write_context(FILE* out, const host_context& c, const test_list* tests)
{
    std::fputs("  \"context\": {\n    \"date\": ", out);
    write_json_string(out, c.date);
    std::fputs(",\n    \"host_name\": ", out);
    write_json_string(out, c.host_name);
    std::fputs(",\n    \"executable\": ", out);
    write_json_string(out, c.executable);
    std::fprintf(out, ",\n    \"num_cpus\": %" PRId32 ",\n", c.num_cpus);
    std::fprintf(out, "    \"mhz_per_cpu\": %" PRId64 ",\n", c.mhz_per_cpu);
    std::fprintf(out, "    \"cpu_scaling_enabled\": %s,\n",
                 c.cpu_scaling_enabled ? "true" : "false");
    std::fputs("    \"caches\": [", out);
    for (int32_t i = 0; i < c.cache_count; ++i) {
        const cache_info& k = c.caches[i];
        std::fputs(i ? ",\n      {\n        \"type\": " : "\n      {\n        \"type\": ",
                   out);
        write_json_string(out, k.type);
        std::fprintf(out,
                     ",\n        \"level\": %" PRId32 ",\n"
                     "        \"size\": %" PRId64 ",\n"
                     "        \"num_sharing\": %" PRId32 "\n      }",
                     k.level, k.size, k.num_sharing);
    }
    std::fputs(c.cache_count ? "\n    ],\n" : "],\n", out);
    // The key is written even when the load is unknown, with an empty array, so a reader finds it
    // either way.
    if (c.load_avg_known)
        std::fprintf(out, "    \"load_avg\": [%g,%g,%g],\n", c.load_avg[0], c.load_avg[1],
                     c.load_avg[2]);
    else
        std::fputs("    \"load_avg\": [],\n", out);
    std::fputs("    \"library_build_type\": ", out);
    write_json_string(out, c.library_build_type);
    if (tests && !tests->is_polygon_set()) write_drawings(out, *tests);
    std::fputs("\n  },\n", out);
}

// Fields every entry starts with.
void write_head(FILE* out, const char* name, const char* suffix, int32_t family)
{
    // Opens the quote by hand, because name and suffix are escaped separately into one literal.
    // With "a/b" and "_mean" the name is "a/b_mean" while run_name stays "a/b", which ties an
    // aggregate to the rounds it summarises.
    std::fputs("    {\n      \"name\": \"", out);
    write_escaped(out, name);
    write_escaped(out, suffix);
    std::fprintf(out,
                 "\",\n      \"family_index\": %" PRId32 ",\n"
                 "      \"per_family_instance_index\": 0,\n"
                 "      \"run_name\": ",
                 family);
    write_json_string(out, name);
    std::fputs(",\n", out);
}

// The instructions per fill and, for round, the event counters per fill,
// as user counters; what was not counted is left out.
void write_fill_counts(FILE* out, const benchmark_result& r, int32_t round)
{
    // Zero is a real count and is written; only a negative value means not counted.
    if (r.instructions >= 0) {
        std::fputs(",\n      \"instructions\": ", out);
        write_double(out, r.instructions);
    }
    // round indexes the array unchecked, so it must be one of the result's rounds.
    if (!r.counters) return;
    const fill_counter_figures& f = r.counters[round];
    for (int32_t c = 0; c < fill_counter_count; ++c) {
        // per_fill gives -1 when the counter saw no fill. Leaving the member out keeps that apart
        // from a measured 0.
        if (f.per_fill(c) < 0) continue;
        std::fprintf(out, ",\n      \"%s\": ", fill_counter(c).json_key);
        write_double(out, f.per_fill(c));
    }
    // A total over the round, unlike the per-fill figures above it.
    std::fprintf(out, ",\n      \"switched_fills\": %" PRId64, f.switched_fills);
}

// accuracy, when given and measured, follows as user counters, and so do
// the times per shape of a run that fills shapes (> 0) of them, then the
// fill counts of round of counted.
void write_times(FILE* out, int64_t iterations, double real_ms, double cpu_ms,
                 const accuracy_figures* accuracy = nullptr, int32_t shapes = 0,
                 const benchmark_result* counted = nullptr, int32_t round = 0)
{
    // The first member has no leading comma because the text before it ended with one. Every later
    // member brings its own, so the optional groups below can be left out without a stray comma.
    std::fprintf(out,
                 "      \"iterations\": %" PRId64 ",\n      \"real_time\": ", iterations);
    write_double(out, real_ms);
    std::fputs(",\n      \"cpu_time\": ", out);
    write_double(out, cpu_ms);
    std::fputs(",\n      \"time_unit\": \"ms\"", out);
    if (accuracy && accuracy->measured) {
        std::fputs(",\n      \"area_error_pct\": ", out);
        write_double(out, accuracy->area_error_pct);
        std::fputs(",\n      \"mean_abs_error\": ", out);
        write_double(out, accuracy->mean_abs_error);
        std::fputs(",\n      \"max_abs_error\": ", out);
        write_double(out, accuracy->max_abs_error);
        std::fprintf(out, ",\n      \"pixels_off_16\": %" PRId64,
                     accuracy->pixels_off_16);
    }
    // The test also keeps the divisions below from dividing by zero. The factor 1000 turns
    // milliseconds into microseconds: 2 ms for 500 shapes is 2 * 1000 / 500 = 4 us per shape.
    if (shapes > 0) {
        std::fprintf(out, ",\n      \"shapes_per_run\": %" PRId32 ",\n      \"us_per_shape\": ",
                     shapes);
        write_double(out, real_ms * 1000.0 / shapes);
        std::fputs(",\n      \"cpu_us_per_shape\": ", out);
        write_double(out, cpu_ms * 1000.0 / shapes);
    }
    if (counted) write_fill_counts(out, *counted, round);
    std::fputs("\n    }", out);
}

// Writes one entry for one statistic, real from the wall times and cpu from the CPU times.
// aggregate and unit go out unescaped, so they must be plain words, and aggregate may have at most
// 14 characters to fit suffix with its underscore and terminator.
void write_aggregate(FILE* out, const benchmark_result& r, int32_t family,
                     const char* aggregate, const char* unit, double real, double cpu)
{
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%s", aggregate);
    write_head(out, r.name, suffix, family);
    std::fprintf(out,
                 "      \"run_type\": \"aggregate\",\n"
                 "      \"repetitions\": %" PRId32 ",\n"
                 "      \"threads\": 1,\n"
                 "      \"aggregate_name\": \"%s\",\n"
                 "      \"aggregate_unit\": \"%s\",\n",
                 r.round_count, aggregate, unit);
    // An aggregate's iterations are the number of runs it summarises; a
    // percentage has no time per shape.
    write_times(out, r.wall.count, real, cpu, nullptr,
                std::strcmp(unit, "time") == 0 ? r.shapes_per_run : 0);
}

// A fraction, not multiplied by 100: stddev 0.2 over mean 4 gives 0.05. A zero mean gives 0
// instead of a division whose infinity or NaN JSON cannot hold.
double cv(const run_statistics& s)
{
    return s.mean != 0.0 ? s.stddev / s.mean : 0.0;
}

// Writes the entries of one result, which share family. Each round's entry can end with a comma
// unconditionally because the mean follows it; the last entry, max or the note's, ends without
// one, since the caller writes the separator before the next result.
void write_result(FILE* out, const benchmark_result& r, int32_t family)
{
    if (r.note) {
        // Left out of this test: one entry that says why, as Google
        // Benchmark writes a benchmark that reported an error.
        write_head(out, r.name, "", family);
        std::fputs("      \"run_type\": \"iteration\",\n"
                   "      \"repetitions\": 1,\n"
                   "      \"repetition_index\": 0,\n"
                   "      \"threads\": 1,\n"
                   "      \"error_occurred\": true,\n"
                   "      \"error_message\": ",
                   out);
        write_json_string(out, r.note);
        std::fputs(",\n", out);
        // Zero times keep the entry's usual shape; the defaults leave out accuracy, shapes and
        // counters, whose figures mean nothing beside a note.
        write_times(out, 0, 0.0, 0.0);
        return;
    }
    const run_statistics& w = r.wall;
    const run_statistics& c = r.cpu;
    for (int32_t i = 0; i < r.round_count; ++i) {
        write_head(out, r.name, "", family);
        std::fprintf(out,
                     "      \"run_type\": \"iteration\",\n"
                     "      \"repetitions\": %" PRId32 ",\n"
                     "      \"repetition_index\": %" PRId32 ",\n"
                     "      \"threads\": 1,\n",
                     r.round_count, i);
        // Accuracy and shapes belong to the whole result and repeat in each round's entry; i picks
        // this round's event counters.
        write_times(out, r.rounds[i].runs, r.rounds[i].wall_ms, r.rounds[i].cpu_ms,
                    &r.accuracy, r.shapes_per_run, &r, i);
        std::fputs(",\n", out);
    }
    write_aggregate(out, r, family, "mean", "time", w.mean, c.mean);
    std::fputs(",\n", out);
    write_aggregate(out, r, family, "median", "time", w.median, c.median);
    std::fputs(",\n", out);
    write_aggregate(out, r, family, "stddev", "time", w.stddev, c.stddev);
    std::fputs(",\n", out);
    write_aggregate(out, r, family, "cv", "percentage", cv(w), cv(c));
    std::fputs(",\n", out);
    write_aggregate(out, r, family, "min", "time", w.min, c.min);
    std::fputs(",\n", out);
    write_aggregate(out, r, family, "max", "time", w.max, c.max);
}

} // namespace

void write_benchmark_json(FILE* out, const host_context& context,
                          const benchmark_result* results, int32_t count,
                          const test_list* tests)
{
    std::fputs("{\n", out);
    write_context(out, context, tests);
    std::fputs("  \"benchmarks\": [", out);
    // The index serves as family_index, so entries follow the order of results. A count of 0 gives
    // an empty array.
    for (int32_t i = 0; i < count; ++i) {
        std::fputs(i ? ",\n" : "\n", out);
        write_result(out, results[i], i);
    }
    std::fputs(count ? "\n  ]\n}\n" : "]\n}\n", out);
}

void write_json_string(FILE* out, const char* text)
{
    std::fputc('"', out);
    write_escaped(out, text);
    std::fputc('"', out);
}
