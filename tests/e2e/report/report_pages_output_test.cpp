#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/filler_table.h"
#include "png_reader.h"
#include "report_test_files.h"

// The page and the Markdown summary of one small run (REPORT_PAGES_DIR,
// written by the report.pages_run fixture: PAGES_FILLERS on two tests, two
// rounds): the page holds everything it shows, each image is a PNG of the
// size its part calls for, the enlargements repeat pixels, and the summary's
// tables have a row per test and filler.

namespace {

const int tests = 2;

std::vector<std::string> filler_names()
{
    std::vector<std::string> names;
    std::stringstream keys(PAGES_FILLERS);
    for (std::string key; std::getline(keys, key, ',');)
        names.push_back(find_filler(key.c_str())->name);
    return names;
}

std::string base64_decode(const std::string& text)
{
    static const std::string digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
        if (c == '=') break;
        const size_t v = digits.find(c);
        if (v == std::string::npos) return ""; // not Base64: no image
        bits = bits << 6 | unsigned(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += char((bits >> count) & 0xff);
        }
    }
    return out;
}

// The value of every attribute name="..." in page, in order. (std::regex
// recurses per character and overflows the stack on a long data: URI.)
std::vector<std::string> attribute_values(const std::string& page,
                                          const std::string& name)
{
    std::vector<std::string> values;
    const std::string opening = " " + name + "=\"";
    for (size_t at = page.find(opening); at != std::string::npos;
         at = page.find(opening, at + 1)) {
        const size_t start = at + opening.size(), end = page.find('"', start);
        if (end == std::string::npos) break;
        values.push_back(page.substr(start, end - start));
    }
    return values;
}

// Every image of the page, decoded, with the alt text it carries.
struct page_image
{
    std::string alt;
    rgb_image image;
};

std::vector<page_image> decode_images(const std::string& page)
{
    std::vector<page_image> images;
    const std::vector<std::string> sources = attribute_values(page, "src");
    const std::vector<std::string> alts = attribute_values(page, "alt");
    EXPECT_EQ(sources.size(), alts.size()); // every image has its alt text
    const std::string prefix = "data:image/png;base64,";
    char path[] = "/tmp/report_pages_XXXXXX";
    const int fd = mkstemp(path);
    close(fd);
    for (size_t i = 0; i < sources.size() && i < alts.size(); ++i) {
        EXPECT_EQ(sources[i].rfind(prefix, 0), 0u);
        const std::string png = base64_decode(sources[i].substr(prefix.size()));
        FILE* f = std::fopen(path, "wb");
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
        page_image p;
        p.alt = alts[i];
        std::string error;
        EXPECT_TRUE(read_png(path, p.image, error)) << p.alt << ": " << error;
        images.push_back(p);
    }
    unlink(path);
    return images;
}

TEST(report_pages, the_page_refers_to_nothing_outside_itself)
{
    const std::string page = read_file(REPORT_PAGES_DIR "/page.html");
    ASSERT_FALSE(page.empty());
    std::set<std::string> anchors;
    int count = 0;
    for (const char* name : {"src", "href", "srcset", "poster", "action", "data"}) {
        for (const std::string& value : attribute_values(page, name)) {
            ++count;
            if (value.rfind("#", 0) == 0)
                anchors.insert(value.substr(1));
            else
                EXPECT_EQ(value.rfind("data:image/png;base64,", 0), 0u)
                    << name << "=" << value.substr(0, 60);
        }
    }
    EXPECT_GT(count, 10);
    // Attributes written some other way would escape the search above.
    for (const char* other : {"src='", "href='", "src =", "href ="})
        EXPECT_EQ(page.find(other), std::string::npos) << other;
    for (const char* outside :
         {"<script", "<link", "<iframe", "<object", "url(", "@import"})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    // Every in-page link lands somewhere.
    for (const std::string& id : anchors)
        EXPECT_NE(page.find("id=\"" + id + "\""), std::string::npos) << id;
}

TEST(report_pages, images_are_whole_frames_charts_and_enlarged_places)
{
    const std::vector<page_image> images =
        decode_images(read_file(REPORT_PAGES_DIR "/page.html"));
    const size_t fillers = filler_names().size();
    std::map<std::string, int> frames, places;
    int charts = 0;
    for (const page_image& p : images) {
        SCOPED_TRACE(p.alt);
        if (p.alt.size() > 6 && p.alt.substr(p.alt.size() - 6) == " place") {
            ++places[p.alt];
            ASSERT_EQ(p.image.width, 128);
            ASSERT_EQ(p.image.height, 128);
            // Nearest neighbour: every 8 x 8 block one colour.
            int blended = 0;
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 128; ++x)
                    for (int k = 0; k < 3; ++k)
                        blended +=
                            p.image.at(x, y)[k] != p.image.at(x / 8 * 8, y / 8 * 8)[k];
            EXPECT_EQ(blended, 0);
        } else if (p.alt.find("per test and filler") != std::string::npos) {
            ++charts;
        } else {
            ++frames[p.alt];
            EXPECT_EQ(p.image.width, 640);
            EXPECT_EQ(p.image.height, 480);
        }
    }
    EXPECT_EQ(charts, 2); // speed and accuracy
    EXPECT_EQ(frames["exact"], tests);
    for (const std::string& name : filler_names()) EXPECT_EQ(frames[name], tests) << name;
    // Every filler errs somewhere on these polygons: three places each, as
    // drawn, exact and error image.
    for (const char* kind : {"drawn place", "exact place", "error place"})
        EXPECT_EQ(places[kind], int(3 * fillers * tests)) << kind;
}

TEST(report_pages, markdown_states_the_run_and_has_a_row_per_test_and_filler)
{
    const std::vector<std::string> lines = read_lines(REPORT_PAGES_DIR "/summary.md");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("Run: ", 0), 0u);
    EXPECT_NE(lines[0].find("--fillers " PAGES_FILLERS), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("AGG "), std::string::npos);
    // Two tables: header, alignment row, then a row per test and filler.
    std::vector<std::vector<std::string>> tables;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("| test |", 0) != 0) continue;
        tables.emplace_back();
        for (size_t j = i; j < lines.size() && lines[j].rfind("|", 0) == 0; ++j)
            tables.back().push_back(lines[j]);
    }
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0][0],
              "| test | filler | median ms | interval ms | ratio | ratio interval | noise |");
    EXPECT_EQ(tables[1][0],
              "| test | filler | area error | mean error | max error | pixels \\> 16 |");
    const std::vector<std::string> names = filler_names();
    for (const std::vector<std::string>& table : tables) {
        ASSERT_EQ(table.size(), 2 + names.size() * tests);
        for (size_t r = 0; r < names.size() * tests; ++r)
            EXPECT_NE(table[2 + r].find("| " + names[r % names.size()] + " |"),
                      std::string::npos)
                << table[2 + r];
    }
}

} // namespace
