// The clip-art drawings the benchmark can draw: a dozen chosen from Debian's
// openclipart-svg package for variety, listed in scenes/clipart_set.txt
// (relative path, then why), which the build embeds.
#ifndef SCENES_CLIPART_SET_H
#define SCENES_CLIPART_SET_H

#include <string>
#include <vector>

// Where the package puts its drawings.
extern const char* const clipart_folder;

// The list as embedded: one relative path per entry, in the file's order.
std::vector<std::string> clipart_set_entries();

// Absolute paths of the listed drawings. False with "package openclipart-svg
// is not installed" when its folder is missing, or a message naming the
// first listed file that is missing.
bool clipart_set_paths(std::vector<std::string>& paths, std::string& error);

#endif
