/*
 * Reads the embedded drawing list and turns it into absolute paths, checking on every call that
 * the folder and each listed file exist. clipart_set_paths gives either the complete list or an
 * empty one with a message.
 */
#include "scenes/clipart_set.h"

#include <sys/stat.h>

#include <sstream>

// The text of scenes/clipart_set.txt, embedded by the build.
extern const char* const clipart_set_text;

const char* const clipart_folder = "/usr/share/openclipart/svg";

std::vector<std::string> clipart_set_entries()
{
    // A line is "relative/path.svg  why it was chosen"; '#' starts a comment line.
    std::vector<std::string> entries;
    std::istringstream lines(clipart_set_text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string path;
        // Only the first word is kept, so a path cannot contain spaces. A blank line yields no
        // word and is skipped.
        if (words >> path && path[0] != '#')
            entries.push_back(path);
    }
    return entries;
}

bool clipart_set_paths(std::vector<std::string>& paths, std::string& error)
{
    paths.clear();
    struct stat info;
    if (stat(clipart_folder, &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = std::string("package openclipart-svg is not installed (no ") + clipart_folder + ")";
        return false;
    }
    for (const std::string& entry : clipart_set_entries()) {
        const std::string path = std::string(clipart_folder) + "/" + entry;
        if (stat(path.c_str(), &info) != 0) {
            error = path + ": listed in scenes/clipart_set.txt but missing";
            // Drops the paths already gathered, so a caller never sees a partial list after a
            // failure.
            paths.clear();
            return false;
        }
        paths.push_back(path);
    }
    // Reached when the list holds only comments and blank lines.
    if (paths.empty()) {
        error = "scenes/clipart_set.txt lists no drawing";
        return false;
    }
    return true;
}
