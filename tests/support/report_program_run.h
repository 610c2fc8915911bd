// Running the report program for real from a test: one run in a scratch
// folder, with its exit code and both output streams.
#ifndef TESTS_SUPPORT_REPORT_PROGRAM_RUN_H
#define TESTS_SUPPORT_REPORT_PROGRAM_RUN_H

#include <cstdlib>
#include <string>

#include <sys/wait.h>

#include "report_test_files.h"
#include "scratch_dir.h"

struct run_result
{
    int exit_code; // -1 when the program did not exit normally
    std::string out, err;
};

// program with args (shell words) run by the shell, its output kept in
// d's hidden files.
inline run_result run_program(const char* program, const scratch_dir& d,
                              const std::string& args)
{
    const std::string out = d.path + "/.stdout", err = d.path + "/.stderr";
    const std::string command = std::string(program) + " " + args + " >" + out + " 2>" + err;
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out), read_file(err)};
}

#endif
