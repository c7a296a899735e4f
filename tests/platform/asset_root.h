// A test with a resource root of its own under the temporary directory,
// searched like the game's ("misc", "sounds"); the shared Files state is
// restored afterwards.
#pragma once
#include "support/harness.h"
#include "engine/platform/files.h"
#include <filesystem>
#include <fstream>

inline void putFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

struct AssetRootTest : EngineTest {
    std::string root;   // ends with '/'
    void SetUp() override {
        EngineTest::SetUp();
        savedRoot_ = engine::Files::instance().resourceRoot();
        savedSearch_ = engine::Files::instance().searchPaths();
        root = tempDir + "assets/";
        engine::Files::instance().setResourceRoot(tempDir + "assets");   // no trailing slash on purpose
        engine::Files::instance().setSearchPaths({"misc", "sounds"});
    }
    void TearDown() override {
        engine::Files::instance().setResourceRoot(savedRoot_);
        engine::Files::instance().setSearchPaths(savedSearch_);
        EngineTest::TearDown();
    }
private:
    std::string savedRoot_;
    std::vector<std::string> savedSearch_;
};
