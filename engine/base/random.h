// The one seeded pseudo-random source for all game code: PCG32 (XSH RR).
#pragma once
#include <cstdint>

namespace engine {

class Random {
public:
    static Random& instance();
    void seed(uint64_t s);                 // the game's one stream
    void seed(uint64_t s, uint64_t stream);
    uint32_t next();                       // uniform 32-bit value
    int range(int lo, int hiInclusive);    // lo when hiInclusive <= lo
    float uniform();                       // [0, 1)
    float uniform(float lo, float hi);    // [lo, hi)
private:
    uint64_t state_ = 0x853c49e6748fea9bULL;
    uint64_t inc_ = 0xda3e39cb94b95bdbULL;
};

inline Random& rng() { return Random::instance(); }

} // namespace engine
