#include "platform/random.h"

namespace plat {

namespace {

std::optional<std::uint64_t>& fixedSeedSlot() {
    static std::optional<std::uint64_t> slot;
    return slot;
}

std::uint64_t splitmix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

} // namespace

void Random::fixSeed(std::optional<std::uint64_t> n) { fixedSeedSlot() = n; }

void Random::seed(std::uint64_t s) {
    std::uint64_t x = s;
    if (auto fixed = fixedSeedSlot()) {
        std::uint64_t f = *fixed;
        x = splitmix64(f) ^ s;
    }
    // splitmix64 never gives four zeros in a row, so the state is never all zero.
    for (auto& word : s_) word = splitmix64(x);
}

std::uint64_t Random::next() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

std::int64_t Random::range(std::int64_t lo, std::int64_t hi) {
    if (hi < lo) {
        next();
        return lo;
    }
    // Unsigned arithmetic keeps the span exact even for the full int64 range.
    const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
    std::uint64_t r = next();
    if (span != 0) {
        // Reject the low values that would make some results one draw likelier.
        const std::uint64_t threshold = (0 - span) % span;
        while (r < threshold) r = next();
        r %= span;
    }
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + r);
}

double Random::fraction() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

} // namespace plat
