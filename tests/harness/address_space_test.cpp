// address_space_left against a real limit on the address space, set in a
// child process so that the test runner keeps its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include <gtest/gtest.h>

#include "harness/address_space.h"

namespace {

const std::size_t mib = std::size_t(1) << 20;

// Runs probe in a child under RLIMIT_AS = now + room; its exit status.
int under_limit(std::size_t room, bool (*probe)(std::size_t), std::size_t ask)
{
    const pid_t child = fork();
    if (child == 0) {
        // The address space the process holds now, in the kernel's count.
        long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        const rlim_t now = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
        const rlimit limit{now + room, now + room};
        if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
        _exit(probe(ask) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

} // namespace

TEST(address_space, answers_by_the_limit_and_keeps_nothing)
{
    EXPECT_TRUE(address_space_left(0));
    EXPECT_TRUE(address_space_left(64 * mib));
    EXPECT_FALSE(address_space_left(SIZE_MAX / 2)); // beyond any address space

    // Under a limit 32 MiB above what the process holds: 16 MiB fits, 48 do
    // not; asked twice, the first answer left nothing mapped behind.
    EXPECT_EQ(under_limit(32 * mib, address_space_left, 16 * mib), 0);
    EXPECT_EQ(under_limit(32 * mib, address_space_left, 48 * mib), 1);
    EXPECT_EQ(under_limit(
                  32 * mib,
                  [](std::size_t ask) {
                      return address_space_left(ask) && address_space_left(ask);
                  },
                  24 * mib),
              0);
}
