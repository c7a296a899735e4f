// Golden frames: a rendered frame compared, pixel for pixel, with a committed
// reference picture under tests/golden/frames/. The renderer is deterministic,
// so the match is exact. tools/golden.sh (HOTEL_GOLDEN_UPDATE=1) writes the
// references anew from the frames drawn, for review when the art changes;
// every frame drawn is also left in <build>/golden-out/ for a look.
#pragma once
#include "engine/media/texture.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace golden {

inline std::string referencePath(const std::string& name) {
    return std::string(HOTEL_SOURCE_DIR) + "/tests/golden/frames/" + name + ".png";
}

inline bool decodeFile(const std::string& path, int& w, int& h, std::vector<uint8_t>& px) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    return !bytes.empty() && engine::decodePng(bytes.data(), bytes.size(), w, h, px, path);
}

// `straightRgba` as captured (row 0 at the top).
inline ::testing::AssertionResult matches(const std::string& name, int w, int h, const uint8_t* straightRgba) {
    namespace fs = std::filesystem;
    const std::string outDir = std::string(HOTEL_BINARY_DIR) + "/golden-out/";
    fs::create_directories(outDir);
    const std::string drawn = outDir + name + ".png";
    if (!engine::encodePng(drawn, w, h, straightRgba)) return ::testing::AssertionFailure() << "cannot write " << drawn;
    const char* update = std::getenv("HOTEL_GOLDEN_UPDATE");
    if (update && *update && *update != '0') {
        fs::create_directories(fs::path(referencePath(name)).parent_path());
        fs::copy_file(drawn, referencePath(name), fs::copy_options::overwrite_existing);
        return ::testing::AssertionSuccess();
    }
    int gw = 0, gh = 0, dw = 0, dh = 0;
    std::vector<uint8_t> want, got;
    if (!decodeFile(referencePath(name), gw, gh, want))
        return ::testing::AssertionFailure() << "no reference " << referencePath(name) << " (tools/golden.sh makes it)";
    decodeFile(drawn, dw, dh, got);
    if (gw != dw || gh != dh)
        return ::testing::AssertionFailure() << name << ": " << dw << " x " << dh << ", reference " << gw << " x " << gh;
    size_t differ = 0, first = got.size();
    for (size_t i = 0; i < got.size(); i += 4)
        if (got[i] != want[i] || got[i + 1] != want[i + 1] || got[i + 2] != want[i + 2] || got[i + 3] != want[i + 3]) {
            if (!differ) first = i / 4;
            ++differ;
        }
    if (!differ) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << ": " << differ << " pixels differ, the first at (" << first % dw
                                         << ", " << first / dw << "); drawn: " << drawn;
}

} // namespace golden
