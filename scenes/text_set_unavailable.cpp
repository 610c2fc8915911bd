// make_text_scene in a build without FreeType (Debian's libfreetype-dev
// missing, or the freetype filler left out as on a machine without the
// library): the text set cannot be laid out, and says so.
#include "scenes/text_set.h"

bool make_text_scene(const char*, const char*, int, int, int, scene&, std::string& error)
{
    error = "the text set needs FreeType (Debian's libfreetype-dev), which this build "
            "left out";
    return false;
}
