// A file that appears under its name complete or not at all.
//
// Calling order: open (creates a temporary file beside the target, in the
// same directory so that the final rename cannot cross file systems), write
// through stream(), then commit (flush, close, rename over the target). On
// any failure, and when the object is destroyed uncommitted, the temporary
// file is removed: a reader never sees a partial file. So it is when the
// process that opened it is stopped by SIGINT, SIGTERM or SIGHUP left at
// their default action (a handler, installed with the first open, removes
// the temporaries and lets the signal stop the process as before).
#ifndef APP_REPORT_ATOMIC_OUTPUT_FILE_H
#define APP_REPORT_ATOMIC_OUTPUT_FILE_H

#include <cstdio>

class atomic_output_file
{
public:
    atomic_output_file() = default;
    atomic_output_file(const atomic_output_file&) = delete;
    atomic_output_file& operator=(const atomic_output_file&) = delete;
    ~atomic_output_file() { abandon(); }

    // False, with errno set, when the temporary file cannot be made, or
    // when path names an existing directory (EISDIR), so that an unusable
    // path is known before any work is done.
    bool open(const char* path);

    FILE* stream() { return file; }

    // False, with errno set, when a write, the close or the rename failed;
    // the temporary file is gone either way.
    bool commit();

    // Closes and removes the temporary file, if any.
    void abandon();

private:
    FILE* file = nullptr;
    char* target_path = nullptr; // heap copies
    char* temp_path = nullptr;
};

// Creates dir (one level) unless it exists, then checks that files can be
// made in it. False, with errno set, otherwise.
bool ensure_writable_directory(const char* dir);

#endif
