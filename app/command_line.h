// Option parsing shared by the window program and the report.
#ifndef APP_COMMAND_LINE_H
#define APP_COMMAND_LINE_H

#include <cstring>

// Matches "--name" (value in the next argument) or "--name=value". Returns
// false when arg is not this option; otherwise sets value (null when it is
// missing) and advances i past a separate value. A separate value that
// starts with '-' is taken as a forgotten value, not a name ("--json
// --quiet"); "--json=-x" still names such a file.
inline bool match_valued(const char* arg, const char* name, int argc,
                         const char* const* argv, int& i, const char*& value)
{
    const std::size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0) return false;
    if (arg[n] == '=') {
        value = arg + n + 1;
        return true;
    }
    if (arg[n] != '\0') return false;
    if (i + 1 < argc && argv[i + 1][0] != '-') value = argv[++i];
    return true;
}

#endif
