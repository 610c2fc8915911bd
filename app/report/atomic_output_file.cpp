#include "app/report/atomic_output_file.h"

#include "harness/owned_names.h"

#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Appended to the target's name; mkstemp replaces the X's.
const char temp_suffix[] = ".XXXXXX";

} // namespace

bool atomic_output_file::open(const char* path)
{
    abandon();
    struct stat st;
    if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    const std::size_t n = std::strlen(path);
    target_path = copy_c_string(path);
    temp_path = new (std::nothrow) char[n + sizeof temp_suffix];
    if (!target_path || !temp_path) {
        abandon();
        errno = ENOMEM;
        return false;
    }
    std::memcpy(temp_path, path, n);
    std::memcpy(temp_path + n, temp_suffix, sizeof temp_suffix);

    const int fd = mkstemp(temp_path);
    if (fd < 0) {
        const int e = errno;
        delete[] temp_path; // nothing was created under this name
        temp_path = nullptr;
        abandon();
        errno = e;
        return false;
    }
    // mkstemp makes the file private (0600); give it the mode a plain
    // fopen would, so that the result reads like any other output.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    file = fdopen(fd, "wb");
    if (!file) {
        const int e = errno;
        close(fd);
        abandon();
        errno = e;
        return false;
    }
    return true;
}

bool atomic_output_file::commit()
{
    if (!file) {
        errno = EBADF;
        return false;
    }
    errno = 0;
    const bool written = std::fflush(file) == 0 && !std::ferror(file);
    int e = errno;
    const bool closed = std::fclose(file) == 0;
    file = nullptr;
    if (written && !closed) e = errno;
    if (written && closed) {
        if (std::rename(temp_path, target_path) == 0) {
            delete[] temp_path;
            temp_path = nullptr;
            abandon();
            return true;
        }
        e = errno;
    }
    abandon();
    errno = e != 0 ? e : EIO;
    return false;
}

void atomic_output_file::abandon()
{
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    if (temp_path) {
        unlink(temp_path);
        delete[] temp_path;
        temp_path = nullptr;
    }
    delete[] target_path;
    target_path = nullptr;
}

bool ensure_writable_directory(const char* dir)
{
    if (mkdir(dir, 0777) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (stat(dir, &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return access(dir, W_OK | X_OK) == 0;
}
