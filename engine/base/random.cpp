#include "engine/base/random.h"
#include <cmath>

namespace engine {

Random& Random::instance() { static Random r; return r; }

void Random::seed(uint64_t s) { seed(s, 0xda3e39cb94b95bdbULL); }

// O'Neill's reference seeding, so known answers can be checked.
void Random::seed(uint64_t s, uint64_t stream) {
    state_ = 0;
    inc_ = (stream << 1u) | 1u;
    next();
    state_ += s;
    next();
}

uint32_t Random::next() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::range(int lo, int hiInclusive) {
    if (hiInclusive <= lo) return lo;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hiInclusive) - lo) + 1;
    if (span > 0xffffffffULL) return static_cast<int>(static_cast<int64_t>(lo) + next());
    // Rejection keeps every value equally likely.
    uint32_t bound = static_cast<uint32_t>(span);
    uint32_t threshold = (0u - bound) % bound;
    uint32_t r;
    do r = next(); while (r < threshold);
    return static_cast<int>(static_cast<int64_t>(lo) + r % bound);
}

float Random::uniform() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }

float Random::uniform(float lo, float hi) {
    float v = lo + (hi - lo) * uniform();
    // Rounding can land on hi itself; keep the interval half-open.
    return lo < hi && v >= hi ? std::nextafter(hi, lo) : v;
}

} // namespace engine
