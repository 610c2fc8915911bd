// seeded_random: splitmix64, for test data that must be the same on every
// machine and standard library (the library's distributions differ between
// implementations; this does not).
#ifndef HARNESS_SEEDED_RANDOM_H
#define HARNESS_SEEDED_RANDOM_H

#include <cstdint>

class seeded_random
{
public:
    explicit seeded_random(uint64_t seed) : state(seed) {}

    uint64_t next()
    {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Uniform in [low, high), from the top 53 bits.
    double uniform(double low, double high)
    {
        return low + (high - low) * double(next() >> 11) * 0x1p-53;
    }
    // 0 to n - 1, n > 0.
    int below(int n) { return int(next() % uint64_t(n)); }

private:
    uint64_t state;
};

#endif
