#include "engine/random.h"

namespace engine {

Random& Random::instance() { static Random r; return r; }

// PCG32 (XSH RR), O'Neill's reference seeding with a fixed stream.
void Random::seed(uint64_t s) {
    state_ = 0;
    inc_ = (0xda3e39cb94b95bdbULL << 1u) | 1u;
    next();
    state_ += s;
    next();
}

uint32_t Random::next() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::range(int lo, int hiInclusive) {
    if (hiInclusive <= lo) return lo;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hiInclusive) - lo) + 1;
    if (span > 0xffffffffULL) return static_cast<int>(static_cast<int64_t>(lo) + next());
    // Rejection keeps every value equally likely.
    uint32_t bound = static_cast<uint32_t>(span);
    // This is 2^32 mod bound: for bound 6 it is 4, so draws 0..3 are retried and the remaining
    // count divides evenly by 6.
    uint32_t threshold = (0u - bound) % bound;
    uint32_t r;
    do r = next(); while (r < threshold);
    return static_cast<int>(static_cast<int64_t>(lo) + r % bound);
}

// A float holds 24 bits exactly, so the largest result stays below 1.
float Random::uniform() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }

float Random::uniform(float lo, float hi) { return lo + (hi - lo) * uniform(); }

} // namespace engine
