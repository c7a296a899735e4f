// The gallery's edges: a photo file that is there but empty saves nothing,
// and a pictures-folder variable that is set but empty counts as unset.
#include "host/gallery.h"
#include "support/harness.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

struct GalleryEdges : EngineTest {};

TEST_F(GalleryEdges, AnEmptyPhotoFileSavesNothing) {
    const fs::path picture = fs::path(tempDir) / host::gallery::kPhotoFile, dir = fs::path(tempDir) / "Hotel";
    std::ofstream(picture, std::ios::binary).flush();
    ASSERT_TRUE(fs::exists(picture));
    EXPECT_EQ(host::gallery::save(picture.string(), dir.string()), "");
    EXPECT_FALSE(fs::exists(dir / "hotel-0001.png"));
}

TEST_F(GalleryEdges, AnEmptyPicturesFolderVariableMeansTheHomeFolder) {
    const char* was = std::getenv("XDG_PICTURES_DIR");
    const std::string kept = was ? was : "";
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", tempDir.c_str(), 1);
    setenv("XDG_PICTURES_DIR", "", 1);
    EXPECT_EQ(host::gallery::defaultDir(), (fs::path(tempDir) / "Pictures" / "Hotel").string());
    setenv("HOME", oldHome.c_str(), 1);
    if (was) setenv("XDG_PICTURES_DIR", kept.c_str(), 1);
    else unsetenv("XDG_PICTURES_DIR");
}
