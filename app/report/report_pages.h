// The report's files for people rather than tools: the HTML page (--html)
// and the Markdown summary (--markdown).
//
// Calling order: open before the benchmark runs, so that a bad path costs
// no waiting and leaves no file; write once the rounds are summarized, with
// the run whose gallery (reserved by run_report when --html is given) holds
// the frames. Each file goes through an atomic_output_file: one that is
// never written is removed when the object is destroyed.
#ifndef APP_REPORT_REPORT_PAGES_H
#define APP_REPORT_REPORT_PAGES_H

#include "app/report/atomic_output_file.h"
#include "app/report/report_options.h"
#include "app/report/report_run.h"

class report_pages
{
public:
    // 0, or the exit status after saying which file cannot be written.
    int open(const report_options& options);

    // argv: the command line the page and the summary state. 0, or the exit
    // status after saying which file could not be written.
    int write(const report_options& options, const report_run& run, int argc,
              const char* const* argv);

private:
    atomic_output_file html;
    atomic_output_file markdown;
};

#endif
