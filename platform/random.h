#pragma once
// The general random generator: draws that need not repeat on other devices
// (tile shuffles, the daily goals, ad pacing). The game reseeds it from the
// clock in whole seconds.
//
// The algorithm is written out here (splitmix64 to expand the seed,
// xoshiro256** for the stream, rejection sampling for ranges) so a seed gives
// the same numbers on every platform and standard library.
//
// Fixed seed for tests and repeatable runs: after fixSeed(N) (the driver's
// `--seed N`), every seed(s) of every generator uses a mix of N and s instead
// of s. A run whose clock is also fixed (the headless driver's) then repeats
// draw for draw; the mix keeps reseeds from different seconds apart.

#include <array>
#include <cstdint>
#include <optional>

namespace plat {

class Random {
public:
    explicit Random(std::uint64_t seed = 0) { this->seed(seed); }

    void seed(std::uint64_t s);
    // A whole number in [lo, hi], every value equally likely. An empty range
    // (hi < lo) still advances the stream and gives lo.
    std::int64_t range(std::int64_t lo, std::int64_t hi);
    // A fraction in [0, 1) with 53 random bits.
    double fraction();
    // The next raw 64 bits.
    std::uint64_t next();

    // The process-wide fixed seed; nullopt turns it off.
    static void fixSeed(std::optional<std::uint64_t> n);

private:
    std::array<std::uint64_t, 4> s_{};
};

} // namespace plat
