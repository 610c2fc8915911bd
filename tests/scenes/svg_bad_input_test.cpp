// Hostile and broken files: each is refused with a message that names it,
// or loads with what it could not draw counted. Never a crash (run these
// under ASan and UBSan too).
#include "scenes/svg_scene.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string svg_open = "<svg xmlns='http://www.w3.org/2000/svg' "
                             "xmlns:xlink='http://www.w3.org/1999/xlink'>";
const std::string one_rect = "<rect width='10' height='10'/>";

std::string repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// gzip of bytes (deflate with gzip's header).
std::string gzip(const std::string& bytes)
{
    z_stream z = {};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&z, uLong(bytes.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

fs::path scratch_folder()
{
    const fs::path folder = fs::path(testing::TempDir()) / "svg_bad_input";
    fs::create_directories(folder);
    return folder;
}

fs::path write_file(const std::string& name, const std::string& bytes)
{
    const fs::path path = scratch_folder() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// use elements, each level drawing the one below ten times: 10^levels shapes.
std::string use_bomb(int levels)
{
    std::string body = "<defs><rect id='l0' width='1' height='1'/>";
    for (int i = 1; i <= levels; ++i) {
        body += "<g id='l" + std::to_string(i) + "'>";
        body += repeat("<use xlink:href='#l" + std::to_string(i - 1) + "'/>", 10);
        body += "</g>";
    }
    return body + "</defs><use xlink:href='#l" + std::to_string(levels) + "'/>";
}

// A chain of groups, each drawing the next through use: two levels per link.
std::string use_chain(int links)
{
    std::string body = "<defs>";
    for (int i = 0; i < links; ++i)
        body += "<g id='c" + std::to_string(i) + "'><use xlink:href='#c" + std::to_string(i + 1) +
                "'/></g>";
    return body + "<rect id='c" + std::to_string(links) + "' width='1' height='1'/></defs>" +
           "<use xlink:href='#c0'/>";
}

TEST(svg_bad_input, each_refusal_names_the_file_and_the_reason)
{
    struct bad_case
    {
        std::string file_name;
        std::string bytes;
        std::string message; // part of the message after "file_name: "
    };
    const bad_case cases[] = {
        {"empty.svg", "", "the file is empty"},
        {"broken.svg", "<svg xmlns='http://www.w3.org/2000/svg'>\n<rect>\n</svg>",
         "malformed XML at line 3: Opening and ending tag mismatch: rect line 2 and svg"},
        {"html.svg", "<html><body/></html>", "not an SVG document: the root element is <html>"},
        {"other_namespace.svg", "<svg xmlns='http://example.org/not-svg'/>",
         "not an SVG document: the root element is <svg>"},
        {"plain.svgz", svg_open + one_rect + "</svg>", "named .svgz but not gzip-compressed"},
        {"corrupt.svgz", std::string("\x1f\x8b\x08\x00", 4) + "garbage that is not deflate",
         "not a valid gzip stream"},
        {"inflates_too_far.svgz", gzip(svg_open + std::string(17 << 20, ' ') + "</svg>"),
         "inflates to more than 16,777,216 bytes"},
        {"nothing.svg", svg_open + "<rect width='0' height='5'/><text>hi</text></svg>",
         "nothing to fill; skipped 1 text; 1 empty shapes"},
        {"zero_view_box.svg",
         "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 0 10'>" + one_rect + "</svg>",
         "nothing to fill"},
        // Billion laughs: an entity made of entities is refused at its
        // declaration, before anything expands.
        {"laughs.svg",
         "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY lol 'lol'>"
         "<!ENTITY lol1 '&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;'>"
         "<!ENTITY lol2 '&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;'>]>" +
             svg_open + "<text>&lol2;</text>" + one_rect + "</svg>",
         "entity declaration 'lol1' refused: only plain internal text entities are accepted"},
        {"external_entity.svg",
         "<!DOCTYPE svg [<!ENTITY secret SYSTEM 'file:///etc/passwd'>]>" + svg_open +
             "<text>&secret;</text></svg>",
         "entity declaration 'secret' refused"},
        {"parameter_entity.svg",
         "<!DOCTYPE svg [<!ENTITY % remote SYSTEM 'http://127.0.0.1/x.dtd'> %remote;]>" + svg_open +
             one_rect + "</svg>",
         "entity declaration 'remote' refused"},
        // libxml2 stops at 256 levels; our own limit covers what use adds.
        {"deep.svg", svg_open + repeat("<g>", 100000) + one_rect + repeat("</g>", 100000) + "</svg>",
         "Excessive depth in document: 256"},
        {"deep_uses.svg", svg_open + use_chain(300) + "</svg>",
         "elements nested deeper than 512 (use references counted)"},
        {"use_bomb.svg", svg_open + use_bomb(9) + "</svg>",
         "more than 250000 elements once use references are expanded"},
    };
    for (const bad_case& c : cases) {
        const fs::path path = write_file(c.file_name, c.bytes);
        scene s;
        s.shapes.resize(1); // must come back empty
        std::string error;
        EXPECT_FALSE(load_svg_scene(path.c_str(), 640, 480, s, error)) << c.file_name;
        EXPECT_EQ(error.rfind(c.file_name + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos)
            << c.file_name << ": got \"" << error << "\"";
        EXPECT_TRUE(s.shapes.empty()) << c.file_name;
    }
}

TEST(svg_bad_input, files_that_cannot_be_read)
{
    const fs::path folder = scratch_folder() / "no_svg_here";
    fs::create_directories(folder);
    std::ofstream(folder / "notes.txt") << "not a drawing";
    // Sparse: 50 MB on paper, refused by its size before a byte is read.
    const fs::path huge = scratch_folder() / "huge.svg";
    std::ofstream(huge).close();
    fs::resize_file(huge, 50u << 20);

    struct read_case
    {
        std::string path;
        std::string message;
    };
    const read_case cases[] = {
        {(scratch_folder() / "missing" / "absent.svg").string(),
         "absent.svg: No such file or directory"},
        {folder.string(), "no_svg_here: is a folder, not a file"},
        {huge.string(), "huge.svg: the file is 52,428,800 bytes, over the limit of 16,777,216 bytes"},
    };
    for (const read_case& c : cases) {
        scene s;
        std::string error;
        EXPECT_FALSE(load_svg_scene(c.path.c_str(), 640, 480, s, error)) << c.path;
        EXPECT_NE(error.find(c.message), std::string::npos) << "got \"" << error << "\"";
    }

    std::vector<std::string> paths;
    std::string error;
    EXPECT_FALSE(list_svg_files(folder.string(), false, paths, error));
    EXPECT_EQ(error, folder.string() + ": no .svg or .svgz file");
    EXPECT_FALSE(list_svg_files((folder / "absent").string(), true, paths, error));
    EXPECT_NE(error.find("absent: "), std::string::npos) << error;
}

TEST(svg_bad_input, an_unreadable_file_is_refused_with_the_reason)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads files whatever their mode";
    const fs::path path = write_file("locked.svg", svg_open + one_rect + "</svg>");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    scene s;
    std::string error;
    EXPECT_FALSE(load_svg_scene(path.c_str(), 640, 480, s, error));
    EXPECT_EQ(error, "locked.svg: Permission denied");
}

TEST(svg_bad_input, hostile_content_is_skipped_and_counted_the_rest_drawn)
{
    struct hostile_case
    {
        std::string body;
        int64_t bad_reference, bad_geometry, invalid_value;
        size_t shapes; // drawn besides
    };
    const hostile_case cases[] = {
        // use cycles: a use of its own ancestor, of itself, two groups that
        // draw each other.
        {"<g id='a'>" + one_rect + "<use xlink:href='#a'/></g>", 1, 0, 0, 1},
        {"<use id='u' xlink:href='#u'/>" + one_rect, 1, 0, 0, 1},
        {"<g id='p'><use xlink:href='#q'/></g><g id='q'><use xlink:href='#p'/></g>" + one_rect, 2,
         0, 0, 1},
        // Huge, infinite and not-a-number coordinates and transforms.
        {"<rect width='1e30' height='10'/>" + one_rect, 0, 1, 0, 1},
        {"<rect width='10' height='10' transform='scale(1e30)'/>" + one_rect, 0, 1, 0, 1},
        {"<circle r='1e300'/>" + one_rect, 0, 1, 0, 1},
        // Numbers past double's range do not parse: the path stops there.
        {"<path d='M 0 0 L 1e400 0 L 0 10 Z'/>" + one_rect, 0, 0, 1, 1},
        {"<path d='M 0 0 L nan 0 L 0 10 Z'/>" + one_rect, 0, 0, 1, 1},
        // A transform that does not parse is ignored: the rect is drawn untransformed.
        {"<rect width='10' height='10' transform='matrix(1 0 0 1 inf 0)'/>" + one_rect, 0, 0, 1, 2},
        {"<line x2='100' stroke='black' stroke-width='1e30'/>" + one_rect, 0, 1, 0, 1},
        {"<g transform='scale(1e200)'><g transform='scale(1e200)'>" + one_rect + "</g></g>" +
             one_rect,
         0, 1, 0, 1},
        // Bytes above 127 in a colour (SVG++'s keyword lookup cannot take
        // them): the value is invalid and the fill falls back to black.
        {"<rect fill='\xdf\x99" "80' width='10' height='10'/>", 0, 0, 1, 1},
        {"<rect fill='url(#a) \xc3\xa9' width='10' height='10'/>", 0, 0, 1, 1},
        // Dashes far too fine to draw one by one are drawn solid.
        {"<line x2='500' stroke='black' stroke-dasharray='0.0001'/>", 0, 0, 0, 1},
    };
    for (const hostile_case& c : cases) {
        const std::string bytes = svg_open + c.body + "</svg>";
        scene s;
        std::string error;
        ASSERT_TRUE(load_svg_scene_from_memory("hostile.svg", bytes.data(), bytes.size(), 640, 480,
                                               s, error))
            << error << "\n" << c.body;
        EXPECT_EQ(s.counts.bad_reference, c.bad_reference) << c.body;
        EXPECT_EQ(s.counts.bad_geometry, c.bad_geometry) << c.body;
        EXPECT_EQ(s.counts.invalid_value, c.invalid_value) << c.body;
        EXPECT_EQ(s.shapes.size(), c.shapes) << c.body;
        for (const scene_shape& shape : s.shapes)
            for (const point_f& p : shape.points)
                ASSERT_TRUE(std::fabs(p.x) <= scene_coordinate_bound_px &&
                            std::fabs(p.y) <= scene_coordinate_bound_px)
                    << p.x << ", " << p.y << " in " << c.body;
    }
}

TEST(svg_bad_input, an_external_dtd_is_never_read)
{
    // The DTD defines &shade; as red. Unread, the reference stays undefined,
    // the fill is no colour and the rect falls back to black.
    const std::string bytes = "<!DOCTYPE svg SYSTEM '" + std::string(SCENES_TEST_DATA) +
                              "/defines_entity.dtd'>" + svg_open +
                              "<rect width='10' height='10' fill='&shade;'/></svg>";
    scene s;
    std::string error;
    ASSERT_TRUE(load_svg_scene_from_memory("dtd.svg", bytes.data(), bytes.size(), 640, 480, s,
                                           error))
        << error;
    ASSERT_EQ(s.shapes.size(), 1u);
    EXPECT_EQ(s.shapes[0].color, 0xFF000000u);
    EXPECT_EQ(s.counts.invalid_value, 1);
}

TEST(svg_bad_input, svgz_loads_like_the_svg_inside)
{
    const std::string text = svg_open + one_rect + "</svg>";
    const fs::path plain = write_file("same.svg", text);
    const fs::path packed = write_file("same.svgz", gzip(text));
    scene a, b;
    std::string error;
    ASSERT_TRUE(load_svg_scene(plain.c_str(), 640, 480, a, error)) << error;
    ASSERT_TRUE(load_svg_scene(packed.c_str(), 640, 480, b, error)) << error;
    EXPECT_EQ(b.name, "same.svgz");
    ASSERT_EQ(a.shapes.size(), b.shapes.size());
    EXPECT_EQ(a.shapes[0].points.size(), b.shapes[0].points.size());
}

} // namespace
