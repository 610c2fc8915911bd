// Fakes that record what the harness does with a filler, its builder, its
// handles and its target, so tests can check order and release-exactly-once.
#ifndef TESTS_SUPPORT_RECORDING_FAKES_H
#define TESTS_SUPPORT_RECORDING_FAKES_H

#include <map>
#include <string>
#include <vector>

#include "harness/benchmark_suite.h"
#include "harness/interfaces.h"
#include "harness/test_case.h"

// Shared event log; each entry is a short text like "fill p3" or "~paint 2".
struct event_log
{
    std::vector<std::string> events;
    std::map<std::string, int> deletions; // object name -> times destroyed

    void add(const std::string& e) { events.push_back(e); }
    int count(const std::string& e) const
    {
        int n = 0;
        for (const auto& x : events) n += x == e;
        return n;
    }
};

struct fake_path : path_handle
{
    event_log& log;
    int id;
    fake_path(event_log& l, int i) : log(l), id(i) {}
    ~fake_path() override
    {
        ++log.deletions["path " + std::to_string(id)];
        log.add("~path " + std::to_string(id));
    }
};

struct fake_paint : paint_handle
{
    event_log& log;
    int id;
    fake_paint(event_log& l, int i) : log(l), id(i) {}
    ~fake_paint() override
    {
        ++log.deletions["paint " + std::to_string(id)];
        log.add("~paint " + std::to_string(id));
    }
};

struct fake_target : render_target
{
    int flushes = 0;
    event_log* log = nullptr;
    void flush() override
    {
        ++flushes;
        if (log) log->add("flush");
    }
};

// Records every fill with the matrix it saw.
struct fake_filler : filler
{
    event_log& log;
    int id;
    std::vector<matrix_f> matrices;
    fake_filler(event_log& l, int i) : log(l), id(i) {}
    ~fake_filler() override
    {
        ++log.deletions["filler " + std::to_string(id)];
        log.add("~filler " + std::to_string(id));
    }
    void fill(render_target&, path_handle& path, paint_handle& paint, fill_rule rule,
              const matrix_f& m) override
    {
        matrices.push_back(m);
        log.add("fill f" + std::to_string(id) + " p" +
                std::to_string(static_cast<fake_path&>(path).id) + " c" +
                std::to_string(static_cast<fake_paint&>(paint).id) + " r" +
                std::to_string(rule));
    }
};

// Builder whose create_path / create_paint can be told to fail at one shape.
struct fake_builder : shape_builder
{
    event_log& log;
    int next_path = 0, next_paint = 0;
    int fail_path_at = -1, fail_paint_at = -1; // call index that returns null
    explicit fake_builder(event_log& l) : log(l) {}
    void begin() override { log.add("begin"); }
    void end() override { log.add("end"); }
    path_handle* create_path(const polygon_f&) override
    {
        const int i = next_path++;
        log.add("create_path " + std::to_string(i));
        return i == fail_path_at ? nullptr : new fake_path(log, i);
    }
    paint_handle* create_paint(argb_color c) override
    {
        const int i = next_paint++;
        log.add("create_paint " + std::to_string(i) + " " + std::to_string(c));
        return i == fail_paint_at ? nullptr : new fake_paint(log, i);
    }
};

#endif
