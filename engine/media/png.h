// The quick PNG paths: whole-buffer inflate (libdeflate) with a vectorised
// unfilter and premultiply for the app's own pictures, and a quick encoder for
// screen captures. decodePng (texture.h) chooses; downloaded pictures never
// come here.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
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

// A large picture unfiltered by several threads at once, in column strips:
// a strip's block of rows can be done once the strip to its left has done
// those rows (it needs the pixels to the left). inflate() first (NotHandled
// and Corrupt as for decodeShipped), then help() on as many threads as there
// are strips, at the same time: each does whatever blocks are ready, until
// none is left to begin. take() (once all have returned) hands over the
// straight pixels, as decodeShipped's with Alpha::Straight.
class StripDecoder {
public:
    static constexpr int kMaxStrips = 8;
    Quick inflate(const uint8_t* data, size_t len, uint32_t maxSide, int strips, Unfilter how = Unfilter::Best);
    void help();
    bool take(int& w, int& h, std::vector<uint8_t>& rgba);   // false: a row had an unknown filter
private:
    static constexpr uint32_t kBlock = 8;   // rows
    std::vector<uint8_t> buf_;
    uint32_t w_ = 0, h_ = 0, guard_ = 0;
    int strips_ = 1;
    Unfilter how_ = Unfilter::Best;
    std::atomic<uint32_t> done_[kMaxStrips] = {};   // rows finished per strip
    std::atomic<uint32_t> next_[kMaxStrips] = {};   // blocks begun per strip
    std::atomic<bool> bad_{false};
};

// Straight RGBA8 to premultiplied, in place; opaque pixels pass untouched.
// True when every pixel was opaque.
bool premultiply(uint8_t* rgba, size_t pixels);

// A complete RGBA8 PNG (row 0 at the top) into `file` (its capacity is
// reused), from straight alpha or from the renderer's premultiplied pixels.
// False, and `file` empty, on failure. Runs its bands on the workers.
bool encodeRgba(int w, int h, const uint8_t* rgba, std::vector<uint8_t>& file, bool premultiplied = false);

// The same in steps, for encoding beside the main loop: band(i) for each
// i < begin(...) is pure work, on any threads at once; finish() joins the bands.
// Each band is a run of deflate blocks ending on a byte boundary, so they join
// into one stream; the band count is fixed, so the file is the same however
// the bands were run. `rgba` must stay as it is until the last band is done.
class CaptureEncoder {
public:
    static constexpr int kBands = 8;
    CaptureEncoder();
    ~CaptureEncoder();
    CaptureEncoder(const CaptureEncoder&) = delete;
    CaptureEncoder& operator=(const CaptureEncoder&) = delete;
    int begin(int w, int h, const uint8_t* rgba, bool premultiplied);   // the number of bands
    void band(int i);
    bool finish(std::vector<uint8_t>& file);
private:
    struct Band;
    struct BandsFree { void operator()(Band* b) const; };
    std::unique_ptr<Band[], BandsFree> bands_;
    int w_ = 0, h_ = 0, n_ = 0;
    const uint8_t* px_ = nullptr;
    bool premultiplied_ = false;
};

} // namespace engine::png
