// address_limit_exec: runs a program under a limit on its address space, as
// `ulimit -v` does in a shell, without a shell.
//
// usage: address_limit_exec KIB PROGRAM [ARGUMENT...]
// Sets RLIMIT_AS (soft and hard) to KIB kibibytes and execs PROGRAM with the
// arguments. Exits 127 when the limit cannot be set or PROGRAM cannot be
// started; otherwise PROGRAM's exit status is the launcher's.
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: address_limit_exec KIB PROGRAM [ARGUMENT...]\n");
        return 127;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long kib = std::strtoull(argv[1], &end, 10);
    if (errno != 0 || end == argv[1] || *end != '\0' || kib == 0 ||
        kib > RLIM_INFINITY / 1024) {
        std::fprintf(stderr, "address_limit_exec: bad limit '%s'\n", argv[1]);
        return 127;
    }
    const rlimit limit = {rlim_t(kib * 1024), rlim_t(kib * 1024)};
    if (setrlimit(RLIMIT_AS, &limit) != 0) {
        std::fprintf(stderr, "address_limit_exec: setrlimit: %s\n", std::strerror(errno));
        return 127;
    }
    execv(argv[2], argv + 2);
    std::fprintf(stderr, "address_limit_exec: cannot run '%s': %s\n", argv[2],
                 std::strerror(errno));
    return 127;
}
