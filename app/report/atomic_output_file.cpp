#include "app/report/atomic_output_file.h"

#include "harness/owned_names.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>
#include <new>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Appended to the target's name; mkstemp replaces the X's.
const char temp_suffix[] = ".XXXXXX";

// The temporaries of this process not yet committed or abandoned, so that
// a run stopped by a signal (Ctrl-C, kill, a closed terminal) leaves no
// "name.XXXXXX" beside its outputs. Lock-free atomics: read in a handler.
constexpr int most_pending = 32;
std::atomic<const char*> pending[most_pending];
// The process that made them: a forked child that is stopped leaves them.
std::atomic<pid_t> pending_owner{0};

extern "C" void remove_pending_and_stop(int signal_number)
{
    const int saved = errno;
    if (getpid() == pending_owner.load())
        for (std::atomic<const char*>& slot : pending)
            if (const char* path = slot.load()) unlink(path);
    // Stopped by the same signal once the handler returns, as without it.
    signal(signal_number, SIG_DFL);
    raise(signal_number);
    errno = saved;
}

// Once per process, and only over the default action: a program's own
// handler stays, and so does an ignored signal (SIGHUP under nohup).
void clean_up_on_signals()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current;
        if (sigaction(s, nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) continue;
        struct sigaction action = {};
        action.sa_handler = remove_pending_and_stop;
        sigemptyset(&action.sa_mask);
        sigaction(s, &action, nullptr);
    }
}

// More than most_pending at once are not removed on a signal; nothing else
// changes.
void remember(const char* path)
{
    pending_owner.store(getpid());
    for (std::atomic<const char*>& slot : pending) {
        const char* empty = nullptr;
        if (slot.compare_exchange_strong(empty, path)) return;
    }
}

void forget(const char* path)
{
    for (std::atomic<const char*>& slot : pending) {
        const char* expected = path;
        if (slot.compare_exchange_strong(expected, nullptr)) return;
    }
}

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

    clean_up_on_signals();
    const int fd = mkstemp(temp_path);
    if (fd < 0) {
        const int e = errno;
        delete[] temp_path; // nothing was created under this name
        temp_path = nullptr;
        abandon();
        errno = e;
        return false;
    }
    remember(temp_path);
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
            forget(temp_path);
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
        forget(temp_path);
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
