// Fixture for the graphics tests: a 960 x 640 window on the virtual clock,
// small real PNG files in the test's writable directory, and pixel reads.
#pragma once
#include "engine/media/capture.h"
#include "engine/media/capture_job.h"
#include "engine/media/layer_color.h"
#include "engine/media/renderer.h"
#include "engine/media/texture.h"
#include "platform/trace_events.h"
#include "support/harness.h"
#include <functional>
#include <string>
#include <vector>

struct GfxTest : EngineTest {
    using Paint = std::function<engine::Color4B(int x, int y)>;

    // Writes a PNG of straight RGBA pixels and returns its absolute path.
    std::string writePng(const std::string& name, int w, int h, const Paint& paint) {
        std::vector<uint8_t> px(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                engine::Color4B c = paint(x, y);
                uint8_t* p = &px[(size_t(y) * w + x) * 4];
                p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a;
            }
        std::string path = tempDir + name;
        EXPECT_TRUE(engine::encodePng(path, w, h, px.data()));
        return path;
    }

    static engine::Texture* solid(int w, int h, engine::Color4B c) {
        std::vector<uint8_t> px(size_t(w) * h * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = c.r * c.a / 255; px[i + 1] = c.g * c.a / 255; px[i + 2] = c.b * c.a / 255; px[i + 3] = c.a;
        }
        return engine::Texture::createFromPixels(w, h, std::move(px));
    }

    static engine::Color4B at(const engine::Renderer& r, int x, int y) {
        const uint8_t* p = r.pixels() + (size_t(y) * r.width() + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

// Channels within `tol` of each other: rounding is the renderer's business.
inline ::testing::AssertionResult near(engine::Color4B got, engine::Color4B want, int tol = 2) {
    auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol && d(got.a, want.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
                                         << int(got.a) << ") want (" << int(want.r) << "," << int(want.g) << ","
                                         << int(want.b) << "," << int(want.a) << ")";
}
