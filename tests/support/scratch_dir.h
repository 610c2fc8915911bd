// A fresh empty folder under /tmp for a test's files, removed with
// everything in it when the object goes.
#ifndef TESTS_SUPPORT_SCRATCH_DIR_H
#define TESTS_SUPPORT_SCRATCH_DIR_H

#include <cstdlib>
#include <string>

#include <stdlib.h>

struct scratch_dir
{
    std::string path;

    // prefix names the test in the folder's name ("report_svg").
    explicit scratch_dir(const char* prefix)
    {
        std::string name = std::string("/tmp/") + prefix + "_XXXXXX";
        path = mkdtemp(&name[0]) ? name : std::string();
    }
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;
    ~scratch_dir()
    {
        if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
    }
};

#endif
