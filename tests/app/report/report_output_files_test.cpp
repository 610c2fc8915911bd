/*
 * Checks what the report leaves on disk: files that appear under their name only on commit, the
 * output directory, PNG images, their file names and JSON strings. The file tests work in a
 * scratch_dir and compare its listing before and after commit, destruction, a failed commit or a
 * signal, so a leftover temporary shows as an extra name. Signals are raised in forked children,
 * whose end the parent reads through stopping_signal. The PNG test writes an image and decodes it
 * again, while the name and JSON tests compare text with tables of cases.
 */
#include <gtest/gtest.h>

#include "report_test_files.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <csignal>
#include <cstring>

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/report/atomic_output_file.h"
#include "app/report/benchmark_json.h"
#include "app/report/png_image_writer.h"
#include "png_reader.h"

namespace {

// A fresh empty directory, removed with its files afterwards.
struct scratch_dir
{
    std::string path;
    scratch_dir()
    {
        // A local array and not a literal, because mkdtemp writes the final name over the X's.
        char name[] = "/tmp/report_files_XXXXXX";
        path = mkdtemp(name);
    }
    ~scratch_dir()
    {
        for (const std::string& f : files()) {
            const std::string p = path + "/" + f;
            // Tries rmdir first and unlink when that fails, which covers both empty subdirectories
            // and plain files. It goes one level deep: a test that fills a subdirectory must empty
            // it itself.
            if (rmdir(p.c_str()) != 0) unlink(p.c_str());
        }
        rmdir(path.c_str());
    }
    std::vector<std::string> files() const
    {
        // The names come in readdir's order, which is not sorted. The tests compare lists of one
        // name, so order does not matter there; a longer list would need sorting. A directory that
        // cannot be opened gives an empty list.
        std::vector<std::string> names;
        DIR* d = opendir(path.c_str());
        while (dirent* e = d ? readdir(d) : nullptr)
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        if (d) closedir(d);
        return names;
    }
    std::string read(const std::string& name) const
    {
        return read_file(path + "/" + name);
    }
};

using names = std::vector<std::string>;

TEST(atomic_output_file, appears_whole_on_commit_and_never_partially)
{
    scratch_dir dir;
    const std::string target = dir.path + "/out.json";
    {
        atomic_output_file f;
        ASSERT_TRUE(f.open(target.c_str()));
        std::fputs("{}", f.stream());
        EXPECT_EQ(dir.files().size(), 1u); // the temporary, not out.json
        // A file that does not exist reads as an empty string here, so this holds while the target
        // has not yet appeared.
        EXPECT_EQ(dir.read("out.json"), "");
        ASSERT_TRUE(f.commit());
    }
    EXPECT_EQ(dir.files(), names{"out.json"});
    EXPECT_EQ(dir.read("out.json"), "{}");

    {
        // Destroyed uncommitted: the earlier file stays as it was.
        atomic_output_file f;
        ASSERT_TRUE(f.open(target.c_str()));
        // The closing brace below destroys f without a commit, so the checks after it see the
        // state its destructor left.
        std::fputs("half", f.stream());
    }
    EXPECT_EQ(dir.files(), names{"out.json"});
    EXPECT_EQ(dir.read("out.json"), "{}");
}

TEST(atomic_output_file, failed_commit_removes_the_temporary)
{
    scratch_dir dir;
    const std::string target = dir.path + "/out.json";
    atomic_output_file f;
    ASSERT_TRUE(f.open(target.c_str()));
    std::fputs("{}", f.stream());
    // The name is taken by a non-empty directory while the file is written.
    ASSERT_EQ(mkdir(target.c_str(), 0777), 0);
    // The entry x keeps the directory non-empty, so the commit cannot put its file in the
    // directory's place.
    ASSERT_EQ(mkdir((target + "/x").c_str(), 0777), 0);
    EXPECT_FALSE(f.commit());
    EXPECT_NE(errno, 0);
    // The listing is one level deep: out.json is the directory made above, and a temporary left
    // behind would be a second name.
    EXPECT_EQ(dir.files(), names{"out.json"});
    // The destructor of scratch_dir can remove out.json only once it is empty.
    rmdir((target + "/x").c_str());
}

struct unusable_case
{
    const char* what;
    std::string path;
    int error;
};

TEST(atomic_output_file, unusable_path_fails_at_open_and_leaves_nothing)
{
    scratch_dir dir;
    // Serves as the parent that is not a directory, which gives ENOTDIR in the second case.
    FILE* plain = std::fopen((dir.path + "/plain").c_str(), "w");
    ASSERT_TRUE(plain);
    std::fclose(plain);
    const unusable_case cases[] = {
        {"missing directory", dir.path + "/missing/out.json", ENOENT},
        {"parent is a file", dir.path + "/plain/out.json", ENOTDIR},
        {"target is a directory", dir.path, EISDIR},
    };
    for (const unusable_case& c : cases) {
        atomic_output_file f;
        // Cleared so that the value compared below cannot be left from the case before.
        errno = 0;
        EXPECT_FALSE(f.open(c.path.c_str())) << c.what;
        EXPECT_EQ(errno, c.error) << c.what;
        EXPECT_EQ(f.stream(), nullptr) << c.what;
    }
    EXPECT_EQ(dir.files(), names{"plain"});
}

// How a forked process ended: the signal that stopped it, or -1.
int stopping_signal(pid_t child)
{
    // A child that exits by itself also gives -1, so the exit codes 2 and 3 used below never equal
    // a signal number and fail the comparison.
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

TEST(atomic_output_file, a_process_stopped_by_a_signal_leaves_no_temporary)
{
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        scratch_dir dir;
        const std::string target = dir.path + "/out.json";
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child leaves only by the signal or by _exit. An ordinary return would run the
        // destructor of its copy of dir and delete the directory the parent is about to list.
        if (child == 0) {
            // Two files, as a report writes its JSON and its chart, one
            // already committed; then the signal, as from a terminal.
            atomic_output_file done, open;
            if (!done.open((dir.path + "/done.png").c_str()) || !done.commit()) _exit(2);
            if (!open.open(target.c_str())) _exit(2);
            std::fputs("{", open.stream());
            raise(signal_number);
            _exit(3); // not reached: the signal stops the process
        }
        // The child has to die of the signal itself. If a handler removed the temporary and then
        // exited normally, this would give -1.
        EXPECT_EQ(stopping_signal(child), signal_number) << strsignal(signal_number);
        EXPECT_EQ(dir.files(), names{"done.png"}) << strsignal(signal_number);
    }
}

TEST(atomic_output_file, a_forked_child_stopped_by_a_signal_leaves_the_parents_file)
{
    scratch_dir dir;
    const std::string target = dir.path + "/out.json";
    atomic_output_file f;
    ASSERT_TRUE(f.open(target.c_str()));
    std::fputs("{}", f.stream());
    // Empties the stream's buffer before the fork, so the child's copy holds no bytes that could
    // be written to the shared file a second time.
    std::fflush(f.stream());
    // As the report runs a filler in a child and may stop it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        raise(SIGTERM);
        _exit(3);
    }
    EXPECT_EQ(stopping_signal(child), SIGTERM);
    EXPECT_EQ(dir.files().size(), 1u); // the temporary, still there
    // The commit after the child's death shows that the parent's file is still usable, not merely
    // still listed.
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(dir.files(), names{"out.json"});
    EXPECT_EQ(dir.read("out.json"), "{}");
}

TEST(ensure_writable_directory, creates_one_level_and_refuses_non_directories)
{
    scratch_dir dir;
    FILE* plain = std::fopen((dir.path + "/plain").c_str(), "w");
    ASSERT_TRUE(plain);
    std::fclose(plain);
    EXPECT_TRUE(ensure_writable_directory(dir.path.c_str()));
    EXPECT_TRUE(ensure_writable_directory((dir.path + "/new").c_str()));
    struct stat st;
    EXPECT_EQ(stat((dir.path + "/new").c_str(), &st), 0);
    EXPECT_FALSE(ensure_writable_directory((dir.path + "/plain").c_str()));
    // The parent a does not exist, so making b would take two levels, which is refused.
    EXPECT_FALSE(ensure_writable_directory((dir.path + "/a/b").c_str()));
}

TEST(write_png, round_trips_bgra_pixels_as_rgb)
{
    // 3 x 2 pixels with distinct channels, and a stride wider than a row.
    const int w = 3, h = 2, stride = 16;
    // A row uses 12 of its 16 bytes, and the other 4 hold 0xee. A writer that ignored the stride
    // would start the second row at byte 12, in the padding, and pixel (0,1) would have red 238
    // instead of 201.
    std::vector<unsigned char> bgra(stride * h, 0xee);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixel (2,1) gets blue 21, green 121 and red 221. The three ranges do not overlap, so
            // swapped channels show, and the largest value still fits a byte.
            unsigned char* p = &bgra[y * stride + x * 4];
            p[0] = uint8_t(10 * x + y);       // blue
            p[1] = uint8_t(100 + 10 * x + y); // green
            p[2] = uint8_t(200 + 10 * x + y); // red
            p[3] = 255;
        }
    // The rendering buffer refers to the memory of bgra without copying it, so the vector must
    // outlive it.
    agg::rendering_buffer image(bgra.data(), w, h, stride);

    scratch_dir dir;
    const std::string path = dir.path + "/x.png";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    EXPECT_TRUE(write_png(f, image));
    // Closing writes out what stdio still buffers; the decoder below opens the file by its path.
    std::fclose(f);

    rgb_image decoded;
    std::string error;
    ASSERT_TRUE(read_png(path, decoded, error)) << error;
    ASSERT_EQ(decoded.width, w);
    ASSERT_EQ(decoded.height, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = decoded.at(x, y);
            EXPECT_EQ(p[0], 200 + 10 * x + y) << x << "," << y;
            EXPECT_EQ(p[1], 100 + 10 * x + y) << x << "," << y;
            EXPECT_EQ(p[2], 10 * x + y) << x << "," << y;
        }
}

struct file_name_case
{
    // A negative slot leaves the number and its dash out of the name, as in the "exact" case.
    int slot;
    const char* key;
    const char* test_name;
    const char* which;
    size_t size;
    const char* expected; // empty: refused
};

TEST(png_file_name, keeps_names_inside_the_directory)
{
    // Dashes separate the parts, so one inside a key turns into an underscore (agg-clip gives
    // agg_clip), as do dots, slashes, spaces and control characters. The six characters of ../../
    // become six underscores. The last part keeps its dash, as in last-error.
    const file_name_case cases[] = {
        {0, "agg", "QT Polygon 1 e/o fill", "first", 64,
         "0-agg-QT_Polygon_1_e_o_fill-first.png"},
        {5, "cairo", "QT Polygon 3 n/z fill", "last-error", 64,
         "5-cairo-QT_Polygon_3_n_z_fill-last-error.png"},
        {-1, "exact", "QT Polygon 2 e/o fill", "first", 64,
         "exact-QT_Polygon_2_e_o_fill-first.png"},
        {3, "agg-clip", "t", "first", 64, "3-agg_clip-t-first.png"},
        {12, "../x", "../../etc/passwd", "first", 64,
         "12-___x-______etc_passwd-first.png"},
        {1, "k", "a\\b:c\nd", "last", 64, "1-k-a_b_c_d-last.png"},
        {0, "k", "", "first", 64, "0-k--first.png"},
        {0, "k", "name", "first", 18, ""}, // "0-k-name-first.png" needs 19 bytes
    };
    for (const file_name_case& c : cases) {
        // Starts as "x" so that a refusal must clear the buffer: the expected name is then the
        // empty string.
        char name[64] = "x";
        const bool ok = png_file_name(name, c.size, c.slot, c.key, c.test_name, c.which);
        EXPECT_EQ(ok, *c.expected != '\0') << c.test_name;
        EXPECT_STREQ(name, c.expected) << c.test_name;
    }
}

struct escape_case
{
    const char* text;
    const char* json;
};

TEST(write_json_string, escapes_quotes_backslashes_and_control_characters)
{
    const escape_case cases[] = {
        {"QT Polygon 1 e/o fill", "\"QT Polygon 1 e/o fill\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\bin", "\"C:\\\\bin\""},
        {"a\nb\tc\rd\be\ff", "\"a\\nb\\tc\\rd\\be\\ff\""},
        {"\x01\x1f", "\"\\u0001\\u001f\""},
        {"\xc3\xa9", "\"\xc3\xa9\""}, // UTF-8 passes through
    };
    for (const escape_case& c : cases) {
        char buffer[128] = {};
        // The stream gets one byte less than the zeroed buffer, so the text stays terminated even
        // if it fills the stream.
        FILE* f = fmemopen(buffer, sizeof buffer - 1, "w");
        ASSERT_TRUE(f);
        write_json_string(f, c.text);
        // The text reaches the buffer for certain only when the stream is closed, so this comes
        // before the comparison.
        std::fclose(f);
        EXPECT_STREQ(buffer, c.json) << c.text;
    }
}

} // namespace
