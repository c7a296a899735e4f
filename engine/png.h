// The quick PNG paths: whole-buffer inflate (libdeflate) with a vectorised
// unfilter and premultiply for the app's own pictures, and a quick encoder for
// screen captures. decodePng (texture.h) chooses; downloaded pictures never
// come here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::png {

enum class Quick { Done, Corrupt, NotHandled };

// 8-bit RGBA, not interlaced, at most `maxSide` on each side; anything else is
// NotHandled (the checked decoder takes it). Chunk CRCs are not checked; the
// zlib stream's Adler-32 is. `allOpaque` (if given) tells whether every alpha is 255.
// The unfilter: plain C++, SSE2, or the best the processor has (tests hold them equal).
// Straight leaves the pixels as filed (and `allOpaque` unset) for premultiply()
// to finish, split among several threads.
enum class Unfilter { Scalar, Sse2, Best };
enum class Alpha { Premultiply, Straight };
Quick decodeShipped(const uint8_t* data, size_t len, uint32_t maxSide, int& w, int& h, std::vector<uint8_t>& rgba,
                    Unfilter how = Unfilter::Best, bool* allOpaque = nullptr, Alpha alpha = Alpha::Premultiply);

// Straight RGBA8 to premultiplied, in place; opaque pixels pass untouched.
// True when every pixel was opaque.
bool premultiply(uint8_t* rgba, size_t pixels);

// A complete RGBA8 PNG of straight-alpha pixels (row 0 at the top) into `file`
// (its capacity is reused). False, and `file` empty, on failure.
bool encodeRgba(int w, int h, const uint8_t* straightRgba, std::vector<uint8_t>& file);

} // namespace engine::png
